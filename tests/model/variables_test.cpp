/*
 * Checks how variables are made, found, spelled and ordered in the unit that
 * Model.CurrentProgramUnit points to. FindOrAddVariable does most of the work: it returns an index
 * counted from 1, or 0 with the reason in Err. A new record takes its starting values at that
 * moment from the table of defaults, from an earlier element of its array or from the main
 * program's variable of the same name, so the tests set up those sources first. Orders are handed
 * out on first use in a compile, and StartRecompile must run before they can be handed out again.
 */
#include "model/variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_helpers.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "support/model_fixture.h"

namespace kyv {
namespace {

using VariableTableTest = testing::ModelTest;

// Sets the fields that the tests compare and leaves the others at their initial values. The style
// given here shows up later as the Format of a new variable.
TDefaultVarInfo Entry(Extended guess, Extended lower, Extended upper, uint8_t style,
                      int16_t digits, std::string units) {
  TDefaultVarInfo e;
  e.Guess = guess;
  e.Lower = lower;
  e.Upper = upper;
  e.DisplayStyle = style;
  e.Digits = digits;
  e.Units = std::move(units);
  return e;
}

TEST_F(VariableTableTest, NewVariableTakesTheDefaultsOfItsInitialLetter) {
  // Entry 19 of the table, shared by names that begin with "T" or "t".
  DefaultVarInfoTable['T' - 'A'] = Entry(300, 200, 400, 1, 2, "K");
  DefaultVarInfoTable['H' - 'A'] = Entry(5, 0, 10, kFormatHidden, 3, "kJ/kg");

  int32_t tout = FindOrAddVariable("Tout", 0);
  ASSERT_EQ(tout, 1);
  const TVariableRecord& t = Main().Variable(tout);
  EXPECT_EQ(t.Name, "Tout");
  EXPECT_EQ(t.Guess, 300);
  EXPECT_EQ(t.Lower, 200);
  EXPECT_EQ(t.Upper, 400);
  EXPECT_EQ(t.Units, "K");
  EXPECT_EQ(t.Format, 1);
  EXPECT_EQ(t.Digits, 2);
  // Attributes is 1 for a variable that is shown; the hidden default and the included file below
  // both give 0.
  EXPECT_EQ(t.Attributes, 1);
  EXPECT_EQ(t.Value, EmptyValue);
  EXPECT_EQ(t.Order, 1);

  // A lower-case initial uses the same entry; a hidden default shows automatically.
  const TVariableRecord& h = Main().Variable(FindOrAddVariable("h_in", 0));
  EXPECT_EQ(h.Guess, 5);
  EXPECT_EQ(h.Units, "kJ/kg");
  EXPECT_EQ(h.Attributes, 0);
  EXPECT_EQ(h.Format, kFormatAutomatic);

  // Variables made while an included file is read are not shown.
  Compile.IncludeFileActive = true;
  const TVariableRecord& inc = Main().Variable(FindOrAddVariable("T_lib", 0));
  EXPECT_EQ(inc.Attributes, 0);
  EXPECT_EQ(inc.Format, kFormatAutomatic);
  // Only the display differs for an included file: the guess still comes from the entry for "T".
  EXPECT_EQ(inc.Guess, 300);

  EXPECT_EQ(FindVariableIndex("TOUT"), tout);
  EXPECT_EQ(FindVariableIndex("tout"), tout);
  // A name that is not there gives 0 and raises no error, as the check of the error code confirms,
  // even though it shares its first letter with others.
  EXPECT_EQ(FindVariableIndex("Tin"), 0);
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

TEST_F(VariableTableTest, StringVariablesStartUnsetAndShowTheirText) {
  int32_t x = FindOrAddVariable("x$", 0);
  // An element ends in "]", not "$", yet counts as a string because its array's name ends in "$".
  int32_t element = FindOrAddVariable("Names$[2]", 0);
  const TVariableRecord& s = Main().Variable(x);
  EXPECT_EQ(s.IsString, 1);
  EXPECT_EQ(s.Format, kFormatString);
  EXPECT_EQ(s.Digits, 0);
  // The value of a string variable is a number that stands for its text. A new one starts at 1,
  // which reads as unset, so the name is shown instead.
  EXPECT_EQ(s.Value, 1);
  EXPECT_EQ(s.Guess, 1);
  EXPECT_EQ(Main().Variable(element).IsString, 1);
  // "x" and "x$" are two separate variables.
  EXPECT_EQ(Main().Variable(FindOrAddVariable("x", 0)).IsString, 0);

  // Unset ("??") shows the name itself; a set string shows its text.
  EXPECT_EQ(ResolveStringVariable("x$"), "x$");
  // StoreStringValue takes the text with its quotes and returns the number to keep in Value; the
  // quotes are gone when the text is read back.
  Main().Variable(x).Value = StoreStringValue("'R134a'");
  EXPECT_EQ(ResolveStringVariable("X$"), "R134a");
  EXPECT_EQ(ResolveStringVariable("x"), "x");
  EXPECT_EQ(ResolveStringVariable("unknown$"), "unknown$");
  // EmptyValue counts as unset just as the starting value does.
  Main().Variable(x).Value = EmptyValue;
  EXPECT_EQ(ResolveStringVariable("x$"), "x$");
}

// A string variable of a routine is read in that routine; routine 0 is the
// main program.
TEST_F(VariableTableTest, StringVariablesOfARoutineAreReadInTheirRoutine) {
  const int32_t x = FindOrAddVariable("u$", 0);
  // The same name holds different text in the main program and in the routine, so reading from the
  // wrong place would show.
  Main().Variable(x).Value = StoreStringValue("'bar'");
  auto routine = std::make_unique<TRoutineRecord>();
  auto local = std::make_unique<TLocalVariableRecord>();
  local->Name = "u$";
  local->UpperName = "U$";
  // Differs from the local's place in the list, which is 1, so the index of 3 returned below must
  // come from this field.
  local->LocalNumber = 3;
  local->Value = StoreStringValue("'kPa'");
  routine->Locals.push_back(std::move(local));
  Routines.RoutineTable.push_back(std::move(routine));
  // Routines are counted from 1, so the size after adding is the number of the one just added.
  const int32_t n = static_cast<int32_t>(Routines.RoutineTable.size());
  struct Case {
    const char* name;
    int32_t routine;
    const char* text;
  };
  // The last three cases have nothing to read: an unknown local, a name without "$" and a routine
  // number past the end of the table. They give the name back unchanged.
  for (const Case c : {Case{"u$", n, "kPa"}, Case{"U$", n, "kPa"}, Case{"u$", 0, "bar"},
                       Case{"v$", n, "v$"}, Case{"u", n, "u"}, Case{"u$", n + 1, "u$"}}) {
    SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.routine));
    EXPECT_EQ(ResolveStringVariable(c.name, c.routine), c.text);
  }
  int32_t index = 0;
  Extended value = 0;
  // The result is 1 when the local is found, with its number and value passed out through the last
  // two arguments; 0 means not found.
  EXPECT_EQ(FindSubprogramVariable("U$", n, index, value), 1);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(FindSubprogramVariable("w", n, index, value), 0);
  Routines.RoutineTable.pop_back();
}

TEST_F(VariableTableTest, ArrayElementTakesTheUnitsOfItsArray) {
  DefaultVarInfoTable['T' - 'A'].Units = "C";
  int32_t t1 = FindOrAddVariable("T[1]", 0);
  FindOrAddVariable("Tx", 0);
  // Changed after the element was made, so "K" on later elements must come from this record and
  // not from the default "C".
  Main().Variable(t1).Units = "K";

  EXPECT_EQ(Main().Variable(FindOrAddVariable("T[2]", 0)).Units, "K");
  // The array is matched by the name before the bracket, whatever the case or the number of
  // subscripts.
  EXPECT_EQ(Main().Variable(FindOrAddVariable("t[3,4]", 0)).Units, "K");
  // Another array, and a name that only begins like the array, keep the default.
  EXPECT_EQ(Main().Variable(FindOrAddVariable("Tx[1]", 0)).Units, "C");
  EXPECT_EQ(Main().Variable(FindOrAddVariable("TT[1]", 0)).Units, "C");

  // The first element renamed away: the next element finds the array's units again.
  Main().Variable(t1).Units = "K";
  Main().Variable(FindVariableIndex("T[2]")).Units = "R";
  // T[1] still holds "K" but no longer belongs to the array. The next match in index order is T[2]
  // with "R", ahead of t[3,4], which also holds "K".
  Main().Variable(t1).UpperName = "OTHER";
  EXPECT_EQ(Main().Variable(FindOrAddVariable("T[9]", 0)).Units, "R");
}

// The elements of several arrays made in turn, and the arrays made again
// after the unit's variables were emptied: each element takes its own
// array's units, never those of the array met just before.
TEST_F(VariableTableTest, ElementsOfArraysMadeInTurnTakeTheirOwnArraysUnits) {
  DefaultVarInfoTable['P' - 'A'].Units = "kPa";
  Main().Variable(FindOrAddVariable("P[1]", 0)).Units = "bar";
  Main().Variable(FindOrAddVariable("Q[1]", 0)).Units = "m3/s";
  EXPECT_EQ(Main().Variable(FindOrAddVariable("P[2]", 0)).Units, "bar");
  EXPECT_EQ(Main().Variable(FindOrAddVariable("Q[2]", 0)).Units, "m3/s");
  // Q was the array met last, so its units must not be carried over to P.
  EXPECT_EQ(Main().Variable(FindOrAddVariable("P[3]", 0)).Units, "bar");
  // PP begins with the letters of P but is a new array, so it takes the default for its initial.
  EXPECT_EQ(Main().Variable(FindOrAddVariable("PP[1]", 0)).Units, "kPa");
  EXPECT_EQ(Main().Variable(FindOrAddVariable("P[4]", 0)).Units, "bar");

  ClearUnitVariables(Main());
  const int32_t q1 = FindOrAddVariable("Q[1]", 0);
  // Q[1] now has index 1, which P[1] had before. A remembered index for P would lead to Q's units,
  // so it must not outlast the emptying.
  EXPECT_EQ(q1, 1);
  EXPECT_EQ(Main().Variable(q1).Units, "");
  Main().Variable(q1).Units = "l/min";
  EXPECT_EQ(Main().Variable(FindOrAddVariable("P[1]", 0)).Units, "kPa");
  EXPECT_EQ(Main().Variable(FindOrAddVariable("Q[2]", 0)).Units, "l/min");
  EXPECT_EQ(Main().Variable(FindOrAddVariable("P[2]", 0)).Units, "kPa");
}

// A name holds text when it ends in "$" or is an element of such an array,
// wherever else a "$" may stand, at every length a name can have.
TEST_F(VariableTableTest, TextNamesAreKnownWhereverTheirDollarStands) {
  for (std::size_t length = 1; length <= 30; ++length) {
    // When at equals length no "$" is placed, which covers the plain name of that length.
    for (std::size_t at = 0; at <= length; ++at) {
      std::string name(length, 'a');
      if (at < length) name[at] = '$';
      const std::string_view view = name;
      // The rule worked out in the simplest way, to compare with the function's answer.
      const bool text = view.back() == '$' || view.find("$[") != std::string_view::npos;
      SCOPED_TRACE(name);
      EXPECT_EQ(IsStringVariableName(name), text);
      EXPECT_EQ(Main().Variable(FindOrAddVariable(name, 0)).IsString, text ? 1 : 0);
      // Leaves room for "[" right after the "$" and a separate "]" at the end; the shortest such
      // name is "$[]". It is text although it ends in a bracket.
      if (at + 2 < length) {
        name[at + 1] = '[';
        name.back() = ']';
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsStringVariableName(name));
        EXPECT_EQ(Main().Variable(FindOrAddVariable(name, 0)).IsString, 1);
      }
    }
  }
}

TEST_F(VariableTableTest, TheVariableBeyondTheLimitFailsWithMessage70) {
  // Fills the unit exactly to its limit. The fatal check stops at the first wrong index instead of
  // reporting thousands.
  for (int i = 1; i <= VariableLimit; ++i) ASSERT_EQ(AddVariable("v" + std::to_string(i)), i);
  EXPECT_EQ(FindVariableIndex("V1"), 1);
  EXPECT_EQ(FindVariableIndex("v9999"), 9999);
  EXPECT_EQ(FindVariableIndex("V10000"), 10000);

  EXPECT_EQ(FindOrAddVariable("v10001", 0), 0);
  EXPECT_EQ(Err.CalcErrorCode, 70);
  EXPECT_EQ(Err.CalcErrorContext, 17);
  EXPECT_EQ(GetMessageText(Err.CalcErrorCode),
            "KYV provides memory space for up to 10000 variables.  This problem has exceeded "
            "this limit.  You may be able to recover the memory for variables that are no longer "
            "being used by using the Save As... command and selecting Purge Unused Variables. ");
  // The refused variable leaves no trace: the count stays at the limit and the name cannot be
  // found.
  EXPECT_EQ(Main().VariableCount(), VariableLimit);
  EXPECT_EQ(FindVariableIndex("v10001"), 0);
}

TEST_F(VariableTableTest, ModuleVariableStartsLikeTheMainProgramsAndCannotBeNamedLikeTheModule) {
  // The module's variable of the same name, in any case, starts from the guess, limits and units
  // set here.
  TVariableRecord& pressure = Main().Variable(FindOrAddVariable("Pressure", 0));
  pressure.Guess = 500;
  pressure.Lower = 0;
  pressure.Upper = 1000;
  pressure.Units = "kPa";

  struct Case {
    const char* unit;
    uint8_t isSubprogram;
    const char* message;
  };
  for (const Case& c : {Case{"PUMP", 0, "Module PUMP can not have a variable named PUMP."},
                        Case{"Valve", 1, "Subprogram Valve can not have a variable named Valve."}}) {
    SCOPED_TRACE(c.unit);
    // The first case ends with error 253, which would otherwise still stand when the second
    // begins.
    ClearError();
    TProgramUnit* unit = FindOrCreateProgramUnit(c.unit);
    unit->IsSubprogram = c.isSubprogram;
    Model.CurrentProgramUnit = unit;

    const TVariableRecord& p = unit->Variable(FindOrAddVariable("pressure", 0));
    EXPECT_EQ(p.Guess, 500);
    EXPECT_EQ(p.Lower, 0);
    EXPECT_EQ(p.Upper, 1000);
    EXPECT_EQ(p.Units, "kPa");

    int32_t before = unit->VariableCount();
    // Asked for in lower case to show that the comparison with the unit's name ignores case, while
    // the message keeps the unit's own spelling.
    EXPECT_EQ(FindOrAddVariable(LowerCase(c.unit), 0), 0);
    EXPECT_EQ(Err.CalcErrorCode, 253);
    EXPECT_EQ(GetMessageText(253), c.message);
    EXPECT_EQ(unit->VariableCount(), before);
  }

  // The main program may use any name.
  ClearError();
  // The ban concerns a unit's own name, so "pump" is allowed once the main program is current
  // again.
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  EXPECT_GT(FindOrAddVariable("pump", 0), 0);
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

TEST_F(VariableTableTest, FirstUseInACompileGivesTheOrderAndTheSpellingShown) {
  std::vector<std::pair<std::string, int32_t>> respelled;
  static std::vector<std::pair<std::string, int32_t>>* calls = nullptr;
  // The lambda captures nothing and reaches the list through this static pointer, so it must be
  // set before a variable is used a second time.
  calls = &respelled;
  NormalizeVariableNameCase = [](std::string_view stored, int32_t pos) {
    calls->emplace_back(std::string(stored), pos);
  };

  int32_t a = FindOrAddVariable("Pressure", 10);
  int32_t b = FindOrAddVariable("b", 20);
  EXPECT_EQ(FindOrAddVariable("PRESSURE", 30), a);
  EXPECT_EQ(Main().Variable(a).Name, "Pressure");
  EXPECT_EQ(Main().Variable(a).Order, 1);
  EXPECT_EQ(Main().Variable(b).Order, 2);
  EXPECT_EQ(Main().ListedOrder, (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(Main().UnknownOrder, (std::vector<int16_t>{1, 2}));
  // A later use is written in the stored spelling where it stands.
  ASSERT_EQ(respelled.size(), 1u);
  EXPECT_EQ(respelled[0], (std::pair<std::string, int32_t>{"Pressure", 30}));

  // The next compile hands out orders afresh; the first spelling met is shown.
  StartRecompile(Main());
  FindOrAddVariable("b", 0);
  FindOrAddVariable("PRESSURE", 0);
  // Index and order are separate: b keeps index 2 but is now met first and gets order 1.
  EXPECT_EQ(Main().Variable(b).Order, 1);
  EXPECT_EQ(Main().Variable(a).Order, 2);
  EXPECT_EQ(Main().Variable(a).Name, "PRESSURE");

  // Compiling only for display renames but hands out no order.
  StartRecompile(Main());
  Compile.FormattingOnly = true;
  EXPECT_EQ(FindOrAddVariable("pressure", 0), a);
  EXPECT_EQ(Main().Variable(a).Name, "pressure");
  // StartRecompile set the order to 0, and compiling only for display leaves it there and adds
  // nothing to the list of unknowns.
  EXPECT_EQ(Main().Variable(a).Order, 0);
  EXPECT_EQ(Main().UnknownCount(), 0);
}

TEST_F(VariableTableTest, LinkedLimitsTakeTheValuesOfTheirVariables) {
  int32_t lo = FindOrAddVariable("lo", 0);
  int32_t hi = FindOrAddVariable("hi", 0);
  TVariableRecord& x = Main().Variable(FindOrAddVariable("x", 0));
  Main().Variable(lo).Value = -3;
  Main().Variable(hi).Value = 7;
  // The sources hold indexes, not values, so the limits follow the variables: after the copy the
  // lower limit is -3 and the upper 7.
  x.LowerSource = static_cast<int16_t>(lo);
  x.UpperSource = static_cast<int16_t>(hi);
  CopyLinkedLimits(x);
  EXPECT_EQ(x.Lower, -3);
  EXPECT_EQ(x.Upper, 7);
}

}  // namespace
}  // namespace kyv
