// Reading a number typed into an edit box, with the range check that every
// dialog uses: a refused value beeps and hands the box the focus.
#pragma once

#include <QLineEdit>

#include "core/kyv_types.h"

namespace kyv {

// `ok` is set false (never true) when the text is refused; the box then has
// the focus with its whole text selected.
void ReadEditValue(QLineEdit* edit, Extended& value, bool& ok, int32_t kind, Extended low,
                   Extended high);

}  // namespace kyv
