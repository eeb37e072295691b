// The arrays typed in the Insert/Modify Array grid and the block of
// assignments they become in the Equations window, between "{Array NAME}"
// and "{Array NAME end}".
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kyv {

struct TProgramUnit;

inline constexpr int kMaxArrayGridCount = 200;

// Rows by columns of cell texts, 1-based through Cell().
struct TArrayGrid {
  int Rows = 2;
  int Cols = 2;
  std::vector<std::string> Cells = std::vector<std::string>(4);
  void Resize(int rows, int cols);
  std::string& Cell(int row, int col) { return Cells[static_cast<std::size_t>((row - 1) * Cols + col - 1)]; }
  const std::string& Cell(int row, int col) const {
    return Cells[static_cast<std::size_t>((row - 1) * Cols + col - 1)];
  }
};

// A typed row or column count: clamped to 1..200; false for an empty or
// unreadable text, which leaves the count as it was.
bool ArrayCountFromText(const std::string& text, int& count);

// The arrays of a unit, in its display order, each once: the part of an
// element's name before "["; hidden "@" names are skipped.
std::vector<std::string> ArrayNames(const TProgramUnit& unit);

// The grid of an array from its elements whose values the equations fix,
// each in its variable's format; at least `rows` by `cols` when no element
// is found, else as large as the largest subscripts.
TArrayGrid LoadArray(const TProgramUnit& unit, const std::string& name, int rows, int cols);

// The block for `name`: the markers around one assignment per filled cell,
// "K[1,2]=5" (or "K[3]=5" with one column), joined by the equation separator
// and two blanks while `fits` allows the line's length. Empty when every cell
// is blank.
std::vector<std::string> ArrayBlockLines(const std::string& name, const TArrayGrid& grid,
                                         const std::function<bool(std::size_t)>& fits);

// The equation lines with the block put in place of the old block of `name`
// (markers compared without regard to case), or added at the end when there
// is none; an empty block removes the old one.
std::vector<std::string> ReplaceArrayBlock(std::vector<std::string> lines, const std::string& name,
                                           const std::vector<std::string>& block);

}  // namespace kyv
