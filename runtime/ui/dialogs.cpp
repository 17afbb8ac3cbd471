/*
 * Runs the open and save file dialogs and hands URLs to the desktop. Both dialogs are set up by
 * their own function and then shown by one shared routine. That routine uses Qt's own dialog
 * rather than the native one, modal to the whole application, and opens it in the folder where the
 * last dialog ended. The chosen path comes back as a FolderItem, or nil on cancel.
 */
#include "runtime/ui/dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

#include "runtime/core/exceptions.h"
#include "runtime/ui/control_classes.h"

namespace rt {

namespace {

// The folder the last dialog ended in: the next one starts there, for this run only.
QString& lastFolder() {
  static QString folder = QDir::homePath();
  return folder;
}

Ref<FolderItem> run(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDirectory(lastFolder());
  dialog.setWindowModality(Qt::ApplicationModal);
  // Cancelling, or accepting with nothing selected, returns nil and leaves the remembered folder
  // as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return nullptr;
  QString path = dialog.selectedFiles().first();
  // Only a successful choice moves the starting folder of the next dialog.
  lastFolder() = QFileInfo(path).absolutePath();
  QByteArray bytes = path.toUtf8();
  return NewFolderItem(String(std::string_view(bytes.constData(), size_t(bytes.size()))));
}

QString filterText(const String& filter) {
  // An empty filter would otherwise give Qt no pattern, so it falls back to matching every file.
  return filter.empty() ? QStringLiteral("All files (*)") : qtext(filter);
}

}  // namespace

Ref<FolderItem> GetOpenFolderItem(const String& filter) {
  QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Open"));
  dialog.setObjectName(QStringLiteral("openDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(filterText(filter));
  return run(dialog);
}

Ref<FolderItem> GetSaveFolderItem(const String& filter, const String& defaultName) {
  QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Save"));
  dialog.setObjectName(QStringLiteral("saveDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(filterText(filter));
  dialog.selectFile(qtext(defaultName));
  return run(dialog);
}

void ShowURL(const String& url) {
  QUrl target(qtext(url), QUrl::StrictMode);
  // StrictMode rejects malformed text instead of silently repairing it, so a bad address raises
  // here rather than opening something unexpected.
  if (!target.isValid()) RaiseRuntimeException(String("Not a valid address: ") + url);
  if (!QDesktopServices::openUrl(target)) {
    RaiseRuntimeException(String("No program on this system could open ") + url + String("."));
  }
}

}  // namespace rt
