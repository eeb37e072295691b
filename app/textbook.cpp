// Reads textbook index files ".TXB": the menu caption, its items and where a
// problem's files lie.

#include "app/textbook.h"

#include <cstdlib>
#include <filesystem>

#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"

namespace kyv {

namespace {

// Turns a textbook index file into a menu caption and items, and a problem's file name into a
// path. The two public functions share no state. The menu reader clears both outputs before it
// reads, so a refused file leaves them empty.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool ReadTextbookMenu(const std::string& path, std::string& caption,
                      std::vector<std::string>& items) {
  items.clear();
  caption.clear();
  std::vector<std::string> lines;
  ReadTextLines(path, lines);
  // atoi stops at the first other character, so "1x" or "1.5" would pass as 1; the digit search
  // turns them away, while "01" still passes.
  if (lines.size() < 2 || std::atoi(Trimmed(lines[1]).c_str()) != 1 ||
      Trimmed(lines[1]).find_first_not_of("0123456789") != std::string::npos) {
    ShowMessageBox(GetMessageText(kMsgTextbookFormat), 0, true);
    return false;
  }
  caption = lines[0];
  for (std::size_t i = 6; i < lines.size(); ++i) {
    const std::string line = Trimmed(lines[i]);
    if (!line.empty() && line[0] == '>') items.push_back(line.substr(1));
  }
  return true;
}

std::string TextbookProblemPath(const std::string& textbookFile, const std::string& name) {
  const std::string given = NormalizeSeparators(name);
  // A drive letter counts as absolute on every system; std::filesystem on Linux would put "C:/x"
  // under the textbook's folder.
  if (!given.empty() && (given[0] == '/' || (given.size() > 1 && given[1] == ':'))) return given;
  return (std::filesystem::path(NormalizeSeparators(textbookFile)).parent_path() / given).string();
}

}  // namespace kyv
