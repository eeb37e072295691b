/*
 * Checks the functions that count, name and order a program unit's variables and that maintain
 * their guess values. The tests build units in the global Model, mostly through FindOrAddVariable
 * and Fill, call one function and compare the text or the fields it changed. The check report is
 * driven by a table of cases, since its wording depends on counts, language, check mode and
 * decimal separator together. New equations and variables go to Model.CurrentProgramUnit, so a
 * test that fills another unit has to switch it first.
 */
#include "app/variable_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/model_fixture.h"

namespace kyv {
namespace {

using VariableLookupTest = testing::ModelTest;

// Fills a unit with `equations` equations and `variables` variables used in them.
void Fill(TProgramUnit& unit, int equations, int variables) {
  Model.CurrentProgramUnit = &unit;
  for (int i = 0; i < equations; ++i) NewEquationRecord("e" + std::to_string(i) + "=0", i + 1);
  // The name comes from the unit's current count, so a second Fill of the same unit adds new
  // variables instead of finding old ones: after v1 to v4 the next is v5.
  for (int i = 0; i < variables; ++i)
    FindOrAddVariable("v" + std::to_string(unit.VariableCount() + 1), 0);
  Model.CurrentProgramUnit = Model.MainProgramUnit;
}

struct ReportCase {
  // Becomes the suffix of the test's name, so it must be unique and made of letters and digits
  // only.
  const char* name;
  const char* language;
  int equations;
  int variables;
  bool checkMode;
  int integrals;
  int diagramInputs;
  // With one input field and this flag off, DiagramInputNotUsed leaves the field out: 3 - 2 = 1.
  // The last French row also has it off, yet expects its field counted: 6 - 2 - 2 - 1 - 1 = 0.
  bool useDiagramInput;
  int tableCount;
  uint32_t elapsedMs;
  char decimalSeparator;
  // Variables less equations, integrals, counted Diagram inputs and table variables.
  // IntegrationDiagramAndTable gives 7 - 3 - 1 - 1 - 2 = 0; a negative result means overspecified.
  int degreesOfFreedom;
  const char* expected;
};

class CheckReportTest : public testing::ModelTest,
                        public ::testing::WithParamInterface<ReportCase> {};

TEST_P(CheckReportTest, ComposesTheCountsAndTheVerdict) {
  const ReportCase& c = GetParam();
  AppState.LanguageName = c.language;
  SetDecimalSeparator(c.decimalSeparator);
  Fill(Main(), c.equations, c.variables);
  Main().IntegrationCount = c.integrals;
  Diagram.Shown = c.diagramInputs > 0;
  for (int i = 0; i < c.diagramInputs; ++i) Diagram.TextItems.push_back({dkInput, 1, {}, 0, ""});
  // An output field must not be counted: rows with one input field hold two text items and still
  // expect 1 set in the Diagram.
  Diagram.TextItems.push_back({dkOutput, 1, {}, 0, ""});
  Solver.UseDiagramInput = c.useDiagramInput;
  Compile.CheckMode = c.checkMode;
  // With 1234 ms the end time wraps to 938, and only unsigned 32-bit subtraction gives 1234 back.
  // The report cuts to tenths without rounding and drops a leading zero: 567 ms reads ",5".
  Compile.CompileStartTime = 4294967000u;  // the tick counter wraps during the compile
  Compile.CompileEndTime = 4294967000u + c.elapsedMs;

  EXPECT_EQ(BuildCheckReport(Main(), c.tableCount), c.expected);
  // BuildCheckReport sets this as a side effect, so it is checked after the call.
  EXPECT_EQ(Solver.DegreesOfFreedom, c.degreesOfFreedom);
}

// Accented letters are single bytes written as hex escapes. A literal is broken after \xE9 where
// an "e" follows, because the compiler would otherwise read that letter as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Reports, CheckReportTest,
    ::testing::Values(
        ReportCase{"Underspecified", "ENU", 1, 2, false, 0, 0, true, 0, 0, '.', 1,
                   "There is one equation and 2 variables.  The problem is underspecified and "
                   "cannot be solved."},
        ReportCase{"CheckModeGivesNoVerdict", "ENU", 1, 2, true, 0, 0, true, 0, 0, '.', 1,
                   "There is one equation and 2 variables.  "},
        ReportCase{"Overspecified", "ENU", 2, 1, false, 0, 0, true, 0, 0, '.', -1,
                   "There are 2 equations and one variable.  The problem is overspecified and "
                   "cannot be solved."},
        ReportCase{"CompilationTime", "ENU", 3, 3, false, 0, 0, true, 0, 1234, '.', 0,
                   "There are 3 equations and 3 variables.  No syntax errors were detected.  "
                   "Compilation time: 1.2 sec"},
        ReportCase{"DecimalComma", "ENU", 3, 3, true, 0, 0, true, 0, 567, ',', 0,
                   "There are 3 equations and 3 variables.  No syntax errors were detected.  "
                   "Compilation time: ,5 sec"},
        ReportCase{"IntegrationDiagramAndTable", "ENU", 3, 7, false, 1, 1, true, 2, 20, '.', 0,
                   "There are 3 equations and 7 variables with 1 variable used for integration "
                   "and 1 set in the Diagram and 2 set in the Parametric table.  No syntax "
                   "errors were detected.  Compilation time: .0 sec"},
        // Input fields count only while the Diagram's input is used.
        ReportCase{"DiagramInputNotUsed", "ENU", 2, 3, false, 0, 1, false, 0, 0, '.', 1,
                   "There are 2 equations and 3 variables.  The problem is underspecified and "
                   "cannot be solved."},
        ReportCase{"TableVariables", "ENU", 1, 1, false, 0, 0, true, 2, 0, '.', -2,
                   "There is one equation and one variable with 2 set in the Parametric "
                   "table.  The problem is overspecified and cannot be solved."},
        // French: its own words, the catalogue's message texts.
        ReportCase{"FrenchUnderspecified", "FRA", 1, 2, false, 0, 0, true, 0, 0, '.', 1,
                   "There is one equation and 2 variables.  Le probl\xE8me  is underspecified "
                   "and cannot be solved."},
        ReportCase{"FrenchCompilationTime", "fr-CA", 3, 3, false, 0, 0, true, 0, 1234, ',', 0,
                   "Il y a 3 \xE9quations et 3 variables.  No syntax errors were detected.  "
                   "Temps de compilation: 1,2 sec"},
        ReportCase{"FrenchIntegrationDiagramAndTable", "FRA", 2, 6, false, 2, 1, false, 1, 0, '.', 0,
                   "Il y a 2 \xE9quations et 6 variables avec 2 variables utilis\xE9"
                   "es pour cette integration et 1 fix\xE9"
                   "e(s) dans le diagramme et 1 fix\xE9"
                   "e(s) dans la table param\xE9"
                   "trique.  No syntax errors were detected.  Temps de compilation: .0 sec"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

TEST_F(VariableLookupTest, ReportOfAModuleNamesTheModule) {
  TProgramUnit* pump = FindOrCreateProgramUnit("PUMP");
  // The parameters are taken off the variable count: 4 variables less 2 parameters are reported as
  // 2. That equals the equations, so the verdict is about missing outputs.
  pump->ParameterCount = 2;
  Fill(*pump, 2, 4);
  EXPECT_EQ(BuildCheckReport(*pump, 0),
            "There are 2 equations and 2 variables.  Module PUMP is missing one or more "
            "equations since it currently does not have any outputs.");
  pump->IsSubprogram = 1;
  EXPECT_EQ(BuildCheckReport(*pump, 0),
            "There are 2 equations and 2 variables.  Subprogram PUMP is missing one or more "
            "equations since it currently does not have any outputs.");
  // A fifth variable leaves 3 against 2 equations. This verdict says "Module" even though
  // IsSubprogram is still 1.
  Fill(*pump, 0, 1);
  EXPECT_EQ(BuildCheckReport(*pump, 0),
            "There are 2 equations and 3 variables.  Module PUMP is underspecified and "
            "cannot be solved.");
  AppState.LanguageName = "FRA";
  EXPECT_EQ(BuildCheckReport(*pump, 0),
            "Il y a 2 \xE9quations et 3 variables.  Le module PUMP is underspecified and "
            "cannot be solved.");
}

TEST_F(VariableLookupTest, MinMaxNeedsTenOrFewerDegreesOfFreedom) {
  Solver.MinMaxMode = true;
  // 12 - 1 = 11 degrees of freedom is one too many, and the refusal replaces the whole report,
  // counts included.
  Fill(Main(), 1, 12);
  EXPECT_EQ(BuildCheckReport(Main(), 0),
            "Minimization or maximization is possible only with ten or fewer degrees of "
            "freedom.");
  Fill(Main(), 1, 0);  // 2 equations, 12 variables: 10 free
  EXPECT_EQ(BuildCheckReport(Main(), 0), "There are 2 equations and 12 variables.  ");
}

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
  TVariableRecord& linked = sub->Variable(FindOrAddVariable("p", 0));
  TVariableRecord& own = sub->Variable(FindOrAddVariable("q", 0));
  // Ties p to the main program's variable a, whose value is 5; q is left without a link.
  linked.Link = static_cast<int16_t>(a);
  linked.Guess = 2;
  own.Value = 8;
  own.Guess = 4;

  UpdateGuessValues(1);  // the main program only
  EXPECT_EQ(Main().Variable(a).Guess, 5);
  EXPECT_EQ(Main().Variable(b).Guess, 3);
  EXPECT_EQ(linked.Guess, 2);

  // With -1 the separately solved unit is covered too: p takes the 5 of the variable it is linked
  // to, while the unlinked q keeps its guess of 4 despite its value of 8.
  UpdateGuessValues(-1);
  EXPECT_EQ(linked.Guess, 5);
  EXPECT_EQ(own.Guess, 4);

  // A subprogram called more than once keeps its guesses.
  linked.Guess = 2;
  sub->CallCount = 2;
  UpdateGuessValues(2);
  EXPECT_EQ(linked.Guess, 2);
}

TEST_F(VariableLookupTest, ResettingGuessesTakesTheDefaultsAgain) {
  // The table is indexed by the first letter of the name, so this entry serves both p1 and p2. The
  // hidden name starts with '@', which lies outside 'A' to 'Z'.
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
    v.GuessSource = v.LowerSource = v.UpperSource = 1;
  }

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
  // The list holds variable numbers, which stay 1 and 3, while Order is the place in the list, so
  // c moves from 3 to 2. Removing a number that is not listed changes nothing.
  EXPECT_EQ(Main().UnknownOrder, (std::vector<int16_t>{1, 3}));
  EXPECT_EQ(Main().Variable(a).Order, 1);
  EXPECT_EQ(Main().Variable(c).Order, 2);
  RemoveFromVariableOrder(b);
  RemoveFromVariableOrder(99);
  EXPECT_EQ(Main().UnknownOrder, (std::vector<int16_t>{1, 3}));
}

TEST_F(VariableLookupTest, HiddenNamesShowTheirUnit) {
  FindOrCreateProgramUnit("PUMP");
  EXPECT_EQ(ExpandUnitPrefixedName("@1\\2.eta"), "PUMP\\2: eta");
  // No unit has the number 7, so only the '@' is dropped. Without a backslash or without the '@'
  // the name comes back unchanged.
  EXPECT_EQ(ExpandUnitPrefixedName("@7\\eta"), "7\\eta");
  EXPECT_EQ(ExpandUnitPrefixedName("@1eta"), "@1eta");
  EXPECT_EQ(ExpandUnitPrefixedName("eta.x"), "eta.x");
  // The result is cut to 30 characters: 5 for "PUMP\\" and 25 of the 40 letters.
  EXPECT_EQ(ExpandUnitPrefixedName("@1\\" + std::string(40, 'x')), "PUMP\\" + std::string(25, 'x'));
}

TEST_F(VariableLookupTest, RoutineLocalsAreFoundThroughTheirTable) {
  auto routine = std::make_unique<TRoutineRecord>();
  routine->HashSize = 8;
  // One element more than HashSize, because slots run from 1 to 8 and 0 means that no slot was
  // found.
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
    if (slot > 0) r.LocalHash[slot] = local.get();
  }
  int found = 0;
  for (const auto& local : r.Locals) {
    // Looked up again once the table is filled, so that names entered later are shown not to hide
    // earlier ones. A local may get no slot, hence the check for at least one.
    int32_t slot = FindRoutineVariableSlot(local->UpperName, 1);
    if (slot > 0) {
      EXPECT_EQ(r.LocalHash[slot], local.get());
      ++found;
    }
  }
  EXPECT_GE(found, 1);
  int32_t missing = FindRoutineVariableSlot("Z", 1);
  // For an unknown name the function gives 0 or a free slot, so a caller must test the slot's
  // content before using it.
  EXPECT_TRUE(missing == 0 || r.LocalHash[missing] == nullptr);

  r.HashSize = 4;  // too small a table is not used
  EXPECT_EQ(FindRoutineVariableSlot("X", 1), 0);
}

}  // namespace
}  // namespace kyv
