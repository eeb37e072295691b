// The texts of a solution: the solution text file, the clipboard text, and
// the value, units, complex and uncertainty texts the window shows.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/files.h"
#include "core/message_ids.h"
#include "core/string_values.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "results/display_format.h"
#include "results/solution_fixture.h"
#include "support/program_folder.h"

namespace kyv::testing {
namespace {

// Checks the strings made from a solution: the saved file, the clipboard copy and the small texts
// the window is put together from. Most tests compile a model, set values and formats by hand and
// compare whole strings, so blanks, line ends and order count as much as the numbers. The file and
// the clipboard follow different rules for hidden variables, array elements, quotes and units, and
// several tests run both on the same model to show this. Settings changed on the way are global;
// the fixture restores the options and the unit system.
class SolutionTextTest : public SolutionTest {};

TEST_F(SolutionTextTest, SolutionFileListsNameValueAndUnitsAndAppendsASecondList) {
  Compiled("a = 2.5 {[m]}\nb = a*4");
  Set("a", 2.5L, kNumberFixed, 2);
  Set("b", 10, kNumberFixed, 2);
  TempProgramFolder folder;
  const std::string path = folder.Path("sol.txt");
  // The value is followed by a blank even where there are no units, and an empty line closes the
  // list, which keeps appended lists apart.
  const std::string list = "a=2.50 [m]\r\nb=10.00 \r\n\r\n";

  ASSERT_TRUE(SaveSolution(path, false));
  EXPECT_EQ(folder.Read("sol.txt"), list);
  ASSERT_TRUE(SaveSolution(path, true));
  EXPECT_EQ(folder.Read("sol.txt"), list + list);
  // Without append the file is replaced.
  ASSERT_TRUE(SaveSolution(path, false));
  EXPECT_EQ(folder.Read("sol.txt"), list);
  // A successful save is silent.
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SolutionTextTest, AppendingToAMissingFileCreatesIt) {
  Compiled("x = 3");
  Set("x", 3);
  TempProgramFolder folder;
  ASSERT_TRUE(SaveSolution(folder.Path("new.txt"), true));
  EXPECT_EQ(folder.Read("new.txt"), "x=3 \r\n\r\n");
}

TEST_F(SolutionTextTest, AFailedWriteShowsTheFileErrorAndLeavesTheOldFile) {
  Compiled("x = 3");
  Set("x", 3);
  TempProgramFolder folder;
  // Existing content of 6 bytes, to show whether a failed append damages it.
  folder.Write("old.txt", "kept\r\n");

  // A folder that does not exist.
  EXPECT_FALSE(SaveSolution(folder.Path("nowhere/sol.txt"), false));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "The file or a folder of its path was not found.");
  EXPECT_EQ(ui.boxes[0].kind, 0);
  EXPECT_EQ(Err.CalcErrorCode, kErrIONotFound);

  // A full disk while appending.
  ClearError();
  {
    // The old 6 bytes and the new list of 8 make 14, which is over the limit of 8. The inner block
    // ends the limit before the file is read back.
    FileSizeLimit limit(8);
    EXPECT_FALSE(SaveSolution(folder.Path("old.txt"), true));
  }
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].text, "File error 101:  Disk full");
  EXPECT_EQ(Err.CalcErrorCode, 100);
  EXPECT_EQ(Err.CalcErrorText, "File error 101:  Disk full");
  // The append either succeeds as a whole or leaves the file as it was; the single folder entry
  // shows that no partial file stays behind.
  EXPECT_EQ(folder.Read("old.txt"), "kept\r\n");
  EXPECT_EQ(folder.EntryCount(), 1u);
}

TEST_F(SolutionTextTest, WhatTheFileAndTheClipboardLeaveOut) {
  Compiled("x[1] = 1\nx[2] = 2\nh = 5\ns$ = 'abc'\np = 7 {[kPa]}");
  Set("x[1]", 1);
  Set("x[2]", 2);
  Set("h", 5).Attributes = PackDisplayFormat(0, 0, kDisplayHidden, 0);
  // The variable's number only refers to the stored text; the string format is what makes the
  // output show abc instead of a number.
  Set("s$", StoreStringValue("abc"), kNumberString, 0);
  Set("p", 7);
  // Keeps x[1] and x[2] out of the file in both checks below, including the one made while a macro
  // runs.
  Options.UseArraysWindow = 1;

  EXPECT_EQ(SolutionFileText(), "p=7 [kPa]\r\ns$=abc \r\n\r\n");
  // Every variable while a macro runs, even the hidden one.
  Automation.MacroRunning = true;
  EXPECT_EQ(SolutionFileText(), "h=5 \r\np=7 [kPa]\r\ns$=abc \r\n\r\n");
  Automation.MacroRunning = false;

  // The clipboard has the array elements and quotes strings, but no hidden variable.
  EXPECT_EQ(SolutionCopyText("Main", false, -1),
            "Variables in Main\r\np=7 [kPa]\r\ns$='abc'\r\nx[1]=1 \r\nx[2]=2 \r\n");
}

TEST_F(SolutionTextTest, UnitsNamingAStringVariableTakeItsText) {
  Compiled("u$ = 'm/s'\nv = 2 {[u$]}");
  Set("u$", StoreStringValue("m/s"), kNumberString, 0);
  // Units that are the name of a string variable stand for that variable's text, so [u$] becomes
  // [m/s] in the file.
  Set("v", 2).Units = "u$";
  EXPECT_EQ(SolutionFileText(), "u$=m/s \r\nv=2 [m/s]\r\n\r\n");
  // The clipboard takes the units as stored.
  EXPECT_EQ(SolutionCopyText("Main", false, -1), "Variables in Main\r\nu$='m/s'\r\nv=2 [u$]\r\n");
}

TEST_F(SolutionTextTest, ClipboardTextOfAModuleTabHasOneBlockPerCall) {
  Compiled("y = 1");
  TProgramUnit* module = FindOrCreateProgramUnit("PUMP");
  ASSERT_NE(module, nullptr);
  // Zero makes the unit a Module. Its variables are then looked up by call under the main program,
  // which is why one tab gives two blocks.
  module->IsSubprogram = 0;
  module->CallCount = 2;
  Options.ShowLocalValues = 1;
  // The calls' variables live in the main program under "@" names.
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  for (const char* name : {"@1\\1.eta", "@1\\2.eta", "@1\\2.W"}) {
    int32_t index = FindOrAddVariable(name, 0);
    ASSERT_GT(index, 0);
    // Only the value is set; the format stays as the new variable got it.
    Main().Variable(index).Value = 0.5L;
  }

  EXPECT_EQ(SolutionCopyText("PUMP", true, 1),
            "Local variables in PUMP\\1\r\nPUMP\\1: eta=0.5 \r\n\r\n"
            "Local variables in PUMP\\2\r\nPUMP\\2: eta=0.5 \r\nPUMP\\2: W=0.5 \r\n");
  // The main program's block leaves the calls' variables to their tab.
  EXPECT_EQ(SolutionCopyText("Main", true, 0), "Variables in Main\r\ny=1 \r\n");
}

TEST_F(SolutionTextTest, ClipboardTextOfAFunctionTabListsItsLocalsUnsortedWithoutUnits) {
  Compiled("y = 1");
  Options.ShowLocalValues = 1;
  auto routine = std::make_unique<TRoutineRecord>();
  routine->Name = "Area";
  // The first record has the routine's own name and holds a Function's result, so it is listed
  // with the locals.
  for (auto [name, value] : {std::pair{"Area", 12.0L}, {"w", 3.0L}, {"l", 4.0L}}) {
    auto local = std::make_unique<TLocalVariableRecord>();
    local->Name = name;
    local->Value = value;
    local->Units = "m";
    routine->Locals.push_back(std::move(local));
  }
  Routines.RoutineTable.push_back(std::move(routine));

  EXPECT_EQ(SolutionCopyText("Area", true, 1),
            "Local variables in FUNCTION Area\r\nArea=12\r\nw=3\r\nl=4\r\n");
  // A Procedure's first record is its name, not a local.
  Routine(1)->OutputCount = 1;
  EXPECT_EQ(SolutionCopyText("Area", true, 1),
            "Local variables in PROCEDURE Area\r\nw=3\r\nl=4\r\n");
  // Only a routine tab, not the first tab, copies locals.
  EXPECT_EQ(SolutionCopyText("Area", true, 0), "");
}

TEST_F(SolutionTextTest, ComplexValuesInRectangularAndPolarForm) {
  Compiled("z_r = 3\nz_i = 4");
  // The two parts as a compile in complex mode links them.
  TVariableRecord& re = Set("z_r", 3);
  TVariableRecord& im = Set("z_i", 4);
  // The link goes both ways by index, and Part tells which side is imaginary, so either record can
  // be formatted with the other as its partner.
  re.Partner = static_cast<int16_t>(FindVariableIndex("z_i"));
  im.Partner = static_cast<int16_t>(FindVariableIndex("z_r"));
  im.Part = 1;
  // A precondition for what follows: a partner whose Order is 0 is treated as not in use, as the
  // end of this test shows.
  ASSERT_NE(im.Order, 0);

  EXPECT_EQ(FormatComplexValue(re, &im, kComplexRectangular), "3 + 4 i");
  EXPECT_EQ(FormatComplexValue(re, &im, kComplexPolarDegrees), "5<53.13\u00B0");
  EXPECT_EQ(FormatComplexValue(re, &im, kComplexPolarRadians), "5<0.9273");
  // Shown from its imaginary part, always rectangular.
  EXPECT_EQ(FormatComplexValue(im, &re, kComplexPolarDegrees), "3 + 4 i");

  // In the automatic format a part that is 0 is dropped, while the fixed format keeps both, so 0
  // and 2 give " 2 i" in one and "0.00 + 2.00 i" in the other. A negative imaginary part moves its
  // sign into the joint: 3 and -4 give "3 - 4 i".
  struct Case {
    Extended x, y;
    uint8_t style;
    const char* text;
  } cases[] = {
      {0, 2, kNumberAutomatic, " 2 i"},  // the real part is left out, its blank stays
      {3, 0, kNumberAutomatic, "3 "},    // the imaginary part is left out
      {3, -4, kNumberAutomatic, "3 - 4 i"},
      {0, 2, kNumberFixed, "0.00 + 2.00 i"},
      {-1, 0, kNumberFixed, "-1.00 + 0.00 i"},
  };
  for (const auto& c : cases) {
    re.Value = c.x;
    im.Value = c.y;
    // Both parts get the same format, so a case tests one style and not a mixture.
    re.Format = im.Format = c.style;
    re.Digits = im.Digits = 2;
    EXPECT_EQ(FormatComplexValue(re, &im, kComplexRectangular), c.text) << c.text;
  }
  // A negative real number has the angle +pi, not -pi.
  re.Value = -2;
  im.Value = 0;
  re.Format = kNumberAutomatic;
  EXPECT_EQ(FormatComplexValue(re, &im, kComplexPolarRadians), "2<3.142");

  // A partner no longer among the unknowns is not in use: its link goes.
  im.Order = 0;
  re.Value = 3;
  // Formatting also writes to the record: it clears re.Partner. This check therefore comes last,
  // as the two parts are no longer linked after it.
  EXPECT_EQ(FormatComplexValue(re, &im, kComplexRectangular), "3 ");
  EXPECT_EQ(re.Partner, 0);
}

TEST_F(SolutionTextTest, ValueUnitAndUncertaintyTexts) {
  Compiled("x = 2");
  TVariableRecord& x = Set("x", 2, kNumberFixed, 3);
  // An uncertainty that has not been set gives no text at all, not even the sign.
  EXPECT_EQ(UncertaintyText(x), "");
  x.Uncertainty = 0.05L;
  EXPECT_EQ(ValueText(x) + UncertaintyText(x),
            "2.000\u00B1"
            "0.050");
  // The same 0.05 is now a fraction of the value: 0.05 * 2 = 0.100, where it was 0.050 as an
  // absolute amount.
  x.Relative = 1;  // 5 % of 2
  x.Uncertainty = 0.05L;
  EXPECT_EQ(UncertaintyText(x),
            "\u00B1"
            "0.100");

  EXPECT_EQ(PlainBracketUnits(""), "");
  // The result is cut to 30 characters counting the opening bracket, so 29 letters remain and the
  // closing bracket is lost.
  EXPECT_EQ(PlainBracketUnits(std::string(40, 'm')), "[" + std::string(29, 'm'));
  EXPECT_EQ(SolutionDisplayName("X[1,2]"), "X_1,2");
  EXPECT_EQ(SolutionDisplayName("T_in"), "T_in");
}

TEST(NiceUnits, SuperscriptsAndSubscripts) {
  using P = std::vector<TUnitsPiece>;
  // The number beside each piece is its position: 1 raised, -1 lowered, 0 on the line. The marks
  // ^, ** and _ are taken out of the text.
  EXPECT_EQ(NiceUnitsPieces("[m^2]"), (P{{"[m", 0}, {"2", 1}, {"]", 0}}));
  EXPECT_EQ(NiceUnitsPieces("[m**2]"), (P{{"[m", 0}, {"2", 1}, {"]", 0}}));
  // The slash ends the subscript, so "/s" is back on the line.
  EXPECT_EQ(NiceUnitsPieces("[kg_dry/s]"), (P{{"[kg", 0}, {"dry", -1}, {"/s]", 0}}));
  // A second underscore does not lower the text further; it becomes a comma within the same
  // subscript.
  EXPECT_EQ(NiceUnitsPieces("[x_a_b]"), (P{{"[x", 0}, {"a,b", -1}, {"]", 0}}));
  EXPECT_EQ(NiceUnitsPieces("[kJ/kg-K]"), (P{{"[kJ/kg-K]", 0}}));
}

TEST_F(SolutionTextTest, LinesAroundTheVariables) {
  EXPECT_EQ(UnitSettingsText(), "Unit Settings: [C]/[kPa]/[kg]/[degrees]");
  UnitSystem.English = 1;
  UnitSystem.AbsTemperature = 1;
  UnitSystem.PressureCode = 1;
  UnitSystem.Molar = 1;
  UnitSystem.Radians = 1;
  EXPECT_EQ(UnitSettingsText(), "Unit Settings: [R]/[atm]/[lbmol]/[radians]");
  // Complex mode replaces the whole line and keeps only the angle unit, here the radians set
  // above.
  Options.ComplexMode = 1;
  EXPECT_EQ(UnitSettingsText(), "Complex Number Mode: Angular values in [radians]");

  // Below one second there is no leading zero: 50 ms reads ".0".
  EXPECT_EQ(CalculationTimeText(50), "Calculation time = .0 sec");
  EXPECT_EQ(CalculationTimeText(1234), "Calculation time = 1.2 sec");
  EXPECT_EQ(CalculationTimeText(12345), "Calculation time = 12.3 sec");
  SetDecimalSeparator(',');
  EXPECT_EQ(CalculationTimeText(1234), "Calculation time = 1,2 sec");
  // The separator is global and not among the settings SolutionTest saves, so it is put back here
  // before other texts are made.
  SetDecimalSeparator('.');

  EXPECT_EQ(UnitProblemsText(1, ""), "1 potential unit problem was detected.");
  EXPECT_EQ(UnitProblemsText(2, "Subprogram"),
            "2 potential unit problems were detected in this Subprogram.");

  Compiled("z = x^2 + y^2\nx = 1\ny = 2");
  MinMaxSetup.Maximize = false;
  MinMaxSetup.Variable = static_cast<int16_t>(FindVariableIndex("z"));
  // Clears the whole list first; the entries left at 0 add nothing to "z(x,y)".
  MinMaxSetup.Independent = {};
  MinMaxSetup.Independent[0] = static_cast<int16_t>(FindVariableIndex("x"));
  MinMaxSetup.Independent[1] = static_cast<int16_t>(FindVariableIndex("y"));
  EXPECT_EQ(MinMaxText(), "Minimization of z(x,y)");
  // This setup is global too and goes back to its defaults by hand.
  MinMaxSetup = TMinMaxSetup{};
}

}  // namespace
}  // namespace kyv::testing
