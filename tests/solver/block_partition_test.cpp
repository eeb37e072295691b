// The block partition of compiled equations: which block each equation
// gets, what the lists hold afterwards, and the check of guesses.

#include "solver/block_partition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/text_helpers.h"
#include "model/routines.h"
#include "solver_fixture.h"

namespace kyv {
namespace {

class BlockPartitionTest : public testing::SolverTest {
 protected:
  // Compiles the text and blocks it; returns each equation's block by its text.
  std::map<std::string, int32_t> BlockText(const std::string& text) {
    CompileOnly(text);
    BlockAllProgramUnits();
    return EquationBlocks();
  }
  std::map<std::string, int32_t> EquationBlocks() {
    std::map<std::string, int32_t> blocks;
    for (const TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get())
      blocks[e->Text] = e->Block;
    return blocks;
  }
  int32_t RowLength(int32_t row) {
    int32_t n = 0;
    for (int32_t e = Blocks.RowHead[row]; e != kNoEntry; e = Blocks.Node(e).NextInRow) ++n;
    return n;
  }
  int32_t Index(const std::string& name) { return FindVariableIndex(name); }
};

TEST_F(BlockPartitionTest, ATriangularSystemGetsOneBlockPerEquationInSolvingOrder) {
  const std::vector<std::string> orders = {
      "c + b = 3\nb - a = 1\na*2 = 4",
      "a*2 = 4\nb - a = 1\nc + b = 3",
      "b - a = 1\nc + b = 3\na*2 = 4",
  };
  for (const auto& text : orders) {
    auto blocks = BlockText(text);
    EXPECT_EQ(blocks["a*2=4"], 1) << text;
    EXPECT_EQ(blocks["b-a=1"], 2) << text;
    EXPECT_EQ(blocks["c+b=3"], 3) << text;
    EXPECT_EQ(Blocks.BlockCount, 3);
    EXPECT_EQ(Blocks.BlockEnds, (std::vector<int32_t>{0, 1, 2, 3}));
    // Each block keeps only its own unknown: one entry per row, on the diagonal.
    for (int32_t r = 1; r <= 3; ++r) {
      ASSERT_EQ(RowLength(r), 1) << text;
      EXPECT_EQ(Blocks.Node(Blocks.RowHead[r]).Column, r);
    }
    EXPECT_EQ(VariableFirstBlock(Index("a")), 1);
    EXPECT_EQ(VariableFirstBlock(Index("b")), 2);
    EXPECT_EQ(VariableFirstBlock(Index("c")), 3);
  }
}

TEST_F(BlockPartitionTest, EquationsThatAllDependOnEachOtherFormOneBlock) {
  auto blocks = BlockText("x + y + z = 1\nx - y = 2\ny*z = 3\nw = x + 1");
  EXPECT_EQ(blocks["x+y+z=1"], 1);
  EXPECT_EQ(blocks["x-y=2"], 1);
  EXPECT_EQ(blocks["y*z=3"], 1);
  EXPECT_EQ(blocks["w=x+1"], 2);
  EXPECT_EQ(Blocks.BlockEnds, (std::vector<int32_t>{0, 3, 4}));
  // A zero-free diagonal: position i's row uses position i's unknown.
  for (int32_t i = 1; i <= 4; ++i) {
    bool diagonal = false;
    for (int32_t e = Blocks.RowHead[i]; e != kNoEntry; e = Blocks.Node(e).NextInRow)
      diagonal = diagonal || Blocks.Node(e).Column == i;
    EXPECT_TRUE(diagonal) << i;
  }
  // The last block no longer sees x, which the first block fixes.
  EXPECT_EQ(RowLength(4), 1);
}

TEST_F(BlockPartitionTest, AGuessLinkAndAGlobalReadInARoutineMakeAnEquationDepend) {
  const std::string text = "x^2 = 4\ny + z = 1\nz - y = 3";
  auto alone = BlockText(text);
  ASSERT_EQ(alone["x^2=4"], 1);

  // x's guess comes from y: the equation of x waits for the block of y.
  CompileOnly(text);
  Var("x")->GuessSource = static_cast<int16_t>(Index("y"));
  BlockAllProgramUnits();
  auto linked = EquationBlocks();
  EXPECT_EQ(linked["y+z=1"], 1);
  EXPECT_EQ(linked["x^2=4"], 2);

  // A Function called by the equation reads y without being given it.
  CompileOnly(text);
  auto routine = std::make_unique<TRoutineRecord>();
  auto global = std::make_unique<TLocalVariableRecord>();
  global->LocalNumber = -Index("y");
  routine->Locals.push_back(std::move(global));
  Routines.RoutineTable.push_back(std::move(routine));
  TEquationRecord* equation = EquationWithText("x^2=4");
  equation->EditExtras().Calls.push_back(std::make_unique<TFunctionCallRecord>());
  equation->Extras().Calls.back()->RoutineNumber = RoutineCount();
  BlockAllProgramUnits();
  EXPECT_EQ(EquationBlocks()["x^2=4"], 2);
}

// Sparse systems of random shape, each solvable by a hidden pairing of
// equations and unknowns, need long exchange paths in the matching; every
// row must still end on a diagonal entry, every equation in its block.
TEST_F(BlockPartitionTest, RandomSparseSystemsGetAZeroFreeDiagonal) {
  uint32_t seed = 12345;
  auto random = [&](int32_t below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 16) % static_cast<uint32_t>(below));
  };
  for (int32_t trial = 0; trial < 20; ++trial) {
    const int32_t n = 10 + random(60);
    std::vector<int32_t> pairing(n);
    for (int32_t i = 0; i < n; ++i) pairing[i] = i;
    for (int32_t i = n - 1; i > 0; --i) std::swap(pairing[i], pairing[random(i + 1)]);
    std::string text;
    // The unknowns each equation names, by its compiled text.
    std::map<std::string, std::set<std::string>> named;
    for (int32_t i = 0; i < n; ++i) {
      std::string line = "x" + std::to_string(pairing[i]) + "^2";
      std::set<std::string> names{"x" + std::to_string(pairing[i])};
      for (int32_t extra = random(4); extra > 0; --extra) {
        const std::string name = "x" + std::to_string(random(n));
        line += " + " + name;
        names.insert(name);
      }
      line += " = " + std::to_string(i);
      text += line + "\n";
      line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
      named[line] = names;
    }
    CompileOnly(text);
    BlockAllProgramUnits();
    ASSERT_EQ(Err.CalcErrorCode, 0) << text;
    ASSERT_EQ(Blocks.BlockEnds.back(), n) << text;
    std::map<std::string, int32_t> lowestBlock;
    int32_t rowEntries = 0;
    for (int32_t b = 1; b <= Blocks.BlockCount; ++b) {
      const int32_t first = Blocks.BlockEnds[b - 1] + 1;
      for (int32_t i = first; i <= Blocks.BlockEnds[b]; ++i) {
        bool diagonal = false;
        for (int32_t e = Blocks.RowHead[i]; e != kNoEntry; e = Blocks.Node(e).NextInRow)
          diagonal = diagonal || Blocks.Node(e).Column == i;
        EXPECT_TRUE(diagonal) << "position " << i << " of\n" << text;
        ASSERT_NE(Blocks.RowEquation(i), nullptr) << text;
        EXPECT_EQ(Blocks.RowEquation(i)->Block, b) << text;
        // The row holds, in ascending column order, the unknowns its
        // equation names that are not fixed by an earlier block.
        const std::set<std::string>& names = named[Blocks.RowEquation(i)->Text];
        std::vector<int32_t> expected;
        for (int32_t c = first; c <= n; ++c)
          if (names.count(Main().Variable(Blocks.ColumnVariable(c)).Name)) expected.push_back(c);
        std::vector<int32_t> columns;
        for (int32_t e = Blocks.RowHead[i]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
          EXPECT_EQ(Blocks.Node(e).Row, i);
          columns.push_back(Blocks.Node(e).Column);
        }
        EXPECT_EQ(columns, expected) << "position " << i << " of\n" << text;
        rowEntries += static_cast<int32_t>(columns.size());
        for (const std::string& name : names)
          if (!lowestBlock.count(name)) lowestBlock[name] = b;
      }
    }
    // The column chains hold the same entries, in ascending row order.
    int32_t columnEntries = 0;
    for (int32_t c = 1; c <= n; ++c) {
      int32_t last = 0;
      for (int32_t e = Blocks.ColumnHead[c]; e != kNoEntry; e = Blocks.Node(e).NextInColumn) {
        EXPECT_EQ(Blocks.Node(e).Column, c);
        EXPECT_GT(Blocks.Node(e).Row, last) << "column " << c << " of\n" << text;
        last = Blocks.Node(e).Row;
        ++columnEntries;
      }
    }
    EXPECT_EQ(columnEntries, rowEntries) << text;
    for (const auto& [name, block] : lowestBlock)
      EXPECT_EQ(VariableFirstBlock(Index(name)), block) << name << " of\n" << text;
  }
}

// Where several pairings of equations and unknowns are possible, the
// depth-first matching's order of visits decides which unknown each
// equation is solved for, hence the blocks and the solution's last digits:
// these systems must keep the pairing and the order they always had.
TEST_F(BlockPartitionTest, TheMatchingKeepsItsChoiceAmongSeveralPairings) {
  uint32_t seed = 4242;
  auto random = [&](int32_t below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 16) % static_cast<uint32_t>(below));
  };
  const char* expected[] = {
      "21:x0 20:x14 1:x18 14:x7 11:x11 3:x22 2:x1 6:x2 5:x23 4:x3 17:x19 12:x17 "
      "18:x16 22:x5 19:x21 15:x8 9:x9 7:x20 8:x10 23:x12 13:x13 0:x15 16:x4 10:x6",
      "2:x3 0:x11 12:x20 6:x6 14:x0 22:x22 4:x8 19:x1 20:x14 10:x21 11:x9 7:x7 "
      "18:x10 5:x4 9:x5 1:x23 8:x12 15:x13 13:x16 17:x17 3:x15 21:x2 16:x19 23:x18",
      "10:x19 2:x16 6:x7 9:x6 12:x14 8:x21 4:x5 19:x4 23:x15 1:x13 16:x18 11:x10 "
      "21:x23 18:x20 14:x0 0:x8 20:x1 5:x11 15:x9 13:x2 3:x3 22:x22 17:x12 7:x17",
  };
  for (const char* want : expected) {
    const int32_t n = 24;
    std::vector<int32_t> pairing(n);
    for (int32_t i = 0; i < n; ++i) pairing[i] = i;
    for (int32_t i = n - 1; i > 0; --i) std::swap(pairing[i], pairing[random(i + 1)]);
    std::string text;
    for (int32_t i = 0; i < n; ++i) {
      std::string line = "x" + std::to_string(pairing[i]);
      for (int32_t extra = 2 + random(3); extra > 0; --extra)
        line += " + x" + std::to_string(random(n));
      text += line + " = " + std::to_string(i) + "\n";
    }
    CompileOnly(text);
    BlockAllProgramUnits();
    ASSERT_EQ(Err.CalcErrorCode, 0) << text;
    std::map<const TEquationRecord*, int32_t> line;
    for (const TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get())
      line.emplace(e, static_cast<int32_t>(line.size()));
    // Position by position: the equation's line and the unknown it is solved for.
    std::string got;
    for (int32_t i = 1; i <= Blocks.Positions(); ++i) {
      ASSERT_NE(Blocks.RowEquation(i), nullptr) << text;
      got += std::to_string(line[Blocks.RowEquation(i)]) + ":" +
             Main().Variable(Blocks.ColumnVariable(i)).Name + (i < Blocks.Positions() ? " " : "");
    }
    EXPECT_EQ(got, want) << text;
  }
}

TEST_F(BlockPartitionTest, UnequalCountsKeepEveryEntryForTheDebugWindow) {
  BlockText("a + b = 3\nb + c = 4");
  int32_t entries = 0;
  for (int32_t r = 1; r <= Blocks.Positions(); ++r) entries += RowLength(r);
  EXPECT_EQ(entries, 4);
}

// The walk of an equation's code passes over operators and numbers a block
// of words at a time: a variable must be found in any place of a block and
// in the last words of a code of any length.
TEST_F(BlockPartitionTest, EveryVariableAnEquationNamesTakesAnEntry) {
  const std::vector<std::pair<std::string, std::set<std::string>>> cases = {
      {"a^2 = b", {"A", "B"}},
      {"1 + a = b", {"A", "B"}},
      {"a*2 + 3*4 - 5 = b + c", {"A", "B", "C"}},
      {"(1+2+3+4+5+6)*a = 7 + b^2 + c", {"A", "B", "C"}},
      {"a + b + c + d + e + f + g + h + i = 0", {"A", "B", "C", "D", "E", "F", "G", "H", "I"}},
      {"2*3 + 4/5 + 6 + a = 7 + 8 + 9 + b", {"A", "B"}},
      {"a + a*b + b*a + 1 = c - a", {"A", "B", "C"}},
      {"a = b", {"A", "B"}},
      {"a + b + c = d", {"A", "B", "C", "D"}},
  };
  for (const auto& [text, expected] : cases) {
    BlockText(text);
    std::multiset<std::string> named;
    for (int32_t r = 1; r <= Blocks.Positions(); ++r)
      for (int32_t e = Blocks.RowHead[r]; e != kNoEntry; e = Blocks.Node(e).NextInRow)
        named.insert(UpperCase(Main().Variable(Blocks.ColumnVariable(Blocks.Node(e).Column)).Name));
    EXPECT_EQ(named, std::multiset<std::string>(expected.begin(), expected.end())) << text;
  }
}

TEST_F(BlockPartitionTest, AGuessMayLieOnALimitButNotBeyondIt) {
  CompileOnly("a + b = 3\na - b = 1");
  TVariableRecord& a = *Var("a");
  a.Guess = 2;
  a.Lower = 2;
  a.Upper = 2;
  CheckAllGuessLimits();
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(a.Value, 2);

  // A limit taken from another variable follows that variable's value.
  TVariableRecord& b = *Var("b");
  b.Value = 1.5;
  a.LowerSource = static_cast<int16_t>(Index("b"));
  a.Lower = -InfiniteValue;
  a.Upper = InfiniteValue;
  a.Guess = 1;
  Main().LastEquation = Main().FirstEquation.get();
  CheckGuessLimits(Index("a"));
  EXPECT_EQ(Err.CalcErrorCode, kErrGuessOutsideLimits);
  EXPECT_EQ(Err.CalcErrorContext, 35);
  EXPECT_EQ(Err.MessageArgs[0], "a");
  EXPECT_EQ(Err.MessageArgs[3], "infinity");
  EXPECT_EQ(Main().LastEquation, nullptr);
}

// A linked limit or guess takes its source's value only after that value
// was forced into the source's own limits.
// The check of every unknown takes a short way for a number whose guess
// lies within its limits without links; it must leave what the check of
// each variable in turn leaves, for those and for every other kind.
TEST_F(BlockPartitionTest, CheckingAllGuessesLeavesWhatEachCheckLeaves) {
  struct Case {
    const char* what;
    Extended guess, lower, upper;
    bool guessFromB, lowerFromB, isString;
    int32_t code;
  };
  const Case cases[] = {
      {"inside", 1, 0, 2, false, false, false, 0},
      {"on the upper limit", 2, 0, 2, false, false, false, 0},
      {"below", -1, 0, 2, false, false, false, kErrGuessOutsideLimits},
      {"above", 3, 0, 2, false, false, false, kErrGuessOutsideLimits},
      {"guess from b", 1, 0, 2, true, false, false, 0},
      {"lower from b", 0.5, 0, 2, false, true, false, kErrGuessOutsideLimits},
      {"string", 1, 0, 2, false, false, true, 0},
  };
  struct Left {
    Extended value, lower, guess;
    int32_t code;
    std::vector<std::string> args;
    bool operator==(const Left&) const = default;
  };
  auto run = [&](const Case& c, bool all) {
    ClearError();
    CompileOnly("a + b = 3\na - b = 1");
    TVariableRecord& a = *Var("a");
    Var("b")->Value = Var("b")->Guess = 1.5;
    a.Value = 99;
    a.Guess = c.guess;
    a.Lower = c.lower;
    a.Upper = c.upper;
    a.IsString = c.isString;
    // A variable's settings outlive a compile: every field is set anew.
    a.GuessSource = static_cast<int16_t>(c.guessFromB ? Index("b") : 0);
    a.LowerSource = static_cast<int16_t>(c.lowerFromB ? Index("b") : 0);
    if (all) {
      CheckAllGuessLimits();
    } else {
      for (int16_t index : Main().UnknownOrder) {
        CheckGuessLimits(index);
        if (Err.CalcErrorCode > 0) break;
      }
    }
    Left left{a.Value, a.Lower, a.Guess, Err.CalcErrorCode,
              std::vector<std::string>(Err.MessageArgs.begin(), Err.MessageArgs.end())};
    a.IsString = 0;
    ClearError();
    return left;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Left each = run(c, false);
    const Left all = run(c, true);
    EXPECT_EQ(all.code, c.code);
    EXPECT_TRUE(all == each) << all.value << " " << each.value;
  }
}

TEST_F(BlockPartitionTest, LinkedValuesAreForcedIntoTheirSourcesLimitsFirst) {
  struct Case {
    Extended sourceValue, sourceLower, sourceUpper;
    Extended lower;  // a's lower limit taken from b
    int32_t code;    // of the guess check of a, whose guess is 11
  };
  const Case cases[] = {{12, 0, 10, 10, 0},   // above b's upper limit: 10, and 11 is allowed
                        {-3, 0, 10, 0, 0},    // below b's lower limit: 0
                        {5, 0, 10, 5, 0},     // inside: as it is
                        {13, 12, 20, 13, kErrGuessOutsideLimits}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sourceValue);
    ClearError();
    CompileOnly("a + b = 3\na - b = 1");
    TVariableRecord& a = *Var("a");
    TVariableRecord& b = *Var("b");
    b.Value = c.sourceValue;
    b.Lower = c.sourceLower;
    b.Upper = c.sourceUpper;
    a.LowerSource = static_cast<int16_t>(Index("b"));
    a.Guess = 11;
    CheckGuessLimits(Index("a"));
    EXPECT_EQ(a.Lower, c.lower);
    EXPECT_EQ(Err.CalcErrorCode, c.code);
  }
  ClearError();
}

TEST_F(BlockPartitionTest, MessagesNameAModulesVariableByItsModule) {
  FindOrCreateProgramUnit("Pump")->Name = "Pump";
  EXPECT_EQ(GuessMessageName("@1\\2.eta"), "eta in module Pump");
  EXPECT_EQ(GuessMessageName("@1\\eta"), "eta in module Pump");
  EXPECT_EQ(GuessMessageName("eta"), "eta");
}

}  // namespace
}  // namespace kyv
