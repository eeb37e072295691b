// Part of printing: the check-list dialog's choices as data, and the library
// list file it also edits.

#include "printing/print_select.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/files.h"

namespace kyv {

// Holds selection states and converts the library list between text and items, without reading or
// writing the file itself. ParseLibraryList strips the folder prefix that LibraryListText puts
// back, so both take it from UserLibPrefix.
std::array<uint8_t, kMaxIntegralSelection + 1> IntegralTableSelection{};

uint8_t SelectionStateOf(std::size_t checked, std::size_t total) {
  // Tested first, so that an empty list counts as none checked and not as all.
  if (checked == 0) return 0;
  return checked == total ? 1 : 2;
}

std::string PlotItemText(const std::string& caption, int32_t number) {
  return caption.empty() ? "Plot " + std::to_string(number) : caption;
}

namespace {

std::string UserLibPrefix(const std::string& programDir) {
  return (std::filesystem::path(programDir) / "USERLIB").string() + "/";
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string LibraryListFile(const std::string& programDir) {
  return UserLibPrefix(programDir) + "LibraryManager.txt";
}

std::vector<TLibraryItem> ParseLibraryList(const std::string& text, const std::string& programDir) {
  std::vector<std::string> lines = TextLines(text);
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  const std::string prefix = UserLibPrefix(programDir);
  std::vector<TLibraryItem> items;
  for (std::string line : lines) {
    // A line of spaces only is emptied here, as the search returns npos, and the length test below
    // then skips it.
    line.erase(0, line.find_first_not_of(' '));
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    if (line.size() <= 2) continue;
    const char mark = line.back();
    // The last two characters are the separator and the mark: "a.lib Y" gives the name "a.lib"
    // with Load true. A mark other than Y or y means not loaded.
    items.push_back({line.substr(0, line.size() - 2), mark == 'Y' || mark == 'y'});
  }
  return items;
}

std::string LibraryListText(const std::vector<TLibraryItem>& items, const std::string& programDir) {
  std::string text;
  const std::string prefix = UserLibPrefix(programDir);
  for (const TLibraryItem& item : items) text += prefix + item.Name + (item.Load ? " Y\n" : " N\n");
  return text;
}

}  // namespace kyv
