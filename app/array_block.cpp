// The Insert/Modify Array grid's arrays and the block of assignments they
// become in the Equations text.

#include "app/array_block.h"

#include <algorithm>
#include <cstdlib>

#include "core/char_conventions.h"
#include "core/text_helpers.h"
#include "model/program_units.h"
#include "model/variable_record.h"
#include "results/solution_text.h"

namespace kyv {

namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void TArrayGrid::Resize(int rows, int cols) {
  // Cells start as empty strings, so a larger grid gains blank cells, and cells outside a smaller
  // one are dropped.
  std::vector<std::string> cells(static_cast<std::size_t>(rows * cols));
  for (int r = 1; r <= std::min(rows, Rows); ++r)
    for (int c = 1; c <= std::min(cols, Cols); ++c)
      cells[static_cast<std::size_t>((r - 1) * cols + c - 1)] = Cell(r, c);
  // The new sizes are stored only after the copy, because Cell() works out its offset with Cols.
  // Growing from 2x2 to 2x3, the text of cell (2,1) moves from offset 2 to offset 3.
  Rows = rows;
  Cols = cols;
  Cells = std::move(cells);
}

bool ArrayCountFromText(const std::string& text, int& count) {
  const std::string digits = Trimmed(text);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  // Converting at most four digits keeps atoi within range however much was typed: "99999999" is
  // read as 9999 and clamped to 200, while "0" becomes 1.
  count = std::clamp(std::atoi(digits.substr(0, 4).c_str()), 1, kMaxArrayGridCount);
  return true;
}

std::vector<std::string> ArrayNames(const TProgramUnit& unit) {
  // The two lists grow together: `upper` serves the comparison without case, while `names` keeps
  // the spelling of the first element met.
  std::vector<std::string> names, upper;
  for (int16_t index : unit.ListedOrder) {
    if (index < 1 || index > unit.VariableCount()) continue;
    const std::string& name = unit.Variable(index).Name;
    const std::size_t bracket = name.find('[');
    if (name.empty() || name[0] == '@' || bracket == std::string::npos || bracket == 0) continue;
    const std::string array = name.substr(0, bracket);
    if (std::find(upper.begin(), upper.end(), UpperCase(array)) != upper.end()) continue;
    upper.push_back(UpperCase(array));
    names.push_back(array);
  }
  return names;
}

TArrayGrid LoadArray(const TProgramUnit& unit, const std::string& name, int rows, int cols) {
  struct Element {
    int row, col;
    std::string text;
  };
  std::vector<Element> found;
  // The bracket belongs to the prefix, so that looking for K does not also collect the elements of
  // K2 or KA.
  const std::string prefix = UpperCase(name) + "[";
  int maxRow = 0, maxCol = 0;
  for (int16_t index : unit.ListedOrder) {
    if (index < 1 || index > unit.VariableCount()) continue;
    const TVariableRecord& v = unit.Variable(index);
    const std::string upper = UpperCase(v.Name);
    if (upper.empty() || upper[0] == '@' || upper.compare(0, prefix.size(), prefix) != 0) continue;
    std::string subscripts = upper.substr(prefix.size());
    if (!subscripts.empty() && subscripts.back() == ']') subscripts.pop_back();
    const std::size_t comma = subscripts.find(',');
    // Without a comma, substr takes the whole text and the element counts as column 1: "K[3]" goes
    // to (3,1), "K[2,3]" to (2,3).
    const int row = std::atoi(subscripts.substr(0, comma).c_str());
    const int col = comma == std::string::npos ? 1 : std::atoi(subscripts.substr(comma + 1).c_str());
    // atoi gives 0 for a subscript that does not begin with a number, so such elements drop out
    // here. The upper limit also bounds the grid allocated below to 200 by 200.
    if (row < 1 || col < 1 || row > kMaxArrayGridCount || col > kMaxArrayGridCount) continue;
    maxRow = std::max(maxRow, row);
    maxCol = std::max(maxCol, col);
    // An element whose value is not fixed is still recorded, with an empty text: it counts towards
    // the size of the grid but shows as a blank cell.
    found.push_back({row, col,
                     v.Order == kOrderFixed ? FormatVariableValue(v.Format, v.Digits, v.Value) : ""});
  }
  TArrayGrid grid;
  if (found.empty()) {
    grid.Resize(rows, cols);
    return grid;
  }
  // The size is known only after all elements have been seen, hence the second pass. Subscripts
  // that no element has stay blank.
  grid.Resize(maxRow, maxCol);
  for (const auto& e : found) grid.Cell(e.row, e.col) = e.text;
  return grid;
}

std::vector<std::string> ArrayBlockLines(const std::string& name, const TArrayGrid& grid,
                                         const std::function<bool(std::size_t)>& fits) {
  std::vector<std::string> block;
  const std::string separator = std::string(1, Chars.EquationSeparator) + "  ";
  std::string line;
  for (int r = 1; r <= grid.Rows; ++r) {
    for (int c = 1; c <= grid.Cols; ++c) {
      const std::string value = Trimmed(grid.Cell(r, c));
      if (value.empty()) continue;
      // The opening marker waits for the first filled cell, so an empty block after the loops
      // means that there was nothing to write.
      if (block.empty()) block.push_back("{Array " + name + "}");
      // `fits` receives the length reached so far, before the separator and the next assignment
      // are added. The first assignment of a line is placed without asking.
      if (!line.empty() && !fits(line.size())) {
        block.push_back(line);
        line.clear();
      }
      if (!line.empty()) line += separator;
      line += name + "[" + std::to_string(r);
      if (grid.Cols > 1) line += "," + std::to_string(c);
      line += "]=" + value;
    }
  }
  if (block.empty()) return block;
  if (!line.empty()) block.push_back(line);
  block.push_back("{Array " + name + " end}");
  return block;
}

std::vector<std::string> ReplaceArrayBlock(std::vector<std::string> lines, const std::string& name,
                                           const std::vector<std::string>& block) {
  const std::string first = UpperCase("{Array " + name + "}");
  const std::string last = UpperCase("{Array " + name + " end}");
  auto start = std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return UpperCase(l) == first; });
  if (start != lines.end()) {
    // Without a closing marker the extent of the old block is unknown, so nothing is erased and
    // the new block goes to the end.
    auto end = std::find_if(start, lines.end(),
                            [&](const std::string& l) { return UpperCase(l) == last; });
    if (end != lines.end()) {
      // erase invalidates both iterators, so the insertion uses the position it returns, where the
      // old block stood. The `+ 1` takes the closing marker away too.
      const auto at = lines.erase(start, end + 1);
      lines.insert(at, block.begin(), block.end());
      return lines;
    }
  }
  // An empty last line is where typing would go on: the block follows the text.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  lines.insert(lines.end(), block.begin(), block.end());
  return lines;
}

}  // namespace kyv
