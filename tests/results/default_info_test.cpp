// Default variable information: the ".DVI" file, its checks, the changes
// applied to the current unit's variables and the DEFVARINFO lines.

#include "compiler/compile_fixture.h"
#include "core/defaults_file.h"
#include "core/files.h"
#include "results/default_info.h"

#include <filesystem>

namespace kyv::testing {
namespace {

// Checks the byte image of the table of defaults, its refusal when damaged, and how edited
// defaults spread. Encoding and decoding are run as a round trip, and loading a damaged file must
// also tell the user in a message box. An edit is found by comparing the table with a copy taken
// before it: the fields that differ go to the current unit's variables by first letter, and the
// same comparison yields the DEFVARINFO lines.
class DefaultInfoTest : public CompileTest {};

TEST_F(DefaultInfoTest, StoredFileIsAHeaderFieldAndTheTable) {
  TDefaultVarInfoTable table;
  table['P' - 'A'].Units = "kPa";
  const std::string bytes = EncodeDviFile(table);
  // An 11-byte header field and 26 entries of 64 bytes: 11 + 26 * 64 = 1675.
  ASSERT_EQ(bytes.size(), 1675u);
  // The literal is split because D is a hexadecimal digit and would otherwise be read as part of
  // the \x05 escape.
  EXPECT_EQ(bytes.substr(0, 6), std::string("\x05" "DVI_1"));
  // Entry P: its units field is a length byte and the characters.
  const std::size_t units = 11 + 15 * 64 + 33;
  EXPECT_EQ(bytes.substr(units, 4), std::string("\x03" "kPa"));

  TDefaultVarInfoTable back;
  ASSERT_TRUE(DecodeDviFile(bytes, back));
  EXPECT_EQ(back['P' - 'A'].Units, "kPa");
  EXPECT_EQ(back['A' - 'A'].Guess, 1);
  // A header of another kind is not examined.
  std::string otherHeader = bytes;
  // Eleven characters replace eleven, so the size stays 1675 and no entry moves.
  otherHeader.replace(0, 11, "hello world");
  EXPECT_TRUE(DecodeDviFile(otherHeader, back));
}

TEST_F(DefaultInfoTest, ABadFileLeavesTheTableAsItWas) {
  TDefaultVarInfoTable good;
  good['T' - 'A'].Units = "C";
  const std::string bytes = EncodeDviFile(TDefaultVarInfoTable{});
  std::string longUnits = bytes;
  // Entry D's length byte, at 11 + 192 + 33 = 236, claims 31 characters, which is refused.
  longUnits[11 + 3 * 64 + 33] = static_cast<char>(31);
  std::string badStyle = bytes;
  badStyle[11 + 30] = 9;
  for (const std::string& bad : {bytes.substr(0, 1000), longUnits, badStyle, std::string()}) {
    TDefaultVarInfoTable table = good;
    EXPECT_FALSE(DecodeDviFile(bad, table));
    EXPECT_EQ(table['T' - 'A'].Units, "C");
  }

  const auto path = (std::filesystem::temp_directory_path() / "kyv_bad_defaults.DVI").string();
  ASSERT_TRUE(WriteFileAtomically(path, longUnits));
  TDefaultVarInfoTable table = good;
  EXPECT_FALSE(LoadDviFile(path, table));
  EXPECT_EQ(LastBox(), path + " is not a default variable information file, or it is damaged.  "
                              "The defaults were not changed.");
  EXPECT_EQ(table['T' - 'A'].Units, "C");
  std::filesystem::remove(path);
}

TEST_F(DefaultInfoTest, ChangedEntriesReachTheVariablesOfTheirLetterOnly) {
  Check("p1 = 2\nP2 = p1 + q\nq = 1");
  // The guess for P is the same in both tables, so this 5 must survive although the units of p1
  // change.
  Main().Variable(FindVariableIndex("p1")).Guess = 5;
  const TDefaultVarInfoTable before = DefaultVarInfoTable;
  TDefaultVarInfoTable now = before;
  now['P' - 'A'].Units = "kPa";
  ApplyDefaultInfoChanges(Main(), now, before);
  EXPECT_EQ(Main().Variable(FindVariableIndex("p1")).Units, "kPa");
  EXPECT_EQ(Main().Variable(FindVariableIndex("P2")).Units, "kPa");
  EXPECT_EQ(Main().Variable(FindVariableIndex("q")).Units, "");
  EXPECT_EQ(Main().Variable(FindVariableIndex("p1")).Guess, 5);
  EXPECT_EQ(DefaultInfoMacroLines(now, before),
            std::vector<std::string>{"DEFVARINFO P  UNITS='kPa'"});

  now['X' - 'A'].DisplayStyle = 2;
  now['X' - 'A'].Digits = 0;
  // G is edited last but listed first, since the lines come in letter order.
  now['G' - 'A'].Guess = 2.5;
  EXPECT_EQ(DefaultInfoMacroLines(now, before),
            (std::vector<std::string>{"DEFVARINFO G  GUESS=2.5", "DEFVARINFO P  UNITS='kPa'",
                                      "DEFVARINFO X   DISPLAY=H0"}));
}

}  // namespace
}  // namespace kyv::testing
