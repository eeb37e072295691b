// The value column of kyv-solve: the text of printf's "%.12Lg" in the C
// locale, made without printf for the values where that is safe. Printing
// 10,000 results through the library's exact decimal conversion cost more
// than solving a non-linear chain of that size.
#pragma once

#include <cstddef>

namespace kyv {

// Writes the text of std::snprintf(out, size, "%.12Lg", value) into `out`
// (at least 40 characters) and returns its length. The bytes after the
// text's terminating zero, within the first 40, may be overwritten too.
std::size_t GeneralValueText(long double value, char* out, std::size_t size);

}  // namespace kyv
