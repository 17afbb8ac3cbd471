// The runtime's control classes, one pair of files each: Label, PushButton, TextEdit and
// TextArea, RadioButton, Rectangle, ImageWell.
#pragma once

#include "runtime/ui/image_well.h"
#include "runtime/ui/label.h"
#include "runtime/ui/push_button.h"
#include "runtime/ui/radio_button.h"
#include "runtime/ui/rectangle.h"
#include "runtime/ui/text_area.h"
