// Directives: the switches, the unit system, $COMPLEX's recompile notice and
// the recording of the requests carried out after the solve.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compile_fixture.h"
#include "compiler/directives.h"
#include "core/app_state.h"
#include "core/errors.h"
#include "core/file_question.h"
#include "core/string_values.h"
#include "core/unit_system.h"
#include "diagram/diagram_model.h"
#include "model/compile_state.h"
#include "tables/table_model.h"

namespace kyv::testing {
namespace {

// $UNITS and $OPENLOOKUP write to globals that outlive a test, so the fixture saves the unit
// system, puts it back afterwards and empties the list of Lookup tables. Tests compile through
// Check, which returns an empty string when the compile stops with an error.
class DirectivesTest : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    savedUnits_ = UnitSystem;
  }
  // The base tear-down runs last, mirroring SetUp, where the base set-up runs before the unit
  // system is saved.
  void TearDown() override {
    UnitSystem = savedUnits_;
    Tables.List(tkLookup).clear();
    CompileTest::TearDown();
  }
  // The tab has a name and nothing else, which is enough for $SAVELOOKUP, since it finds the table
  // by name. The global list owns the entry until TearDown clears it.
  void AddLookupTab(const std::string& name) {
    auto entry = std::make_unique<TTableEntry>();
    entry->Name = name;
    Tables.List(tkLookup).push_back(std::move(entry));
  }

 private:
  TUnitSystem savedUnits_;
};

TEST_F(DirectivesTest, UnitsWordsSetTheUnitSystemLaterWordsWin) {
  // The field named bar holds the whole expected PressureCode, which is 1 for BAR under SI and
  // also for ATM under ENG. In "$UNITS K C" the K sets absolute temperature and the later C clears
  // it again. The unknown word xyz does not stop the compile.
  struct Case {
    const char* line;
    uint8_t english, molar, absT, bar, rad;
  } cases[] = {
      {"$UNITS SI MASS K BAR RAD", 0, 0, 1, 1, 1},
      {"$UNITS ENG K", 1, 0, 1, 0, 0},
      {"$units eng atm f rad molar", 1, 1, 0, 1, 1},
      {"$UNITS SI xyz KPA DEGREES C", 0, 0, 0, 0, 0},
      {"$UNITS K C", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from a default unit system, so that nothing set by the line before can pass
    // for an effect of this one.
    UnitSystem = TUnitSystem{};
    ASSERT_FALSE(Check(std::string(c.line) + "\r\nx = 1").empty()) << c.line;
    EXPECT_EQ(UnitSystem.English, c.english) << c.line;
    EXPECT_EQ(UnitSystem.Molar, c.molar) << c.line;
    EXPECT_EQ(UnitSystem.AbsTemperature, c.absT) << c.line;
    EXPECT_EQ(UnitSystem.PressureCode, c.bar) << c.line;
    EXPECT_EQ(UnitSystem.Radians, c.rad) << c.line;
    // The angle factor must follow the Radians flag: exactly 1 for radians, the degree constant
    // otherwise.
    EXPECT_EQ(UnitSystem.AngleFactor, c.rad ? 1.0L : kDegreeAngleFactor) << c.line;
  }
}

// PA, MPA, J and KJ act only while the units are SI, word by word.
TEST_F(DirectivesTest, PressureAndEnergyWordsTakeEffectOnlyInSI) {
  // The words are applied from left to right. In "ENG PA SI PA" the first PA is ignored because
  // the units are English at that point, and the second one counts because SI came before it. In
  // "SI J KJ" the J clears the flag and KJ sets it again.
  struct Case {
    const char* line;
    uint8_t english, code, kJ;
  } cases[] = {
      {"$UNITS SI MPA", 0, kPressureMPa, 1},
      {"$UNITS ENG MPA", 1, kPressureBar, 1},
      {"$units si pa j", 0, kPressurePa, 0},
      {"$UNITS SI J KJ", 0, kPressureBar, 1},
      {"$UNITS ENG J", 1, kPressureBar, 1},
      {"$UNITS ENG PA SI PA", 0, kPressurePa, 1},
      {"$UNITS SI MPA KPA", 0, kPressureKPa, 1},
      {"$UNITS SI PA PSIA", 0, kPressureKPa, 1},
  };
  for (const Case& c : cases) {
    UnitSystem = TUnitSystem{};
    // Starting from bar makes an ignored word visible: after "ENG MPA" the code must still be bar.
    UnitSystem.PressureCode = kPressureBar;
    ASSERT_FALSE(Check(std::string(c.line) + "\r\nx = 1").empty()) << c.line;
    EXPECT_EQ(UnitSystem.English, c.english) << c.line;
    EXPECT_EQ(UnitSystem.PressureCode, c.code) << c.line;
    EXPECT_EQ(UnitSystem.KJ, c.kJ) << c.line;
  }
}

TEST_F(DirectivesTest, SwitchesTakeOnOrOffWithBlanksAnywhereElseNothing) {
  // ON and OFF start from the opposite value, so the switch has to act to pass. "$WARN" alone and
  // "$WARN maybe" must keep the old value, 0 and 1 here. "o n" is read as ON, and the longer word
  // $WARNINGS works like $WARN.
  struct Case {
    const char* line;
    uint8_t before, after;
  } cases[] = {
      {"$WARN o n", 0, 1}, {"$WARN OFF", 1, 0}, {"$Warn on", 0, 1},
      {"$WARN", 0, 0},     {"$WARN maybe", 1, 1}, {"$WARNINGS ON", 0, 1},
  };
  for (const Case& c : cases) {
    Options.DisplayWarnings = c.before;
    ASSERT_FALSE(Check(std::string(c.line) + "\r\nx = 1").empty()) << c.line;
    EXPECT_EQ(Options.DisplayWarnings, c.after) << c.line;
    // A directive is no equation: one variable, one equation.
    EXPECT_EQ(EquationCount(), 1) << c.line;
  }
  // All four flags start at 0, so the sum reaches 4 only when each of the four directives has set
  // its own flag to 1.
  Options.ShowLocalValues = Options.AutoCheckUnits = Options.UseArraysWindow = Options.TableSumRow = 0;
  Check("$LOCAL ON\r\n$CHECKUNITS ON\r\n$ARRAY ON\r\n$SUMROW ON\r\nx = 1");
  EXPECT_EQ(Options.ShowLocalValues + Options.AutoCheckUnits + Options.UseArraysWindow +
                Options.TableSumRow,
            4);
}

TEST_F(DirectivesTest, ArrayOffClosesTheArraysWindowSumRowReachesTheParametricTable) {
  Tables.Display(tkArrays).Exists = true;
  Check("$ARRAY OFF\r\nx = 1");
  EXPECT_FALSE(Tables.Display(tkArrays).Exists);

  Options.TableSumRow = 0;
  auto table = std::make_unique<TTableEntry>();
  TTableDisplay& d = Tables.Display(tkParametric);
  d.Exists = true;
  // The display only points at the table, which this test owns. The directive has to reach both
  // records: the window's SumRows and the SumRows of the table shown in it.
  d.Shown = table.get();
  Check("$SUMROW ON\r\nx = 1");
  EXPECT_EQ(d.SumRows, 1);
  EXPECT_EQ(table->SumRows, 1);
  Check("$SUMROW OFF\r\nx = 1");
  EXPECT_EQ(d.SumRows, 0);
  // The pointer in Shown must go before the table is destroyed at the end of the test, or the
  // global display would be left pointing at freed memory.
  d = TTableDisplay{};
}

TEST_F(DirectivesTest, UnknownDollarWordReachesTheEquationCompiler) {
  // An unknown word after the dollar sign is not skipped as a directive would be: the whole
  // compile fails. Any positive error code will do here.
  EXPECT_TRUE(Check("$FOO = 1\r\nx = 1").empty());
  EXPECT_GT(Err.CalcErrorCode, 0);
}

TEST_F(DirectivesTest, ComplexSwitchedOnAfterARealCompileAsksForACheck) {
  Options.ComplexMode = 0;
  ASSERT_FALSE(Check("x = 1\r\ny = x + 1").empty());
  // Boxes from the first compile are dropped, so that the count of one below is the recompile
  // notice alone.
  ui.boxes.clear();
  Check("$COMPLEX ON\r\nx = 1\r\ny = x + 1\r\nz = 3");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, CatalogueText(264));
  EXPECT_EQ(Options.ComplexMode, 1);
  EXPECT_EQ(Var("z"), nullptr);  // nothing after the directive was compiled
  // With the mode already on, the next compile goes on.
  ui.boxes.clear();
  EXPECT_FALSE(Check("$COMPLEX ON\r\nx = 1\r\ny = x + 1\r\nz = 3").empty());
  // Other boxes may appear in this compile; just the notice with text 264 must not come back.
  for (const auto& box : ui.boxes) EXPECT_NE(box.text, CatalogueText(264));
  EXPECT_EQ(Main().ComplexMode, 1);
  Options.ComplexMode = 0;
}

TEST_F(DirectivesTest, SaveLookupRecordsTheRequestOrReportsWhyNot) {
  // An error of 0 means that the request is recorded and text is its file entry. 'Out' has no
  // extension and becomes "Out.LKT", 'data.csv' keeps its own, a question mark is recorded as
  // "?1", and F$ stays a variable name. 'fans' finds the tab Fans whatever its case.
  struct Case {
    const char* line;
    int32_t error;
    const char* text;     // the message as shown, or the recorded file entry
  } cases[] = {
      {"$SAVELOOKUP 'PUMPS' 'OUT.LKT'", 643, "Lookup table PUMPS does not exist."},
      {"$SAVELOOKUP 'Fans' 'OUT.XLS'", 645, ""},
      {"$SAVELOOKUP 'Fans' 'Out'", 0, "Out.LKT"},
      {"$SAVELOOKUP 'fans' 'data.csv'", 0, "data.csv"},
      {"$SAVELOOKUP 'Fans' ?", 0, "?1"},
      {"$SAVELOOKUP 'Fans' F$", 0, "F$"},
      {"$SAVELOOKUP 'Fans' OUT", 649, ""},
      {"$SAVELOOKUP 'Fans", 647, ""},
      {"$SAVELOOKUP", 647, ""},
      {"$SAVELOOKUP T 'A.LKT'", 648, ""},
  };
  AddLookupTab("Fans");
  for (const Case& c : cases) {
    Check(std::string(c.line) + "\r\nx = 1");
    if (c.error) {
      EXPECT_EQ(Err.CalcErrorCode, c.error) << c.line;
      if (*c.text) {
        EXPECT_EQ(GetMessageText(c.error), c.text) << c.line;
      }
      EXPECT_FALSE(CompileRequests.SaveLookupRequested) << c.line;
    } else {
      EXPECT_EQ(Err.CalcErrorCode, 0) << c.line;
      // Earlier cases recorded requests too, so a size of one also shows that each compile starts
      // with an empty list.
      ASSERT_EQ(CompileRequests.SaveLookupRequests.size(), 1u) << c.line;
      EXPECT_EQ(CompileRequests.SaveLookupRequests[0].first, c.text) << c.line;
      // The second member stands for the table: 0 for the only tab here, and a negative variable
      // number when a string variable names the table.
      EXPECT_EQ(CompileRequests.SaveLookupRequests[0].second, 0) << c.line;
    }
  }
  // A table named by a string variable is minus its number.
  Check("$SAVELOOKUP T$ 'A.LKT'\r\nx = 1");
  ASSERT_EQ(CompileRequests.SaveLookupRequests.size(), 1u);
  EXPECT_EQ(-CompileRequests.SaveLookupRequests[0].second, FindVariableIndex("T$"));
}

TEST_F(DirectivesTest, SaveLookupInsideAFunctionMustMoveToTheMainBody) {
  AddLookupTab("Fans");
  Check("FUNCTION f(a)\r\n$SAVELOOKUP 'Fans' 'A.LKT'\r\nf := a\r\nEND\r\nx = f(1)");
  // Code 650 is shared with $OPENLOOKUP, so the message has to be checked as well: it carries the
  // name of the directive.
  EXPECT_EQ(Err.CalcErrorCode, 650);
  EXPECT_EQ(GetMessageText(650),
            "The $SaveLookup directive must be placed in the main body of the program.");
}

TEST_F(DirectivesTest, OpenLookupLoadsTheFileOnceAndNamesTheTable) {
  // The process number in the file name keeps test runs going on at the same time from writing to
  // each other's file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fans-" + std::to_string(::getpid()) + ".txt");
  // The first line gives 2 rows and 2 columns, the minus sign telling that header lines follow.
  // "F2 x" then gives style 1, 2 digits and the header x, and "A4 y [m]" a header with its unit,
  // stored after a carriage return.
  std::ofstream(file, std::ios::binary) << "2 -2\r\nF2 x\r\nA4 y [m]\r\n1\t10\t\r\n2\t20\t\r\n";
  const std::string table = file.stem().string();
  const std::string model = "$OPENLOOKUP '" + file.string() + "' T$\r\nx = 1";
  ASSERT_NE(Check(model), "") << LastBox();
  ASSERT_EQ(Tables.List(tkLookup).size(), 1u);
  const TTableEntry& t = *Tables.List(tkLookup)[0];
  EXPECT_EQ(t.Name, table);
  ASSERT_EQ(t.Columns.size(), 2u);
  EXPECT_EQ(t.Columns[0]->Header, "x");
  EXPECT_EQ(t.Columns[0]->FormatStyle, 1);
  EXPECT_EQ(t.Columns[0]->FormatDigits, 2);
  EXPECT_EQ(t.Columns[1]->Header, "y\r[m]");
  EXPECT_EQ(t.Columns[1]->Values[1], 20);
  // A string variable's value is the number of a stored string, so it has to be turned back into
  // text before comparing. The table takes the file's name without folder and extension.
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(Var("T$")->Value)), table);
  EXPECT_EQ(Var("T$")->Order, kOrderFixed);
  // The same unchanged file is not loaded again.
  ASSERT_NE(Check(model), "");
  EXPECT_EQ(Tables.List(tkLookup).size(), 1u);
  // Inside a Function it is refused.
  Check("FUNCTION f(a)\r\n$OPENLOOKUP 'x.lkt'\r\nf := a\r\nEND\r\nx = f(1)");
  EXPECT_EQ(Err.CalcErrorCode, 650);
  EXPECT_EQ(GetMessageText(650),
            "The $OpenLookup directive must be placed in the main body of the program.");
  std::filesystem::remove(file);
}

TEST_F(DirectivesTest, OpenLookupWithAQuestionMarkAsksOnceAndWritesTheChoiceIntoItsLine) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kyv-openlookup-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "with blank");
  const std::string plain = (dir / "fans.txt").string();
  const std::string blank = (dir / "with blank" / "pumps.txt").string();
  for (const std::string& f : {plain, blank})
    std::ofstream(f, std::ios::binary) << "2 -2\r\nF2 x\r\nA4 y\r\n1\t10\t\r\n2\t20\t\r\n";
  std::vector<TFileQuestion> asked;
  std::string answer = plain;
  // The hook stands in for the file dialog. It reads answer at the moment of the call, so changing
  // that variable later changes the reply to the next question.
  FileQuestionHook = [&](const TFileQuestion& q) {
    asked.push_back(q);
    return answer;
  };

  // The model counts as saved before the compile, so that the flag found cleared below can be put
  // down to the rewritten line.
  AppState.ModelSaved = true;
  ASSERT_NE(Check("x = 1\r\n$OPENLOOKUP ? T$ {pick}\r\ny = x + 1"), "") << LastBox();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Title, "Open Lookup File");
  EXPECT_EQ(asked[0].DefaultExt, "LKT");
  EXPECT_EQ(asked[0].Filter, kLookupFileFilter);
  EXPECT_FALSE(asked[0].Save);
  // The two blanks are right: the path is written with a blank after it in place of the question
  // mark, and the blank that was there already stays. The variable and the remark in braces are
  // kept.
  EXPECT_EQ(doc.LineText(1), "$OPENLOOKUP " + plain + "  T$ {pick}");
  EXPECT_FALSE(AppState.ModelSaved);
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(Var("T$")->Value)), "fans");
  EXPECT_NE(Var("y"), nullptr);  // the lines after the rewritten one are still read
  // The next compile reads the path and asks nothing.
  ASSERT_NE(Check(doc.Text()), "") << LastBox();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(Tables.List(tkLookup).size(), 1u);

  // A path with a blank is written in quotes, so that it stays one argument.
  answer = blank;
  ASSERT_NE(Check("$OPENLOOKUP ? P$\r\nx = 1"), "") << LastBox();
  EXPECT_EQ(doc.LineText(0), "$OPENLOOKUP '" + blank + "'  P$");
  ASSERT_NE(Check(doc.Text()), "") << LastBox();
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(Var("P$")->Value)), "pumps");

  // A drop-down line of the Diagram gets the path in place of its "?".
  answer = plain;
  // This compile creates x, whose index the Diagram item below needs.
  ASSERT_NE(Check("x + k = 1"), "");
  Diagram.Shown = true;
  TDiagramTextItem list;
  list.Kind = dkInput;
  list.VarIndex = static_cast<int16_t>(FindVariableIndex("x"));
  list.DropDown = TDropDown{0, {"Fans // $openlookup ? F$; k = 2"}};
  Diagram.TextItems = {list};
  ASSERT_NE(Check("x + k = 1"), "") << LastBox();
  EXPECT_EQ(Diagram.TextItems[0].DropDown->Lines[0], "Fans // $openlookup " + plain + "  F$; k = 2");
  // Without this the compiles below would still read the drop-down line.
  ResetDiagram();

  // Cancel, or a macro with nobody at the screen, stops the compile with 58.
  const std::size_t before = asked.size();
  answer.clear();
  EXPECT_EQ(Check("$OPENLOOKUP ?\r\nx = 1"), "");
  EXPECT_EQ(Err.CalcErrorCode, 58);
  EXPECT_EQ(asked.size(), before + 1);
  Automation.MacroRunning = true;
  EXPECT_EQ(Check("$OPENLOOKUP ?\r\nx = 1"), "");
  EXPECT_EQ(Err.CalcErrorCode, 58);
  EXPECT_EQ(asked.size(), before + 1);
  // With no file chosen the line keeps its question mark.
  EXPECT_EQ(doc.LineText(0), "$OPENLOOKUP ?");

  // The hook refers to local variables of this test and must be gone before they are.
  FileQuestionHook = nullptr;
  Automation.MacroRunning = false;
  std::filesystem::remove_all(dir);
}

TEST_F(DirectivesTest, ExportAndIntegralTableAreRecordedAsTyped) {
  Check("$EXPORT 'Run.txt' T_out m\r\n$INTEGRALTABLE t:0.25, Y[1..2,1..2]\r\nT_out = 1\r\nm = 2");
  EXPECT_EQ(Err.CalcErrorCode, 0);
  // The text after the directive word is kept whole, with its quotes, blanks and array ranges.
  ASSERT_EQ(CompileRequests.ExportRequests.size(), 1u);
  EXPECT_EQ(CompileRequests.ExportRequests[0], "'Run.txt' T_out m");
  EXPECT_EQ(CompileRequests.IntegralTableRequest, "t:0.25, Y[1..2,1..2]");
  // A compile without them leaves no request of the last one.
  Check("x = 1");
  EXPECT_TRUE(CompileRequests.ExportRequests.empty());
  EXPECT_TRUE(CompileRequests.IntegralTableRequest.empty());
}

}  // namespace
}  // namespace kyv::testing
