// The open and save dialogs, and handing a URL to the desktop.
#pragma once

#include "runtime/core/string.h"
#include "runtime/io/folder_item.h"

namespace rt {

// Shows the open dialog; the chosen file, or nil when the user cancels. An empty filter
// offers every file.
Ref<FolderItem> GetOpenFolderItem(const String& filter);
// Shows the save dialog offering `defaultName`; it asks before an existing file is replaced.
// The chosen file, or nil when the user cancels.
Ref<FolderItem> GetSaveFolderItem(const String& filter, const String& defaultName);
// Hands the URL to the desktop, which opens the mail program or the browser.
void ShowURL(const String& url);

}  // namespace rt
