// An image well: shows a picture, centred in its rectangle, or nothing.
#pragma once

#include "runtime/core/class.h"
#include "runtime/ui/control.h"

namespace rt {

class ImageWell : public RectControl {
 public:
  static Class* Lookup();
  ImageWell();
  void applyToWidget() override;
  Ref<Object> image;  // a Picture, or nil
};

// The image well's picture, served as plug-in entry points.
Ref<Object> ImageWellImageGet(Object* well, int32_t);
void ImageWellImageSet(Object* well, int32_t, Object* picture);

}  // namespace rt
