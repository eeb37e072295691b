#include "core/constants.h"

#include <gtest/gtest.h>

#include "app/startup.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/unit_system.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"

namespace kyv {
namespace {

// Knows one conversion; any other pair fails as the units code would.
void ConvertMetresToFeet(const std::string& from, const std::string& to, Extended& factor,
                         std::string& text) {
  if (from == "m/s" && to == "ft/s") {
    factor = 1 / 0.3048L;
    text = "3.2808";
    return;
  }
  factor = 1;
  text = "1";
  SetError(345, from);
}

class ConstantsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    UnitSystem = TUnitSystem{};
    StartupHooks.ConvertUnits = ConvertMetresToFeet;
  }
  void TearDown() override {
    StartupHooks.ConvertUnits = nullptr;
    ConstantList.clear();
    ClearError();
  }
  testing::TempProgramFolder folder;
  testing::FakeUserInterface ui;
};

TEST_F(ConstantsTest, ReadsTrimmedFieldsComputesMarkedValuesAndSortsByDescription) {
  folder.Write("Constants.txt",
               "//Name [tab] Description [tab] SIValue [tab] SIUnits\r\n"
               "g#\t  gravity   \t9.80665\t m/s^2 \t32.174\t  ft/s^2  \r\n"
               "c#\tSpeed of light\t299792458\tm/s\t?\tft/s\r\n"
               "R#\tAlpha gas constant\t8.314\tkJ/kmol-K\t1.986\tBtu/lbmol-R\r\n");
  LoadConstantsFile();
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(Constants.ConstantsFileFound);
  ASSERT_EQ(ConstantList.size(), 3u);
  EXPECT_EQ(ConstantList[0].Name, "R#");
  EXPECT_EQ(ConstantList[1].Name, "g#");
  EXPECT_EQ(ConstantList[2].Name, "c#");

  const auto& g = ConstantList[1];
  EXPECT_EQ(g.Description, "gravity");
  EXPECT_EQ(g.SIValueText, "9.80665");
  EXPECT_EQ(g.SIUnits, "m/s^2");
  EXPECT_EQ(g.EnglishUnits, "ft/s^2");
  EXPECT_EQ(g.SIValue, 9.80665L);
  EXPECT_EQ(g.EnglishValue, 32.174L);

  const auto& c = ConstantList[2];
  EXPECT_NEAR(static_cast<double>(c.EnglishValue), 983571056.43, 0.01);
  EXPECT_EQ(c.EnglishValueText, "9.835711E+08");
  EXPECT_EQ(ConstantValue(c), 299792458.0L);
  UnitSystem.English = 1;
  EXPECT_EQ(ConstantValue(c), c.EnglishValue);
  EXPECT_EQ(ConstantUnits(g), "ft/s^2");
}

TEST_F(ConstantsTest, MalformedLineStopsTheReadingWithItsMessage) {
  const std::string before = "z#\tZeta\t1\tm\t1\tft\nb#\tBeta\t2\tm\t2\tft\n";
  const std::string after = "y#\tYankee\t3\tm\t3\tft\n";
  const std::string format =
      "Format error encountered while reading the Constants.Txt file.  The offending line is ";
  struct Case {
    std::string line;
    std::string message;
  };
  const Case cases[] = {
      {"x#\tFive fields\t1\tm\t2", format + "x#\tFive fields\t1\tm\t2"},
      {"no tab at all", format + "no tab at all"},
      {"x#\tBad value\tabc\tm\t2\tft", format + "x#\tBad value\tabc\tm\t2\tft"},
      {"x#\tBad English\t1\tm\t2x\tft", format + "x#\tBad English\t1\tm\t2x\tft"},
      {"x\tNo hash\t1\tm\t2\tft",
       "Constant names must begin with a letter and end with the # character."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ui.boxes.clear();
    ui.now += 2000;
    folder.Write("Constants.txt", before + c.line + "\n" + after);
    LoadConstantsFile();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, c.message);
    EXPECT_EQ(ui.boxes[0].kind, 4);
    // What was read before stays, in the order of the file.
    ASSERT_EQ(ConstantList.size(), 2u);
    EXPECT_EQ(ConstantList[0].Name, "z#");
    EXPECT_EQ(ConstantList[1].Name, "b#");
    EXPECT_EQ(Err.CalcErrorCode, 0);
  }
  EXPECT_EQ(ui.beeps, 5);
}

TEST_F(ConstantsTest, TheLastLineIsReadWithoutALineEnd) {
  folder.Write("Constants.txt",
               "c#\tSpeed of light\t299792458\tm/s\t?\tft/s\r\n"
               "g#\tgravity\t9.80665\tm/s^2\t32.174\tft/s^2");
  LoadConstantsFile();
  EXPECT_TRUE(ui.boxes.empty());
  ASSERT_EQ(ConstantList.size(), 2u);
  EXPECT_EQ(ConstantList[0].Name, "g#");
  EXPECT_EQ(ConstantList[0].EnglishUnits, "ft/s^2");
  EXPECT_EQ(ConstantList[1].Name, "c#");
  EXPECT_EQ(ConstantList[1].EnglishUnits, "ft/s");
}

TEST_F(ConstantsTest, AMarkedValueThatCannotBeConvertedIsReportedNotGuessed) {
  folder.Write("Constants.txt", "k#\tKelvins\t1\tK\t?\tparsec\n");
  LoadConstantsFile();
  SetError(345, "K");
  const std::string expected = GetMessageText(345);
  ClearError();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, expected);
  EXPECT_TRUE(ConstantList.empty());
}

TEST_F(ConstantsTest, StoreWritesTheHeaderAndSixFieldsPerConstant) {
  folder.Write("Constants.txt",
               "c#\tSpeed of light\t299792458\tm/s\t?\tft/s\n"
               "g#\t  gravity  \t9.80665\tm/s^2\t32.174\tft/s^2\n");
  LoadConstantsFile();
  TConstantRecord added;
  added.Name = "e#";
  added.Description = "Added";
  added.SIValueText = "2.718";
  added.SIUnits = "";
  added.EnglishValueText = "2.718";
  ConstantList.push_back(added);
  ASSERT_TRUE(StoreConstantsFile());
  EXPECT_EQ(folder.Read("Constants.txt"),
            "//Name [tab] Description [tab] SIValue [tab] SIUnits [tab] EngValue [tab], EngUnits\n"
            "g#\tgravity\t9.80665\tm/s^2\t32.174\tft/s^2\n"
            "c#\tSpeed of light\t299792458\tm/s\t9.835711E+08\tft/s\n"
            "e#\tAdded\t2.718\t\t2.718\t\n");
  EXPECT_TRUE(ui.boxes.empty());

  // What Store wrote reads back as the same list.
  LoadConstantsFile();
  ASSERT_EQ(ConstantList.size(), 3u);
  EXPECT_EQ(ConstantList[0].Name, "e#");
  EXPECT_EQ(ConstantList[2].EnglishValueText, "9.835711E+08");
}

TEST_F(ConstantsTest, FailedStoreKeepsTheOldFile) {
  const std::string old = "g#\tgravity\t9.80665\tm/s^2\t32.174\tft/s^2\n";
  folder.Write("Constants.txt", old);
  LoadConstantsFile();
  {
    testing::FileSizeLimit limit(40);
    EXPECT_FALSE(StoreConstantsFile());
  }
  EXPECT_EQ(folder.Read("Constants.txt"), old);
  EXPECT_EQ(folder.EntryCount(), 1u);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "File error 101:  Disk full");
  EXPECT_EQ(ConstantList.size(), 1u);
}

TEST_F(ConstantsTest, TheShippedFileReadsWithoutAMessage) {
  std::string shipped;
  ASSERT_TRUE(ReadWholeFile(std::string(KYV_PROGRAM_DIR) + "/Constants.txt", shipped));
  folder.Write("Constants.txt", shipped);
  LoadConstantsFile();
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(ConstantList.size(), 8u);
  for (const auto& c : ConstantList) {
    EXPECT_GT(c.SIValue, 0) << c.Name;
    EXPECT_GT(c.EnglishValue, 0) << c.Name;
  }
}

TEST_F(ConstantsTest, MissingFileLeavesNoConstantsAndNoMessage) {
  ConstantList.push_back(TConstantRecord{});
  LoadConstantsFile();
  EXPECT_FALSE(Constants.ConstantsFileFound);
  EXPECT_TRUE(ConstantList.empty());
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace kyv
