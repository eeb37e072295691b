// The grid of the Insert/Modify Array dialog and the block of equations it
// writes.

#include "app/array_block.h"

#include <gtest/gtest.h>

#include "core/char_conventions.h"
#include "model/program_units.h"
#include "model/variables.h"
#include "support/model_fixture.h"

namespace kyv::testing {
namespace {

// Checks how a grid of cell texts becomes a marked block of array equations, how that block is put
// into, swapped in or taken out of a list of text lines, how typed counts are read, and how a grid
// is filled back from the model's variables. Grid takes its cells row by row, so in a 2 by 2 grid
// the third text belongs to [2,1]. The callback given to ArrayBlockLines decides where a line
// breaks. The last test needs a model and gets it from its fixture.
TArrayGrid Grid(int rows, int cols, std::vector<std::string> cells) {
  TArrayGrid grid;
  grid.Rows = rows;
  grid.Cols = cols;
  grid.Cells = std::move(cells);
  return grid;
}

const auto kWide = [](std::size_t) { return true; };

TEST(ArrayBlock, AssignmentsBetweenTheMarkers) {
  // The blanks around 7 show that a cell is trimmed before it is written: the block holds
  // K[2,2]=7.
  const auto k = Grid(2, 2, {"4", "5", "6", " 7 "});
  EXPECT_EQ(ArrayBlockLines("K", k, kWide),
            (std::vector<std::string>{"{Array K}", "K[1,1]=4;  K[1,2]=5;  K[2,1]=6;  K[2,2]=7",
                                      "{Array K end}"}));
  // One column: one subscript; blank cells are left out.
  EXPECT_EQ(ArrayBlockLines("X", Grid(3, 1, {"1.5", "", "3"}), kWide),
            (std::vector<std::string>{"{Array X}", "X[1]=1.5;  X[3]=3", "{Array X end}"}));
  // A narrow window breaks the line before the cell that would not fit.
  EXPECT_EQ(ArrayBlockLines("K", k, [](std::size_t n) { return n < 18; }),
            (std::vector<std::string>{"{Array K}", "K[1,1]=4;  K[1,2]=5", "K[2,1]=6;  K[2,2]=7",
                                      "{Array K end}"}));
  // A grid of blanks gives no lines, not even the markers. ReplaceArrayBlock takes such an empty
  // list as the order to remove the block.
  EXPECT_TRUE(ArrayBlockLines("K", Grid(2, 2, {"", " ", "", ""}), kWide).empty());
}

TEST(ArrayBlock, TheDecimalCommaSeparatesWithAColon) {
  SetDecimalSeparator(',');
  const auto lines = ArrayBlockLines("K", Grid(1, 2, {"1,5", "2"}), kWide);
  // The separator is program-wide, so it is put back at once; a comma left behind would change how
  // later tests write numbers.
  SetDecimalSeparator('.');
  EXPECT_EQ(lines[1], "K[1,1]=1,5:  K[1,2]=2");
}

TEST(ArrayBlock, OkAgainReplacesTheBlockAndAnEmptyGridRemovesIt) {
  // The empty last line is not kept: the new block takes its place.
  const std::vector<std::string> text = {"a = 1", ""};
  auto once = ReplaceArrayBlock(text, "K", {"{Array K}", "K[1]=1", "{Array K end}"});
  EXPECT_EQ(once, (std::vector<std::string>{"a = 1", "{Array K}", "K[1]=1", "{Array K end}"}));
  once.push_back("b = 2");
  // The lower-case name still finds the block of K, and the new lines go where the old ones stood,
  // before b = 2.
  auto twice = ReplaceArrayBlock(once, "k", {"{Array k}", "k[1]=9", "{Array k end}"});
  EXPECT_EQ(twice,
            (std::vector<std::string>{"a = 1", "{Array k}", "k[1]=9", "{Array k end}", "b = 2"}));
  EXPECT_EQ(ReplaceArrayBlock(twice, "K", {}), (std::vector<std::string>{"a = 1", "b = 2"}));
}

TEST(ArrayBlock, TypedCountsStayBetweenOneAndTwoHundred) {
  struct Case {
    std::string text;
    bool read;
    int count;
  } cases[] = {{"500", true, 200}, {"0", true, 1}, {"3", true, 3}, {"", false, 7}, {"x", false, 7}};
  for (const auto& c : cases) {
    // Starting from 7, which no clamped case yields, shows that an unreadable text leaves the
    // count untouched, while 500 becomes 200 and 0 becomes 1.
    int count = 7;
    EXPECT_EQ(ArrayCountFromText(c.text, count), c.read) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
  }
}

class ArrayGridTest : public ModelTest {};

TEST_F(ArrayGridTest, TheGridShowsTheValuesTheEquationsFix) {
  for (const char* name : {"y", "X[1]", "X[2]", "X[3]", "Y[2,2]", "@hidden[1]"}) {
    const int32_t index = FindOrAddVariable(name, 0);
    Main().ListedOrder.push_back(static_cast<int16_t>(index));
    auto& v = Main().Variable(index);
    v.Order = kOrderFixed;
    v.Value = 2.5;
  }
  Main().Variable(FindOrAddVariable("X[3]", 0)).Order = 1;  // solved for, not fixed
  EXPECT_EQ(ArrayNames(Main()), (std::vector<std::string>{"X", "Y"}));
  // The name is matched without regard to case. The sizes passed in serve just for an array the
  // model lacks, such as Z below; X has subscripts up to 3, so it gets three rows and one column
  // instead of 2 by 2.
  const TArrayGrid x = LoadArray(Main(), "x", 2, 2);
  EXPECT_EQ(x.Rows, 3);
  EXPECT_EQ(x.Cols, 1);
  EXPECT_EQ(x.Cells, (std::vector<std::string>{"2.5", "2.5", ""}));
  const TArrayGrid y = LoadArray(Main(), "Y", 2, 2);
  EXPECT_EQ(y.Cells, (std::vector<std::string>{"", "", "", "2.5"}));
  const TArrayGrid none = LoadArray(Main(), "Z", 4, 3);
  EXPECT_EQ(none.Rows, 4);
  EXPECT_EQ(none.Cols, 3);
}

}  // namespace
}  // namespace kyv::testing
