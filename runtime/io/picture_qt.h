// The Qt image behind a Picture, for the runtime's own files.
#pragma once

#include <QImage>

#include "runtime/io/folder_item.h"

namespace rt {

struct Picture::Impl {
  QImage image;
};

}  // namespace rt
