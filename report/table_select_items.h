// The tables of one kind as items of a Select list, each bound to the output
// choice that the Print dialog and the LaTeX report share.
#pragma once

#include <cstdint>
#include <vector>

#include "printing/print_select.h"

namespace kyv {

std::vector<TSelectItem> TableSelectItems(int32_t kind);

}  // namespace kyv
