/*
 * Loads logo2.bmp from the bundle's resources into a function-local static and returns a new
 * reference to it on each call.
 */
#include "window/logo2.h"

#include <utility>

#include "runtime/core/class.h"
#include "runtime/core/exceptions.h"
#include "runtime/io/folder_item.h"

using rt::Ref;

rt::Ref<rt::Object> logo2() {
  static bool called = false;
  static rt::Object* pic = nullptr;  // the cache; it lives until the process ends
  if (!called) {
    called = true;
    rt::RuntimeUnlockObject(std::exchange(pic, nullptr));
  }
  // Without a Resources folder pic stays nil, so nil is returned and the next call tries again; a
  // missing logo2.bmp raises a nil-object exception instead.
  if (!pic) {
    Ref<rt::FolderItem> folder = rt::GetApplicationBundleResources();
    if (folder) {
      Ref<rt::FolderItem> file = rt::FolderItemChild(folder.get(), rt::String("logo2.bmp"));
      if (!file) rt::RaiseNilObjectException();
      Ref<rt::Object> loaded = rt::FolderItemOpenAsPicture(file.get());
      rt::RuntimeLockUnlockObjects(pic, loaded.get());
    }
  }
  return Ref<rt::Object>::retain(pic);
}
