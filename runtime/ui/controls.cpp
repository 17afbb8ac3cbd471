/*
 * Implements Label, PushButton, RadioButton, TextEdit, Rectangle and ImageWell; each of their
 * constructors creates its own Qt widget and hands it to setWidget. A widget reads its owner's
 * fields whenever it paints, and it turns Qt input into the owner's events through fromQt, which
 * runs them inside RuntimeDispatch with the control retained. Property setters write a field and
 * call the control's applyToWidget, which runs RectControl's version first and then pushes text,
 * font, check state or a repaint. TextEdit keeps its text, byte-offset selection and a one-step
 * undo in the object, and its widget draws and edits only through them. The class tables at the
 * end register each class's properties, operations and events.
 */
#include "runtime/ui/controls.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTextLayout>
#include <algorithm>

#include "runtime/core/builder.h"
#include "runtime/core/exceptions.h"
#include "runtime/io/folder_item.h"
#include "runtime/io/picture_qt.h"
#include "runtime/ui/control_classes.h"
#include "runtime/ui/dispatch.h"
#include "runtime/ui/edit_target.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_impl.h"

namespace rt {

QFont FontOf(const TextStyle& style) {
  QFont font = QApplication::font();
  // An empty font name, or "System", keeps the application font's family.
  if (!style.font.empty() && style.font != "System") font.setFamily(qtext(style.font));
  // Sizes are in the window's own units, the points its design coordinates are given in, so
  // that a 10-point label fits the 12-point-high box it was designed for on any screen.
  if (style.size > 0) font.setPixelSize(qRound(style.size));
  font.setBold(style.bold);
  font.setItalic(style.italic);
  font.setUnderline(style.underline);
  return font;
}

// Takes the red, green and blue channels only, so the colour is always fully opaque.
static QColor qcolor(const Color& c) { return QColor(c.red, c.green, c.blue); }

// Only widgets whose focus policy is not NoFocus are touched; a StrongFocus or ClickFocus widget
// joins the chain only when TabStop is set. Ties in TabIndex keep the window's control order,
// because the sort is stable.
void UpdateTabOrder(Window* w) {
  std::vector<RectControl*> order;
  for (auto& entry : w->controls) {
    if (!RuntimeIsA(entry.control.get(), RectControl::Lookup())) continue;
    auto* c = static_cast<RectControl*>(entry.control.get());
    if (!c->widget()) continue;
    if (c->widget()->focusPolicy() != Qt::NoFocus) c->widget()->setFocusPolicy(c->tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    if (c->tabStop && c->widget()->focusPolicy() != Qt::NoFocus) order.push_back(c);
  }
  std::stable_sort(order.begin(), order.end(), [](RectControl* a, RectControl* b) { return a->tabIndex < b->tabIndex; });
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1]->widget(), order[i]->widget());
}

namespace {

// Runs a control's event where Qt called in: the control is kept alive, and what the handler
// raises is reported.
template <class F>
void fromQt(Control* c, F&& f) {
  RuntimeDispatch([&] {
    auto keep = Ref<Control>::retain(c);
    f();
  });
}

// ---- Label ----

class LabelWidget : public QWidget {
 public:
  // NoFocus keeps a label out of the tab chain that UpdateTabOrder builds.
  explicit LabelWidget(Label* owner) : owner_(owner) { setFocusPolicy(Qt::NoFocus); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(FontOf(owner_->style));
    p.setPen(qcolor(owner_->style.color));
    // TextAlign 1 centres, 2 aligns right, and any other value aligns left.
    Qt::Alignment h = owner_->textAlign == 1 ? Qt::AlignHCenter : owner_->textAlign == 2 ? Qt::AlignRight : Qt::AlignLeft;
    QString text = qtext(owner_->text);
    if (!owner_->multiLine) {
      // Single-line text is aligned to the top and clipped to the widget's rectangle.
      p.drawText(rect(), int(h | Qt::AlignTop | Qt::TextSingleLine), text);
      return;
    }
    // Break at blanks where it can, inside a long run without blanks where it must, so that a
    // Base64 text fills the label instead of running off its right edge.
    QTextLayout layout(text, p.font());
    QTextOption option(h);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    // New lines are made only while the next one would start above the bottom edge, so the last
    // line may be cut off and any remaining text is never laid out.
    while (y < height()) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width());
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout.endLayout();
    layout.draw(&p, QPointF(0, 0));
  }
  void mousePressEvent(QMouseEvent* e) override {
    // Only the left button raises MouseDown. The handler's Boolean is not used here, and the press
    // is not passed on to Qt.
    if (e->button() != Qt::LeftButton) return;
    QPoint at = e->position().toPoint();
    fromQt(owner_, [&] { RaiseControlEvent(owner_, kLabelMouseDown, at.x(), at.y()); });
  }

 private:
  Label* owner_;
};

// ---- PushButton ----

class PushButtonWidget : public QPushButton {
 public:
  explicit PushButtonWidget(PushButton* owner) : owner_(owner) {
    // clicked is emitted for keyboard activation as well as for a mouse click, so Action fires in
    // both cases.
    connect(this, &QPushButton::clicked, this, [this] { fromQt(owner_, [&] { RaiseControlEvent(owner_, kPushButtonAction); }); });
  }

 private:
  PushButton* owner_;
};

// ---- RadioButton ----

class RadioButtonWidget : public QRadioButton {
 public:
  explicit RadioButtonWidget(RadioButton* owner) : owner_(owner) {
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
      // Set while code changes the check state: this button then leaves both its value and Action
      // to RadioButtonValueSet.
      if (settingFromCode_) return;
      owner_->value = on;
      // A button that becomes selected reports its Action, however it became selected.
      if (on) fromQt(owner_, [&] { RaiseControlEvent(owner_, kRadioButtonAction); });
    });
  }
  // Raises the flag around setChecked, so the toggled handler above ignores this button's own
  // change.
  void setFromCode(bool on) {
    settingFromCode_ = true;
    setChecked(on);
    settingFromCode_ = false;
  }
  // The buttons a selection turned off: their values follow.
  static void syncSiblings(QWidget* parent) {
    // A button with no parent has no group to sync.
    if (!parent) return;
    // Looks only at direct children of the parent, the same set among which Qt's automatic
    // exclusivity works.
    for (auto* w : parent->findChildren<RadioButtonWidget*>(Qt::FindDirectChildrenOnly)) w->owner_->value = w->isChecked();
  }

 private:
  RadioButton* owner_;
  bool settingFromCode_ = false;
};

// ---- Rectangle ----

class RectangleWidget : public QWidget {
 public:
  explicit RectangleWidget(Rectangle* owner) : owner_(owner) { setFocusPolicy(Qt::NoFocus); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), qcolor(owner_->fillColor));
    // A negative BorderWidth is treated as 0, which leaves only the fill.
    int b = std::max(0, owner_->borderWidth);
    if (b == 0) return;
    int w = width(), h = height();
    p.fillRect(0, 0, w, b, qcolor(owner_->topLeftColor));
    p.fillRect(0, 0, b, h, qcolor(owner_->topLeftColor));
    // The bottom and right strips are drawn last, so they cover the top-right and bottom-left
    // corners. For 20×10 with b=2, the strips are (0,0,20,2), (0,0,2,10), (0,8,20,2) and
    // (18,0,2,10).
    p.fillRect(0, h - b, w, b, qcolor(owner_->bottomRightColor));
    p.fillRect(w - b, 0, b, h, qcolor(owner_->bottomRightColor));
  }

 private:
  Rectangle* owner_;
};

// ---- ImageWell ----

class ImageWellWidget : public QWidget {
 public:
  explicit ImageWellWidget(ImageWell* owner) : owner_(owner) { setFocusPolicy(Qt::NoFocus); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Anything that is not a Picture, nil included, draws nothing.
    if (!RuntimeIsA(owner_->image.get(), Picture::Lookup())) return;
    const QImage& image = static_cast<Picture*>(owner_->image.get())->impl->image;
    QPainter p(this);
    // Centres the image: a 60-pixel-wide image in a 100-pixel-wide well starts at x=20. An image
    // larger than the well gets a negative offset and is cut equally on both sides.
    QPoint at((width() - image.width()) / 2, (height() - image.height()) / 2);
    p.drawImage(at, image);
  }

 private:
  ImageWell* owner_;
};

// ---- TextArea ----

// Clipboard data that holds the text itself: setting the clipboard copies nothing, and a
// reader gets its own copy, made when it asks (Qt may keep what it got after this object
// has gone, so it must own it).
class SharedTextMime : public QMimeData {
 public:
  explicit SharedTextMime(String text) : text_(std::move(text)) {}
  QStringList formats() const override {
    return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")};
  }
  bool hasFormat(const QString& mime) const override { return formats().contains(mime); }

 protected:
  QVariant retrieveData(const QString& mime, QMetaType type) const override {
    if (!hasFormat(mime)) return {};
    // A request for a QString gets the decoded text; any other type gets the String's raw bytes.
    // An unknown format returns an empty QVariant.
    if (type.id() == QMetaType::QString) return qtext(text_);
    return QByteArray(text_.data(), qsizetype(text_.size()));
  }

 private:
  String text_;
};

// Put into effect through EditTarget, so edit commands and keystrokes both go through the same
// methods. All editing state lives in owner_: the text, the byte offsets of the selection,
// readOnly and the single undo snapshot.
class TextAreaWidget : public QWidget, public EditTarget {
 public:
  explicit TextAreaWidget(TextEdit* owner) : owner_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled);
  }

  bool editCanUndo() const override { return owner_->canUndo; }
  bool editHasSelection() const override { return owner_->selectionEnd > owner_->selectionStart; }
  bool editReadOnly() const override { return owner_->readOnly; }
  bool editHasText() const override { return !owner_->text().empty(); }
  // Swaps the current text with the snapshot, so a second undo restores the text the first one
  // removed. setText also moves the caret to the start.
  void editUndo() override {
    if (!owner_->canUndo) return;
    String previous = owner_->undoText;
    owner_->undoText = owner_->text();
    owner_->setText(previous);
    update();
  }
  void editCut() override {
    // Copy comes first, while the selection still exists, and the removal follows.
    editCopy();
    owner_->replaceSelection(String());
    update();
  }
  void editCopy() override {
    if (!editHasSelection()) return;
    // The clipboard takes ownership of the new mime data. When everything is selected, the String
    // passed in is the text itself, not a copy.
    QGuiApplication::clipboard()->setMimeData(new SharedTextMime(owner_->selectedText()));
  }
  void editPaste() override {
    if (owner_->readOnly) return;
    QByteArray bytes = QGuiApplication::clipboard()->text().toUtf8();
    // The clipboard's text is turned into UTF-8 bytes and replaces the selection; the caret ends
    // up after the pasted text.
    owner_->replaceSelection(String::fromBytes(bytes.constData(), size_t(bytes.size()), Encoding::UTF8));
    update();
  }
  void editDelete() override {
    owner_->replaceSelection(String());
    update();
  }
  void editSelectAll() override {
    owner_->selectAll();
    update();
  }

 protected:
  // Only what fits in the area is ever laid out: the text may be many megabytes.
  static constexpr size_t kShownBytes = 16384;

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), qcolor(owner_->backColor));
    if (owner_->border) {
      p.setPen(palette().color(QPalette::Mid));
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    String text = owner_->text();
    // Lays out at most kShownBytes bytes of the text, beginning at its start.
    size_t shown = std::min(text.size(), kShownBytes);
    QTextLayout layout(QString::fromUtf8(text.data(), qsizetype(shown)), FontOf(owner_->style));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // Text sits 2 pixels in from the left and top edges and wraps 4 pixels narrower than the
    // widget; lines stop once they pass the bottom.
    qreal y = 2;
    while (y < height()) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width() - 4);
      line.setPosition(QPointF(2, y));
      y += line.height();
    }
    layout.endLayout();
    QList<QTextLayout::FormatRange> selection;
    // The selection is drawn while the widget has focus, and always when HideSelection is off.
    if (editHasSelection() && (hasFocus() || !owner_->hideSelection)) {
      QTextLayout::FormatRange r;
      // The selection is stored as UTF-8 byte offsets, but the layout counts UTF-16 units, so each
      // offset is converted by decoding the bytes before it. For "héllo" with start 3, the prefix
      // "hé" gives 2. Both offsets are clamped to the part shown.
      r.start = int(QString::fromUtf8(text.data(), qsizetype(std::min(owner_->selectionStart, shown))).size());
      r.length = int(QString::fromUtf8(text.data(), qsizetype(std::min(owner_->selectionEnd, shown))).size()) - r.start;
      r.format.setBackground(palette().highlight());
      r.format.setForeground(palette().highlightedText());
      selection.push_back(r);
    }
    p.setPen(qcolor(owner_->style.color));
    layout.draw(&p, QPointF(0, 0), selection);
  }

  void keyPressEvent(QKeyEvent* e) override {
    bool handled = true;
    // handleKey runs inside the runtime dispatch, like the control's events.
    fromQt(owner_, [&] { handled = handleKey(e); });
    // A key that handleKey leaves alone goes to QWidget's handler, which lets Qt pass the event
    // on.
    if (!handled) QWidget::keyPressEvent(e);
  }

  bool handleKey(QKeyEvent* e) {
    // The platform's standard shortcuts are checked first, then Backspace and Delete, and last any
    // printable text.
    if (e->matches(QKeySequence::SelectAll)) editSelectAll();
    else if (e->matches(QKeySequence::Copy)) editCopy();
    else if (e->matches(QKeySequence::Cut)) editCut();
    else if (e->matches(QKeySequence::Paste)) editPaste();
    else if (e->matches(QKeySequence::Undo)) editUndo();
    else if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
      if (!editHasSelection() && !owner_->readOnly) {
        // Delete the character before the caret (after it for Delete).
        String text = owner_->text();
        size_t at = owner_->selectionStart;
        if (e->key() == Qt::Key_Backspace && at > 0) {
          size_t from = at - 1;
          while (from > 0 && (static_cast<unsigned char>(text.data()[from]) & 0xC0) == 0x80) --from;
          owner_->selectionStart = from;
        } else if (e->key() == Qt::Key_Delete && at < text.size()) {
          size_t to = at + 1;
          while (to < text.size() && (static_cast<unsigned char>(text.data()[to]) & 0xC0) == 0x80) ++to;
          owner_->selectionEnd = to;
        }
      }
      // Runs whether or not a selection existed; replaceSelection itself refuses to change a
      // read-only text.
      editDelete();
    } else if (!e->text().isEmpty() && e->text().at(0).isPrint() && !owner_->readOnly) {
      QByteArray bytes = e->text().toUtf8();
      owner_->replaceSelection(String::fromBytes(bytes.constData(), size_t(bytes.size()), Encoding::UTF8));
      update();
    } else {
      return false;
    }
    return true;
  }
  void mousePressEvent(QMouseEvent* e) override {
    setFocus(Qt::MouseFocusReason);
    // The click is not hit-tested against the text.
    owner_->selectionStart = owner_->selectionEnd = 0;  // the caret goes to the start
    QWidget::mousePressEvent(e);
    update();
  }
  void mouseDoubleClickEvent(QMouseEvent*) override {
    // A double-click selects the whole text, not a word.
    fromQt(owner_, [&] { editSelectAll(); });
  }
  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    // Repaints because whether the selection is drawn can depend on hasFocus.
    update();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QWidget::focusOutEvent(e);
    update();
  }

 private:
  TextEdit* owner_;
};

Label* label(Object* o) {
  // RuntimeIsA rejects both nil and objects of other classes, raising NilObjectException; the
  // checks below work the same way.
  if (!RuntimeIsA(o, Label::Lookup())) RaiseNilObjectException();
  return static_cast<Label*>(o);
}
PushButton* button(Object* o) {
  if (!RuntimeIsA(o, PushButton::Lookup())) RaiseNilObjectException();
  return static_cast<PushButton*>(o);
}
TextEdit* textEdit(Object* o) {
  if (!RuntimeIsA(o, TextEdit::Lookup())) RaiseNilObjectException();
  return static_cast<TextEdit*>(o);
}
RadioButton* radio(Object* o) {
  if (!RuntimeIsA(o, RadioButton::Lookup())) RaiseNilObjectException();
  return static_cast<RadioButton*>(o);
}

// Property-change callback; the cast is unchecked, so it is only used in the class tables below.
void apply(Object* o) { static_cast<RectControl*>(o)->applyToWidget(); }

}  // namespace

// ---- the control objects ----

Label::Label() { setWidget(new LabelWidget(this)); }

void Label::applyToWidget() {
  RectControl::applyToWidget();
  if (QWidget* w = widget()) {
    // Only a MouseDown handler attached to this control counts; a handler the class sets does not
    // change the cursor.
    bool link = handlers.count(kLabelMouseDown) > 0;
    w->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints rather than pushing the text, because paintEvent reads the text and style from the
    // owner each time.
    w->setAccessibleName(qtext(text));
    w->update();
  }
}

PushButton::PushButton() { setWidget(new PushButtonWidget(this)); }

void PushButton::applyToWidget() {
  RectControl::applyToWidget();
  if (auto* w = static_cast<QPushButton*>(widget())) {
    w->setText(qtext(caption));
    w->setFont(FontOf(style));
    w->setDefault(isDefault);
    // With autoDefault off, a focused button does not become a dialog's default button, so Default
    // alone decides it.
    w->setAutoDefault(false);
  }
}

TextEdit::TextEdit() { setWidget(new TextAreaWidget(this)); }

void TextEdit::applyToWidget() {
  RectControl::applyToWidget();
  if (QWidget* w = widget()) w->update();
}

String TextEdit::text() const { return text_; }

void TextEdit::setText(const String& t) {
  text_ = t;
  // The caret goes to the start; the undo snapshot is left as it was.
  selectionStart = selectionEnd = 0;
  if (QWidget* w = widget()) w->update();
}

String TextEdit::selectedText() const {
  // Any selection that covers everything returns the text itself. Otherwise the end is clamped to
  // the size and the start to the end, so 4..20 in a 10-byte text gives bytes 4 to 10.
  if (selectionStart == 0 && selectionEnd >= text_.size()) return text_;  // shared, not copied
  size_t end = std::min(selectionEnd, text_.size());
  size_t start = std::min(selectionStart, end);
  return String::fromBytes(text_.data() + start, end - start, text_.encoding());
}

void TextEdit::selectAll() {
  selectionStart = 0;
  selectionEnd = text_.size();
}

// Takes a single undo snapshot and then splices the text. With "hello", selection 1..3 and "EY",
// the result is "hEYlo" with the caret at 3.
void TextEdit::replaceSelection(const String& with) {
  if (readOnly) return;
  size_t end = std::min(selectionEnd, text_.size());
  size_t start = std::min(selectionStart, end);
  undoText = text_;
  canUndo = true;
  String before = String::fromBytes(text_.data(), start, text_.encoding());
  String after = String::fromBytes(text_.data() + end, text_.size() - end, text_.encoding());
  text_ = std::move(before) + with + after;
  selectionStart = selectionEnd = start + with.size();
}

RadioButton::RadioButton() { setWidget(new RadioButtonWidget(this)); }

void RadioButton::applyToWidget() {
  RectControl::applyToWidget();
  if (auto* w = static_cast<RadioButtonWidget*>(widget())) {
    w->setText(qtext(caption));
    w->setFont(FontOf(style));
    // setFromCode runs only when the widget's state differs, and it keeps toggled from raising
    // Action.
    if (w->isChecked() != value) w->setFromCode(value);
  }
}

Rectangle::Rectangle() { setWidget(new RectangleWidget(this)); }

void Rectangle::applyToWidget() {
  RectControl::applyToWidget();
  if (QWidget* w = widget()) w->update();
}

ImageWell::ImageWell() { setWidget(new ImageWellWidget(this)); }

void ImageWell::applyToWidget() {
  RectControl::applyToWidget();
  if (QWidget* w = widget()) w->update();
}

// ---- accessors ----

void LabelTextSet(Object* o, int32_t, const String& v) {
  label(o)->text = v;
  label(o)->applyToWidget();
}
String LabelTextGet(Object* o, int32_t) { return label(o)->text; }
void LabelTextSizeSet(Object* o, int32_t, float size) {
  label(o)->style.size = size;
  label(o)->applyToWidget();
}
// FontOf never reads the unit, so storing it needs no repaint; the same holds for the setters
// below.
void LabelTextUnitSet(Object* o, int32_t, uint8_t unit) { label(o)->style.unit = unit; }
void PushButtonTextUnitSet(Object* o, int32_t, uint8_t unit) { button(o)->style.unit = unit; }
void TextAreaTextUnitSet(Object* o, int32_t, uint8_t unit) { textEdit(o)->style.unit = unit; }
void RadioButtonTextUnitSet(Object* o, int32_t, uint8_t unit) { radio(o)->style.unit = unit; }
void TextAreaTextSet(Object* o, int32_t, const String& v) { textEdit(o)->setText(v); }
String TextAreaTextGet(Object* o, int32_t) { return textEdit(o)->text(); }
void TextAreaSelectAll(Object* o) {
  textEdit(o)->selectAll();
  // When code calls SelectAll, the selection is repainted at once.
  if (QWidget* w = textEdit(o)->widget()) w->update();
}
void TextAreaCopy(Object* o) {
  TextEdit* t = textEdit(o);
  // With an empty selection, the clipboard is left as it was.
  if (t->selectionEnd <= t->selectionStart) return;
  QGuiApplication::clipboard()->setMimeData(new SharedTextMime(t->selectedText()));
}
void RadioButtonValueSet(Object* o, int32_t, bool v) {
  RadioButton* r = radio(o);
  // Computed before the write: Action is raised only on a change from false to true, and also when
  // there is no widget. Setting true on a button that is already selected raises nothing.
  bool becomesSelected = v && !r->value;
  r->value = v;
  if (auto* w = static_cast<RadioButtonWidget*>(r->widget())) {
    w->setFromCode(v);
    // Copies into the sibling buttons' values the checked state that Qt's exclusivity has just
    // changed.
    RadioButtonWidget::syncSiblings(w->parentWidget());
  }
  if (becomesSelected) RaiseControlEvent(r, kRadioButtonAction);
}
bool RadioButtonValueGet(Object* o, int32_t) { return radio(o)->value; }
String PushButtonCaptionGet(Object* o, int32_t) { return button(o)->caption; }
String RadioButtonCaptionGet(Object* o, int32_t) { return radio(o)->caption; }

Ref<Object> ImageWellImageGet(Object* o, int32_t) {
  if (!RuntimeIsA(o, ImageWell::Lookup())) RaiseNilObjectException();
  return static_cast<ImageWell*>(o)->image;
}
void ImageWellImageSet(Object* o, int32_t, Object* picture) {
  if (!RuntimeIsA(o, ImageWell::Lookup())) RaiseNilObjectException();
  // Nil clears the image, and any object other than a Picture raises a runtime exception. The
  // picture is retained for the well.
  if (picture && !RuntimeIsA(picture, Picture::Lookup())) RaiseRuntimeException("An image well shows a Picture.");
  auto* well = static_cast<ImageWell*>(o);
  well->image = Ref<Object>::retain(picture);
  well->applyToWidget();
}

// ---- class tables ----

namespace {

// Writes one member of the control's text style and then reapplies, so the widget picks up the
// change.
template <class C, auto M>
void styleSet(Object* o, int32_t, PropertyParam<typename MemberOf<M>::Type> v) {
  if (!o) RaiseNilObjectException();
  static_cast<C*>(o)->style.*M = v;
  static_cast<C*>(o)->applyToWidget();
}
template <class C, auto M>
typename MemberOf<M>::Type styleGet(Object* o, int32_t) {
  if (!o) RaiseNilObjectException();
  return static_cast<C*>(o)->style.*M;
}
template <class C, auto M>
PropertySpec styleProperty(const char* name, const char* type) {
  return {name, type, code(&styleGet<C, M>), code(&styleSet<C, M>)};
}

// The text style every text-showing control declares: font, size, unit, emphasis.
template <class C>
std::vector<PropertySpec> textStyleProperties(void (*sizeSet)(Object*, int32_t, float),
                                              void (*unitSet)(Object*, int32_t, uint8_t)) {
  // Each class supplies its own size and unit setters, while the other style properties share the
  // generic accessors.
  return {styleProperty<C, &TextStyle::font>("TextFont", "s"),
          {"TextSize", "f4", code(&styleGet<C, &TextStyle::size>), code(sizeSet)},
          {"TextUnit", "u1<FontUnits>", code(&styleGet<C, &TextStyle::unit>), code(unitSet)},
          styleProperty<C, &TextStyle::bold>("Bold", "b"),
          styleProperty<C, &TextStyle::italic>("Italic", "b"),
          styleProperty<C, &TextStyle::underline>("Underline", "b")};
}

// Concatenates a class's own properties with its text-style properties.
std::vector<PropertySpec> with(std::vector<PropertySpec> a, const std::vector<PropertySpec>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

template <class C>
void sizeSetter(Object* o, int32_t, float v) {
  if (!o) RaiseNilObjectException();
  static_cast<C*>(o)->style.size = v;
  static_cast<C*>(o)->applyToWidget();
}
template <class C>
void unitSetter(Object* o, int32_t, uint8_t v) {
  if (!o) RaiseNilObjectException();
  static_cast<C*>(o)->style.unit = v;
}

// Raises Action directly; the widget is not clicked.
void slotPushButtonPush(Object* self) { RaiseControlEvent(button(self), kPushButtonAction); }
// Raises Action without changing Value.
void slotRadioCallAction(Object* self) { RaiseControlEvent(radio(self), kRadioButtonAction); }
void slotRadioCreatePane(Object*) { RaiseUnsupported("Creating a native pane for a radio button"); }
Ref<Object> slotDependencyList(Object*) { return nullptr; }
void slotTextCopy(Object* self) { TextAreaCopy(self); }
void slotTextSelectAll(Object* self) { TextAreaSelectAll(self); }

// Adapter that registers the TextEdit Text setter.
void textSet(Object* o, int32_t i, const String& v) { TextAreaTextSet(o, i, v); }

}  // namespace

// The events listed here follow RectControl's 15 events in the class's table. DataSource and
// DataField are only stored.
Class* Label::Lookup() {
  static Class* c = BuildClass({
      .name = "Label",
      .super = RectControl::Lookup(),
      .construct = ConstructNative<Label>,
      .nativeSize = sizeof(Label),
      .events = {{"MouseDrag", "( X As Integer, Y As Integer )"},
                 {"MouseDown", "( X As Integer, Y As Integer ) As Boolean"},
                 {"MouseUp", "( X As Integer, Y As Integer )"}},
      .properties = with(
          {{"Text", "s", code(&LabelTextGet), code(&LabelTextSet)},
           FieldProperty<&Label::textAlign, apply>("TextAlign", "i4"),
           styleProperty<Label, &TextStyle::color>("TextColor", "c"),
           FieldProperty<&Label::multiLine, apply>("MultiLine", "b"),
           FieldProperty<&Label::selectable, apply>("Selectable", "b"),
           FieldProperty<&Label::transparent, apply>("Transparent", "b"),
           FieldProperty<&Label::dataSource>("DataSource", "s"),
           FieldProperty<&Label::dataField>("DataField", "s")},
          textStyleProperties<Label>(&LabelTextSizeSet, &LabelTextUnitSet)),
  });
  return c;
}

// Action comes first, so it takes index 15, which AddHandlerStub15 serves; MouseDown takes 16.
Class* PushButton::Lookup() {
  static Class* c = BuildClass({
      .name = "PushButton",
      .super = RectControl::Lookup(),
      .construct = ConstructNative<PushButton>,
      .nativeSize = sizeof(PushButton),
      .operations = {{"Push", code(&slotPushButtonPush)}},
      .events = {{"Action", "( )"},
                 {"MouseDown", "( X As Integer, Y As Integer ) As Boolean"},
                 {"MouseUp", "( X As Integer, Y As Integer )"},
                 {"GotFocus", "( )"},
                 {"LostFocus", "( )"}},
      .properties = with(
          {{"Caption", "s", code(&FieldGetter<&PushButton::caption>), code(&FieldSetter<&PushButton::caption, apply>)},
           FieldProperty<&PushButton::isDefault, apply>("Default", "b"),
           FieldProperty<&PushButton::isCancel, apply>("Cancel", "b"),
           FieldProperty<&PushButton::buttonStyle, apply>("ButtonStyle", "i4<PushButton.ButtonFrameStyle>")},
          textStyleProperties<PushButton>(&sizeSetter<PushButton>, &PushButtonTextUnitSet)),
  });
  return c;
}

// Format, Mask, LimitText, AcceptTabs, AutomaticallyCheckSpelling, DataSource and DataField are
// only stored; the other fields repaint when set.
Class* TextEdit::Lookup() {
  static Class* c = BuildClass({
      .name = "TextEdit",
      .super = RectControl::Lookup(),
      .construct = ConstructNative<TextEdit>,
      .nativeSize = sizeof(TextEdit),
      .operations = {{"SelectAll", code(&slotTextSelectAll)}, {"Copy", code(&slotTextCopy)}},
      .events = {{"TextChange", "( )"},
                 {"SelChange", "( )"},
                 {"GotFocus", "( )"},
                 {"LostFocus", "( )"},
                 {"MouseDown", "( X As Integer, Y As Integer ) As Boolean"}},
      .properties = with(
          {{"Text", "s", code(&TextAreaTextGet), code(&textSet)},
           FieldProperty<&TextEdit::border, apply>("Border", "b"),
           FieldProperty<&TextEdit::useFocusRing, apply>("UseFocusRing", "b"),
           styleProperty<TextEdit, &TextStyle::color>("TextColor", "c"),
           FieldProperty<&TextEdit::backColor, apply>("BackColor", "c"),
           FieldProperty<&TextEdit::format>("Format", "s"),
           FieldProperty<&TextEdit::hideSelection, apply>("HideSelection", "b"),
           FieldProperty<&TextEdit::mask>("Mask", "s"),
           FieldProperty<&TextEdit::readOnly, apply>("ReadOnly", "b"),
           FieldProperty<&TextEdit::limitText>("LimitText", "i4"),
           FieldProperty<&TextEdit::acceptTabs>("AcceptTabs", "b"),
           FieldProperty<&TextEdit::alignment, apply>("Alignment", "i4"),
           FieldProperty<&TextEdit::automaticallyCheckSpelling>("AutomaticallyCheckSpelling", "b"),
           FieldProperty<&TextEdit::dataSource>("DataSource", "s"),
           FieldProperty<&TextEdit::dataField>("DataField", "s")},
          textStyleProperties<TextEdit>(&sizeSetter<TextEdit>, &TextAreaTextUnitSet)),
  });
  return c;
}

// Inherits all of TextEdit's properties and adds four fields, each of which repaints when set.
Class* TextArea::Lookup() {
  static Class* c = BuildClass({
      .name = "TextArea",
      .super = TextEdit::Lookup(),
      .construct = ConstructNative<TextArea>,
      .nativeSize = sizeof(TextArea),
      .properties = {FieldProperty<&TextArea::multiLine, apply>("MultiLine", "b"),
                     FieldProperty<&TextArea::scrollBarHorizontal, apply>("ScrollBarHorizontal", "b"),
                     FieldProperty<&TextArea::scrollBarVertical, apply>("ScrollBarVertical", "b"),
                     FieldProperty<&TextArea::styled, apply>("Styled", "b")},
  });
  return c;
}

Ref<Object> RadioButtonGetBoundPart(Object* button, const String&) {
  // Called only for its type check, which raises on nil or on any object that is not a
  // RadioButton.
  radio(button);
  return nullptr;  // a radio button is bound to nothing
}

// Created once, as an interface class with only a name and the interface flag set.
Class* BindingPartInterfaceLookup() {
  static Class* c = [] {
    Class* i = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0, 0);
    i->name = String("bindingPartInterface");
    i->isInterface = true;
    return i;
  }();
  return c;
}

Class* RadioButton::Lookup() {
  // Built inside a lambda so that the interface entry can be added after BuildClass. That entry
  // binds RadioButtonGetBoundPart as the interface's method, and the override makes
  // __DependencyList return null.
  static Class* c = [] {
    Class* cls = BuildClass({
      .name = "RadioButton",
      .super = RectControl::Lookup(),
      .construct = ConstructNative<RadioButton>,
      .nativeSize = sizeof(RadioButton),
      .operations = {{"Event_CreatePane", code(&slotRadioCreatePane)},
                     {"getBoundPart", code(&RadioButtonGetBoundPart)},
                     {"_CallAction", code(&slotRadioCallAction)}},
      .overrides = {{"__DependencyList", code(&slotDependencyList)}},
      .events = {{"Action", "( )"},
                 {"MouseDown", "( X As Integer, Y As Integer ) As Boolean"},
                 {"MouseUp", "( X As Integer, Y As Integer )"},
                 {"GotFocus", "( )"},
                 {"LostFocus", "( )"}},
      .properties = with(
          {{"Caption", "s", code(&FieldGetter<&RadioButton::caption>), code(&FieldSetter<&RadioButton::caption, apply>)},
           {"Value", "b", code(&RadioButtonValueGet), code(&RadioButtonValueSet)}},
          textStyleProperties<RadioButton>(&sizeSetter<RadioButton>, &RadioButtonTextUnitSet)),
    });
    cls->interfaces.push_back({BindingPartInterfaceLookup(), {code(&RadioButtonGetBoundPart)}});
    return cls;
  }();
  return c;
}

// Its three events follow RectControl's; each of its properties repaints through apply.
Class* Rectangle::Lookup() {
  static Class* c = BuildClass({
      .name = "Rectangle",
      .super = RectControl::Lookup(),
      .construct = ConstructNative<Rectangle>,
      .nativeSize = sizeof(Rectangle),
      .events = {{"MouseDown", "( X As Integer, Y As Integer ) As Boolean"},
                 {"MouseDrag", "( X As Integer, Y As Integer )"},
                 {"MouseUp", "( X As Integer, Y As Integer )"}},
      .properties = {FieldProperty<&Rectangle::fillColor, apply>("FillColor", "c"),
                     FieldProperty<&Rectangle::borderWidth, apply>("BorderWidth", "i4"),
                     FieldProperty<&Rectangle::topLeftColor, apply>("TopLeftColor", "c"),
                     FieldProperty<&Rectangle::bottomRightColor, apply>("BottomRightColor", "c")},
  });
  return c;
}

// The Image property goes through the type-checking getter and setter above.
Class* ImageWell::Lookup() {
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
