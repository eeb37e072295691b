// A read position in the whole text of a small data file: the first line as
// its caption, then whatever the file's own reader takes from the rest.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "core/byte_order_mark.h"

namespace kyv {

class TTextLines {
 public:
  explicit TTextLines(std::string text) : Text(std::move(text)) {}

  // The first line without its line break (and without a byte-order mark
  // before it), cut to the 255 characters the caption of a data file may
  // have; reading goes on at the second line.
  std::string FirstLine() {
    const std::size_t start = ByteOrderMarkLength(Text);
    const std::size_t end = std::min(Text.find('\n'), Text.size());
    std::string line = Text.substr(start, end - std::min(start, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kLineOneLength) line.resize(kLineOneLength);
    At = end;
    SkipLine();
    return line;
  }
  // The line, counted from 1 with blank lines too, on which the next word
  // after the reading position stands.
  int32_t LineOfNextWord() const {
    std::size_t at = At;
    while (at < Text.size() && static_cast<unsigned char>(Text[at]) <= ' ') ++at;
    return 1 + static_cast<int32_t>(std::count(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  }
  void SkipLine() {
    while (At < Text.size() && Text[At] != '\n') ++At;
    if (At < Text.size()) ++At;
  }

 protected:
  static constexpr std::size_t kLineOneLength = 255;
  std::string Text;
  std::size_t At = 0;
};

}  // namespace kyv
