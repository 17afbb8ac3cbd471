// Runtime-internal pieces the control classes share: Qt conversions, the road from a Qt
// signal into a control's event, and the property records of the text style.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <vector>

#include "runtime/core/builder.h"
#include "runtime/core/exceptions.h"
#include "runtime/ui/control.h"
#include "runtime/ui/dispatch.h"
#include "runtime/ui/text_style.h"

namespace rt {

class Window;

inline QString qtext(const String& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline QColor QColorOf(const Color& c) { return QColor(c.red, c.green, c.blue); }
QFont FontOf(const TextStyle& style);
// Orders the keyboard focus of a window's controls by TabIndex.
void UpdateTabOrder(Window* w);

// The object as a control of class C; anything else is used as nil.
template <class C>
C* CheckedControl(Object* o) {
  if (!RuntimeIsA(o, C::Lookup())) RaiseNilObjectException();
  return static_cast<C*>(o);
}

// Runs a control's event where Qt called in: the control is kept alive, and what the handler
// raises is reported.
template <class F>
void FromQt(Control* c, F&& f) {
  RuntimeDispatch([&] {
    auto keep = Ref<Control>::retain(c);
    f();
  });
}

// After a property setter: brings the control's widget in line with its fields.
void ApplyToWidget(Object* o);

namespace text_style_detail {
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
}  // namespace text_style_detail

// A property stored in a control's text style.
template <class C, auto M>
PropertySpec StyleProperty(const char* name, const char* type) {
  return {name, type, code(&text_style_detail::styleGet<C, M>), code(&text_style_detail::styleSet<C, M>)};
}

template <class C>
void StyleSizeSetter(Object* o, int32_t, float v) {
  if (!o) RaiseNilObjectException();
  static_cast<C*>(o)->style.size = v;
  static_cast<C*>(o)->applyToWidget();
}

// The text style every text-showing control declares: font, size, unit, emphasis.
template <class C>
std::vector<PropertySpec> TextStyleProperties(void (*sizeSet)(Object*, int32_t, float),
                                              void (*unitSet)(Object*, int32_t, uint8_t)) {
  using text_style_detail::styleGet;
  return {StyleProperty<C, &TextStyle::font>("TextFont", "s"),
          {"TextSize", "f4", code(&styleGet<C, &TextStyle::size>), code(sizeSet)},
          {"TextUnit", "u1<FontUnits>", code(&styleGet<C, &TextStyle::unit>), code(unitSet)},
          StyleProperty<C, &TextStyle::bold>("Bold", "b"),
          StyleProperty<C, &TextStyle::italic>("Italic", "b"),
          StyleProperty<C, &TextStyle::underline>("Underline", "b")};
}

inline std::vector<PropertySpec> Joined(std::vector<PropertySpec> a, const std::vector<PropertySpec>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace rt
