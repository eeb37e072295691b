// Dialogs as wide as their captions: a window manager cuts a title longer than
// its bar ("Calculate Bu... racteristics"), so a dialog narrower than its
// caption and the title bar's buttons is widened when it is first shown.
#pragma once

#include <QWidget>

namespace kyv {

// The width a top-level window needs for its caption, with room for the
// title bar's icon and buttons.
int CaptionWidth(const QWidget& window);

// Watches every dialog of the application from now on.
void InstallDialogCaptionFit();

}  // namespace kyv
