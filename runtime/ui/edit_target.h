// The standard Edit jobs on the focused text widget, keyed on the Edit items' names.
#pragma once

#include <QWidget>

namespace rt {

// A text widget of the runtime's own that takes part in the Edit menu.
class EditTarget {
 public:
  virtual ~EditTarget() = default;
  virtual bool editCanUndo() const = 0;
  virtual bool editHasSelection() const = 0;
  virtual bool editReadOnly() const = 0;
  virtual bool editHasText() const = 0;
  virtual void editUndo() = 0;
  virtual void editCut() = 0;
  virtual void editCopy() = 0;
  virtual void editPaste() = 0;
  virtual void editDelete() = 0;
  virtual void editSelectAll() = 0;
};

enum class EditJob { None, Undo, Cut, Copy, Paste, Delete, SelectAll };

EditJob EditJobForItemName(std::string_view name);
bool EditJobApplies(EditJob job, QWidget* focus);
void RunEditJob(EditJob job, QWidget* focus);

}  // namespace rt
