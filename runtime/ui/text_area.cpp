/*
 * Implements the TextEdit and TextArea controls on top of a hand-drawn widget instead of a Qt text
 * editor. TextEdit holds the text, a byte-offset selection and one step of undo. TextAreaWidget
 * paints from those fields and turns keys, mouse clicks and EditTarget commands into calls on
 * selectAll and replaceSelection. Copy puts the selection on the clipboard as a SharedTextMime,
 * which is converted only when a reader asks for it. The free functions and the two Lookup methods
 * expose all of this as runtime properties and operations.
 */
#include "runtime/ui/text_area.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>

#include "runtime/ui/control_classes.h"
#include "runtime/ui/edit_target.h"

namespace rt {

namespace {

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
    // A QString request gets the converted text; any other type gets the raw bytes, copied into a
    // new QByteArray.
    if (type.id() == QMetaType::QString) return qtext(text_);
    return QByteArray(text_.data(), qsizetype(text_.size()));
  }

 private:
  String text_;
};

// The EditTarget overrides let edit commands from outside the widget, such as menu edit jobs, act
// on this control; each one that changes the text or selection repaints.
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
  // Swaps the current text with undoText, so a second undo restores what the first one removed.
  // Going through setText also moves the caret to the start.
  void editUndo() override {
    if (!owner_->canUndo) return;
    String previous = owner_->undoText;
    owner_->undoText = owner_->text();
    owner_->setText(previous);
    update();
  }
  void editCut() override {
    // In read-only mode replaceSelection refuses the change, so cut only copies.
    editCopy();
    owner_->replaceSelection(String());
    update();
  }
  void editCopy() override { TextAreaCopy(owner_); }
  void editPaste() override {
    if (owner_->readOnly) return;
    // The clipboard's text is re-encoded as UTF-8 so it can be spliced into the byte-offset text.
    QByteArray bytes = QGuiApplication::clipboard()->text().toUtf8();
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
    p.fillRect(rect(), QColorOf(owner_->backColor));
    if (owner_->border) {
      p.setPen(palette().color(QPalette::Mid));
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    String text = owner_->text();
    // Only a prefix of at most kShownBytes is decoded and laid out, however long the text is.
    size_t shown = std::min(text.size(), kShownBytes);
    QTextLayout layout(QString::fromUtf8(text.data(), qsizetype(shown)), FontOf(owner_->style));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 2;
    // Lines are created only until the next one would start below the bottom edge, inside a
    // 2-pixel margin on each side.
    while (y < height()) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width() - 4);
      line.setPosition(QPointF(2, y));
      y += line.height();
    }
    layout.endLayout();
    QList<QTextLayout::FormatRange> selection;
    if (editHasSelection() && (hasFocus() || !owner_->hideSelection)) {
      QTextLayout::FormatRange r;
      // The selection is held in UTF-8 bytes, but the layout counts UTF-16 units, so each bound is
      // converted by decoding the clipped prefix. For the text "é a", where é takes 2 bytes,
      // selectionStart 2 decodes to one unit and r.start becomes 1.
      r.start = int(QString::fromUtf8(text.data(), qsizetype(std::min(owner_->selectionStart, shown))).size());
      r.length = int(QString::fromUtf8(text.data(), qsizetype(std::min(owner_->selectionEnd, shown))).size()) - r.start;
      r.format.setBackground(palette().highlight());
      r.format.setForeground(palette().highlightedText());
      selection.push_back(r);
    }
    p.setPen(QColorOf(owner_->style.color));
    layout.draw(&p, QPointF(0, 0), selection);
  }

  void keyPressEvent(QKeyEvent* e) override {
    bool handled = true;
    // If handleKey reports the key as unhandled, it goes to QWidget's default handling.
    FromQt(owner_, [&] { handled = handleKey(e); });
    if (!handled) QWidget::keyPressEvent(e);
  }

  bool handleKey(QKeyEvent* e) {
    if (e->matches(QKeySequence::SelectAll))
      editSelectAll();
    else if (e->matches(QKeySequence::Copy))
      editCopy();
    else if (e->matches(QKeySequence::Cut))
      editCut();
    else if (e->matches(QKeySequence::Paste))
      editPaste();
    else if (e->matches(QKeySequence::Undo))
      editUndo();
    else if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
      // With no selection, the caret is a zero-width selection. It is widened over one whole UTF-8
      // character, skipping bytes of the form 10xxxxxx, and then deleted. For "aé" (61 C3 A9) with
      // the caret at 3, Backspace moves from 2 back to 1 and deletes C3 A9.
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
    owner_->selectionStart = owner_->selectionEnd = 0;  // the caret goes to the start
    QWidget::mousePressEvent(e);
    update();
  }
  void mouseDoubleClickEvent(QMouseEvent*) override {
    // A double-click selects the whole text.
    FromQt(owner_, [&] { editSelectAll(); });
  }
  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    // Focus changes repaint because the selection is shown only with focus unless hideSelection is
    // false.
    update();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QWidget::focusOutEvent(e);
    update();
  }

 private:
  TextEdit* owner_;
};

TextEdit* textEdit(Object* o) { return CheckedControl<TextEdit>(o); }

void slotCopy(Object* self) { TextAreaCopy(self); }
void slotSelectAll(Object* self) { TextAreaSelectAll(self); }
void textSet(Object* o, int32_t i, const String& v) { TextAreaTextSet(o, i, v); }

}  // namespace

TextEdit::TextEdit() { setWidget(new TextAreaWidget(this)); }

void TextEdit::applyToWidget() {
  RectControl::applyToWidget();
  if (QWidget* w = widget()) w->update();
}

String TextEdit::text() const { return text_; }

// Replacing the text from the program resets the selection to the start and records no undo step.
void TextEdit::setText(const String& t) {
  text_ = t;
  selectionStart = selectionEnd = 0;
  if (QWidget* w = widget()) w->update();
}

String TextEdit::selectedText() const {
  if (selectionStart == 0 && selectionEnd >= text_.size()) return text_;  // shared, not copied
  // Both bounds are clamped, end to the text size and start to end, so stale offsets give an empty
  // or shortened result and never read past the text.
  size_t end = std::min(selectionEnd, text_.size());
  size_t start = std::min(selectionStart, end);
  return String::fromBytes(text_.data() + start, end - start, text_.encoding());
}

void TextEdit::selectAll() {
  selectionStart = 0;
  selectionEnd = text_.size();
}

// The selection's bounds are clamped as in selectedText. The old text becomes the single undo
// step, and the caret ends just after the inserted text: "hello" with a selection of 1–3 and with
// = "XY" gives "hXYlo" with the caret at 3.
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

void TextAreaTextUnitSet(Object* o, int32_t, uint8_t unit) { textEdit(o)->style.unit = unit; }
void TextAreaTextSet(Object* o, int32_t, const String& v) { textEdit(o)->setText(v); }
String TextAreaTextGet(Object* o, int32_t) { return textEdit(o)->text(); }
// selectAll itself does not repaint, so the repaint is requested here.
void TextAreaSelectAll(Object* o) {
  textEdit(o)->selectAll();
  if (QWidget* w = textEdit(o)->widget()) w->update();
}
void TextAreaCopy(Object* o) {
  TextEdit* t = textEdit(o);
  // An empty selection leaves the clipboard as it was.
  if (t->selectionEnd <= t->selectionStart) return;
  // Qt's clipboard takes ownership of the mime object.
  QGuiApplication::clipboard()->setMimeData(new SharedTextMime(t->selectedText()));
}

Class* TextEdit::Lookup() {
  // Built once. The Text property reads and writes through TextAreaTextGet and TextAreaTextSet.
  // Properties registered without ApplyToWidget, such as Format, Mask and LimitText, are stored
  // without any call to applyToWidget.
  static Class* c = BuildClass({
      .name = "TextEdit",
      .super = RectControl::Lookup(),
      .construct = ConstructNative<TextEdit>,
      .nativeSize = sizeof(TextEdit),
      .operations = {{"SelectAll", code(&slotSelectAll)}, {"Copy", code(&slotCopy)}},
      .events = {{"TextChange", "( )"},
                 {"SelChange", "( )"},
                 {"GotFocus", "( )"},
                 {"LostFocus", "( )"},
                 {"MouseDown", "( X As Integer, Y As Integer ) As Boolean"}},
      .properties = Joined({{"Text", "s", code(&TextAreaTextGet), code(&textSet)},
                            FieldProperty<&TextEdit::border, ApplyToWidget>("Border", "b"),
                            FieldProperty<&TextEdit::useFocusRing, ApplyToWidget>("UseFocusRing", "b"),
                            StyleProperty<TextEdit, &TextStyle::color>("TextColor", "c"),
                            FieldProperty<&TextEdit::backColor, ApplyToWidget>("BackColor", "c"),
                            FieldProperty<&TextEdit::format>("Format", "s"),
                            FieldProperty<&TextEdit::hideSelection, ApplyToWidget>("HideSelection", "b"),
                            FieldProperty<&TextEdit::mask>("Mask", "s"),
                            FieldProperty<&TextEdit::readOnly, ApplyToWidget>("ReadOnly", "b"),
                            FieldProperty<&TextEdit::limitText>("LimitText", "i4"),
                            FieldProperty<&TextEdit::acceptTabs>("AcceptTabs", "b"),
                            FieldProperty<&TextEdit::alignment, ApplyToWidget>("Alignment", "i4"),
                            FieldProperty<&TextEdit::automaticallyCheckSpelling>("AutomaticallyCheckSpelling", "b"),
                            FieldProperty<&TextEdit::dataSource>("DataSource", "s"),
                            FieldProperty<&TextEdit::dataField>("DataField", "s")},
                           TextStyleProperties<TextEdit>(&StyleSizeSetter<TextEdit>, &TextAreaTextUnitSet)),
  });
  return c;
}

Class* TextArea::Lookup() {
  // TextArea adds only its four fields on top of TextEdit's class.
  static Class* c = BuildClass({
      .name = "TextArea",
      .super = TextEdit::Lookup(),
      .construct = ConstructNative<TextArea>,
      .nativeSize = sizeof(TextArea),
      .properties = {FieldProperty<&TextArea::multiLine, ApplyToWidget>("MultiLine", "b"),
                     FieldProperty<&TextArea::scrollBarHorizontal, ApplyToWidget>("ScrollBarHorizontal", "b"),
                     FieldProperty<&TextArea::scrollBarVertical, ApplyToWidget>("ScrollBarVertical", "b"),
                     FieldProperty<&TextArea::styled, ApplyToWidget>("Styled", "b")},
  });
  return c;
}

}  // namespace rt
