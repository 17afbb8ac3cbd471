#include <QApplication>

#include "runtime/ui/control_classes.h"

namespace rt {

QFont FontOf(const TextStyle& style) {
  QFont font = QApplication::font();
  if (!style.font.empty() && style.font != "System") font.setFamily(qtext(style.font));
  // Sizes are in the window's own units, the points its design coordinates are given in, so
  // that a 10-point label fits the 12-point-high box it was designed for on any screen.
  if (style.size > 0) font.setPixelSize(qRound(style.size));
  font.setBold(style.bold);
  font.setItalic(style.italic);
  font.setUnderline(style.underline);
  return font;
}

}  // namespace rt
