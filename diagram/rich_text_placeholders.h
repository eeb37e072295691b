// Variable placeholders of formatted text: "#", an insertion type 1 to 4 and
// a variable's name, written as plain characters into the rich text and
// replaced, when the Diagram is used, by the value, the units or the name,
// with the subscripts, superscripts and Delta that the names ask for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/rich_text.h"

namespace kyv {

// What a placeholder shows of a variable (Windows-1252 text).
struct TPlaceholderVariable {
  std::string Name;
  std::string Value;
  std::string Units;
};

// Finds a variable of the main program by name; false when there is none.
using TPlaceholderLookup = std::function<bool(std::string_view name, TPlaceholderVariable& variable)>;

// The main program's variables, their values formatted by their display style.
TPlaceholderLookup MainProgramPlaceholders();

struct TPlaceholderMark {
  int32_t Kind = 1;  // 1 subscript, 2 superscript
  std::string Text;
};

// Turns the mark notation of a name or units text into marker characters
// (code 1) before each subscript or superscript, recording each mark's
// text; accent suffixes go, a second "_" in a subscript becomes the list
// separator. The result is trimmed at the right.
std::string ParseMarks(std::string_view text, std::vector<TPlaceholderMark>& marks);

// The document a formatted text shows in use mode: its RTF source with every
// placeholder that names a variable replaced. False, and `shown` untouched,
// when no placeholder named a variable: the text then shows as written.
bool ProcessPlaceholders(std::string_view source, const TPlaceholderLookup& lookup, TRichDocument& shown);

// The sub- and superscript commands on a character height and baseline offset
// in twips: a raised or lowered text goes back to the line at 3/2 its height,
// otherwise it shrinks to 2/3 and moves by a third of the old height.
void ToggleScript(int32_t& heightTwips, int32_t& offsetTwips, bool superscript);

}  // namespace kyv
