// A search for a string in a plain character buffer, forward or backward,
// with or without case, optionally for whole words only.
#pragma once

#include <cstdint>
#include <string_view>

namespace kyv {

inline constexpr uint16_t kSearchDown = 0x1;
inline constexpr uint16_t kSearchMatchCase = 0x20;
inline constexpr uint16_t kSearchWholeWord = 0x800;

// Whether a character separates words: all but "0".."9", "A".."Z", "a".."z"
// and "_".
bool IsWordDelimiter(char c);

// Searches `buffer` for `text` from the selection: forward from its end,
// backward from its start. The offset of the match, or -1.
int32_t SearchBuf(std::string_view buffer, int32_t selStart, int32_t selLength,
                  std::string_view text, uint16_t options);

}  // namespace kyv
