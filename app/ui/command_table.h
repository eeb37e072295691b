// Whether each command of the main window is there to use. A command whose
// window, dialog or subsystem is not built yet is disabled wherever it
// appears (menu item, tool-bar button, function key, context menu) and comes
// alive when the work that builds it switches it on in command_table.cpp.
#pragma once

#include <string_view>
#include <vector>

namespace kyv {

struct TCommandEntry {
  const char* Name;  // the menu item's name ("Solve1")
  bool Built;
};

// Every command of the menus, in menu order.
const std::vector<TCommandEntry>& CommandTable();

// False for a command that is not built and for a name the table lacks.
bool CommandBuilt(std::string_view name);

}  // namespace kyv
