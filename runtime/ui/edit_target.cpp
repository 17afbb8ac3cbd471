/*
 * Decides whether each standard Edit job applies to the focused widget, and runs it. The runtime's
 * own widgets answer through the EditTarget interface. QLineEdit, QTextEdit and QPlainTextEdit are
 * queried directly. Any other widget yields an unknown state, for which no job applies. RunEditJob
 * checks EditJobApplies first, so a job that does not apply does nothing.
 */
#include "runtime/ui/edit_target.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace rt {

EditJob EditJobForItemName(std::string_view name) {
  if (name == "EditUndo") return EditJob::Undo;
  if (name == "EditCut") return EditJob::Cut;
  if (name == "EditCopy") return EditJob::Copy;
  if (name == "EditPaste") return EditJob::Paste;
  if (name == "EditClear") return EditJob::Delete;
  if (name == "EditSelectAll") return EditJob::SelectAll;
  // Any other item name maps to None, which never applies.
  return EditJob::None;
}

namespace {

bool clipboardHasText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasText();
}

// The facts an Edit job depends on, for any text widget we know.
struct EditState {
  // The defaults describe an unknown, read-only, empty widget, so every job is refused for it.
  bool known = false, canUndo = false, hasSelection = false, readOnly = true, hasText = false;
};

EditState stateOf(QWidget* w) {
  EditState s;
  // EditTarget is not a QObject, so it needs dynamic_cast; it is tried first so a runtime widget
  // that also derives from a Qt editor answers through its own methods.
  if (auto* t = dynamic_cast<EditTarget*>(w)) {
    return {true, t->editCanUndo(), t->editHasSelection(), t->editReadOnly(), t->editHasText()};
  }
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    return {true, e->isUndoAvailable(), e->hasSelectedText(), e->isReadOnly(), !e->text().isEmpty()};
  }
  if (auto* e = qobject_cast<QTextEdit*>(w)) {
    return {true, e->document()->isUndoAvailable(), e->textCursor().hasSelection(), e->isReadOnly(),
            !e->document()->isEmpty()};
  }
  // QPlainTextEdit does not derive from QTextEdit, so it needs its own branch.
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    return {true, e->document()->isUndoAvailable(), e->textCursor().hasSelection(), e->isReadOnly(),
            !e->document()->isEmpty()};
  }
  return s;
}

}  // namespace

bool EditJobApplies(EditJob job, QWidget* focus) {
  EditState s = stateOf(focus);
  if (!s.known) return false;
  switch (job) {
    // Undo is refused on a read-only widget even when history exists.
    case EditJob::Undo: return s.canUndo && !s.readOnly;
    case EditJob::Cut: return s.hasSelection && !s.readOnly;
    // Copy alone ignores read-only: a read-only field with a selection can still be copied.
    case EditJob::Copy: return s.hasSelection;
    // Paste needs no selection, but it does need text on the clipboard.
    case EditJob::Paste: return !s.readOnly && clipboardHasText();
    case EditJob::Delete: return s.hasSelection && !s.readOnly;
    case EditJob::SelectAll: return s.hasText;
    case EditJob::None: return false;
  }
  return false;
}

void RunEditJob(EditJob job, QWidget* focus) {
  if (!EditJobApplies(job, focus)) return;
  if (auto* t = dynamic_cast<EditTarget*>(focus)) {
    switch (job) {
      case EditJob::Undo: t->editUndo(); break;
      case EditJob::Cut: t->editCut(); break;
      case EditJob::Copy: t->editCopy(); break;
      case EditJob::Paste: t->editPaste(); break;
      case EditJob::Delete: t->editDelete(); break;
      case EditJob::SelectAll: t->editSelectAll(); break;
      case EditJob::None: break;
    }
    return;
  }
  auto run = [job](auto* e) {
    switch (job) {
      case EditJob::Undo: e->undo(); break;
      case EditJob::Cut: e->cut(); break;
      case EditJob::Copy: e->copy(); break;
      case EditJob::Paste: e->paste(); break;
      case EditJob::Delete:
        // Only QLineEdit has del(); the text editors delete the selection through a cursor
        // instead, which edits the same document.
        if constexpr (std::is_same_v<decltype(e), QLineEdit*>) {
          e->del();
        } else {
          e->textCursor().removeSelectedText();
        }
        break;
      case EditJob::SelectAll: e->selectAll(); break;
      case EditJob::None: break;
    }
  };
  // The generic lambda is instantiated once per editor type, so each call reaches that class's own
  // methods.
  if (auto* e = qobject_cast<QLineEdit*>(focus)) run(e);
  else if (auto* e = qobject_cast<QTextEdit*>(focus)) run(e);
  else if (auto* e = qobject_cast<QPlainTextEdit*>(focus)) run(e);
}

}  // namespace rt
