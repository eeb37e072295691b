// The choices of the check-list dialog as plain data: which items of one kind
// (Solution tabs, tables, plots, Diagram windows, Integral tables, library
// files) are selected, the three-state answer, and the library list file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kyv {

// One item of the list: its text and the output-selection flag it stands for,
// with the copy that Cancel puts back (null when the kind keeps none).
struct TSelectItem {
  std::string Text;
  uint8_t* Flag = nullptr;
  uint8_t* Saved = nullptr;
};

// 0 none checked, 1 all, 2 some.
uint8_t SelectionStateOf(std::size_t checked, std::size_t total);

// A plot's item: its caption, "Plot n" (n from 1) when it has none.
std::string PlotItemText(const std::string& caption, int32_t number);

// The Integral tables chosen for printing and the report, by tab from 1.
inline constexpr std::size_t kMaxIntegralSelection = 100;
extern std::array<uint8_t, kMaxIntegralSelection + 1> IntegralTableSelection;

// The library list file "LibraryManager.txt" of the USERLIB folder.
struct TLibraryItem {
  std::string Name;
  bool Load = false;
};
std::string LibraryListFile(const std::string& programDir);
// Its lines, sorted without regard to case, duplicates dropped, the folder
// prefix removed; lines of two characters or fewer are skipped.
std::vector<TLibraryItem> ParseLibraryList(const std::string& text, const std::string& programDir);
std::string LibraryListText(const std::vector<TLibraryItem>& items, const std::string& programDir);

}  // namespace kyv
