/*
 * Checks how guesses are updated and reset, how the order of unknowns is kept, how hidden names
 * are displayed, and how names are found in the hash tables. Variables are made with
 * FindOrAddVariable, whose result is an index counted from 1, and are read back through the unit.
 * The last two tests work one level lower, with slots: a slot is a position in a hash table, and
 * zero means that there is none to use.
 */
#include "model/variable_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/program_units.h"
#include "model/variables.h"
#include "support/model_fixture.h"

namespace kyv {
namespace {

using VariableLookupTest = testing::ModelTest;

TEST_F(VariableLookupTest, UpdatingGuessesKeepsThoseOfValuesNeverComputed) {
  int32_t a = FindOrAddVariable("a", 0);
  int32_t b = FindOrAddVariable("b", 0);
  Main().Variable(a).Value = 5;
  Main().Variable(a).Guess = 1;
  Main().Variable(b).Value = EmptyValue;
  Main().Variable(b).Guess = 3;

  TProgramUnit* sub = FindOrCreateProgramUnit("SUB");
  sub->SolvedSeparately = 1;
  sub->CallCount = 1;
  Model.CurrentProgramUnit = sub;
  // This reference is held while "q" is added, so the test relies on records staying where they
  // are as a unit grows.
  TVariableRecord& linked = sub->Variable(FindOrAddVariable("p", 0));
  TVariableRecord& own = sub->Variable(FindOrAddVariable("q", 0));
  // Link holds the index of a main-program variable, here a, from which p takes its guess.
  linked.Link = static_cast<int16_t>(a);
  linked.Guess = 2;
  own.Value = 8;
  own.Guess = 4;

  UpdateGuessValues(1);  // the main program only
  // The computed value 5 replaces a's guess of 1, while b, whose value is still EmptyValue, keeps
  // 3.
  EXPECT_EQ(Main().Variable(a).Guess, 5);
  EXPECT_EQ(Main().Variable(b).Guess, 3);
  EXPECT_EQ(linked.Guess, 2);

  UpdateGuessValues(-1);
  // With -1 the subprogram is covered too: p takes 5 through its link, but q has no link and keeps
  // 4 although its value is 8.
  EXPECT_EQ(linked.Guess, 5);
  EXPECT_EQ(own.Guess, 4);

  // A subprogram called more than once keeps its guesses.
  linked.Guess = 2;
  sub->CallCount = 2;
  UpdateGuessValues(2);
  EXPECT_EQ(linked.Guess, 2);
}

TEST_F(VariableLookupTest, ResettingGuessesTakesTheDefaultsAgain) {
  // The table has one entry for each letter, so 'P' - 'A' picks entry 15, which lower-case p1 and
  // p2 use as well.
  DefaultVarInfoTable['P' - 'A'].Guess = 100;
  DefaultVarInfoTable['P' - 'A'].Lower = 0;
  DefaultVarInfoTable['P' - 'A'].Upper = 1E4L;
  int32_t p1 = FindOrAddVariable("p1", 0);
  int32_t p2 = FindOrAddVariable("p2", 0);
  int32_t hidden = AddVariable("@1\\1.p");
  for (int32_t i : {p1, p2, hidden}) {
    TVariableRecord& v = Main().Variable(i);
    v.Guess = 7;
    v.Lower = 6;
    v.Upper = 8;
    // A source that is not zero ties a limit to the variable of that index, so a reset must put it
    // back to 0 or the default could be overwritten.
    v.GuessSource = v.LowerSource = v.UpperSource = 1;
  }

  // Naming p2 limits the reset to that variable: it goes from 7 to 100 and p1 stays at 7.
  ResetGuessesFromDefaults(Main(), p2);
  EXPECT_EQ(Main().Variable(p1).Guess, 7);
  EXPECT_EQ(Main().Variable(p2).Guess, 100);
  EXPECT_EQ(Main().Variable(p2).Upper, 1E4L);
  EXPECT_EQ(Main().Variable(p2).LowerSource, 0);

  ResetAllGuesses(0);
  EXPECT_EQ(Main().Variable(p1).Guess, 100);
  EXPECT_EQ(Main().Variable(p1).GuessSource, 0);
  // A hidden name has no default entry and stays as it is.
  EXPECT_EQ(Main().Variable(hidden).Guess, 7);
  EXPECT_EQ(Main().Variable(hidden).GuessSource, 1);
}

TEST_F(VariableLookupTest, RemovingFromTheOrderRenumbersTheUnknownsAfterIt) {
  int32_t a = FindOrAddVariable("a", 0);
  int32_t b = FindOrAddVariable("b", 0);
  int32_t c = FindOrAddVariable("c", 0);
  RemoveFromVariableOrder(b);
  // The list holds indexes and Order holds the place in it, counted from 1. Taking out index 2
  // leaves {1, 3}, so c moves from place 3 to 2.
  EXPECT_EQ(Main().UnknownOrder, (std::vector<int16_t>{1, 3}));
  EXPECT_EQ(Main().Variable(a).Order, 1);
  EXPECT_EQ(Main().Variable(c).Order, 2);
  // A variable already taken out and an index that does not exist both leave the list alone.
  RemoveFromVariableOrder(b);
  RemoveFromVariableOrder(99);
  EXPECT_EQ(Main().UnknownOrder, (std::vector<int16_t>{1, 3}));
}

TEST_F(VariableLookupTest, HiddenNamesShowTheirUnit) {
  FindOrCreateProgramUnit("PUMP");
  // The number after "@" is the unit's, and the one before the dot is shown ahead of the colon.
  // PUMP is unit 1.
  EXPECT_EQ(ExpandUnitPrefixedName("@1\\2.eta"), "PUMP\\2: eta");
  // There is no unit 7, so only the "@" is dropped; the next name lacks the backslash and is left
  // whole.
  EXPECT_EQ(ExpandUnitPrefixedName("@7\\eta"), "7\\eta");
  EXPECT_EQ(ExpandUnitPrefixedName("@1eta"), "@1eta");
  EXPECT_EQ(ExpandUnitPrefixedName("eta.x"), "eta.x");
  // The shown name is cut at 30 characters: 5 for "PUMP\\" with its single backslash, and 25 of
  // the 40 that follow.
  EXPECT_EQ(ExpandUnitPrefixedName("@1\\" + std::string(40, 'x')), "PUMP\\" + std::string(25, 'x'));
}

// A slot whose tag agrees with the name asked for still holds another name
// when the two differ in any one character: every length the comparison
// steps through, the difference at either end.
TEST_F(VariableLookupTest, ASlotOfTheSameTagAnswersOnlyForTheSameName) {
  const struct {
    const char* stored;
    const char* asked;
  } cases[] = {
      {"AB", "XB"},         {"ABCDE", "XBCDE"},         {"ABCDEFG", "ABCDEFX"},
      {"ABCDEFGH", "XBCDEFGH"}, {"ABCDEFGHI", "XBCDEFGHI"}, {"U[12,34]5", "U[12,34]6"},
      {"ABCDEFGHIJKLMNOP", "AXCDEFGHIJKLMNOP"}, {"ABCDEFGHIJKLMNOPQ", "XBCDEFGHIJKLMNOPQ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    const int32_t stored = FindOrAddVariable(c.stored, 0);
    ASSERT_GT(stored, 0);
    // The stored variable also stands where the other name is looked for
    // first, under that name's tag.
    const int32_t first = FindVariableSlot(Main(), c.asked);
    ASSERT_GT(first, 0);
    // Forces a tag match on a different name, so only the comparison of the full names can turn
    // the slot down and send the search onward.
    Main().VariableHash.Enter(first, stored, c.asked);
    EXPECT_NE(FindVariableSlot(Main(), c.asked), first);
    EXPECT_EQ(FindVariableIndex(c.asked), 0);
    EXPECT_EQ(FindVariableIndex(c.stored), stored);
  }
}

TEST_F(VariableLookupTest, RoutineLocalsAreFoundThroughTheirTable) {
  auto routine = std::make_unique<TRoutineRecord>();
  routine->HashSize = 8;
  // Nine entries for a size of 8, because slot 0 means "none" and slots 1 to 8 are the ones used.
  routine->LocalHash.assign(9, nullptr);
  for (const char* name : {"X", "Y[1]", "Y[2]"}) {
    auto local = std::make_unique<TLocalVariableRecord>();
    local->UpperName = name;
    routine->Locals.push_back(std::move(local));
  }
  Routines.RoutineTable.push_back(std::move(routine));
  TRoutineRecord& r = *Routine(1);
  for (const auto& local : r.Locals) {
    int32_t slot = FindRoutineVariableSlot(local->UpperName, 1);
    // Stored at once, so that the search for the next name already meets this entry and steps past
    // it.
    if (slot > 0) r.LocalHash[slot] = local.get();
  }
  int found = 0;
  for (const auto& local : r.Locals) {
    int32_t slot = FindRoutineVariableSlot(local->UpperName, 1);
    if (slot > 0) {
      EXPECT_EQ(r.LocalHash[slot], local.get());
      ++found;
    }
  }
  // Names may fail to get a slot in so small a table; this keeps the loop from passing without
  // having compared anything.
  EXPECT_GE(found, 1);
  int32_t missing = FindRoutineVariableSlot("Z", 1);
  // A name that is absent gives either no slot or an empty one, never another local's.
  EXPECT_TRUE(missing == 0 || r.LocalHash[missing] == nullptr);

  r.HashSize = 4;  // too small a table is not used
  EXPECT_EQ(FindRoutineVariableSlot("X", 1), 0);
}

}  // namespace
}  // namespace kyv
