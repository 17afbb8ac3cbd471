// FolderItem: a reference to a file or folder by its path; Picture: an image in memory.
#pragma once

#include "runtime/core/class.h"
#include "runtime/core/string.h"

namespace rt {

class FolderItem : public Object {
 public:
  static Class* Lookup();
  String path;  // absolute, UTF-8
  int32_t lastErrorCode = 0;
};

Ref<FolderItem> NewFolderItem(const String& path);

// The item of that name inside a folder; nil when the item is not a folder.
Ref<FolderItem> FolderItemChild(Object* folder, const String& name);
// The folder holding the item; nil at the root.
Ref<FolderItem> FolderItemParentGet(Object* item, int32_t);
String FolderItemNameGet(Object* item, int32_t);
bool FolderItemExistsGet(Object* item, int32_t);
bool FolderItemDirectoryGet(Object* item, int32_t);
// The file read as a picture; nil when it cannot be read as one.
Ref<Object> FolderItemOpenAsPicture(Object* item);

// The application's executable file (argument 0, as the runtime's application getter takes).
Ref<FolderItem> AppFolderItemGetter(int32_t which);
// The "Resources" folder beside the executable's folder in the bundle, or nil.
Ref<FolderItem> GetApplicationBundleResources();

class Picture : public Object {
 public:
  static Class* Lookup();
  Picture();
  ~Picture() override;
  int32_t width() const;
  int32_t height() const;
  struct Impl;
  Impl* impl;
};

}  // namespace rt
