// Textbook index files ".TXB": the caption of the textbook menu and its
// items, and where a problem's files lie.
#pragma once

#include <string>
#include <vector>

namespace kyv {

// Line 1 is the menu's caption, line 2 the format (must be 1); from line 7
// on, each line that starts with ">" (blanks trimmed) is an item. False,
// with message 394 shown, for another format or a file that cannot be read.
bool ReadTextbookMenu(const std::string& path, std::string& caption,
                      std::vector<std::string>& items);

// A problem's file named in the textbook: as given when it is absolute, else
// in the textbook's folder.
std::string TextbookProblemPath(const std::string& textbookFile, const std::string& name);

}  // namespace kyv
