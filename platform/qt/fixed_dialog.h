// Dialogs keep the size they open with. A window manager draws a resize
// handle, with grips, along the bottom of every window that may be resized;
// on a dialog whose controls are laid out once that strip only invites a
// drag that squeezes them. Dialogs laid out to follow their size say so.

#pragma once

#include <QWidget>

namespace kyv {

// Marks a dialog whose contents follow its size: it stays resizable.
void KeepResizable(QWidget& dialog);

// Whether the dialog is left resizable when shown.
bool IsKeptResizable(const QWidget& dialog);

// From now on every dialog of the program, other than those kept resizable
// and the file and other standard dialogs, takes a fixed size when first
// shown; it grows when its contents come to need more room.
void InstallFixedDialogSize();

}  // namespace kyv
