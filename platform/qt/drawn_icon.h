// Icons drawn by code on a 16 x 16 grid when first shown, at the size shown:
// the tool buttons of windows made at start-up use them, so that their
// pictures and fonts cost nothing before the program's first paint.
#pragma once

#include <QIcon>
#include <QPainter>
#include <functional>

namespace kyv {

QIcon DrawnIcon(std::function<void(QPainter&)> draw);

}  // namespace kyv
