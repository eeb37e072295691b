// The Debug window's pages as the engine lays them out: the lines a user
// reads and the rows that lead somewhere when clicked.

#include "results/debug_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../solver/solver_fixture.h"
#include "compiler/equation_document.h"
#include "core/app_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "model/routines.h"
#include "platform/user_interface.h"
#include "solver/units.h"

namespace kyv {
namespace {

class DebugReportTest : public testing::SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    const std::string saved = AppState.ProgramDir;
    AppState.ProgramDir = KYV_PROGRAM_DIR;
    LoadUnitsFile();
    AppState.ProgramDir = saved;
    savedOptions_ = Options;
  }
  void TearDown() override {
    FreeUnitsList();
    Options = savedOptions_;
    AppState.LanguageName.clear();
    SolverTest::TearDown();
  }

  // Solves as the Solve command does and answers Yes to the counts question.
  void SolveWithDebug(const std::string& text) {
    SolveSteps.ShowDebugWindow = [](int32_t, TProgramUnit&) {};
    ui.answers = {platform::mrYes};
    Solve(text);
  }

  static std::vector<std::string> Lines(const TDebugReport& r) {
    std::vector<std::string> lines;
    for (const TDebugText& t : r.Texts) {
      if (t.FollowsPrevious && !lines.empty())
        lines.back() += t.Text;
      else
        lines.push_back(t.Text);
    }
    return lines;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }

 private:
  TOptions savedOptions_;
};

const char* const kOverspecified = "a + b = 3\na - b = 1\n2*a + b = 5\na + 2*b = 4";

TEST_F(DebugReportTest, TooManyEquationsNameTheirVariablesInEnglishAndFrench) {
  SolveWithDebug(kOverspecified);
  const TDebugReport english = BuildDebugReport(dmCounts, Main(), false);
  EXPECT_EQ(english.Caption, "Debug");
  const auto lines = Lines(english);
  EXPECT_TRUE(Has(lines, "Your problem definition contains 2 too many equations.  The extraneous"));
  EXPECT_TRUE(Has(lines, "equations likely involve the following variables."));
  // The last line is message 553 with its one green word a link.
  EXPECT_TRUE(Has(lines, CatalogueText(553)));
  int links = 0;
  for (const TDebugText& t : english.Texts)
    if (t.Link) {
      ++links;
      EXPECT_EQ(t.Text, "Residuals");
      EXPECT_EQ(t.Style, kDebugGreen);
    }
  EXPECT_EQ(links, 1);

  const auto french = Lines(BuildDebugReport(dmCounts, Main(), true));
  EXPECT_TRUE(Has(french,
                  "Votre probl\u00E8me contient 2 \u00E9quation(s) de trop. Les \u00E9quations "
                  "suspect\u00E9"
                  "es contiennent la ou les  "));
  EXPECT_TRUE(Has(french, "variable(s) suivante(s) :"));
  const TDebugReport inFrench = BuildDebugReport(dmCounts, Main(), true);
  EXPECT_TRUE(Has(Lines(inFrench), CatalogueText(553)));
  for (const TDebugText& t : inFrench.Texts) EXPECT_FALSE(t.Link) << t.Text;

  AppState.LanguageName = "FRA";
  EXPECT_TRUE(DebugTextInFrench());
  AppState.LanguageName = "ENU";
  EXPECT_FALSE(DebugTextInFrench());
}

TEST_F(DebugReportTest, AVariableMetOnceIsListedWithTheLineItJumpsTo) {
  SolveWithDebug("x + y = 3\ny = 2\nz = 2*x\nw = xx");
  const TDebugReport r = BuildDebugReport(dmCounts, Main(), false);
  const auto lines = Lines(r);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], CatalogueText(545));
  // z, w and xx each appear only once; xx on line 4.
  const TDebugTarget* found = nullptr;
  for (const TDebugTarget& t : r.Targets)
    if (t.Name == "xx") found = &t;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Kind, TDebugTargetKind::JumpToLine);
  EXPECT_EQ(found->Line, 4);
  EXPECT_EQ(DebugTargetAt(r, found->Row), found);

  // The jump selects the name in its line, whatever its case.
  int32_t start = 0, end = 0;
  ASSERT_TRUE(DebugJumpRange(doc, 4, "XX", start, end));
  EXPECT_EQ(doc.Text().substr(start, end - start), "xx");
  // A name not in the line selects the whole line.
  ASSERT_TRUE(DebugJumpRange(doc, 2, "q", start, end));
  EXPECT_EQ(doc.Text().substr(start, end - start), "y = 2");
  EXPECT_FALSE(DebugJumpRange(doc, 9, "q", start, end));
}

TEST_F(DebugReportTest, OneMissingEquationIsNamedInTheSingular) {
  SolveWithDebug("a + b = c\nc = 2*a\nd = 3");
  const auto lines = Lines(BuildDebugReport(dmCounts, Main(), false));
  std::string all;
  for (const auto& l : lines) all += l + "|";
  EXPECT_TRUE(Has(lines, "Your problem definition is missing one equation that likely involves one or more ")) << all;
  EXPECT_TRUE(Has(lines, "of the following variables.")) << all;
  // Each suspect with the line and block of the equation that made it one.
  EXPECT_NE(all.find("of the following variables.| Variable | Line | Block |a|2|2|b|1|3|c|2|2|"),
            std::string::npos)
      << all;
}

TEST_F(DebugReportTest, TheUnitsPageListsOnlyTheEquationsWithProblems) {
  CompileOnly("v = d/t\nd = 2\nt = 4\nw = d/t");
  Var("v")->Units = "m/s";
  Var("w")->Units = "km/s";
  Var("d")->Units = "km";
  Var("t")->Units = "s";
  const TDebugReport r = BuildDebugReport(dmUnits, Main(), false);
  EXPECT_EQ(r.Caption, "Check Units");
  const auto lines = Lines(r);
  EXPECT_TRUE(Has(lines, "v=d/t"));
  EXPECT_TRUE(Has(lines, "The units of v [m/s] and d/t [km/s] differ by a factor of 0.001."));
  EXPECT_FALSE(Has(lines, "w=d/t"));
  EXPECT_TRUE(Has(lines, CatalogueText(462)));
  EXPECT_FALSE(Has(lines, CatalogueText(461)));
  EXPECT_EQ(Err.CalcErrorCode, 0);

  // Mended, the page holds message 461 alone.
  Var("v")->Units = "km/s";
  const auto mended = Lines(BuildDebugReport(dmUnits, Main(), false));
  EXPECT_EQ(mended, std::vector<std::string>{CatalogueText(461)});
}

TEST_F(DebugReportTest, RoutineOperatorsAreRestoredInStatementTexts) {
  EXPECT_EQ(RestoreRoutineOperators("~x=y+1"), "x=y+1");
  EXPECT_EQ(RestoreRoutineOperators("IF(\xC7" "3x,0)=1"), "IF(x>0)");
  EXPECT_EQ(RestoreRoutineOperators("((\xC7" "1a,b))=0"), "(a>=b)");
  // A letter whose first byte is the relation's code stays whole.
  EXPECT_EQ(RestoreRoutineOperators("IF(\xC7"
                                    "3x\u01CE,\u01D0)=1"),
            "IF(x\u01CE>\u01D0)");
}

TEST_F(DebugReportTest, TypedUnitsOfRoutineVariablesAreKeptCutTo30) {
  TLocalVariableRecord a, b;
  a.Name = "a";
  a.Units = "m";
  b.Name = "b";
  b.Units = "s";
  AppState.ModelSaved = true;
  EXPECT_FALSE(ApplyLocalUnits({&a, &b}, {"m", "s"}));
  EXPECT_TRUE(AppState.ModelSaved);
  EXPECT_EQ(a.UnitsSet, 0);

  EXPECT_TRUE(ApplyLocalUnits({&a, &b}, {"m", std::string(40, 'k')}));
  EXPECT_EQ(b.Units, std::string(30, 'k'));
  EXPECT_EQ(b.UnitsSet, 1);
  EXPECT_EQ(a.UnitsSet, 0);
  EXPECT_FALSE(AppState.ModelSaved);

  // Units are cut at 30 characters of any script, never inside a letter.
  for (const std::string letter : {"\u03A9", "\u043C", "\u7C73", "\U00010428"}) {
    std::string thirty, forty;
    for (int i = 0; i < 40; ++i) (i < 30 ? thirty : forty) += letter;
    EXPECT_TRUE(ApplyLocalUnits({&b}, {thirty + forty}));
    EXPECT_EQ(b.Units, thirty) << letter;
  }
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(DebugReportTest, TheConstrainedPageListsTheVariableAtItsLimitAndTheMissedEquation) {
  SolveSteps.ShowDebugWindow = [](int32_t, TProgramUnit&) {};
  CompileOnly("x + y = 3\nx - y = 1");
  Var("x")->Upper = 1.5;
  ui.answers = {platform::mrYes};
  Solve("x + y = 3\nx - y = 1");
  const TDebugReport r = BuildDebugReport(dmConstrained, Main(), false);
  EXPECT_EQ(r.Caption, "Constrained Variable Information");
  const auto lines = Lines(r);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], CatalogueText(550));
  // The row of x: its name, value, limits and unit, and a target that opens
  // its Variable Information at the Upper column.
  const TDebugTarget* x = nullptr;
  for (const TDebugTarget& t : r.Targets)
    if (t.Kind == TDebugTargetKind::ConstrainedVariable && t.Name == "x") x = &t;
  ASSERT_NE(x, nullptr);
  EXPECT_FALSE(x->AtLower);
  std::vector<std::string> row;
  for (const TDebugText& t : r.Texts)
    if (t.Row == x->Row) row.push_back(t.Text);
  EXPECT_EQ(row, (std::vector<std::string>{"x", "1.5", "-infinity", "1.5", "Main"}));
  EXPECT_TRUE(Has(lines, CatalogueText(554)));
  EXPECT_TRUE(Has(lines, CatalogueText(555)));
  EXPECT_TRUE(Has(lines, CatalogueText(556)));
}

// A main-program variable held at its limit makes the equation a MODULE call
// copied into the main program miss its residual: the page and the lines a
// script reads name that equation by the Module, as the Residuals window
// does, never by the hidden "@1\1" that stands for it.
TEST_F(DebugReportTest, AModulesCopiedEquationIsListedByTheModulesName) {
  SolveSteps.ShowDebugWindow = [](int32_t, TProgramUnit&) {};
  const std::string model = "MODULE sq(a: c)\nc^2 = a\nEND\nCALL sq(4: r)";
  CompileOnly(model);
  Var("r")->Upper = 1.5;
  ui.answers = {platform::mrYes};
  Solve(model);
  const auto lines = Lines(BuildDebugReport(dmConstrained, Main(), false));
  for (const std::string& line : lines) EXPECT_EQ(line.find('@'), std::string::npos) << line;
  const std::vector<std::string> missed{"sq\\1.c=r"};
  const auto at = std::find(lines.begin(), lines.end(), CatalogueText(kMsgConstrainedEquations));
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 2), missed);
  EXPECT_EQ(ConstrainedLines().Equations, missed);
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(DebugReportTest, AFunctionStatementWithAUnitProblemIsListedUnderItsRoutine) {
  Options.ShowLocalValues = 1;
  CompileOnly("FUNCTION f(a, b)\nf := a + b\nEND\nx = f(y, z)\ny = 1\nz = 2");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  TRoutineRecord* f = Routine(1);
  ASSERT_NE(f, nullptr);
  for (auto& local : f->Locals) {
    if (local->UpperName == "A") local->Units = "m";
    if (local->UpperName == "B") local->Units = "s";
  }
  const TDebugReport r = BuildDebugReport(dmUnits, Main(), false);
  const auto lines = Lines(r);
  EXPECT_TRUE(Has(lines, "Function f")) << lines.size();
  EXPECT_TRUE(Has(lines, "The dimensions of a [m] and b [s] are inconsistent."));
  const TDebugTarget* statement = nullptr;
  for (const TDebugTarget& t : r.Targets)
    if (t.Kind == TDebugTargetKind::RoutineStatement) statement = &t;
  ASSERT_NE(statement, nullptr);
  EXPECT_EQ(statement->Routine, 1);
  // The dialog lists the statement's locals once each, by name.
  std::vector<std::string> names;
  for (TLocalVariableRecord* local : StatementLocals(*statement->Equation, statement->Routine))
    names.push_back(local->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "f"}));
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(DebugReportTest, AModuleParameterMetOnlyInItsHeaderShowsTheHeadersLine) {
  CompileOnly("x = 1\n\nMODULE m(a, b : c)\nc = a + 2\nEND\nCALL m(1, 2 : r)");
  TProgramUnit* m = nullptr;
  for (auto& u : Model.ProgramUnitList)
    if (u && u->UpperName == "M") m = u.get();
  ASSERT_NE(m, nullptr) << Err.CalcErrorCode;
  const TDebugReport r = BuildDebugReport(dmCounts, *m, false);
  const TDebugTarget* b = nullptr;
  for (const TDebugTarget& t : r.Targets)
    if (t.Name == "b" || t.Name == "B") b = &t;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Line, 3);
}

}  // namespace
}  // namespace kyv
