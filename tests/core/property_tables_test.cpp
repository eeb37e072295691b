/*
 * Checks how the table of substances is built from the built-in entries and from property files in
 * user folders, and how single files are added later. BuildPropertyTables fills the global
 * PropertyTables, so each test calls it before looking at entries or calling LoadPropertyDataFile,
 * which appends to what is there. The two report failures differently: the build shows a message
 * box and leaves Err clear, while a direct load leaves its error code in Err for the caller. Files
 * are written to a temporary program folder, and a fake user interface records the boxes.
 */
#include "core/property_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/startup.h"
#include "core/errors.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"

namespace kyv {
namespace {

// The Ctrl hook is global and has to be removed after a test, or later builds would go on skipping
// the user files.
class PropertyTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearError(); }
  void TearDown() override {
    ClearError();
    StartupHooks.CtrlKeyDown = nullptr;
  }
  // A property file whose first line is `firstLine`.
  void AddFile(const std::string& relative, const std::string& firstLine) {
    // The name is the part of the first line before a bar; a help text may follow the bar. The
    // line ends in CR LF, and neither character may get into the name, since the tests compare
    // names exactly.
    folder.Write(relative, firstLine + "\r\nrest of the data\r\n");
  }
  // Uses at(), so an index beyond the table throws and fails the test instead of reading foreign
  // memory.
  const TFluidEntry& Entry(int32_t i) { return PropertyTables.FluidTable.at(i); }

  testing::TempProgramFolder folder;
  testing::FakeUserInterface ui;
};

TEST_F(PropertyTablesTest, BuiltInTablesWithoutUserFiles) {
  BuildPropertyTables();
  const auto& t = PropertyTables;
  // Entry 0 is a placeholder outside the count, so the substances take indices 1 to 77 and the
  // table holds 78 entries plus the spare ones.
  EXPECT_EQ(t.FluidCount, 77);
  EXPECT_EQ(t.FluidTable.size(), 88u);  // room for ten files loaded later
  EXPECT_EQ(Entry(0).Name, "DEFER");
  EXPECT_EQ(Entry(0).AlphaRank, 0);
  struct Case {
    int32_t index;
    const char* name;
    int32_t kind;
    int32_t help;
  };
  // The plain names of R134a, R22, Ammonia and Propane are the
  // high-accuracy fluids; their Martin-Hou forms end in "_mh".
  const Case cases[] = {{1, "Air", 1, 261},          {2, "AirH2O", 3, 262},
                        {3, "Ammonia_mh", 2, 263},   {17, "R123", -2, 279},
                        {19, "R134a_mh", 2, 280},    {21, "R22_mh", 2, 281},
                        {32, "Propane_mh", 2, 291},  {35, "n-pentane", -2, 294},
                        {42, "R718", 2, 295},        {47, "R134a", -2, 302},
                        {50, "Ammonia", -2, 304},    {52, "Propane", -2, 313},
                        {57, "R22", -2, 340},        {75, "Xenon", -2, 406},
                        {76, "R508B", 2, 410},       {77, "Ice", 2, 295}};
  for (const auto& c : cases) {
    EXPECT_EQ(Entry(c.index).Name, c.name);
    EXPECT_EQ(Entry(c.index).Kind, c.kind) << c.name;
    EXPECT_EQ(Entry(c.index).HelpContext, c.help) << c.name;
    EXPECT_TRUE(Entry(c.index).FilePath.empty());
  }
  EXPECT_EQ(Entry(35).UpperName, "N-PENTANE");
  // Ranks follow the byte order of the upper-case names.
  EXPECT_EQ(Entry(1).AlphaRank, 1);    // Air
  EXPECT_EQ(Entry(2).AlphaRank, 2);    // AirH2O
  // Upper-casing decides this order: in AIRH2O and AIR_HA the fourth characters are H and an
  // underscore, and the underscore comes after the capital letters in byte order.
  EXPECT_EQ(Entry(74).AlphaRank, 3);   // Air_ha
  EXPECT_EQ(Entry(3).AlphaRank, 5);    // Ammonia_mh after Ammonia
  EXPECT_EQ(Entry(29).AlphaRank, 15);  // CarbonDioxide
  EXPECT_EQ(Entry(4).AlphaRank, 17);   // CH4
  std::vector<int32_t> ranks;
  for (int32_t i = 1; i <= 77; ++i) ranks.push_back(Entry(i).AlphaRank);
  std::sort(ranks.begin(), ranks.end());
  // Sorted, the ranks must be exactly 1 to 77, which rules out both gaps and two substances
  // sharing a rank.
  for (int32_t i = 0; i < 77; ++i) EXPECT_EQ(ranks[i], i + 1);

  ASSERT_EQ(t.PropertyFunctionTable.size(), 29u);
  struct FnCase {
    int32_t index;
    const char* name;
    int opcode;
    int32_t subCode;
    const char* code;
    int32_t help;
  };
  const FnCase fns[] = {{1, "MOLARMASS", 217, 1, "-1", 180}, {4, "DENSITY", 223, 0, "15", 142},
                        {19, "V_CRIT", 217, 4, "-1", 200},  {25, "CP", 216, 8, "8", 366},
                        {28, "FUGACITY", 216, 10, "8", 407}};
  for (const auto& f : fns) {
    const auto& r = t.PropertyFunctionTable[f.index];
    EXPECT_EQ(r.Name, f.name);
    EXPECT_EQ(r.Opcode, f.opcode) << f.name;
    EXPECT_EQ(r.SubCode, f.subCode) << f.name;
    EXPECT_EQ(r.Usage, f.code) << f.name;
    EXPECT_EQ(r.HelpContext, f.help) << f.name;
  }
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PropertyTablesTest, UserFilesRegisterInFolderAndKindOrder) {
  AddFile("extra/zeta.idg", "ZetaGas");
  AddFile("extra/beta.MHE", "BetaFluid");
  AddFile("USERLIB/myfluid.mhe", "MyFluid|A refrigerant of our own.");
  AddFile("USERLIB/gas.IDG", "Argon2");
  AddFile("USERLIB/notes.txt", "NotAFluid");
  // A second folder is searched besides USERLIB, and its files are registered first.
  AppState.FolderSettings[1] = folder.Path("extra");
  BuildPropertyTables();

  const auto& t = PropertyTables;
  EXPECT_EQ(t.FluidCount, 81);
  // Entry 0 and the 77 built-in substances make 78; the four property files and ten spare places
  // bring the table to 92. The .txt file is not counted.
  EXPECT_EQ(t.FluidTable.size(), 78u + 4 + 10);
  struct Case {
    int32_t index;
    const char* name;
    int32_t kind;
    int32_t help;
    const char* file;
  };
  // Within a folder the .mhe files come before the .idg files, whatever the case of the extension,
  // so beta.MHE takes 78 and zeta.idg 79 before USERLIB supplies 80 and 81. The extension also
  // sets the kind, 2 or 1. A help context of -1 refers to the first user help text; 0 means that
  // the file brought none.
  const Case cases[] = {{78, "BetaFluid", 2, 0, "extra/beta.MHE"},
                        {79, "ZetaGas", 1, 0, "extra/zeta.idg"},
                        {80, "MyFluid", 2, -1, "USERLIB/myfluid.mhe"},
                        {81, "Argon2", 1, 0, "USERLIB/gas.IDG"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Entry(c.index).Name, c.name);
    EXPECT_EQ(Entry(c.index).Kind, c.kind) << c.name;
    EXPECT_EQ(Entry(c.index).HelpContext, c.help) << c.name;
    EXPECT_EQ(Entry(c.index).FilePath, folder.Path(c.file)) << c.name;
  }
  ASSERT_EQ(t.UserFluidHelpTexts.size(), 1u);
  EXPECT_EQ(t.UserFluidHelpTexts[0], "A refrigerant of our own.");
  // Ranks are computed over built-in and user entries together.
  EXPECT_EQ(Entry(81).AlphaRank, 7);  // ARGON2 right after ARGON
  EXPECT_EQ(Entry(1).AlphaRank, 1);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PropertyTablesTest, RepeatedNameIsRefusedAndEndsItsScan) {
  // Differs from the built-in R134a only in case, so this shows that names are compared without
  // regard to case.
  AddFile("USERLIB/a.mhe", "r134A|Same as the built-in one");
  AddFile("USERLIB/b.mhe", "NewFluid");
  AddFile("USERLIB/c.idg", "NewGas");
  BuildPropertyTables();

  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "Attempted duplication of property data for fluid r134A.  Please remove this file "
            "from USERLIB folder.");
  EXPECT_EQ(ui.boxes[0].kind, 0);
  // The real-fluid scan stopped at the refused file; the ideal-gas scan ran.
  EXPECT_EQ(PropertyTables.FluidCount, 78);
  EXPECT_EQ(Entry(78).Name, "NewGas");
  // The refused file did carry a help text, which must not be stored without its substance.
  EXPECT_TRUE(PropertyTables.UserFluidHelpTexts.empty());
  // The build has already reported the duplicate in a box, so the error may not linger and stop
  // later work.
  EXPECT_EQ(Err.CalcErrorCode, 0);

  // A later file with a user entry's name in another case is refused too.
  AddFile("later.IDG", "NEWGAS|another text");
  LoadPropertyDataFile(folder.Path("later.IDG"));
  EXPECT_EQ(Err.CalcErrorCode, 651);
  EXPECT_EQ(PropertyTables.FluidCount, 78);
}

// A file whose first line holds no name registers no nameless substance:
// it is refused with its path and line, and the scan of its kind stops
// there as for a duplicate.
TEST_F(PropertyTablesTest, FileWithoutANameIsRefused) {
  AddFile("USERLIB/Named.IDG", "Named");
  // A first line of nothing but spaces counts as having no name. Named.IDG is reached earlier in
  // the scan and therefore stays registered.
  AddFile("USERLIB/Unnamed.IDG", "  ");
  BuildPropertyTables();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Error in reading " + folder.Path("USERLIB/Unnamed.IDG") + " on line 1.");
  EXPECT_EQ(PropertyTables.FluidCount, 78);
  EXPECT_EQ(Entry(78).Name, "Named");
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

TEST_F(PropertyTablesTest, CtrlHeldSkipsRegistrationButSizesTheTable) {
  AddFile("USERLIB/one.mhe", "One");
  AddFile("USERLIB/two.idg", "Two");
  StartupHooks.CtrlKeyDown = [] { return true; };
  BuildPropertyTables();
  EXPECT_EQ(PropertyTables.FluidCount, 77);
  // The two files are still counted for the size, 78 + 2 + 10 = 90, although neither becomes an
  // entry.
  EXPECT_EQ(PropertyTables.FluidTable.size(), 78u + 2 + 10);
}

TEST_F(PropertyTablesTest, TableFullAndUnreadableFilesAreRefused) {
  BuildPropertyTables();
  // With no user files the table has 88 places, 0 to 87, of which 77 is the last one used; these
  // ten files fill 78 to 87 exactly.
  for (int i = 0; i < 10; ++i) {
    AddFile("f" + std::to_string(i) + ".idg", "Gas" + std::to_string(i));
    LoadPropertyDataFile(folder.Path("f" + std::to_string(i) + ".idg"));
    ASSERT_EQ(Err.CalcErrorCode, 0) << i;
  }
  EXPECT_EQ(PropertyTables.FluidCount, 87);
  // Loaded after start-up, an entry keeps its index as its rank.
  EXPECT_EQ(Entry(87).AlphaRank, 87);

  AddFile("full.idg", "OneTooMany");
  LoadPropertyDataFile(folder.Path("full.idg"));
  EXPECT_EQ(Err.CalcErrorCode, 375);
  EXPECT_EQ(GetMessageText(375),
            "A maximum of 87 substances is supported.  Remove unneeded property files.");
  EXPECT_EQ(PropertyTables.FluidCount, 87);

  ClearError();
  // Without room the load would be refused as full before the file is opened, and the read error
  // could not be seen.
  PropertyTables.FluidCount = 80;  // make room, then fail to open
  LoadPropertyDataFile(folder.Path("missing.mhe"));
  EXPECT_EQ(Err.CalcErrorCode, 355);
  EXPECT_EQ(Err.CalcErrorText, "IO error 2 encountered while trying to read file " +
                                   folder.Path("missing.mhe") + ".");
  // A file that cannot be read must not take up a place, so the count stays as it was set.
  EXPECT_EQ(PropertyTables.FluidCount, 80);
}

TEST_F(PropertyTablesTest, SixtyFilesFillTheLargestTable) {
  for (int i = 0; i < 60; ++i) {
    // Counting from 100 gives all the names three digits, so they sort in the same order as their
    // numbers.
    std::string n = std::to_string(100 + i);
    AddFile("USERLIB/f" + n + ".mhe", "Fluid" + n);
  }
  BuildPropertyTables();
  // The usual sum would be 78 + 60 + 10 = 148, but the size is capped at 140. The 60 files bring
  // the count to 137, which leaves places 138 and 139 for two more.
  EXPECT_EQ(PropertyTables.FluidTable.size(), 140u);
  EXPECT_EQ(PropertyTables.FluidCount, 137);
  for (int i = 0; i < 2; ++i) {
    AddFile("more" + std::to_string(i) + ".idg", "More" + std::to_string(i));
    LoadPropertyDataFile(folder.Path("more" + std::to_string(i) + ".idg"));
  }
  EXPECT_EQ(PropertyTables.FluidCount, 139);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  AddFile("last.idg", "Last");
  LoadPropertyDataFile(folder.Path("last.idg"));
  EXPECT_EQ(Err.CalcErrorCode, 375);
  EXPECT_EQ(Err.MessageArgs[0], "140");
}

}  // namespace
}  // namespace kyv
