// The binary model file: the 6-byte real, the header and its versions, the
// round trip of every section, older files, refused data and failed saves.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/automation_state.h"
#include "core/stop_criteria.h"
#include "core/string_values.h"
#include "core/unit_system.h"
#include "diagram/diagram_model.h"
#include "files/model_sections.h"
#include "files/model_file_fixture.h"
#include "files/table_body.h"
#include "model/compile_state.h"
#include "model/routines.h"
#include "model/solve_state.h"
#include "model/variables.h"
#include "solver/solve_table.h"
#include "solver/uncertainty.h"
#include "tables/table_cells.h"

namespace kyv::testing {
namespace {

// Tests here save a model built in memory, change or clear the global state, open the file again
// and compare; others compose a file byte by byte, or spoil a good one, and check what the open
// leaves and which box it shows. Model, tables, plots, Diagram and settings are globals, so a
// check after an open proves little unless the old value was reset first. BuildModel numbers its
// variables x, y, s$ and e from 1 to 4, and later expectations use those numbers, so a variable
// inserted there shifts them. Hex turns bytes into spaced digit pairs, which keeps a failed
// comparison readable.
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  // The loop variable must be unsigned: a byte such as A0 in a signed char would be negative and c
  // >> 4 would index before the digits.
  for (unsigned char c : bytes) {
    if (!s.empty()) s += ' ';
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

TEST(ByteCodecs, SixByteRealAndExtendedHaveTheirBytes) {
  // The first byte is the exponent with 129 added, the top bit of the last byte the sign. For -2.5
  // = -1.25 * 2^1 the exponent byte is 130 = 82 and the last byte is 80 for the sign plus 20 for
  // the fraction .25, so A0. Zero is the special case of six zero bytes.
  struct Case {
    Extended value;
    const char* bytes;
  } cases[] = {{-2.5L, "82 00 00 00 00 A0"}, {0, "00 00 00 00 00 00"}, {1, "81 00 00 00 00 00"},
               {-999.9L, "8A 9A 99 99 F9 F9"}};
  for (const auto& c : cases) {
    uint8_t b[6];
    EXPECT_TRUE(PutReal48(b, c.value));
    EXPECT_EQ(Hex(std::string_view(reinterpret_cast<char*>(b), 6)), c.bytes) << double(c.value);
    // The format keeps 39 fraction bits, so 999.9 is rounded: near 2^9 neighbouring values lie
    // 2^-30, about 9.3e-10, apart, and the error of at most half of that fits the tolerance.
    EXPECT_NEAR(double(GetReal48(b)), double(c.value), 1e-9);
  }
  uint8_t b[6];
  // A value out of range is reported by the result but still stored as a very large number. The
  // array starts uninitialised, so the next check reads what the failing call itself wrote.
  EXPECT_FALSE(PutReal48(b, 1E40L));  // beyond 2^126
  EXPECT_GT(GetReal48(b), 1E37L);
  TByteWriter w;
  w.Ext(2.5L);
  // An extended takes ten bytes, lowest first: eight of mantissa with its leading 1 stored, then
  // the exponent with 16383 added. 2.5 = 1.25 * 2^1 gives the mantissa byte A0 and the exponent
  // 4000.
  EXPECT_EQ(Hex(w.Bytes()), "00 00 00 00 00 00 00 A0 00 40");
}

TEST(ByteCodecs, VersionTextsBecomeNumbersWithTheirMargin) {
  Extended v = 0;
  ASSERT_TRUE(VersionNumber("4.6", v));
  // The number for 4.6 must not fall below the literal 4.6L, or a reader's test of the form
  // version < 4.6 would take a 4.6 file for an older one. It must also stay below the next
  // version, 4.61.
  EXPECT_FALSE(v < 4.6L);
  EXPECT_TRUE(v < 4.61L);
  // A letter after the digits, an empty text and a number far too large are refused, the last
  // although an Extended could hold it.
  EXPECT_FALSE(VersionNumber("6.3a", v));
  EXPECT_FALSE(VersionNumber("", v));
  EXPECT_FALSE(VersionNumber("99999999999999999999999999999999999999999", v));
}

// ---- Header ------------------------------------------------------------------

TEST_F(ModelFileTest, HeaderCarriesComplexModeSeparatorAndOrientation) {
  SetDecimalSeparator(',');
  Options.ComplexMode = 1;
  ModelFile.PrinterInstalled = true;
  ModelFile.Landscape = true;
  std::string bytes = Save("m.kyv");
  // The header is a length byte, 8 here, its letters and zeros up to 16 bytes. The letters are C
  // in place of X for complex mode, the version 6.481, the decimal separator 2C and L for
  // landscape.
  EXPECT_EQ(Hex(bytes.substr(0, 16)), "08 43 36 2E 34 38 31 2C 4C 00 00 00 00 00 00 00");

  // Each setting is turned to the opposite of what was saved, so the checks below can pass only
  // with values taken from the file.
  Options.ComplexMode = 0;
  ModelFile.Landscape = false;
  ModelFile.FileDecimalSeparator = '.';
  ASSERT_EQ(Open("m.kyv"), 1);
  EXPECT_EQ(Options.ComplexMode, 1);
  EXPECT_EQ(Main().ComplexMode, 1);
  EXPECT_TRUE(ModelFile.Landscape);
  EXPECT_EQ(ModelFile.FileDecimalSeparator, ',');
}

TEST_F(ModelFileTest, LetterWOpensLikeXAndANewerVersionAsksOnce) {
  doc.SetText("a=1");
  std::string bytes = Save("m.kyv");
  // Byte 0 is the length of the version text, so its first letter is at byte 1.
  bytes[1] = 'W';
  folder.Write("w.kyv", bytes);
  ASSERT_EQ(Open("w.kyv"), 1);
  EXPECT_EQ(doc.Text(), "a=1");
  EXPECT_TRUE(ui.boxes.empty());

  std::string newer = bytes;
  // The replacement is exactly as long as the header it covers, 5 bytes and 11 zeros, so the
  // sections after it keep their places.
  newer.replace(0, 16, std::string("\x04X9.9") + std::string(11, '\0'));
  folder.Write("n.kyv", newer);
  // With Cancel as the answer the open returns 0. The text a=1 of the file opened before is gone
  // as well, so a cancelled open leaves an empty model and not the previous one.
  ui.answers = {platform::mrCancel};
  EXPECT_EQ(Open("n.kyv"), 0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "This file was saved with KYV version 9.9.  You are using version 6.481.  KYV may be "
            "able to read the file, but you should consider updating your version of KYV.");
  EXPECT_EQ(doc.Text(), "");
  EXPECT_EQ(Main().VariableCount(), 0);
}

TEST_F(ModelFileTest, ArraySubscriptsFollowTheReadingComputer) {
  SetDecimalSeparator(',');
  // With a comma as decimal separator the subscripts are divided by a semicolon. The file is then
  // read under a point, where the divider has to become a comma in both the name and its
  // upper-case form, or a lookup by either one would miss the variable.
  AddVariable("X[1;2]");
  Save("m.kyv");
  SetDecimalSeparator('.');
  ASSERT_EQ(Open("m.kyv"), 1);
  ASSERT_EQ(Main().VariableCount(), 1);
  EXPECT_EQ(Main().Variable(1).Name, "X[1,2]");
  EXPECT_EQ(Main().Variable(1).UpperName, "X[1,2]");
}

// ---- Round trip ----------------------------------------------------------------

class RoundTripTest : public ModelFileTest {
 protected:
  int32_t Var(const std::string& name) { return AddVariable(name); }

  // Fills one model with something for each section the tests look at. The variables are entered
  // by hand and nothing is compiled, so Order, which a compile would otherwise decide, is set here
  // where a test needs it.
  void BuildModel() {
    doc.SetText("x = 2.5\r\ny = x*2\r\n");
    // The declarators are evaluated from left to right, which fixes the numbers x = 1, y = 2, s$ =
    // 3 and e = 4.
    const int32_t x = Var("x"), y = Var("y"), s = Var("s$"), e = Var("e");
    Main().Variable(x).Value = 2.5L;
    Main().Variable(x).Lower = -InfiniteValue;
    Main().Variable(x).Upper = InfiniteValue;
    Main().Variable(x).Uncertainty = 0.1L;
    Main().Variable(x).Relative = 1;
    Main().Variable(y).Value = 5;
    // A nonzero Order marks y as used by an equation. The variable e gets none and is in no table
    // column, which makes it the one that a purging save or a save of a compiled model leaves out.
    Main().Variable(y).Order = 1;
    Main().Variable(y).Units = "kg";
    Main().Variable(s).IsString = 1;
    Main().Variable(s).Format = 4;
    Main().Variable(e).Value = EmptyValue;

    ASSERT_TRUE(NewTable(tkParametric, 3, 2, "Runs", {int16_t(x), int16_t(y)}));
    // Shown is the table just created, and the next NewTable of the same kind replaces it. That is
    // why p2 is fetched anew below, and why the Names table is the shown one when the model is
    // saved.
    auto& p1 = *Tables.Display(tkParametric).Shown;
    for (int r = 0; r < 3; ++r) p1.Columns[0]->Values[r] = r + 1, p1.Columns[0]->Entered[r] = 1;
    // A width is stored in one byte, which 300 does not fit; it comes back as 90, while the 60 of
    // the Lookup column further down survives.
    p1.Columns[1]->Width = 300;
    ASSERT_TRUE(NewTable(tkParametric, 2, 2, "Names", {int16_t(x), int16_t(s)}));
    auto& p2 = *Tables.Display(tkParametric).Shown;
    // A string cell holds the number of a stored string, not the text. The two texts differ only
    // in case, so a store or a reader that folds case would be noticed.
    p2.Columns[1]->Values[0] = StoreStringValue("abc");
    p2.Columns[1]->Values[1] = StoreStringValue("ABC");
    p2.RowInfo.resize(4);
    p2.RowInfo[1].Border = 1;
    p2.RowInfo[1].Colour = 3;

    ASSERT_TRUE(NewTable(tkLookup, 2, 1, "Flows"));
    auto& l = *Tables.Display(tkLookup).Shown;
    l.Columns[0]->Header = "Flow\r[kg/s]";
    l.Columns[0]->Colour = 4;
    l.Columns[0]->Width = 60;
    l.Columns[0]->Values[0] = 1E-3L;
    ASSERT_TRUE(NewTable(tkArrays, 2, 1, ""));
    Tables.LowestArrayIndex = 1;
    Tables.Display(tkArrays).Shown->Columns[0]->Values[1] = 7;

    TProgramUnit* pump = FindOrCreateProgramUnit("Pump");
    pump->InUse = 1;
    // AddVariable enters its variable in the current program unit, so a lands in Pump as its
    // variable 1. The main program has to be made current again afterwards, or variables added
    // later by a test would go to Pump too.
    Model.CurrentProgramUnit = pump;
    AddVariable("a");
    pump->Variable(1).Guess = 3;
    Model.CurrentProgramUnit = Model.MainProgramUnit;

    MinMaxSetup.Maximize = true;
    MinMaxSetup.Variable = static_cast<int16_t>(y);
    MinMaxSetup.Independent[0] = static_cast<int16_t>(x);
    ModelFile.CustomColors = {"ColorA=FFFFFF", "ColorB=00FF00"};
    TLocalVariableRecord local;
    local.Name = "t";
    local.UpperName = "F";
    local.Units = "K";
    local.UserFormat = 1;
    Routines.SavedLocalVariableFormats.push_back(local);

    auto plot = std::make_unique<TMPR>();
    plot->Title = "Pressure";
    TPlotCurve curve;
    curve.TableKind = 1;  // from the Parametric table
    // Only the y error bars are flagged and only their array is filled; the x errors stay empty so
    // that the round trip can show that an absent array is not read back as one of zeros.
    curve.YErrorBars = 1;
    curve.X = {1, 2, 3};
    curve.Y = {4, 5, 6};
    curve.YErrors = {0.1L, 0.2L, 0.3L};
    plot->Curves.push_back(curve);
    plot->TextItems.push_back({});
    plot->TextItems[0].Text = "T";
    // The list takes ownership and plot is null from here on; tests reach the plot through
    // Plots.PlotList.
    Plots.PlotList.push_back(std::move(plot));
  }
};

TEST_F(RoundTripTest, EverySectionComesBackAndTheFileIsStable) {
  BuildModel();
  Save("m1.kyv");
  ASSERT_EQ(Open("m1.kyv"), 1);
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;

  EXPECT_EQ(doc.Text(), "x = 2.5\r\ny = x*2\r\n");
  ASSERT_EQ(Main().VariableCount(), 4);
  const TVariableRecord& x = Main().Variable(1);
  // The comparison is exact because a value is stored with all ten bytes of an extended; the same
  // holds for 0.1 below, which has no exact binary form.
  EXPECT_EQ(x.Value, 2.5L);
  EXPECT_EQ(x.Upper, InfiniteValue);
  EXPECT_EQ(x.Lower, -InfiniteValue);
  EXPECT_EQ(x.Uncertainty, 0.1L);
  EXPECT_EQ(x.Relative, 1);
  EXPECT_EQ(Main().Variable(2).Units, "kg");
  EXPECT_EQ(Main().Variable(3).IsString, 1);
  EXPECT_EQ(Main().Variable(4).Value, EmptyValue);

  ASSERT_EQ(Tables.List(tkParametric).size(), 2u);
  EXPECT_EQ(Tables.List(tkParametric)[0]->Name, "Runs");
  EXPECT_EQ(Tables.List(tkParametric)[0]->Columns[0]->Values[2], 3);
  EXPECT_EQ(Tables.List(tkParametric)[0]->Columns[1]->Width, 90);
  const TTableEntry& names = *Tables.List(tkParametric)[1];
  // The cells are compared through the texts they refer to, since the number of a stored string
  // need not be the same after an open.
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(names.Columns[1]->Values[0])), "abc");
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(names.Columns[1]->Values[1])), "ABC");
  EXPECT_EQ(names.RowInfo[1].Border, 1);
  EXPECT_EQ(names.RowInfo[1].Colour, 3);
  ASSERT_EQ(Tables.List(tkLookup).size(), 1u);
  const TTableColumn& flow = *Tables.List(tkLookup)[0]->Columns[0];
  EXPECT_EQ(flow.Header, "Flow\r[kg/s]");
  EXPECT_EQ(flow.Colour, 4);
  EXPECT_EQ(flow.Width, 60);
  EXPECT_EQ(flow.Values[0], 1E-3L);
  ASSERT_TRUE(Tables.Display(tkArrays).Exists);
  EXPECT_EQ(Tables.Display(tkArrays).Shown->Columns[0]->Values[1], 7);

  TProgramUnit* pump = nullptr;
  // The list can hold empty entries, hence the test of u before its name.
  for (auto& u : Model.ProgramUnitList)
    if (u && u->Name == "Pump") pump = u.get();
  ASSERT_NE(pump, nullptr);
  EXPECT_EQ(pump->Variable(1).Guess, 3);
  EXPECT_TRUE(MinMaxSetup.Maximize);
  EXPECT_EQ(MinMaxSetup.Variable, 2);
  EXPECT_EQ(MinMaxSetup.Independent[0], 1);
  EXPECT_EQ(ModelFile.CustomColors, (std::vector<std::string>{"ColorA=FFFFFF", "ColorB=00FF00"}));
  ASSERT_EQ(Routines.SavedLocalVariableFormats.size(), 1u);
  EXPECT_EQ(Routines.SavedLocalVariableFormats[0].Units, "K");

  ASSERT_EQ(Plots.PlotList.size(), 1u);
  const TMPR& plot = *Plots.PlotList[0];
  EXPECT_EQ(plot.Title, "Pressure");
  ASSERT_EQ(plot.Curves.size(), 1u);
  EXPECT_EQ(plot.Curves[0].Y, (std::vector<Extended>{4, 5, 6}));
  EXPECT_EQ(plot.Curves[0].YErrors, (std::vector<Extended>{0.1L, 0.2L, 0.3L}));
  EXPECT_TRUE(plot.Curves[0].XErrors.empty());  // zeros were written for it, no array read
  ASSERT_EQ(plot.TextItems.size(), 1u);
  EXPECT_EQ(plot.TextItems[0].Text, "T");

  // Saved again straight after the open, before any compile: the module stays.
  const std::string second = Save("m2.kyv");
  ASSERT_EQ(Open("m2.kyv"), 1);
  // The unit is looked up again because the second open read the model anew, and the pointer is
  // cleared first so that the one from the earlier open cannot satisfy the assertion.
  pump = nullptr;
  for (auto& u : Model.ProgramUnitList)
    if (u && u->Name == "Pump") pump = u.get();
  ASSERT_NE(pump, nullptr);
  EXPECT_EQ(pump->Variable(1).Guess, 3);
  const std::string third = Save("m3.kyv");
  // The two files compared were both saved from a model that had itself been read from a file. The
  // first file, written from the model built by hand, is not required to match them byte for byte.
  EXPECT_EQ(Hex(second), Hex(third));
}

// The error-bar block follows the flags alone, as every reader of the
// format decides by them: hidden error bars are not stored.
TEST_F(RoundTripTest, ACurveWithErrorArraysButNoFlagsWritesNoBlock) {
  BuildModel();
  // The array YErrors keeps its three values; only the flag goes. If the writer went by the array
  // and the reader by the flag, the reader would take the error values for whatever follows the
  // curve.
  Plots.PlotList[0]->Curves[0].YErrorBars = 0;
  Save("m.kyv");
  ASSERT_EQ(Open("m.kyv"), 1);
  EXPECT_TRUE(ui.boxes.empty());
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  EXPECT_TRUE(Plots.PlotList[0]->Curves[0].YErrors.empty());
  EXPECT_EQ(Plots.PlotList[0]->Title, "Pressure");
  EXPECT_EQ(MinMaxSetup.Variable, 2);  // the sections after the plots were read right
}

// A damaged plot ends the plots section: the plots before it stay, the box
// names the plot and the file, and nothing after the section is read.
TEST_F(RoundTripTest, ADamagedThirdPlotKeepsTheTwoBeforeItAndStopsTheReading) {
  BuildModel();
  // Each added plot gets a copy of the first plot's curve, so the file holds three curve records
  // of the same size and the third can be found by counting.
  for (const char* title : {"Second", "Third"}) {
    auto copy = std::make_unique<TMPR>();
    copy->Title = title;
    copy->Curves = Plots.PlotList[0]->Curves;
    Plots.PlotList.push_back(std::move(copy));
  }
  std::string bytes = Save("damaged.kyv");
  // Each plot has one curve, whose record starts with its size: spoil the third.
  const std::string size("\x0c\x02\x00\x00", 4);  // 524
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    // Each search starts one byte after the previous hit, so after three rounds at is the start of
    // the third curve's record.
    at = bytes.find(size, i == 0 ? 0 : at + 1);
    ASSERT_NE(at, std::string::npos);
  }
  // The lowest byte goes from 0C to 0D and the size from 524 to 525, one off from what a curve
  // record has.
  bytes[at] = 0x0d;
  folder.Write("damaged.kyv", bytes);
  // BuildModel set Maximize to true. It is cleared so that a false after the open shows that the
  // Min/Max section was not reached.
  MinMaxSetup = TMinMaxSetup{};
  Open("damaged.kyv");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "Unexpected error  occurred while reading plot 3 in " + folder.Path("damaged.kyv") + ".");
  EXPECT_EQ(ui.boxes[0].kind, 4);
  EXPECT_EQ(Err.CalcErrorCode, 368);
  ASSERT_EQ(Plots.PlotList.size(), 2u);
  EXPECT_EQ(Plots.PlotList[1]->Title, "Second");
  EXPECT_EQ(Plots.CurrentPlot, Plots.PlotList[0].get());
  EXPECT_FALSE(MinMaxSetup.Maximize);  // the section after the plots was not read
}

TEST_F(RoundTripTest, APurgingSaveKeepsWhatIsUsed) {
  BuildModel();
  Main().Variable(4).UpperSource = 3;
  // The three flags after the path choose the older layout, the purging of unused variables and
  // the hidden copy that is kept out of a recorded macro.
  ASSERT_TRUE(SaveModelFile(folder.Path("p.kyv"), false, true, false));
  ASSERT_EQ(Open("p.kyv"), 1);
  // x and s$ are table columns, y is used by an equation; e is dropped.
  ASSERT_EQ(Main().VariableCount(), 3);
  EXPECT_EQ(Main().Variable(3).Name, "s$");
  // A purging save also drops the uncertainty of a variable it keeps: x had 0.1. The file of a
  // compiled model leaves out the same variables but keeps this value, as the next test shows.
  EXPECT_EQ(Main().Variable(1).Uncertainty, EmptyValue);
}

// A compiled model's file holds the variables of the model as the purging
// save keeps them, the others renumbered, and the uncertainty choice still
// names its variables; a text not compiled keeps all its variables.
TEST_F(RoundTripTest, ACompiledModelsFileLeavesOutTheVariablesOfDeletedEquations) {
  BuildModel();
  const int32_t late = Var("late");
  // The nonzero Order makes late count as used. It is number 5 behind e, so in the compiled file,
  // where e is missing, it must come back as number 4.
  Main().Variable(late).Order = 2;
  SetUncertaintySetup(late, {1});
  SetUncertaintySource(1, late);
  Save("typed.kyv");
  // This flag alone makes the difference between the two files; the model is the same. It is
  // cleared again before the opens, so they start from an uncompiled state.
  Compile.EquationsCompiled = true;
  Save("compiled.kyv");
  Compile.EquationsCompiled = false;
  struct Case {
    const char* file;
    int32_t count;
    int32_t late;
  } cases[] = {{"typed.kyv", 5, 5}, {"compiled.kyv", 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Open(c.file), 1);
    // e is neither used nor a table column.
    ASSERT_EQ(Main().VariableCount(), c.count);
    EXPECT_EQ(Main().Variable(c.late).Name, "late");
    EXPECT_EQ(UncertaintyCalculatedVariable(), c.late);
    EXPECT_EQ(UncertaintySource(1), c.late);
    EXPECT_EQ(Main().Variable(1).Uncertainty, 0.1L);
  }
}

// A compiled model's file leaves out e and renumbers the variables after
// it: every record that names a variable by number names the same one when
// read back. Lookup curves name their columns by position, which stays.
TEST_F(RoundTripTest, EveryReferenceByNumberNamesTheSameVariableAfterTheRenumbering) {
  // These become numbers 5 and 6. Without e in the file they are 4 and 5, so a reference written
  // without renumbering would point at the wrong variable or past the last one.
  BuildModel();
  const int32_t late = Var("late"), last = Var("last");
  Main().Variable(late).Order = 2;
  Main().Variable(last).Order = 2;
  ASSERT_TRUE(NewTable(tkParametric, 2, 2, "Late", {int16_t(late), int16_t(last)}));
  auto curve = [](int16_t kind, int16_t x, int16_t y) {
    TPlotCurve c;
    c.TableKind = kind;
    c.XColumn = x;
    c.YColumn = y;
    c.X = {1, 2};
    c.Y = {3, 4};
    return c;
  };
  TPlotCurve surface = curve(tkParametric, int16_t(late), int16_t(last));
  surface.Kind = kSurfacePlot;
  surface.ZColumn = int16_t(last);
  surface.Reserved232 = int16_t(late);
  auto plot = std::make_unique<TMPR>();
  // The Integral curve has x and y exchanged, so a mix-up of the two axes shows. The Lookup
  // curve's 5 and 6 are column positions that happen to equal the two variable numbers: renumbered
  // by mistake they would become 4 and 5.
  plot->Curves = {curve(tkParametric, int16_t(late), int16_t(last)), curve(tkIntegral, int16_t(last), int16_t(late)),
                  surface, curve(tkLookup, 5, 6)};
  plot->TextItems.push_back({});
  plot->TextItems[0].LinkedVariable = int16_t(last);
  Plots.PlotList.push_back(std::move(plot));
  MinMaxSetup.Variable = int16_t(last);
  MinMaxSetup.Independent[0] = int16_t(late);
  TDiagramTextItem output = VariableItem(dkOutput, int16_t(last));
  Diagram.TextItems = {output};
  SetUncertaintySetup(last, {late});
  SetUncertaintySource(late, last);

  Save("typed.kyv");
  Compile.EquationsCompiled = true;
  Save("compiled.kyv");
  // Saved while the model still counts as compiled, so that the older layout too has to write the
  // renumbered variables.
  ASSERT_TRUE(SaveModelFile(folder.Path("older.kyv"), true, false, false));
  Compile.EquationsCompiled = false;
  // A number outside the model gives a text such as #6 instead of an access past the list, so a
  // wrong reference fails with a readable message.
  auto name = [this](int32_t v) {
    return v >= 1 && v <= Main().VariableCount() ? Main().Variable(v).Name : "#" + std::to_string(v);
  };

  // The older layout has room for the x and y columns of a curve only.
  ASSERT_EQ(Open("older.kyv"), 1);
  ASSERT_EQ(Plots.PlotList.size(), 2u);
  ASSERT_EQ(Plots.PlotList[1]->Curves.size(), 4u);
  for (const TPlotCurve& c : Plots.PlotList[1]->Curves) {
    if (c.TableKind == tkLookup) continue;
    SCOPED_TRACE(c.TableKind);
    EXPECT_EQ(name(c.XColumn), c.TableKind == tkIntegral ? "last" : "late");
    EXPECT_EQ(name(c.YColumn), c.TableKind == tkIntegral ? "late" : "last");
  }

  for (const char* file : {"typed.kyv", "compiled.kyv"}) {
    SCOPED_TRACE(file);
    // The Diagram items are cleared before each open so that neither the built model nor the file
    // opened before can supply the item checked below.
    Diagram.TextItems.clear();
    ASSERT_EQ(Open(file), 1);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    ASSERT_EQ(Plots.PlotList.size(), 2u);
    const TMPR& p = *Plots.PlotList[1];
    ASSERT_EQ(p.Curves.size(), 4u);
    const std::vector<int32_t> measured = UncertaintyMeasuredVariables();
    // One row for each place that names a variable by number. A list that came back empty yields
    // the number 0, which the name function turns into #0, so the row fails without ending the
    // test in a crash.
    struct Reference {
      const char* what;
      int32_t number;
      const char* variable;
    } references[] = {
        {"Parametric curve x", p.Curves[0].XColumn, "late"},
        {"Parametric curve y", p.Curves[0].YColumn, "last"},
        {"Integral curve x", p.Curves[1].XColumn, "last"},
        {"Integral curve y", p.Curves[1].YColumn, "late"},
        {"surface x", p.Curves[2].XColumn, "late"},
        {"surface y", p.Curves[2].YColumn, "last"},
        {"surface z", p.Curves[2].ZColumn, "last"},
        {"surface colour", p.Curves[2].Reserved232, "late"},
        {"plot text", p.TextItems[0].LinkedVariable, "last"},
        {"table column 1", Tables.List(tkParametric)[2]->Columns[0]->Variable, "late"},
        {"table column 2", Tables.List(tkParametric)[2]->Columns[1]->Variable, "last"},
        {"Min/Max variable", MinMaxSetup.Variable, "last"},
        {"Min/Max independent", MinMaxSetup.Independent[0], "late"},
        {"Diagram output", Diagram.TextItems.empty() ? 0 : Diagram.TextItems[0].VarIndex, "last"},
        {"uncertainty result", UncertaintyCalculatedVariable(), "last"},
        {"uncertainty measured", measured.empty() ? 0 : measured[0], "late"},
        {"uncertainty source", measured.empty() ? 0 : UncertaintySource(measured[0]), "last"},
    };
    for (const Reference& r : references) EXPECT_EQ(name(r.number), r.variable) << r.what;
    // Checked as plain numbers and the same for both files, because these are positions of Lookup
    // columns.
    EXPECT_EQ(p.Curves[3].XColumn, 5);
    EXPECT_EQ(p.Curves[3].YColumn, 6);
  }
}

TEST_F(RoundTripTest, ARecordedMacroGetsTheUsersSaveButNotTheHiddenCopy) {
  BuildModel();
  std::vector<std::string> lines;
  static std::vector<std::string>* recorded = nullptr;
  // The hook below captures nothing and reaches the list through this static pointer. The list
  // itself is local, so the hook must be removed before the test ends; otherwise a later recorded
  // save would write to a list that no longer exists.
  recorded = &lines;
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = [](const std::string& line) { recorded->push_back(line); };
  ASSERT_TRUE(SaveModelFile(folder.Path("m.kyv"), false, false, false));
  ASSERT_TRUE(SaveModelFile(folder.Path("~m.kyv"), false, false, true));
  Automation = TAutomationState{};
  EXPECT_TRUE(std::filesystem::exists(folder.Path("~m.kyv")));
  // Both saves wrote a file, but just one line was recorded: the last flag, not the name with the
  // tilde alone, is what this call differs in from an ordinary save.
  EXPECT_EQ(lines, std::vector<std::string>{"SAVE " + folder.Path("m.kyv")});
}

TEST_F(RoundTripTest, TheOlderLayoutReadsBackAsAFileOf5182) {
  BuildModel();
  ASSERT_TRUE(SaveModelFile(folder.Path("old.kyv"), true, false, false));
  const std::string bytes = folder.Read("old.kyv");
  EXPECT_EQ(bytes.substr(0, 7), std::string("\x06X5.182", 7));
  ASSERT_EQ(Open("old.kyv"), 1);
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  // One table per kind, named as the older program named them.
  ASSERT_EQ(Tables.List(tkParametric).size(), 1u);
  // The table written is the one shown at the time of the save, Names with its string column. Its
  // own name has no place in the older layout, so it comes back under a standard one, and Runs is
  // not in the file.
  EXPECT_EQ(Tables.List(tkParametric)[0]->Name, "Table 1");
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(Tables.List(tkParametric)[0]->Columns[1]->Values[0])),
            "abc");
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(Tables.List(tkParametric)[0]->Columns[1]->Values[1])),
            "ABC");
  ASSERT_EQ(Tables.List(tkLookup).size(), 1u);
  EXPECT_EQ(Tables.List(tkLookup)[0]->Name, "Lookup 1");
  EXPECT_EQ(Tables.List(tkLookup)[0]->Columns[0]->Header, "Flow\r[kg/s]");
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  EXPECT_EQ(Plots.PlotList[0]->Curves[0].YErrors, (std::vector<Extended>{0.1L, 0.2L, 0.3L}));
  // The curve follows the first (the only) Parametric table.
  EXPECT_EQ(Plots.PlotList[0]->Curves[0].TableTab, 1);
  EXPECT_EQ(ModelFile.CustomColors.size(), 2u);
  EXPECT_EQ(Main().Variable(1).Uncertainty, 0.1L);
  EXPECT_TRUE(Routines.SavedLocalVariableFormats.empty());  // the older layout has none
}

// The unit record after the equation text: all 32 bytes in a file of this
// version (and of 6.418 on), the 15 bytes of an older one completed with kJ
// and the angle factor of its radians flag.
TEST_F(RoundTripTest, TheUnitRecordIs32BytesNowAndOlderFilesOpenWithKJ) {
  BuildModel();
  UnitSystem = TUnitSystem{};
  UnitSystem.Molar = UnitSystem.Radians = 1;
  UnitSystem.PressureCode = kPressureMPa;
  // Zero is chosen because files without this field are completed with 1; a 0 that comes back must
  // have been read from the record.
  UnitSystem.KJ = 0;
  UnitSystem.AngleFactor = 1;
  const std::string bytes = Save("u.kyv");
  // The record follows the 16 header bytes, 4 bytes of text length, the text and its closing zero.
  // The text is 18 letters long, so the record starts at 16 + 4 + 18 + 1 = 39.
  const std::size_t at = 16 + 4 + doc.Text().size() + 1;
  // Byte 3 is the pressure code. Bytes 6 to 15 are the angle factor 1 as an extended, with
  // mantissa byte 80 and exponent 3FFF at its end, and the remaining 16 bytes are zero.
  EXPECT_EQ(Hex(bytes.substr(at, 32)),
            "00 01 00 03 01 00 00 00 00 00 00 00 00 80 FF 3F "
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  for (const char* version : {"6.481", "6.418"}) {
    std::string file = bytes;
    // The five characters of the version start at byte 2, after the length byte and the letter.
    // Both versions have five characters, so the length byte stays right.
    file.replace(2, 5, version);
    folder.Write("v.kyv", file);
    UnitSystem = TUnitSystem{};
    ASSERT_EQ(Open("v.kyv"), 1) << version;
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    EXPECT_EQ(UnitSystem.Molar, 1) << version;
    EXPECT_EQ(UnitSystem.PressureCode, kPressureMPa) << version;
    EXPECT_EQ(UnitSystem.KJ, 0) << version;
    EXPECT_EQ(UnitSystem.AngleFactor, 1) << version;
    EXPECT_EQ(Main().Variable(1).Value, 2.5L) << version;  // the sections after it line up
  }

  // The older layout holds the five flags and a 10-byte angle factor.
  UnitSystem.PressureCode = kPressureBar;
  UnitSystem.AngleFactor = 0.5L;  // stale: the radians flag decides
  ASSERT_TRUE(SaveModelFile(folder.Path("old.kyv"), true, false, false));
  const std::string old = folder.Read("old.kyv");
  const std::size_t oldAt = 16 + 4 + doc.Text().size() + 1;
  EXPECT_EQ(Hex(old.substr(oldAt, 5)), "00 01 00 01 01");
  UnitSystem = TUnitSystem{};
  // Set to 0 so that the 1 expected below can only come from completing the short record.
  UnitSystem.KJ = 0;
  ASSERT_EQ(Open("old.kyv"), 1);
  EXPECT_EQ(UnitSystem.PressureCode, kPressureBar);
  EXPECT_EQ(UnitSystem.Radians, 1);
  EXPECT_EQ(UnitSystem.KJ, 1);
  EXPECT_EQ(UnitSystem.AngleFactor, 1);
  EXPECT_EQ(Main().Variable(1).Value, 2.5L);
}

TEST_F(RoundTripTest, CtrlAndShiftOpenEquationsVariablesAndTablesOnly) {
  BuildModel();
  Save("m.kyv");
  // The two keys are hooks, so a test can hold them down. Each has its own effect besides the
  // short reading: the column widths checked below go back to the default through Ctrl.
  StartupHooks.CtrlKeyDown = [] { return true; };
  ModelFileHooks.ShiftKeyDown = [] { return true; };
  const uint8_t result = Open("m.kyv");
  // Put back before the first assertion, which could leave the test early; a hook left in place
  // would make later opens behave as if Ctrl were held.
  StartupHooks.CtrlKeyDown = nullptr;
  ASSERT_EQ(result, 1);
  EXPECT_EQ(Main().VariableCount(), 4);
  EXPECT_EQ(Tables.List(tkParametric).size(), 2u);
  // Ctrl also gives every column the default width.
  EXPECT_EQ(Tables.List(tkLookup)[0]->Columns[0]->Width, 90);
  EXPECT_TRUE(Plots.PlotList.empty());
  EXPECT_FALSE(MinMaxSetup.Maximize);
  EXPECT_EQ(Main().Variable(1).Uncertainty, EmptyValue);
}

// ---- Table body ------------------------------------------------------------------

TEST_F(RoundTripTest, TableBodyBytes) {
  BuildModel();
  TByteWriter w;
  // The number 6 selects the body of the shown Lookup table, here and in the calls below.
  WriteTableBody(w, 6);
  // One Lookup column of two rows, no strings, no row formats.
  EXPECT_EQ(Hex(w.Bytes().substr(0, 4 + 14)),
            "01 00 02 00 0E 46 6C 6F 77 0D 5B 6B 67 2F 73 5D 0A 3C");
  EXPECT_EQ(static_cast<uint8_t>(w.Bytes()[4 + 14]), 4);  // Aqua..: colour index 4

  TTableColumn& c = *Tables.Display(tkLookup).Shown->Columns[0];
  c.Header = "Flow";
  TByteWriter w2;
  WriteTableBody(w2, 6);
  // Without a unit the string has 4 letters and the same three bytes of line feed, width and
  // colour, so its length is 7.
  EXPECT_EQ(Hex(w2.Bytes().substr(4, 8)), "07 46 6C 6F 77 0A 3C 04");
  c.Width = 300;
  c.FormatStyle = 4;  // a string column
  c.Values[0] = StoreStringValue("hi");
  TByteWriter w3;
  WriteTableBody(w3, 6);
  // A string column makes the writer put FF FF, which is -1 as a 16-bit number, and a text of T
  // with the version in front. A body without strings starts with its column count, so a negative
  // number there tells the two forms apart.
  EXPECT_EQ(Hex(w3.Bytes().substr(0, 8)), "FF FF 06 54 36 2E 34 38");
  // The column header that began at byte 4 now begins at byte 20. The width 300 is written as 5A =
  // 90.
  EXPECT_EQ(Hex(w3.Bytes().substr(20, 8)), "07 46 6C 6F 77 0A 5A 04");
}

// ---- Older files -----------------------------------------------------------------

TEST_F(ModelFileTest, AVersion45LimitOf1E99OpensAsNoLimit) {
  TByteWriter w;
  OldFileStart(w, "4.5", "a=1");
  w.I16(1);
  // The upper limit 1E99 is an ordinary number in the record; the reader has to turn it into the
  // present InfiniteValue, or the variable would keep a limit that was never meant as one.
  OldVariable(w, "a", 1, 1E99L);
  w.I16(0);  // bare Parametric, Lookup and Arrays bodies, all empty
  w.I16(0);
  w.I16(0);
  OldFileEnd(w);
  folder.Write("old.kyv", w.Bytes());
  ASSERT_EQ(Open("old.kyv"), 1);
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  ASSERT_EQ(Main().VariableCount(), 1);
  EXPECT_EQ(Main().Variable(1).Upper, InfiniteValue);
}

// A Lookup body of one numeric column of one row.
void LookupBody(TByteWriter& w, Extended cell) {
  // Number of columns, then number of rows. The string that follows joins name and unit with a
  // carriage return, and the reader of a lookup record splits them there into L and [m].
  w.I16(1);
  w.I16(1);
  w.ShortString("L\r[m]", 30);
  w.Ext(cell);
  w.U8(1);
  w.U8(3);
  w.U8(4);
  w.U8(0);
}

TEST_F(ModelFileTest, OldBareBodiesAndTheOldEmptyCell) {
  TByteWriter w;
  OldFileStart(w, "5.0", "a=1");
  w.I16(1);
  OldVariable(w, "a", 1, InfiniteValue);
  w.I16(1);  // Parametric: one column of one row, bound to a
  w.I16(1);
  w.I16(1);
  w.ShortString("a", 30);
  w.Ext(kOldEmptyCell);
  w.U8(1);
  LookupBody(w, kOldEmptyCell);
  w.I16(0);
  OldFileEnd(w);
  // A file of version 5.0 goes on after the part that ends the 4.5 file in the test above, so
  // these sections are added here and not in OldFileEnd.
  w.I16(0);                             // no modules
  w.I32(30);                            // uncertainty settings, none set
  w.Raw(std::string(607, '\0'));
  w.I32(0);
  w.I32(0);
  folder.Write("old.kyv", w.Bytes());
  ASSERT_EQ(Open("old.kyv"), 1);
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  ASSERT_EQ(Tables.List(tkParametric).size(), 1u);
  EXPECT_EQ(Tables.List(tkParametric)[0]->Name, "Table 1");
  // From a model file the old mark for an empty cell comes back as the number it is, in both kinds
  // of table; the conversion to EmptyValue below happens only on the way from a lookup file to the
  // window.
  EXPECT_EQ(Tables.List(tkParametric)[0]->Columns[0]->Values[0], kOldEmptyCell);
  ASSERT_EQ(Tables.List(tkLookup).size(), 1u);
  EXPECT_EQ(Tables.List(tkLookup)[0]->Name, "Lookup 1");
  EXPECT_EQ(Tables.List(tkLookup)[0]->Columns[0]->Values[0], kOldEmptyCell);

  // The same body from a lookup file: the Lookup window shows it empty, the
  // LOOKUP functions read the number.
  TByteWriter lkt;
  LookupBody(lkt, kOldEmptyCell);
  // Each reading needs its own reader, because a reader moves on through the bytes as it takes
  // them.
  TByteReader r1(lkt.Bytes());
  ASSERT_TRUE(ReadTableBody(r1, 6, nullptr, 1.0L));
  EXPECT_EQ(Tables.Display(tkLookup).Shown->Columns[0]->Values[0], EmptyValue);
  TLookupFile record;
  TByteReader r2(lkt.Bytes());
  ASSERT_TRUE(ReadTableBody(r2, kBodyToLookupRecord, &record, 1.0L));
  EXPECT_EQ(record.Columns[0].Values[0], kOldEmptyCell);
  EXPECT_EQ(record.Columns[0].Name, "L");
  EXPECT_EQ(record.Columns[0].Units, "[m]");
}

// ---- Refused data ---------------------------------------------------------------

TEST_F(ModelFileTest, DamagedDiagramSectionsStopTheReadingWithAMessage) {
  // Writes the 75-byte record in front of a Diagram text: the kind at byte 0 and the text length
  // at bytes 73 and 74, low byte first. A length of 300 becomes 2C 01 and -2 becomes FE FF, so a
  // case can announce a length that its text does not have.
  auto prefix = [](TByteWriter& w, uint8_t kind, int16_t textLength) {
    std::string rec(75, '\0');
    rec[0] = static_cast<char>(kind);
    rec[73] = static_cast<char>(textLength & 0xFF);
    rec[74] = static_cast<char>((textLength >> 8) & 0xFF);
    w.Raw(rec);
  };
  // No picture and no items: the shortest valid start, used by the cases whose damage lies in the
  // strings or the drawing objects after it.
  auto emptyItems = [](TByteWriter& w) {
    w.I32(0);
    w.I16(0);
  };
  struct Case {
    const char* what;
    std::function<void(TByteWriter&)> diagram;
  } cases[] = {
      {"(Diagram picture)", [](TByteWriter& w) { w.I32(16); }},
      {"(Diagram picture)",
       [](TByteWriter& w) {
         w.I32(16);
         w.Raw(std::string(8, '\0'));
         w.I32(1000);  // more picture bytes than the file holds
       }},
      {"(Diagram items)",
       [&](TByteWriter& w) {
         w.I32(0);
         w.I16(1);
         prefix(w, 0, 300);  // a text beyond the data
         w.ShortString("abc", 3);
       }},
      {"(Diagram items)",
       [&](TByteWriter& w) {
         w.I32(0);
         w.I16(1);
         prefix(w, 0, -2);
       }},
      {"(Diagram items)",
       [&](TByteWriter& w) {
         w.I32(0);
         w.I16(3);  // three records announced, one there
         prefix(w, 0, 1);
         w.ShortString("a", 1);
       }},
      {"(Diagram strings)",
       [&](TByteWriter& w) {
         emptyItems(w);
         w.I32(1000);
       }},
      {"(Diagram strings)",
       [&](TByteWriter& w) {
         emptyItems(w);
         w.I32(-1);
       }},
      {"(Diagram drawing objects)",
       [&](TByteWriter& w) {
         emptyItems(w);
         w.I32(0);
         w.I16(2);  // two objects announced, one there
         w.Raw(std::string(67, '\0'));
       }},
      {"(Diagram drawing objects)",
       [&](TByteWriter& w) {
         emptyItems(w);
         w.I32(0);
         w.I16(-1);
       }},
  };
  for (const auto& c : cases) {
    ui.boxes.clear();
    TByteWriter w;
    // The file is valid up to the Diagram. OldFileEnd cannot be used because it writes an intact
    // Diagram of its own, so the plots, Min/Max and window layout are repeated here.
    OldFileStart(w, "4.5", "a=1");
    w.I16(1);
    OldVariable(w, "a", 1, InfiniteValue);
    w.I16(0);
    w.I16(0);
    w.I16(0);
    w.I16(0);                      // no plots
    w.Raw(std::string(43, '\0'));  // Min/Max
    w.I16(9);
    w.Raw(std::string(9 * 19, '\0'));
    w.I16(1);
    c.diagram(w);
    folder.Write("d.kyv", w.Bytes());
    // Damage this far into the file does not refuse it: the open still returns 1, with one box
    // that names the section.
    EXPECT_EQ(Open("d.kyv"), 1);
    ASSERT_EQ(ui.boxes.size(), 1u) << c.what;
    EXPECT_EQ(ui.boxes[0].text, std::string("Unexpected error ") + c.what +
                                    " occurred while reading " + folder.Path("d.kyv") + ".");
    EXPECT_EQ(Main().VariableCount(), 1);  // what came before stays
    EXPECT_EQ(doc.Text(), "a=1");
  }
}

TEST_F(ModelFileTest, CountsAndSizesFromTheFileAreChecked) {
  struct Case {
    const char* what;
    std::function<void(TByteWriter&)> variables;
    const char* message;
  } cases[] = {
      {"too many variables", [](TByteWriter& w) { w.I16(10001); },
       "This program uses 10001 variables which exceeds the allowable limit.  Please update to a "
       "newer version."},
      {"a negative count", [](TByteWriter& w) { w.I16(-3); },
       "Unexpected error 999 occurred while reading "},
      {"more records than bytes", [](TByteWriter& w) { w.I16(500); },
       "Unexpected error 999 occurred while reading "},
  };
  for (const auto& c : cases) {
    ui.boxes.clear();
    TByteWriter w;
    OldFileStart(w, "6.399", "a=1");
    c.variables(w);
    folder.Write("bad.kyv", w.Bytes());
    // A refused variable count also leaves the result at 1, since the equations were read before
    // it. No variable is created, not even a part of the 500 announced.
    EXPECT_EQ(Open("bad.kyv"), 1) << c.what;
    ASSERT_EQ(ui.boxes.size(), 1u) << c.what;
    // Finding the message at position 0 tests that the box text starts with it; two of the
    // messages go on with the path, which differs from run to run.
    EXPECT_EQ(ui.boxes[0].text.rfind(c.message, 0), 0u) << c.what << ": " << ui.boxes[0].text;
    EXPECT_EQ(Main().VariableCount(), 0) << c.what;
    EXPECT_EQ(doc.Text(), "a=1");
  }
}

// The damaged model files of the fixtures, opened as the window opens them:
// one box, the text kyv-solve prints (cases.txt), and none of the refused
// section's values taken.
TEST_F(ModelFileTest, EachDamagedFixtureShowsOneBoxNamingTheFile) {
  const std::filesystem::path dir = std::filesystem::path(KYV_TEST_FIXTURES) / "damaged" / "model";
  std::ifstream cases(dir / "cases.txt");
  std::string line;
  int damaged = 0;
  while (std::getline(cases, line)) {
    // A line has the form file, tab, exit number, tab, message. In a line without a tab, find
    // gives npos and first + 1 wraps to 0, so the substr in the next test stays valid and the line
    // is skipped.
    const std::size_t first = line.find('\t');
    if (line.empty() || line[0] == '#' || line.substr(first + 1, 2) != "1\t") continue;
    const std::string file = line.substr(0, first);
    // A file cut before its equations (empty, header only) has no text to keep.
    if (std::filesystem::file_size(dir / file) < 64) continue;
    // Three characters are skipped: tab, 1 and tab. What stands up to the first colon and space is
    // then cut off, as the box does not show it.
    std::string message = line.substr(first + 3);
    message = message.substr(message.find(": ") + 2);
    message = message.substr(0, message.size() - 2);  // the escaped line end
    // The message must contain <dir>, the placeholder for the fixture folder; replace throws when
    // the position is npos.
    message.replace(message.find("<dir>"), 5, dir.string());
    // A file refused in its equation text keeps none of it.
    const bool textRefused = file == "zero-in-equations.kyv" || file == "text-length-most-negative.kyv";
    ui.boxes.clear();
    // Both records get their defaults before each open, so the 250 iterations and the degree
    // factor expected below show that nothing of a refused section was taken over.
    StopCriteria = TStopCriteria{};
    UnitSystem = TUnitSystem{};
    EXPECT_EQ(OpenModelFile(false, (dir / file).string()), textRefused ? 0 : 1) << file;
    ASSERT_EQ(ui.boxes.size(), 1u) << file;
    EXPECT_EQ(ui.boxes[0].text, message) << file;
    EXPECT_EQ(ModelFile.LastMessage, 368) << file;
    EXPECT_EQ(StopCriteria.MaxIterations, 250) << file;
    EXPECT_EQ(UnitSystem.AngleFactor, kDegreeAngleFactor) << file;
    EXPECT_EQ(doc.Text(), textRefused ? "" : "x = 30\r\ny = 4*sin(x) + 4\r\n") << file;
    ++damaged;
  }
  // Without this count a missing or empty cases.txt would let the test pass with no file opened.
  EXPECT_GE(damaged, 10);
}

TEST_F(ModelFileTest, TheTextLengthIsCheckedBeforeTheTextIsRead) {
  struct Case {
    int32_t length;
    const char* message;
  } cases[] = {
      // More bytes than the limit's letters take even in their longest
      // stored form, the mark and six digits.
      {7 * kEditorLimit + 2,
       "This operation exceeds the 196608 maximum character limit of the editor.  Sorry..."},
      {50, "Unexpected error 999 occurred while reading "},
      {-1, "Unexpected error 999 occurred while reading "},
      {INT32_MIN, "Unexpected error 999 occurred while reading "},
  };
  for (const auto& c : cases) {
    ui.boxes.clear();
    TByteWriter w;
    w.ShortString("X6.399", 15);
    w.I32(c.length);
    w.Raw("a=1");
    folder.Write("t.kyv", w.Bytes());
    // Here the result is 0, unlike damage in a later section: without its text there is nothing of
    // the model to keep.
    EXPECT_EQ(Open("t.kyv"), 0) << c.length;
    ASSERT_EQ(ui.boxes.size(), 1u) << c.length;
    EXPECT_EQ(ui.boxes[0].text.rfind(c.message, 0), 0u) << ui.boxes[0].text;
    EXPECT_EQ(doc.Text(), "");
  }
}

// The last propagation's choice of variables, a measured variable's
// uncertainty given by a variable, and its partial derivative come back.
TEST_F(RoundTripTest, TheUncertaintySetupComesBack) {
  BuildModel();
  SetUncertaintySetup(2, {1});
  // The second number names the variable that supplies the uncertainty of the first, here e for x.
  SetUncertaintySource(1, 4);
  // After a propagation this field holds the derivative and not an uncertainty; UncertaintyPartial
  // reads it from here.
  UncertaintySettings.Measured[1].Uncertainty = 2.5L;  // the partial derivative
  Save("u.kyv");
  // Clears the setup in memory, so what the checks find was read from the file.
  ResetUncertaintySettings();
  ASSERT_EQ(Open("u.kyv"), 1);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(UncertaintyCalculatedVariable(), 2);
  EXPECT_EQ(UncertaintyMeasuredVariables(), std::vector<int32_t>{1});
  EXPECT_EQ(UncertaintySource(1), 4);
  EXPECT_EQ(UncertaintyPartial(1), 2.5L);
  EXPECT_EQ(Main().Variable(1).MeasuredOrder, 1);
}

TEST_F(RoundTripTest, ADamagedCurveOrUncertaintyStopsTheReading) {
  BuildModel();
  const std::string good = Save("m.kyv");
  // The curve's record size sits after the variables and tables; find it by
  // its value and make it huge.
  const std::string size524("\x0C\x02\x00\x00", 4);
  std::string bad = good;
  const auto at = bad.find(size524);
  ASSERT_NE(at, std::string::npos);
  // The size becomes 7FFFFFFF, the largest positive 32-bit number, far more than the file holds;
  // the reader must refuse it and not try to reserve or read that much.
  bad.replace(at, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  folder.Write("bad.kyv", bad);
  EXPECT_EQ(Open("bad.kyv"), 1);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "Unexpected error  occurred while reading plot 1 in " + folder.Path("bad.kyv") + ".");

  // An uncertainty entry naming variable 77 of 4.
  bad = good;
  // The place is counted back from the end of the file: 4 + 170 + 4 + 18 + 18 + 4 + 20 = 238
  // bytes. A change to the colours or the saved local format in BuildModel, or a new section at
  // the end, moves it.
  const std::size_t settings = bad.size() - 4 /*routines*/ - 170 - 4 /*colours*/ -
                               (4 + 14) - (4 + 14) - 4 /*trailing 0*/ - 20;
  // Makes sure the bytes found are the entry for variable 1 before one is overwritten; with a
  // wrong offset the test would otherwise damage some other section.
  ASSERT_EQ(bad.substr(settings, 4), std::string("\x01\x00\x00\x00", 4));
  bad[settings] = 77;
  folder.Write("bad.kyv", bad);
  // The box of the damaged curve is still in the list and would spoil the count of one.
  ui.boxes.clear();
  EXPECT_EQ(Open("bad.kyv"), 1);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Error encountered in reading uncertainty analysis.");
}

// ---- Saving ------------------------------------------------------------------------

TEST_F(ModelFileTest, AFailedSaveShowsTheErrorAndKeepsTheOldFile) {
  doc.SetText("a=1");
  const std::string before = Save("m.kyv");
  doc.SetText(std::string(100000, 'x'));
  {
    // The limit lies in a block of its own so that it is lifted before the files are read and
    // compared. The 100000 letters are far beyond its 4096 bytes, so the write fails partway.
    FileSizeLimit limit(4096);
    EXPECT_FALSE(SaveModelFile(folder.Path("m.kyv"), false, false, false));
  }
  ASSERT_EQ(ui.boxes.size(), 1u);
  // The file grew past what the disk (here the size limit) allowed.
  EXPECT_EQ(ui.boxes[0].text, "File error 101:  Disk full  File: " + folder.Path("m.kyv"));
  // The target is unchanged although writing had begun, and the single folder entry shows that no
  // half-written file is left beside it.
  EXPECT_EQ(folder.Read("m.kyv"), before);
  EXPECT_EQ(folder.EntryCount(), 1u);
}

TEST_F(ModelFileTest, AnOlderTildeCopyIsTheBackupWhileSaving) {
  doc.SetText("a=1");
  Save("m.kyv");
  folder.Write("~m.kyv", "older");
  const auto past = std::filesystem::last_write_time(folder.Path("m.kyv")) - std::chrono::hours(1);
  // The tilde file is dated one hour before the model file, and the comparison of these two times
  // decides its fate. An older one is replaced as the backup and removed once the save has
  // succeeded.
  std::filesystem::last_write_time(folder.Path("~m.kyv"), past);
  doc.SetText("a=2");
  Save("m.kyv");
  EXPECT_FALSE(std::filesystem::exists(folder.Path("~m.kyv")));

  // A newer "~" file (a recent autosave) is left alone.
  folder.Write("~m.kyv", "autosave");
  // The tilde file was written after the model file this time. It may hold work that the model
  // file lacks, so the save must not touch it.
  Save("m.kyv");
  EXPECT_EQ(folder.Read("~m.kyv"), "autosave");
}

}  // namespace
}  // namespace kyv::testing

namespace kyv::testing {
namespace {

TEST_F(RoundTripTest, DiagramItemsComeBackWithTheirLooks) {
  BuildModel();
  TDiagramTextItem title;
  title.Text = "Water heater";
  title.Rect = {25, 50, 140, 70};
  title.FontSize = 16;
  title.FontStyle = 1;
  title.TextColor = 0x0000FF;
  title.BackColor = 0x00FFFF;
  title.Framed = 1;
  // An input item names its variable by number, here x, and carries both the value and the text
  // typed for it; each has to come back.
  TDiagramTextItem input = VariableItem(dkInput, 1, 2.5L, "2.5");
  input.Rect = {25, 80, 60, 95};
  input.ShowName = 1;
  Diagram.TextItems = {title, input};
  Save("d.kyv");
  // Emptied so that the two items below can only be those read from the file.
  Diagram.TextItems.clear();
  ASSERT_EQ(Open("d.kyv"), 1);
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  ASSERT_EQ(Diagram.TextItems.size(), 2u);
  const TDiagramTextItem& t = Diagram.TextItems[0];
  EXPECT_EQ(t.Text, "Water heater");
  EXPECT_EQ(t.Rect.Left, 25);
  EXPECT_EQ(t.Rect.Top, 50);
  EXPECT_EQ(t.Rect.Right, kUnmeasured);  // measured again by the next paint
  EXPECT_EQ(t.FontSize, 16);
  EXPECT_EQ(t.FontStyle, 1);
  EXPECT_EQ(t.TextColor, 0x0000FF);
  EXPECT_EQ(t.BackColor, 0x00FFFF);
  EXPECT_EQ(t.Framed, 1);
  const TDiagramTextItem& i = Diagram.TextItems[1];
  EXPECT_EQ(i.Kind, dkInput);
  EXPECT_EQ(i.VarIndex, 1);
  EXPECT_EQ(i.Value, 2.5L);
  EXPECT_EQ(i.Text, "2.5");
  EXPECT_EQ(i.ShowName, 1);
}

// A window-layout section as a program with windows writes it: the
// Equations, Parametric and plot windows placed and stacked, the Diagram
// scrolled, the Parametric window active and maximised.
std::string PlacedWindowLayout(bool diagramShown) {
  TByteWriter w;
  w.I16(9);
  // Nine records of 19 bytes: the frame at 0, the shown flag at 8, two numbers at 9 and 11, the
  // stacking position at 13 and a last number at 17. The tests below compute their byte offsets
  // from this order.
  for (int16_t slot = 1; slot <= 9; ++slot) {
    std::array<int16_t, 4> frame{20, 20, 40, 40};
    uint8_t shown = 0;
    int32_t order = 0;
    int16_t extra[3] = {0, 0, 0};
    if (slot == 1) frame = {14, 62, 434, 362}, shown = 1, order = 3;
    if (slot == 2) frame = {64, 82, 444, 342};
    if (slot == 4) frame = {124, 132, 574, 352}, shown = 1, order = 1, extra[0] = 2, extra[1] = 5, extra[2] = 7;
    if (slot == 7 && diagramShown) frame = {30, 50, 530, 450}, shown = 1, order = 4, extra[0] = 12, extra[1] = 60;
    if (slot == 9) frame = {204, 172, 724, 552}, shown = 1, order = 2, extra[2] = 1;
    for (int16_t v : frame) w.I16(v);
    w.U8(shown);
    w.I16(extra[0]);
    w.I16(extra[1]);
    w.I32(order);
    w.I16(extra[2]);
  }
  // The active window's number, negative when it is maximised: -4 is read back as Active 4 with
  // Maximized true.
  w.I16(-4);
  return w.Take();
}

// Without windows (kyv-solve, a macro run without the program) a save
// writes the layout the file held; only the Diagram's record follows its
// shown state, which a macro may have changed.
TEST_F(ModelFileTest, WithoutWindowsASaveKeepsTheLayoutItRead) {
  CurrentWindowLayout = nullptr;
  // The range is the same 2 and 5 that the layout's record for slot 4 carries, so the bytes
  // expected below agree with the state of the tables.
  Tables.ParametricRunRange = {2, 5};
  TableRunSettings = {};
  struct Case {
    bool storedShown, shownAtSave;
  };
  // The four pairs cover a Diagram left as it was, shown or hidden, and one changed in each
  // direction between the open and the save.
  for (const Case c : {Case{true, true}, Case{false, false}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::to_string(c.storedShown) + std::to_string(c.shownAtSave));
    const std::string stored = PlacedWindowLayout(c.storedShown);
    TByteReader r(stored);
    ReadWindowLayout(r, 6.481L);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(Diagram.Shown, c.storedShown);
    EXPECT_EQ(StoredWindowLayout.Windows[1].Frame, (std::array<int16_t, 4>{14, 62, 434, 362}));
    EXPECT_EQ(StoredWindowLayout.Windows[9].Order, 2);
    EXPECT_EQ(StoredWindowLayout.Active, 4);
    EXPECT_TRUE(StoredWindowLayout.Maximized);
    Diagram.Shown = c.shownAtSave;
    TByteWriter w;
    WriteWindowLayout(w);
    std::string expected = stored;
    // The Diagram's record: shown flag at 8, stacking position at 13.
    const std::size_t diagram = 2 + 6 * kWindowRecordSize;
    if (c.storedShown != c.shownAtSave) {
      expected[diagram + 8] = c.shownAtSave ? 1 : 0;
      // A Diagram shown only by the save gets position 1, a hidden one 0. The frame and scroll
      // numbers stay as the file had them, so these are the only two bytes that differ.
      expected[diagram + 13] = c.shownAtSave ? 1 : 0;
    }
    EXPECT_EQ(w.Take(), expected);
  }
}

// The Solution window's stacking position says the values were saved
// solved; files before 6.086 say nothing of it. A save without windows keeps
// it only while the model still has its Solution.
TEST_F(ModelFileTest, TheSolutionWindowsPlaceSaysWhetherTheValuesWereSavedSolved) {
  CurrentWindowLayout = nullptr;
  std::string stored = PlacedWindowLayout(false);
  // The stacking position in the second record: 2 + 19 + 13 = 34. It is set while that window's
  // shown flag stays 0, so the number cannot be taken for the place of a visible window.
  const std::size_t solution = 2 + kWindowRecordSize + 13;
  stored[solution] = 5;
  for (const auto& [version, order] : {std::pair{6.481L, 5}, std::pair{6.085L, 0}}) {
    TByteReader r(stored);
    ReadWindowLayout(r, version);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(StoredWindowLayout.SolutionOrder, order) << static_cast<double>(version);
    // The number is moved to SolutionOrder; the window's own position reads as 0 for either
    // version.
    EXPECT_EQ(StoredWindowLayout.Windows[2].Order, 0);
  }
  TByteReader r(stored);
  // Read again as a present file, because the last round of the loop used 6.085 and left
  // SolutionOrder at 0.
  ReadWindowLayout(r, 6.481L);
  for (const bool solved : {true, false}) {
    Compile.SolutionAvailable = solved;
    TByteWriter w;
    WriteWindowLayout(w);
    EXPECT_EQ(w.Take()[solution], solved ? 5 : 0) << solved;
  }
  // The flag is global and would otherwise stay as the loop's last round set it, whatever order
  // its cases are given in.
  Compile.SolutionAvailable = false;
}

}  // namespace
}  // namespace kyv::testing
