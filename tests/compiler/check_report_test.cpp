/*
 * Checks the sentence that reports the equation and variable counts after a check, and the verdict
 * that follows it. Each test fills a program unit with made-up equations and variables, sets the
 * global solver, diagram and compile state that the report reads, then compares the whole text.
 * The verdict follows from the degrees of freedom, the variables left over once equations and
 * variables set elsewhere are taken off: above zero is underspecified, below zero overspecified,
 * and zero brings the compilation time. Modules and Min/Max have verdicts of their own.
 */
#include "compiler/check_report.h"

#include <gtest/gtest.h>

#include <string>

#include "compiler/equation_builder.h"
#include "support/model_fixture.h"

namespace kyv {
namespace {

using CheckReportModuleTest = testing::ModelTest;

// Fills a unit with `equations` equations and `variables` variables used in them.
void Fill(TProgramUnit& unit, int equations, int variables) {
  // Equations and variables are added to the current unit, so it is switched for the two loops and
  // set back to the main unit afterwards.
  Model.CurrentProgramUnit = &unit;
  // A second Fill repeats these texts, yet each call adds a further equation record.
  for (int i = 0; i < equations; ++i) NewEquationRecord("e" + std::to_string(i) + "=0", i + 1);
  // Names continue from the unit's present count, so a later Fill adds new variables instead of
  // finding the old ones: with 12 present, the next is v13.
  for (int i = 0; i < variables; ++i)
    FindOrAddVariable("v" + std::to_string(unit.VariableCount() + 1), 0);
  Model.CurrentProgramUnit = Model.MainProgramUnit;
}

// One row of the table: the state to set up, then the exact text and degrees of freedom expected
// from it.
struct ReportCase {
  const char* name;
  const char* language;
  int equations;
  int variables;
  // Suppresses the under- or overspecified verdict; at zero degrees of freedom the compilation
  // time is still reported.
  bool checkMode;
  int integrals;
  int diagramInputs;
  bool useDiagramInput;
  int tableCount;
  // Shown in tenths of a second, cut off and not rounded, with no leading zero: 1234 gives 1.2,
  // 567 gives .5 and 20 gives .0.
  uint32_t elapsedMs;
  char decimalSeparator;
  // For IntegrationDiagramAndTable, 7 variables - 3 equations - 1 integration - 1 diagram input -
  // 2 table variables = 0.
  int degreesOfFreedom;
  const char* expected;
};

// ModelTest already is a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class CheckReportTest : public testing::ModelTest,
                        public ::testing::WithParamInterface<ReportCase> {};

TEST_P(CheckReportTest, ComposesTheCountsAndTheVerdict) {
  const ReportCase& c = GetParam();
  AppState.LanguageName = c.language;
  SetDecimalSeparator(c.decimalSeparator);
  Fill(Main(), c.equations, c.variables);
  Main().IntegrationCount = c.integrals;
  Diagram.Shown = c.diagramInputs > 0;
  for (int i = 0; i < c.diagramInputs; ++i) Diagram.TextItems.push_back(VariableItem(dkInput, 1));
  // An output item is present in every case and must not be counted: with one input beside it, the
  // report still says 1 set in the Diagram.
  Diagram.TextItems.push_back(VariableItem(dkOutput, 1));
  Solver.UseDiagramInput = c.useDiagramInput;
  Compile.CheckMode = c.checkMode;
  Compile.CompileStartTime = 4294967000u;  // the tick counter wraps during the compile
  // Unsigned arithmetic wraps: for 1234 ms the end time becomes 938, below the start, and end -
  // start still gives 1234.
  Compile.CompileEndTime = 4294967000u + c.elapsedMs;

  EXPECT_EQ(BuildCheckReport(Main(), c.tableCount), c.expected);
  // Read after the report is built, because building it is what stores the number in Solver.
  EXPECT_EQ(Solver.DegreesOfFreedom, c.degreesOfFreedom);
}

// The function at the end names each test after its row, so the names must be unique and hold only
// characters gtest accepts.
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
                   "There is one equation and 2 variables.  Le probl\u00E8me  is underspecified "
                   "and cannot be solved."},
        ReportCase{"FrenchCompilationTime", "fr-CA", 3, 3, false, 0, 0, true, 0, 1234, ',', 0,
                   "Il y a 3 \u00E9quations et 3 variables.  No syntax errors were detected.  "
                   "Temps de compilation: 1,2 sec"},
        ReportCase{"FrenchIntegrationDiagramAndTable", "FRA", 2, 6, false, 2, 1, false, 1, 0, '.',
                   0,
                   "Il y a 2 \u00E9quations et 6 variables avec 2 variables utilis\u00E9"
                   "es pour cette integration et 1 fix\u00E9"
                   "e(s) dans le diagramme et 1 fix\u00E9"
                   "e(s) dans la table param\u00E9"
                   "trique.  No syntax errors were detected.  Temps de compilation: .0 sec"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// Parameters are taken off the variable count: 4 variables less 2 parameters are reported as 2.
// With 2 equations that leaves nothing free, which for a module means it has no outputs.
TEST_F(CheckReportModuleTest, ReportOfAModuleNamesTheModule) {
  TProgramUnit* pump = FindOrCreateProgramUnit("PUMP");
  pump->ParameterCount = 2;
  Fill(*pump, 2, 4);
  EXPECT_EQ(BuildCheckReport(*pump, 0),
            "There are 2 equations and 2 variables.  Module PUMP is missing one or more "
            "equations since it currently does not have any outputs.");
  pump->IsSubprogram = 1;
  EXPECT_EQ(BuildCheckReport(*pump, 0),
            "There are 2 equations and 2 variables.  Subprogram PUMP is missing one or more "
            "equations since it currently does not have any outputs.");
  // One more variable makes it 5 - 2 = 3 against 2 equations, so the verdict turns to
  // underspecified.
  Fill(*pump, 0, 1);
  EXPECT_EQ(BuildCheckReport(*pump, 0),
            "There are 2 equations and 3 variables.  Module PUMP is underspecified and "
            "cannot be solved.");
  AppState.LanguageName = "FRA";
  EXPECT_EQ(BuildCheckReport(*pump, 0),
            "Il y a 2 \u00E9quations et 3 variables.  Le module PUMP is underspecified and "
            "cannot be solved.");
}

// Tests both sides of the limit: 12 variables and 1 equation leave 11 free, and the refusal then
// replaces the whole report, counts included.
TEST_F(CheckReportModuleTest, MinMaxNeedsTenOrFewerDegreesOfFreedom) {
  Solver.MinMaxMode = true;
  Fill(Main(), 1, 12);
  EXPECT_EQ(BuildCheckReport(Main(), 0),
            "Minimization or maximization is possible only with ten or fewer degrees of "
            "freedom.");
  Fill(Main(), 1, 0);  // 2 equations, 12 variables: 10 free
  // At exactly ten the counts return, with no underspecified verdict, since Min/Max needs free
  // variables to vary.
  EXPECT_EQ(BuildCheckReport(Main(), 0), "There are 2 equations and 12 variables.  ");
}

}  // namespace
}  // namespace kyv
