// Saves whose counts or lengths would not fit the fields their readers take:
// each is refused with message 811, and the file on disk stays as it was;
// at the limit itself the file is written and reads back whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine_hooks.h"
#include "app/startup.h"
#include "compiler/equation_document.h"
#include "core/errors.h"
#include "core/string_values.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_model.h"
#include "files/model_file.h"
#include "files/model_file_fixture.h"
#include "files/stored_table.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/variables.h"
#include "tables/lookup_table_files.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv::testing {
namespace {

class WriterLimitsTest : public ModelFileTest {
 protected:
  void SetUp() override {
    ModelFileTest::SetUp();
    InstallEngineHooks();
    Diagram = TDiagramModel{};
    DiagramButtons.clear();
    DiagramButtonSettings = TDiagramButtonSettings{};
    DiagramMainWindow = TMainWindowState{};
  }
  void TearDown() override {
    Diagram = TDiagramModel{};
    DiagramButtons.clear();
    ModelFileTest::TearDown();
  }

  int16_t StringVariable(const std::string& name) {
    const int32_t v = FindOrAddVariable(name, 0);
    Main().Variable(v).IsString = 1;
    Main().Variable(v).Format = 4;
    return static_cast<int16_t>(v);
  }

  // The refusal the user sees: one box, the old bytes on disk, the text kept
  // for a macro to stop with.
  void ExpectRefused(const std::string& name, const std::string& before, const std::string& what,
                     int64_t value, int64_t limit, bool modelFile = true) {
    ASSERT_EQ(ui.boxes.size(), 1u);
    const std::string text = name + " was not saved: " + what + " is " + std::to_string(value) +
                             ", and the file can hold at most " + std::to_string(limit) + ".  Nothing was written.";
    EXPECT_EQ(ui.boxes[0].text, text);
    if (modelFile) {
      EXPECT_EQ(ModelFile.LastMessage, 811);
      EXPECT_EQ(ModelFile.LastMessageText, text);
    }
    EXPECT_EQ(folder.Read(name), before);
    ui.boxes.clear();
  }
};

std::vector<std::string> Entries(int32_t n) {
  std::vector<std::string> lines;
  for (int32_t i = 0; i < n; ++i) lines.push_back("s" + std::to_string(i));
  return lines;
}

TEST_F(WriterLimitsTest, ADiagramWhoseRecordsOutnumberTheirCountIsNotSaved) {
  doc.SetText("s$ = 'a'\r\n");
  const int16_t s = StringVariable("s$");
  const std::string before = Save("m.kyv");
  // Three buttons, the item and the Help button leave room for 32762 entries.
  TDiagramTextItem input = VariableItem(dkInput, s, 0, "s0");
  input.DropDown = TDropDown{0, Entries(32763)};
  Diagram.TextItems = {input};
  EXPECT_FALSE(SaveModelFile(folder.Path("m.kyv"), false, false, false));
  ExpectRefused("m.kyv", before, "the number of the Diagram's items, buttons and drop-down entries", 32768, 32767);
  // The older layout counts them the same way.
  EXPECT_FALSE(SaveModelFile(folder.Path("m.kyv"), true, false, false));
  ExpectRefused("m.kyv", before, "the number of the Diagram's items, buttons and drop-down entries", 32768, 32767);

  Diagram.TextItems[0].DropDown->Lines.pop_back();
  Save("m.kyv");
  ASSERT_EQ(Open("m.kyv"), 1);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_TRUE(ui.boxes.empty());
  ASSERT_EQ(Diagram.TextItems.size(), 1u);
  ASSERT_TRUE(Diagram.TextItems[0].DropDown);
  EXPECT_EQ(Diagram.TextItems[0].DropDown->Lines, Entries(32762));
}

TEST_F(WriterLimitsTest, ATableOfMoreRowsThanTheBodyCountsIsNotSavedInAnyForm) {
  doc.SetText("x = 1\r\n");
  const int16_t x = static_cast<int16_t>(FindOrAddVariable("x", 0));
  const std::string before = Save("m.kyv");
  folder.Write("m.xpt", "old export");
  folder.Write("t.par", "old table");
  ASSERT_TRUE(NewTable(tkParametric, 32768, 1, "Runs", {x}));
  EXPECT_FALSE(SaveModelFile(folder.Path("m.kyv"), false, false, false));
  ExpectRefused("m.kyv", before, "the number of rows of the Parametric table Runs", 32768, 32767);
  EXPECT_FALSE(SaveModelFile(folder.Path("m.xpt"), false, false, false));
  ExpectRefused("m.xpt", "old export", "the number of rows of the Parametric table Runs", 32768, 32767);
  EXPECT_FALSE(StoreTable(folder.Path("t.par"), folder.Path("m.kyv"), {}));
  ExpectRefused("t.par", "old table", "the number of rows of the Parametric table Runs", 32768, 32767, false);

  ASSERT_TRUE(NewTable(tkLookup, 32768, 1, "Big"));
  folder.Write("big.lkt", "old lookup");
  EXPECT_FALSE(SaveLookupTableFile(folder.Path("big.lkt")));
  ExpectRefused("big.lkt", "old lookup", "the number of rows of the Lookup table Big", 32768, 32767, false);
  // What the user sees is also left pending for a macro or directive to stop on.
  EXPECT_EQ(Err.CalcErrorCode, kErrComposed);
  EXPECT_EQ(Err.ComposedFrom, 811);
  ClearError();

  // At the limit the table is written, and read back with all its rows.
  DisposeAll(tkLookup);
  ASSERT_TRUE(NewTable(tkParametric, 32767, 1, "Most", {x}));
  Tables.Display(tkParametric).Shown->Columns[0]->Values[32766] = 7;
  DeleteSingleTable(tkParametric, 1);
  Save("m.kyv");
  ASSERT_EQ(Open("m.kyv"), 1);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  ASSERT_TRUE(Tables.Display(tkParametric).Shown);
  EXPECT_EQ(Tables.TableRows[tkParametric], 32767);
  EXPECT_EQ(Tables.Display(tkParametric).Shown->Columns[0]->Values[32766], 7);
}

TEST_F(WriterLimitsTest, AnEquationLineLongerThanTheExportReaderTakesIsNotExported) {
  // The reader takes each line of the equations into a short string.
  folder.Write("m.xpt", "old export");
  doc.SetText("a = 1\r\n{" + std::string(254, 'c') + "}\r\n");
  EXPECT_FALSE(SaveModelFile(folder.Path("m.xpt"), false, false, false));
  ExpectRefused("m.xpt", "old export", "the length of equation line 2", 256, 255);
  doc.SetText("a = 1\r\n{" + std::string(253, 'c') + "}\r\n");
  Save("m.xpt");
  doc.SetText("");
  Open("m.xpt");
  EXPECT_EQ(doc.Text(), "a = 1\r\n{" + std::string(253, 'c') + "}\r\n");
}

// The export's rooms count letters, as its reader does: a line, a name and
// units of another script as long as plain ones are written and read back
// whole, one letter more is refused by its count of letters.
TEST_F(WriterLimitsTest, TheExportsRoomsCountLettersOfEveryScript) {
  for (const char* letter : {"\u03BB", "\u0434", "\u957F", "\U0001D70B"}) {
    SCOPED_TRACE(letter);
    const auto times = [&](int n) {
      std::string out;
      for (int i = 0; i < n; ++i) out += letter;
      return out;
    };
    const std::string name = "x_" + times(28);
    doc.SetText(name + " = 1\r\n{" + times(253) + "}\r\n");
    ClearUnitVariables(Main());
    const int32_t x = AddVariable(name);
    Main().Variable(x).Units = times(30);
    Main().Variable(x).Order = 1;
    Compile.EquationsCompiled = true;
    const std::string written = Save("m.xpt");
    const std::string text = doc.Text();
    doc.SetText("");
    ClearUnitVariables(Main());
    Open("m.xpt");
    EXPECT_EQ(doc.Text(), text);
    ASSERT_EQ(Main().VariableCount(), 1);
    EXPECT_EQ(Main().Variable(1).Name, name);
    EXPECT_EQ(Main().Variable(1).Units, times(30));
    doc.SetText("a = 1\r\n{" + times(254) + "}\r\n");
    ui.boxes.clear();
    EXPECT_FALSE(SaveModelFile(folder.Path("m.xpt"), false, false, false));
    ExpectRefused("m.xpt", written, "the length of equation line 2", 256, 255);
  }
}

}  // namespace
}  // namespace kyv::testing
