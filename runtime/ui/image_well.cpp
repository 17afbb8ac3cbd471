/*
 * Shows a Picture centred in a rectangle control and registers that control with the runtime as
 * the ImageWell class. Setting the Image property type-checks the value, stores a retained
 * reference and asks the widget to repaint. The widget then reads the image back from its owner
 * each time it paints.
 */
#include "runtime/ui/image_well.h"

#include <QPainter>
#include <QWidget>

#include "runtime/io/folder_item.h"
#include "runtime/io/picture_qt.h"
#include "runtime/ui/control_classes.h"

namespace rt {

namespace {

class ImageWellWidget : public QWidget {
 public:
  // The widget takes no keyboard focus.
  explicit ImageWellWidget(ImageWell* owner) : owner_(owner) { setFocusPolicy(Qt::NoFocus); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // A nil image draws nothing.
    if (!RuntimeIsA(owner_->image.get(), Picture::Lookup())) return;
    const QImage& image = static_cast<Picture*>(owner_->image.get())->impl->image;
    QPainter p(this);
    // Centring example: a 100-pixel-wide well with a 60-pixel image draws at x = 20; an image
    // wider than the well gets a negative offset and is cropped on both sides.
    QPoint at((width() - image.width()) / 2, (height() - image.height()) / 2);
    p.drawImage(at, image);
  }

 private:
  ImageWell* owner_;
};

}  // namespace

ImageWell::ImageWell() { setWidget(new ImageWellWidget(this)); }

void ImageWell::applyToWidget() {
  RectControl::applyToWidget();
  // update() only schedules a repaint, so the new image appears on the next paint event.
  if (QWidget* w = widget()) w->update();
}

Ref<Object> ImageWellImageGet(Object* o, int32_t) { return CheckedControl<ImageWell>(o)->image; }

void ImageWellImageSet(Object* o, int32_t, Object* picture) {
  ImageWell* well = CheckedControl<ImageWell>(o);
  // Nil is accepted and clears the well; anything that is not a Picture raises.
  if (picture && !RuntimeIsA(picture, Picture::Lookup())) RaiseRuntimeException("An image well shows a Picture.");
  well->image = Ref<Object>::retain(picture);
  well->applyToWidget();
}

Class* ImageWell::Lookup() {
  // Built once, on the first lookup, and shared after that.
  static Class* c = BuildClass({
      .name = "ImageWell",
      .super = RectControl::Lookup(),
      .construct = ConstructNative<ImageWell>,
      .nativeSize = sizeof(ImageWell),
      .events = {{"MouseDown", "( X As Integer, Y As Integer ) As Boolean"},
                 {"MouseDrag", "( X As Integer, Y As Integer )"},
                 {"MouseUp", "( X As Integer, Y As Integer )"}},
      .properties = {{"Image", "o<Picture>", code(&ImageWellImageGet), code(&ImageWellImageSet)}},
  });
  return c;
}

}  // namespace rt
