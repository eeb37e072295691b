// The script marks of plot text put into the units of an axis title, so
// that "m^2" shows its 2 raised and "s_2" its 2 lowered.
#pragma once

#include <cstddef>
#include <string>

namespace kyv {

// "^" becomes "\u" and "_" becomes "\d", each opening a mark; the first
// blank, "*", "/", "-", "[" or "]" after an open mark gets "\" before it,
// which closes the mark. A mark still open at the end stays open. The text
// is cut to capacity characters.
void MarkSubSuperscripts(std::string& text, std::size_t capacity);

}  // namespace kyv
