// The stored Parametric table ".PAR": written, read back as a new tab named
// after the file, and the questions on the way.

#include "files/stored_table.h"

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "core/byte_io.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "model/variables.h"
#include "support/model_fixture.h"
#include "support/program_folder.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv::testing {
namespace {

// Stores a 2 x 2 Parametric table in a temporary folder and retrieves it into the same table list,
// where it arrives as a further tab. The tests look at the raw bytes, at the returned window place
// and cells, and at the boxes shown on the way. They set the global saved flag before retrieving,
// because whether it drops tells how far the retrieval got.
class StoredTableTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    Tables = TTableState{};
    TableViewHooks = TTableViewHooks{};
    Options.TableSumRow = 0;
    Startup.VersionText = kVersionText;
    std::vector<int16_t> vars;
    for (const char* n : {"a", "b"}) vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
    ASSERT_TRUE(NewTable(tkParametric, 2, 2, "Table 1", vars));
    for (int32_t r = 1; r <= 2; ++r)
      for (int32_t c = 1; c <= 2; ++c) SetmyCell(tkParametric, 0, -1, 1, c, r, 10 * r + c);
  }
  void TearDown() override {
    Tables = TTableState{};
    ModelTest::TearDown();
  }
  // Takes the column first, while GetMyCell wants the row early and the column last.
  Extended Cell(int32_t column, int32_t row) {
    std::string text;
    uint8_t entered = 0;
    return GetMyCell(tkParametric, 0, row, kWantEither, entered, 255, text, column);
  }
  TempProgramFolder folder;
};

TEST_F(StoredTableTest, AStoredTableComesBackAsATabNamedAfterTheFile) {
  const std::string file = folder.Path("Run 7.PAR");
  ASSERT_TRUE(StoreTable(file, "/m/Heat.KYV", {10, 20, 300, 200}));
  const std::string bytes = folder.Read("Run 7.PAR");
  // The version is a length byte, 5, and its characters in a field of 1 + 15 bytes. The model's
  // name therefore starts at byte 16, without its folder and in capitals.
  EXPECT_EQ(bytes.substr(0, 6), std::string("\x05") + "6.481");
  EXPECT_EQ(bytes.substr(16, 9), std::string("\x08") + "HEAT.KYV");
  EXPECT_EQ(bytes.substr(bytes.size() - 40), std::string(40, '\0'));

  TStoredTablePlace place;
  AppState.ModelSaved = true;
  ASSERT_TRUE(RetrieveTable(file, "/other/heat.kyv", place));
  EXPECT_TRUE(ui.boxes.empty());  // the same model name in another case
  EXPECT_EQ(place.Top, 10);
  EXPECT_EQ(place.Height, 200);
  EXPECT_FALSE(AppState.ModelSaved);
  EXPECT_EQ(Tables.Display(tkParametric).Shown->Name, "Run 7");
  EXPECT_EQ(Cell(2, 2), 22);
  EXPECT_EQ(StoredTableName("/x/Case.par.bak"), "Case");
}

TEST_F(StoredTableTest, ATableFromAnotherModelAsksFirst) {
  const std::string file = folder.Path("t.par");
  ASSERT_TRUE(StoreTable(file, "/m/Heat.KYV", {}));
  AppState.ModelSaved = true;
  TStoredTablePlace place;
  ui.answers = {platform::mrNo};
  EXPECT_FALSE(RetrieveTable(file, "/m/Pump.KYV", place));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "This table was saved from an KYV file with a different name.  Continue?");
  // The flag has dropped although the answer was No, unlike with an unreadable version, which
  // leaves it set.
  EXPECT_FALSE(AppState.ModelSaved);
  // Counted after the refused attempt, so the sum below covers the second retrieval alone.
  const std::size_t tabs = Tables.List(tkParametric).size();
  ui.answers = {platform::mrYes};
  EXPECT_TRUE(RetrieveTable(file, "/m/Pump.KYV", place));
  EXPECT_EQ(Tables.List(tkParametric).size(), tabs + 1);
}

TEST_F(StoredTableTest, AVersionThatIsNotANumberIsRefused) {
  TByteWriter w;
  w.ShortString("6.3a9", 15);
  // The zeros give the reader plenty to read after the version, so the file's length is not what
  // stops it.
  folder.Write("bad.par", w.Bytes() + std::string(300, '\0'));
  TStoredTablePlace place;
  AppState.ModelSaved = true;
  EXPECT_FALSE(RetrieveTable(folder.Path("bad.par"), "", place));
  ASSERT_EQ(ui.boxes.size(), 1u);
  // Positions count from 1: in 6.3a9 the letter a is the fourth character.
  EXPECT_EQ(ui.boxes[0].text, "An illegal character was encountered in position 4 of the string 6.3a9 while reading " +
                                  folder.Path("bad.par") + ". ");
  EXPECT_TRUE(AppState.ModelSaved);
}

}  // namespace
}  // namespace kyv::testing
