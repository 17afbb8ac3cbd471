// Runtime-internal pieces the control classes share.
#pragma once

#include <QFont>
#include <QString>

#include "runtime/ui/controls.h"

namespace rt {

class Window;

inline QString qtext(const String& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QFont FontOf(const TextStyle& style);
// Orders the keyboard focus of a window's controls by TabIndex.
void UpdateTabOrder(Window* w);

}  // namespace rt
