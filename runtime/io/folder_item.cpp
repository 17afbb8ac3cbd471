/*
 * Implements file references and pictures as runtime classes. Each Lookup builds its class table
 * once, listing the properties introspection reaches by name. Every FolderItem function first
 * checks the object's class. Child, parent and name are worked out from the path text, while
 * existence and folder status ask the file system. The bundle's Resources folder is found by going
 * two parents up from the executable, then one child down. Pictures are read through Qt's image
 * reader into the Qt image each Picture owns.
 */
#include "runtime/io/folder_item.h"

#include <QImageReader>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/core/builder.h"
#include "runtime/core/exceptions.h"
#include "runtime/io/picture_qt.h"

namespace rt {

namespace {

FolderItem* item(Object* o) {
  // Any object that is not a FolderItem raises NilObjectException, so callers never cast a foreign
  // object.
  if (!RuntimeIsA(o, FolderItem::Lookup())) RaiseNilObjectException();
  return static_cast<FolderItem*>(o);
}

bool isDirectory(const String& path) {
  struct stat st;
  return ::stat(path.str().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

Class* FolderItem::Lookup() {
  // Built on the first call and kept in a function-local static, so every later lookup returns the
  // same class table.
  static Class* c = BuildClass({.name = "FolderItem",
                                .super = ObjectClass(),
                                .construct = ConstructNative<FolderItem>,
                                .nativeSize = sizeof(FolderItem),
                                .properties = {{"Name", "s", code(&FolderItemNameGet), nullptr},
                                               {"Exists", "b", code(&FolderItemExistsGet), nullptr},
                                               {"Directory", "b", code(&FolderItemDirectoryGet), nullptr},
                                               FieldProperty<&FolderItem::lastErrorCode>("LastErrorCode", "i4")}});
  return c;
}

Ref<FolderItem> NewFolderItem(const String& path) {
  auto f = NewObject<FolderItem>(FolderItem::Lookup());
  f->path = path;
  return f;
}

Ref<FolderItem> FolderItemChild(Object* folder, const String& name) {
  FolderItem* f = item(folder);
  // A name containing '/' is refused, so the child stays one level below the folder. An empty name
  // or an item that is not a directory also gives nil.
  if (name.empty() || name.view().find('/') != std::string_view::npos || !isDirectory(f->path)) return nullptr;
  std::string path = f->path.str();
  // For example, folder "/home/a" and name "b" give "/home/a/b"; a trailing slash is not doubled.
  if (path.empty() || path.back() != '/') path += '/';
  return NewFolderItem(String(path + name.str()));
}

Ref<FolderItem> FolderItemParentGet(Object* o, int32_t) {
  std::filesystem::path p(item(o)->path.str());
  // The root "/" has no relative path and so no parent; "/a" gives "/".
  if (!p.has_relative_path()) return nullptr;
  std::filesystem::path parent = p.parent_path();
  // A bare relative name such as "a" has an empty parent, which also gives nil.
  if (parent.empty()) return nullptr;
  return NewFolderItem(String(parent.string()));
}

String FolderItemNameGet(Object* o, int32_t) {
  return String(std::filesystem::path(item(o)->path.str()).filename().string());
}

bool FolderItemExistsGet(Object* o, int32_t) {
  struct stat st;
  return ::stat(item(o)->path.str().c_str(), &st) == 0;
}

bool FolderItemDirectoryGet(Object* o, int32_t) { return isDirectory(item(o)->path); }

Ref<Object> FolderItemOpenAsPicture(Object* o) {
  FolderItem* f = item(o);
  QImageReader reader(QString::fromStdString(f->path.str()));
  QImage image = reader.read();
  // A file that cannot be read or is not recognised as an image gives nil rather than an empty
  // picture.
  if (image.isNull()) return nullptr;
  auto picture = NewObject<Picture>(Picture::Lookup());
  picture->impl->image = std::move(image);
  return picture;
}

Ref<FolderItem> AppFolderItemGetter(int32_t which) {
  if (which != 0) return nullptr;
  char buffer[PATH_MAX];
  // readlink does not end the text with a zero byte, so only n bytes are used; n of zero or less
  // gives nil.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return nullptr;
  return NewFolderItem(String(std::string_view(buffer, size_t(n))));
}

Ref<FolderItem> GetApplicationBundleResources() {
  // For example, /app/bin/prog goes to /app/bin, then /app, then /app/Resources.
  Ref<FolderItem> executable = AppFolderItemGetter(0);
  if (!executable) RaiseNilObjectException();
  Ref<FolderItem> bin = FolderItemParentGet(executable.get(), 0);
  if (!bin) RaiseNilObjectException();
  Ref<FolderItem> bundle = FolderItemParentGet(bin.get(), 0);
  if (!bundle) RaiseNilObjectException();
  Ref<FolderItem> resources = FolderItemChild(bundle.get(), String("Resources"));
  // A missing Resources folder gives nil, unlike a missing executable or parent, which raise.
  if (!resources || !isDirectory(resources->path)) return nullptr;
  return resources;
}

// The Impl is owned through a raw pointer and deleted in the destructor; Object's deleted copy
// operations keep two pictures from sharing it.
Picture::Picture() : impl(new Impl) {}
Picture::~Picture() { delete impl; }
int32_t Picture::width() const { return impl->image.width(); }
int32_t Picture::height() const { return impl->image.height(); }

static int32_t pictureWidth(Object* o, int32_t) { return static_cast<Picture*>(o)->width(); }
static int32_t pictureHeight(Object* o, int32_t) { return static_cast<Picture*>(o)->height(); }

Class* Picture::Lookup() {
  static Class* c = BuildClass({.name = "Picture",
                                .super = ObjectClass(),
                                .construct = ConstructNative<Picture>,
                                .nativeSize = sizeof(Picture),
                                .properties = {{"Width", "i4", code(&pictureWidth), nullptr},
                                               {"Height", "i4", code(&pictureHeight), nullptr}}});
  return c;
}

}  // namespace rt
