// Turning a MenuItem tree into Qt menus.
#pragma once

#include <QMenu>
#include <QMenuBar>
#include <functional>

#include "runtime/ui/menu.h"

namespace rt {

using MenuChoice = std::function<void(MenuItem*)>;

// Fills `menu` with the children of `item`: "-" is a separator, an item with children a
// submenu, "&" marks the mnemonic and "Cmd+X" shortcuts become Ctrl+X. From then on the
// menu follows the items: a changed property shows at once, as do added and removed items.
void FillQtMenu(QMenu* menu, MenuItem* item, const MenuChoice& choose);
// The same for a menu bar, whose every child is a menu; a nil `menuBar` empties the bar.
void FillQtMenuBar(QMenuBar* bar, MenuItem* menuBar, const MenuChoice& choose);
QKeySequence ShortcutFromText(const String& text);
// Enables the AutoEnable items of a menu that is about to show by what applies now.
void UpdateMenuEnabling(QMenu* menu);

}  // namespace rt
