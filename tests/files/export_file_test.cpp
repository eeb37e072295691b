// The export file ".XPT": what it holds, what a compiled model leaves out,
// the old limits and the line ends it accepts.

#include <gtest/gtest.h>

#include "core/string_values.h"
#include "core/unit_system.h"
#include "files/model_file_fixture.h"
#include "model/solve_state.h"
#include "model/variables.h"
#include "tables/table_cells.h"
#include "tables/table_text.h"

namespace kyv::testing {
namespace {

// Saves a small model as an export file and reads it back: as written, with bare line feeds, and
// with a broken number. The fixture's tests share global state (tables, units, min/max setup),
// which BuildModel must fill before Save. The last test uses no file: it feeds rows straight to
// ReadTable and resets the shared tables and error itself.
class ExportFileTest : public ModelFileTest {
 protected:
  void BuildModel() {
    doc.SetText("x = 2\r\nq = x + z");
    const int32_t x = AddVariable("x");
    AddVariable("unused");
    const int32_t z = AddVariable("z");
    // x gets an order, and z is named by the table and the min/max setup; "unused" has neither,
    // and the compiled save drops it.
    Main().Variable(x).Order = 1;
    Main().Variable(x).Lower = -1E99L;
    Main().Variable(x).Upper = 5;
    Main().Variable(x).Units = "m";
    Main().Variable(x).Value = 2;
    ASSERT_TRUE(NewTable(tkParametric, 2, 1, "Runs", {int16_t(z)}));
    auto& runs = *Tables.Display(tkParametric).Shown;
    runs.Columns[0]->Values[1] = 4.5L;
    runs.Columns[0]->Entered[1] = 1;
    ASSERT_TRUE(NewTable(tkLookup, 1, 1, "L"));
    auto& lookup = *Tables.Display(tkLookup).Shown;
    lookup.Columns[0]->Header = "T\r[K]";
    lookup.Columns[0]->Values[0] = 300;
    MinMaxSetup.Variable = static_cast<int16_t>(z);
    UnitSystem.Molar = 1;
    Compile.EquationsCompiled = true;
  }
};

TEST_F(ExportFileTest, ACompiledModelExportsWhatItUsesAndReadsBack) {
  BuildModel();
  UnitSystem.PressureCode = kPressurePa;
  UnitSystem.KJ = 0;
  const std::string bytes = Save("m.xpt");
  EXPECT_EQ(bytes.substr(0, 6), "-303\r\n");
  EXPECT_EQ(bytes.find("unused"), std::string::npos);

  Compile.EquationsCompiled = false;
  // Cleared so that the Molar and pressure code checked below must come from the file.
  UnitSystem = TUnitSystem{};
  // Starts at 0 so that the 1 expected below shows the reading sets it.
  UnitSystem.KJ = 0;
  ASSERT_EQ(Open("m.xpt"), 0);  // nothing read as a model file; the export was
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  EXPECT_EQ(doc.Text(), "x = 2\r\nq = x + z");
  EXPECT_EQ(UnitSystem.Molar, 1);
  // The text form keeps the pressure code but has no energy flag: kJ.
  EXPECT_EQ(UnitSystem.PressureCode, kPressurePa);
  EXPECT_EQ(UnitSystem.KJ, 1);
  ASSERT_EQ(Main().VariableCount(), 2);
  const TVariableRecord& x = Main().Variable(1);
  EXPECT_EQ(x.Name, "x");
  // The -1E99 set in BuildModel comes back as the infinite bound, not as a plain number.
  EXPECT_EQ(x.Lower, -InfiniteValue);
  EXPECT_EQ(x.Upper, 5);
  EXPECT_EQ(x.Units, "m");
  EXPECT_EQ(Main().Variable(2).Name, "z");
  // z was added third and comes back second, so indices stored in the setup and the table must
  // follow it.
  EXPECT_EQ(MinMaxSetup.Variable, 2);
  ASSERT_EQ(Tables.List(tkParametric).size(), 1u);
  const TTableColumn& column = *Tables.List(tkParametric)[0]->Columns[0];
  EXPECT_EQ(column.Variable, 2);
  EXPECT_EQ(column.Values[1], 4.5L);
  EXPECT_EQ(column.Entered[1], 1);
  // Row 0 was never filled, and must not come back as zero.
  EXPECT_EQ(column.Values[0], EmptyValue);
  ASSERT_EQ(Tables.List(tkLookup).size(), 1u);
  EXPECT_EQ(Tables.List(tkLookup)[0]->Columns[0]->Header, "T\r[K]");
  EXPECT_EQ(Tables.List(tkLookup)[0]->Columns[0]->Values[0], 300);
}

TEST_F(ExportFileTest, BareLineFeedsAreReadAndTheFileStaysAsItWas) {
  BuildModel();
  std::string bytes = Save("m.xpt");
  std::string bare;
  // Drops a CR only before an LF, so "-303\r\n" becomes "-303\n" while a lone CR stays.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) bare += bytes[i];
  folder.Write("bare.xpt", bare);
  Open("bare.xpt");
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  EXPECT_EQ(doc.Text(), "x = 2\r\nq = x + z");
  EXPECT_EQ(Main().VariableCount(), 2);
  EXPECT_EQ(folder.Read("bare.xpt"), bare);
}

TEST_F(ExportFileTest, ADamagedNumberStopsTheReadingWithAnIOError) {
  BuildModel();
  std::string bytes = Save("m.xpt");
  // Offset 6 skips the first line, so the first character of the second becomes "x".
  bytes.replace(bytes.find("-303\r\n") + 6, 1, "x");
  folder.Write("bad.xpt", bytes);
  Open("bad.xpt");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Unexpected I/O error: number 106");
}

TEST(TableText, RecordsTurnTheOldEmptyMarkIntoAnEmptyCell) {
  Tables = TTableState{};
  ASSERT_TRUE(NewTable(tkLookup, 2, 1, "L"));
  // Each line is the entered flag, then the value: row 1 gives Entered 1 and -2.5.
  TTextLines lines("0  9.99000000000000E+98\r\n1 -2.5E+00\r\n");
  ASSERT_TRUE(ReadTable(tkLookup, lines));
  const TTableColumn& c = *Tables.Display(tkLookup).Shown->Columns[0];
  EXPECT_EQ(c.Values[0], EmptyValue);
  EXPECT_EQ(c.Values[1], -2.5L);
  EXPECT_EQ(c.Entered[1], 1);
  // One line for a table of two rows: the reading runs out and fails.
  TTextLines short_("0 1\r\n");
  EXPECT_FALSE(ReadTable(tkLookup, short_));
  EXPECT_EQ(Err.CalcErrorCode, 153);
  ClearError();
  Tables = TTableState{};
}

}  // namespace
}  // namespace kyv::testing
