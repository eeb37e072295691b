// The UTF-8 byte-order mark that an editor may put at the start of a text
// file: every reader of a text file skips it, so that the first line reads
// as the user sees it.
#pragma once

#include <cstddef>
#include <string_view>

namespace kyv {

// Its length at the start of `text`: 3, or 0 when there is none.
inline std::size_t ByteOrderMarkLength(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

}  // namespace kyv
