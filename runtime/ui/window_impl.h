// The Qt side of a window, for the runtime's own files.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <string>

#include "runtime/core/class.h"

namespace rt {

class Window;

// The Qt window that shows a Window; it keeps a raw back-pointer to its owner, which detach()
// clears so that owner() returns null afterwards.
class QtWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit QtWindow(Window* owner) : owner_(owner) {}
  void detach() { owner_ = nullptr; }
  Window* owner() const { return owner_; }

 signals:
  void hidden();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  // The base handler runs first, so hidden is emitted only after Qt has processed the hide.
  void hideEvent(QHideEvent* e) override {
    QMainWindow::hideEvent(e);
    emit hidden();
  }

 private:
  Window* owner_;
};

struct WindowImpl {
  // QPointer becomes null by itself when the QtWindow is destroyed.
  QPointer<QtWindow> widget;
  QWidget* content = nullptr;  // owned by the widget
  // Handler code keyed by menu item name.
  std::map<std::string, Code> menuHandlers;
};

QWidget* WindowContent(Window* w);
QMainWindow* WindowWidget(Window* w);

}  // namespace rt
