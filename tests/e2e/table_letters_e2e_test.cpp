// Tables and Lookup files hold a letter of any script as one character:
// headings, table names and text cells are read, found, saved and written
// back whole, each script beside its plain-letter twin.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

struct TScript {
  const char* Name;
  std::string Word;    // a heading's name
  std::string Units;   // its units
  std::string Table;   // a Parametric table's name
  std::string Lookup;  // a Lookup table's name
  std::string Letter;  // one letter, repeated into long texts
};

// Each but the first is longer in bytes than the room it must fit in
// characters; the first is its plain twin.
const std::vector<TScript>& Scripts() {
  static const std::vector<TScript> scripts = {
      {"plain", "Davlenie", "kPa", "Table of results", "Data lookup", "z"},
      {"Greek", "Πίεση", "κΠα", "Πίνακας αποτελεσμάτων", "Αναζήτηση", "λ"},
      {"Cyrillic", "Давление", "кПа", "Таблица результатов", "Поиск данных", "ж"},
      {"Chinese", "压力测量值", "千帕", "计算结果表格", "查找数据表", "表"},
      {"beyond U+FFFF", "𝜋𝜋𝜋𝜋", "𝜋", "𝜋𝜋𝜋𝜋 table", "𝜋𝜋𝜋𝜋 data", "𝜋"},
  };
  return scripts;
}

std::string Repeated(const std::string& letter, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += letter;
  return text;
}

// A Lookup file of one row whose column i (from 1) holds i, headed by the
// scripts' names and units: read from its text form, saved in the binary and
// text forms, each read back, and every heading found whole by LOOKUP in
// each of them.
TEST(TableLettersE2E, LookupHeadingsAreReadFoundAndWrittenBackWhole) {
  MacroProgramFolder folder;
  const auto& scripts = Scripts();
  std::string file = "1 -" + std::to_string(scripts.size()) + "\r\n";
  std::string row;
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    file += "A3 " + scripts[i].Word + " [" + scripts[i].Units + "]\r\n";
    row += std::to_string(i + 1) + "\t";
  }
  folder.Write("L.txt", file + row + "\r\n");
  folder.Write("run.emf",
               "OPENLOOK L.txt\nSAVELOOK 'L' B.lkt\nSAVELOOK 'L' W.txt\nOPENLOOK B.lkt\nSAVELOOK "
               "'B' R.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_EQ(r.Log.find("longer than"), std::string::npos) << r.Log;
  std::string model;
  for (std::size_t i = 0; i < scripts.size(); ++i)
    for (const char* from : {"L.txt", "B.lkt", "W.txt", "R.txt"})
      model += std::string("v_") + from[0] + std::to_string(i + 1) + " = LOOKUP('" +
               folder.Path(from) + "', 1, '" + scripts[i].Word + "')\n";
  folder.Write("m.txt", model);
  const Outcome solved =
      RunCommand(std::string(KYV_SOLVE) + " '" + folder.Path("m.txt") + "' 2>&1");
  ASSERT_EQ(solved.status, 0) << solved.output;
  const auto values = Values(solved.output);
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    SCOPED_TRACE(scripts[i].Name);
    const std::string line = "A3 " + scripts[i].Word + " [" + scripts[i].Units + "]\r\n";
    EXPECT_NE(folder.Read("W.txt").find(line), std::string::npos) << folder.Read("W.txt");
    EXPECT_NE(folder.Read("R.txt").find(line), std::string::npos) << folder.Read("R.txt");
    for (const char from : {'L', 'B', 'W', 'R'}) {
      const std::string name = std::string("v_") + from + std::to_string(i + 1);
      ASSERT_TRUE(values.count(name)) << name << "\n" << solved.output;
      EXPECT_EQ(values.at(name), i + 1) << name;
    }
  }

  // A heading the binary form's room cannot hold is refused there, said in
  // letters; the text form writes it whole.
  folder.Write("U.txt", "1 -1\r\nA3 Плотность [кг/м³·Па]\r\n1\r\n");
  folder.Write("long.emf", "OPENLOOK U.txt\nSAVELOOK 'U' U2.txt\nSAVELOOK 'U' U.lkt\n");
  const TMacroProgramResult refused = folder.Play("long.emf");
  EXPECT_EQ(refused.ExitCode, 1) << refused.Log;
  EXPECT_NE(refused.Log.find(
                "*** Error *** U.lkt was not saved: the length of the heading of column 1 of the "
                "Lookup table U is 20, and the file can hold at most 15.  Nothing was written."),
            std::string::npos)
      << refused.Log;
  EXPECT_FALSE(std::filesystem::exists(folder.Path("U.lkt")));
  EXPECT_NE(folder.Read("U2.txt").find("A3 Плотность [кг/м³·Па]\r\n"), std::string::npos)
      << folder.Read("U2.txt");
}

// A table named in any script is made, filled, solved and saved by name;
// a Lookup table likewise; and a Solve Table of a name no table has stops
// the macro with its reason.
TEST(TableLettersE2E, TablesNamedInEveryScriptAreMadeFilledAndSolved) {
  for (const TScript& s : Scripts()) {
    SCOPED_TRACE(s.Name);
    MacroProgramFolder folder;
    folder.Write("m.txt", "b = 2*a\n");
    const std::string t = "'" + s.Table + "'";
    const std::string l = "'" + s.Lookup + "'";
    folder.Write("run.emf", "OPEN m.txt\nNEWTABLE " + t + " Runs=2 a b\nPARAMETRIC[" + t +
                                ",1,1]=3\nPARAMETRIC[" + t + ",2,1]=4\nSOLVETABLE " + t +
                                "\nSAVETABLE " + t + " t.txt\nNEWLOOK " + l +
                                " ROWS=2 COLS=2\nLOOKUP[" + l + ",1,1]=5\nSAVELOOK " + l +
                                " l.txt\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
    const std::string table = folder.Read("t.txt");
    EXPECT_NE(table.find("6.00000E+0000"), std::string::npos) << table;
    EXPECT_NE(table.find("8.00000E+0000"), std::string::npos) << table;
    const std::string lookup = folder.Read("l.txt");
    EXPECT_EQ(
        lookup.substr(lookup.find("\r\n", lookup.find("\r\n", lookup.find("\r\n") + 2) + 2) + 2, 2),
        "5.")
        << lookup;

    folder.Write("none.emf", "OPEN m.txt\nNEWTABLE " + t +
                                 " Runs=2 a b\nSOLVETABLE 'Nothing'\nSAVE after.kyv\n");
    const TMacroProgramResult none = folder.Play("none.emf");
    EXPECT_EQ(none.ExitCode, 1) << none.Log;
    EXPECT_NE(none.Log.find("*** Error *** Parametric table NOTHING does not exist."),
              std::string::npos)
        << none.Log;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("after.kyv")));
  }
}

// A text cell is held in the model file in the letters' own terms: a cell
// of 42 letters of any script is saved and read back whole, and a cell the
// file cannot hold is refused with its length and the room in letters.
TEST(TableLettersE2E, TextCellsOfEveryScriptAreSavedWhole) {
  for (const TScript& s : Scripts()) {
    SCOPED_TRACE(s.Name);
    MacroProgramFolder folder;
    folder.Write("m.txt", "n = STRINGLEN(s$)\n");
    folder.Write("save.emf", "OPEN m.txt\nNEWTABLE 'T' Runs=2 s$ n\nPARAMETRIC['T',1,1]='" +
                                 Repeated(s.Letter, 42) + "'\nPARAMETRIC['T',2,1]='" +
                                 Repeated(s.Letter, 60) + "'\nSAVE cells.kyv\n");
    const TMacroProgramResult saved = folder.Play("save.emf");
    ASSERT_EQ(saved.ExitCode, 0) << saved.Errors << saved.Log;
    folder.Write("read.emf", "OPEN cells.kyv\nSOLVETABLE 'T'\nSAVETABLE 'T' t.txt\n");
    const TMacroProgramResult read = folder.Play("read.emf");
    ASSERT_EQ(read.ExitCode, 0) << read.Errors << read.Log;
    const std::string table = folder.Read("t.txt");
    EXPECT_NE(table.find("4.20000E+0001"), std::string::npos) << table;
    EXPECT_NE(table.find("6.00000E+0001"), std::string::npos) << table;
  }
  // 126 Cyrillic letters fill the cell's 255 bytes in UTF-8 behind its mark;
  // 255 plain letters fill it byte for byte.
  const struct {
    std::string letter;
    int count;
    std::string error;  // empty: saved
  } limits[] = {{"ж", 126, ""},
                {"ж", 127, "is 127, and the file can hold at most 126."},
                {"z", 255, ""},
                {"z", 256, "is 256, and the file can hold at most 255."}};
  for (const auto& c : limits) {
    SCOPED_TRACE(c.letter + std::to_string(c.count));
    MacroProgramFolder folder;
    folder.Write("m.txt", "n = STRINGLEN(s$)\n");
    folder.Write("save.emf", "OPEN m.txt\nNEWTABLE 'T' Runs=1 s$ n\nPARAMETRIC['T',1,1]='" +
                                 Repeated(c.letter, c.count) + "'\nSAVE cells.kyv\n");
    const TMacroProgramResult r = folder.Play("save.emf");
    if (c.error.empty()) {
      EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
      EXPECT_TRUE(std::filesystem::exists(folder.Path("cells.kyv")));
    } else {
      EXPECT_EQ(r.ExitCode, 1) << r.Log;
      EXPECT_NE(r.Log.find("the length of the text in row 1, column 1 of the Parametric table T " +
                           c.error),
                std::string::npos)
          << r.Log;
      EXPECT_FALSE(std::filesystem::exists(folder.Path("cells.kyv")));
    }
  }
}

}  // namespace
}  // namespace kyv::testing
