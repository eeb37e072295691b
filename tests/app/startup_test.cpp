/*
 * Runs the program's start-up against a temporary program folder and checks the global state it
 * leaves behind. The fixture resets the globals and writes a defaults file and a units file. The
 * tests then change files or globals and call StartupInit, except the last one, which runs the
 * real executable and reads its output and exit status.
 */
#include "app/startup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "core/builtin_functions.h"
#include "core/char_conventions.h"
#include "core/constants.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/property_tables.h"
#include "solver/units.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"

namespace kyv {
namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    FreeUnitsList();
    // EncodeDefaultsFile takes no arguments and encodes the current globals, so the stock values
    // must be in place before it is called.
    SetStockDefaults();
    AppState.FolderWritable = true;
    folder.Write("KYV.DFT", EncodeDefaultsFile());
    folder.Write("UNITS.TXT", "$Length (L)\nm 1\nft 0.3048\n$Time (T)\ns 1\n");
    Options = DefaultOptions = TOptions{};
  }
  // The hooks, units, constants and separators are process-wide. The separator test ends with the
  // decimal comma in force, so without this reset later tests would start from it.
  void TearDown() override {
    StartupHooks.LoadUnitsFile = nullptr;
    StartupHooks.ConvertUnits = nullptr;
    FreeUnitsList();
    SetDecimalSeparator('.');
    ConstantList.clear();
    ClearError();
  }
  testing::TempProgramFolder folder;
  testing::FakeUserInterface ui;
};

TEST_F(StartupTest, DecimalSeparatorSettlesTheCharacterConventions) {
  const std::string pointDelimiters = std::string(" =+-*/^(){},:;[]\xC0\r\"");
  // With the decimal comma the list separator ',' becomes ';' and the equation separator ';'
  // becomes ':', so ",:;" turns into ";::" and the colon stands twice.
  const std::string commaDelimiters = std::string(" =+-*/^(){};::[]\xC0\r\"");
  const std::string shortDelimiters = std::string(" =+-*/^(){},:;\xC0\r\"");
  struct Case {
    char locale;
    char decimal, list, equation, operator4;
    std::string delimiters, numberChars, numberStart;
    std::size_t boxes;
  };
  // The apostrophe is not a supported separator: its row must give the same tables as the comma
  // row plus one message box, while SourceDecimalSeparator keeps the apostrophe.
  const Case cases[] = {
      {'.', '.', ',', ';', ',', pointDelimiters, "0123456789.E+-", "0123456789.", 0},
      {',', ',', ';', ':', ';', commaDelimiters, "0123456789,E+-", "0123456789,", 0},
      {'\'', ',', ';', ':', ';', commaDelimiters, "0123456789,E+-", "0123456789,", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    ui.boxes.clear();
    ui.now += 2000;
    Chars.DecimalSeparator = c.locale;
    ASSERT_TRUE(StartupInit());
    EXPECT_EQ(Chars.SourceDecimalSeparator, c.locale);
    EXPECT_EQ(Chars.DecimalSeparator, c.decimal);
    EXPECT_EQ(Chars.ListSeparator, c.list);
    EXPECT_EQ(Chars.EquationSeparator, c.equation);
    ASSERT_EQ(Chars.OperatorChars.size(), 12u);
    EXPECT_EQ(Chars.OperatorChars[3], c.operator4);
    EXPECT_EQ(Chars.OperatorChars, std::string("\xC1)(") + c.operator4 + "+-=*/\xC0^:");
    EXPECT_EQ(Chars.DelimiterChars, c.delimiters);
    EXPECT_EQ(Chars.ShortDelimiterChars, shortDelimiters);
    EXPECT_EQ(Chars.NumberChars, c.numberChars);
    EXPECT_EQ(Chars.NumberStartChars, c.numberStart);
    EXPECT_EQ(Chars.NameStartLetters, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    ASSERT_EQ(ui.boxes.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(ui.boxes[0].text,
                "KYV supports only the decimal point and comma as decimal separators. The "
                "decimal separator has been set to be a comma.");
      EXPECT_EQ(ui.boxes[0].kind, 4);
    }
  }
}

TEST_F(StartupTest, BuildsTablesThenReadsDefaultsUnitsAndConstantsInOrder) {
  folder.Write("USERLIB/mine.idg", "MyGas\n");
  TDefaultVarInfoTable dvi;
  dvi[0].Units = "m";
  TByteWriter w;
  w.ShortString("DVI_1", 10);
  WriteDefaultVarInfo(w, dvi);
  folder.Write("KYV_DFLT.DVI", w.Bytes());
  // The English value marked "?" is converted with the units read before.
  folder.Write("Constants.txt", "g#\tgravity\t9.80665\tm/s^2\t?\tft/s^2\n");
  // A nonzero context is planted so that the check for 0 at the end proves that StartupInit
  // cleared it.
  Err.CalcErrorContext = 77;
  Chars.DecimalSeparator = '.';

  ASSERT_TRUE(StartupInit());
  EXPECT_EQ(Startup.VersionText, "6.481");
  EXPECT_EQ(FindBuiltInFunction("SIN"), 66);
  // One more than the 77 expected without a .idg file: mine.idg adds its gas.
  EXPECT_EQ(PropertyTables.FluidCount, 78);
  EXPECT_EQ(Options.PlotWidth, 300);
  EXPECT_EQ(Startup.DisplayFontName, "MS Sans Serif");
  EXPECT_EQ(DefaultVarInfoTable[0].Units, "m");
  EXPECT_EQ(StoredDefaultVarInfo[0].Units, "");
  EXPECT_EQ(KnownUnits().size(), 3u);
  ASSERT_EQ(ConstantList.size(), 1u);
  EXPECT_NEAR(static_cast<double>(ConstantList[0].EnglishValue), 9.80665 / 0.3048, 1E-9);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(Err.CalcErrorContext, 0);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(StartupTest, MissingDefaultsFileStopsAfterTheTables) {
  std::filesystem::remove(folder.Path("KYV.DFT"));
  folder.Write("Constants.txt", "g#\tgravity\t9.80665\tm/s^2\t32.174\tft/s^2\n");
  EXPECT_FALSE(StartupInit());
  EXPECT_EQ(Err.CalcErrorCode, 560);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "The KYV.DFT file is either missing or corrupted.  Copy the KYV.DFT file from your "
            "original disk into the KYV program directory. ");
  // The tables are built before the defaults file is needed, so the count is there. Units and
  // constants stay empty although both of their files are in the folder.
  EXPECT_EQ(PropertyTables.FluidCount, 77);
  EXPECT_TRUE(KnownUnits().empty());
  EXPECT_TRUE(ConstantList.empty());
}

TEST_F(StartupTest, ProgramWithoutDefaultsFileExitsWithMessage560) {
  std::filesystem::remove(folder.Path("KYV.DFT"));
  const std::string program = folder.Path("kyv");
  std::filesystem::copy_file(std::string(KYV_PROGRAM_DIR) + "/kyv", program);
  // popen captures standard output only, so 2>&1 adds what goes to standard error. The quotes keep
  // a path with spaces in one piece.
  FILE* out = popen(("'" + program + "' 2>&1").c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
  int status = pclose(out);
  // pclose returns a wait status; WEXITSTATUS has a meaning only if the process exited by itself
  // and was not ended by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(text.find("The KYV.DFT file is either missing or corrupted.  Copy the KYV.DFT file "
                      "from your original disk into the KYV program directory."),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace kyv
