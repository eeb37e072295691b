// The program's own icon, drawn rather than loaded, as the tool-bar pictures
// are: the main window, its document windows and its dialogs show it.
#pragma once

#include <QIcon>

namespace kyv {

QIcon ProgramIcon();

}  // namespace kyv
