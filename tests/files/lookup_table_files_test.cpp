// Lookup table files as the Lookup window saves and opens them: every form
// (".TXT", ".CSV", ".LKT") brings back what it holds, also after three
// rounds, and a file that cannot be read leaves no table behind.

#include "tables/lookup_table_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/engine_hooks.h"
#include "app/startup.h"
#include "compiler/compile_driver.h"
#include "compiler/lookup_sources.h"
#include "core/char_conventions.h"
#include "core/number_format.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "files/model_file_fixture.h"
#include "model/lookup_files.h"
#include "model/variables.h"
#include "solver/end_of_run_directives.h"
#include "tables/lookup_text_reader.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv::testing {
namespace {

// What a user sees of a column: its name field, its format and each cell as
// text ("" empty, "'x'" a string, else the number).
struct Column {
  std::string Header;
  int32_t Style, Digits;
  std::vector<std::string> Cells;
  bool operator==(const Column&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Column& c) {
  out << "{" << c.Header << " " << c.Style << "/" << c.Digits << ":";
  for (const auto& cell : c.Cells) out << " [" << cell << "]";
  return out << "}";
}

std::vector<Column> Shown() {
  std::vector<Column> columns;
  const TTableEntry& table = *Tables.Display(tkLookup).Shown;
  for (const auto& c : table.Columns) {
    Column seen{c->Header, c->FormatStyle, c->FormatDigits, {}};
    for (int32_t row = 0; row < table.RowCount; ++row) {
      const Extended v = c->Values[row];
      if (v == EmptyValue)
        seen.Cells.push_back("");
      else if (c->IsString)
        seen.Cells.push_back("'" + WholeStringValue(static_cast<int32_t>(v)) + "'");
      else
        seen.Cells.push_back(std::to_string(static_cast<double>(v)));
    }
    columns.push_back(seen);
  }
  return columns;
}

class LookupFilesTest : public ModelFileTest {
 protected:
  void SetUp() override {
    ModelFileTest::SetUp();
    InstallEngineHooks();
  }

  // A table of the three kinds of cell: numbers with units, strings, and
  // an empty cell of each.
  void BuildTable() {
    ASSERT_TRUE(NewTable(tkLookup, 3, 3, "Pumps"));
    TTableEntry& t = *Tables.Display(tkLookup).Shown;
    auto set = [&](int c, const char* header, uint8_t style, uint8_t digits) {
      t.Columns[c]->Header = header;
      t.Columns[c]->FormatStyle = style;
      t.Columns[c]->FormatDigits = digits;
      t.Columns[c]->IsString = style == 4;
    };
    set(0, "Flow\r[kg/s]", 1, 3);
    set(1, "Name", 4, 0);
    set(2, "Head\r[m]", 2, 4);
    const Extended flows[] = {1.5L, EmptyValue, -2.25E-5L};
    const Extended heads[] = {12, 3.5E7L, EmptyValue};
    const char* names[] = {"pump", nullptr, "fan, two"};  // a separator inside a string
    for (int r = 0; r < 3; ++r) {
      t.Columns[0]->Values[r] = flows[r];
      t.Columns[1]->Values[r] = names[r] ? StoreStringValue(names[r]) : EmptyValue;
      t.Columns[2]->Values[r] = heads[r];
    }
  }
};

TEST_F(LookupFilesTest, EveryFormBringsBackWhatItHoldsThreeTimesOver) {
  for (const char* ext : {".txt", ".csv", ".lkt"}) {
    Tables = TTableState{};
    BuildTable();
    std::vector<Column> expected = Shown();
    // The CSV form holds cells only: its columns take the new table's names
    // and formats; a string column is known by its quotes.
    if (std::string(ext) == ".csv") {
      ASSERT_TRUE(NewTable(tkLookup, 1, 3, "Blank"));
      const std::vector<Column> blank = Shown();
      for (int c = 0; c < 3; ++c) {
        expected[c].Header = blank[c].Header;
        expected[c].Digits = blank[c].Digits;
        expected[c].Style = c == 1 ? 4 : blank[c].Style;
      }
      DeleteSingleTable(tkLookup, 2);
    }
    std::string previous;
    for (int round = 1; round <= 3; ++round) {
      const std::string name = "r" + std::to_string(round) + ext;
      ASSERT_TRUE(SaveLookupTableFile(folder.Path(name))) << name;
      const std::string bytes = folder.Read(name);
      if (round > 1) {
        EXPECT_EQ(bytes, previous) << name;
      }
      previous = bytes;
      ASSERT_EQ(OpenLookupTableFile(folder.Path(name)), 0) << name;
      ASSERT_EQ(Err.CalcErrorCode, 0) << name << " " << GetMessageText(Err.CalcErrorCode);
      EXPECT_EQ(Tables.Display(tkLookup).Shown->Name, "r" + std::to_string(round)) << name;
      EXPECT_EQ(Shown(), expected) << name;
    }
    EXPECT_TRUE(ui.boxes.empty()) << ext;
  }
}

// A table of no rows and the extreme numbers: every form that can hold them
// brings them back. The CSV form, which is its rows, refuses a table of none
// by name and keeps the old file; the largest numbers are written as the
// largest eight-digit value that reads back.
TEST_F(LookupFilesTest, TheEmptyTableAndTheExtremeNumbersReadBackOrAreRefusedByName) {
  for (const char* ext : {".txt", ".lkt", ".csv"}) {
    Tables = TTableState{};
    ASSERT_TRUE(NewTable(tkLookup, 0, 2, "None"));
    Tables.Display(tkLookup).Shown->Columns[1]->Header = "Flow\r[kg/s]";
    const std::vector<Column> expected = Shown();
    const std::string name = std::string("empty") + ext;
    folder.Write(name, "old");
    if (std::string(ext) == ".csv") {
      EXPECT_FALSE(SaveLookupTableFile(folder.Path(name)));
      ASSERT_EQ(ui.boxes.size(), 1u);
      EXPECT_EQ(ui.boxes[0].text,
                "empty.csv was not saved: the Lookup table None holds no rows, which the file cannot hold.  "
                "Nothing was written.");
      EXPECT_EQ(folder.Read(name), "old");
      ui.boxes.clear();
      ClearError();
      continue;
    }
    ASSERT_TRUE(SaveLookupTableFile(folder.Path(name))) << name;
    ASSERT_EQ(OpenLookupTableFile(folder.Path(name)), 0) << name << " " << GetMessageText(Err.CalcErrorCode);
    EXPECT_EQ(Tables.Display(tkLookup).Shown->RowCount, 0) << name;
    EXPECT_EQ(Shown(), expected) << name;
  }

  const Extended largest = std::numeric_limits<Extended>::max();
  const Extended smallest = std::numeric_limits<Extended>::denorm_min();
  Tables = TTableState{};
  ASSERT_TRUE(NewTable(tkLookup, 3, 1, "Far"));
  auto& values = Tables.Display(tkLookup).Shown->Columns[0]->Values;
  values[0] = largest;
  values[1] = -largest;
  values[2] = smallest;
  ASSERT_TRUE(SaveLookupTableFile(folder.Path("far.lkt")));
  for (const char* name : {"far.txt", "far.csv"}) {
    Tables = TTableState{};
    ASSERT_EQ(OpenLookupTableFile(folder.Path("far.lkt")), 0);
    ASSERT_TRUE(SaveLookupTableFile(folder.Path(name))) << name;
    Tables = TTableState{};
    ASSERT_EQ(OpenLookupTableFile(folder.Path(name)), 0) << name << " " << GetMessageText(Err.CalcErrorCode);
    ASSERT_EQ(Err.CalcErrorCode, 0) << name << " " << GetMessageText(Err.CalcErrorCode);
    const auto& back = Tables.Display(tkLookup).Shown->Columns[0]->Values;
    EXPECT_NEAR(static_cast<double>(back[0] / 1.18973149E+4932L), 1, 1E-15) << name;
    EXPECT_NEAR(static_cast<double>(back[1] / -1.18973149E+4932L), 1, 1E-15) << name;
    EXPECT_NEAR(static_cast<double>(back[2] / smallest), 1, 1E-6) << name;
  }
}

// A read that fails keeps the tables there were and adds none.
TEST_F(LookupFilesTest, AFileThatCannotBeReadAddsNoTable) {
  const struct {
    const char* name;
    std::string bytes;
    int32_t code;
    const char* message;
  } cases[] = {
      {"n.csv", "1.5,abc,\r\n", 860, "Row 1, column 2 of "},
      {"head.csv", "Time,Temp\r\n1,2\r\n", 861, "Row 1, column 1 of "},
      {"n.txt", "2 1\r\n1\t\r\nx\t\r\n", 860, "Row 2, column 1 of "},
      {"q.txt", "1 -1\r\nS0 name\r\n'abc\t\r\n", 162, "Missing single quote mark or syntax error."},
      {"h.txt", "rows 1\r\n1\r\n", 153, "An error was encountered in reading a Lookup file or table."},
      {"big.txt", "5 1\r\n1\r\n2\r\n", 153, "An error was encountered in reading a Lookup file or table."},
      {"wide.csv", std::string(5000, ',') + "\r\n", 0, ""},
      {"cut.lkt", std::string("\x06W6.481", 7) + std::string(9, '\0') + "\x01", 368,
       "Unexpected error (Lookup table header) occurred while reading "},
  };
  ASSERT_TRUE(NewTable(tkLookup, 1, 1, "Kept"));
  for (const auto& c : cases) {
    ClearError();
    folder.Write(c.name, c.bytes);
    const int32_t result = OpenLookupTableFile(folder.Path(c.name));
    ASSERT_EQ(Tables.List(tkLookup).size(), c.code ? 1u : 2u) << c.name;
    if (!c.code) {
      // Five thousand empty columns of one row: what the file says, read.
      EXPECT_EQ(Tables.Display(tkLookup).Shown->Columns.size(), 5000u);
      DeleteSingleTable(tkLookup, 2);
      continue;
    }
    EXPECT_EQ(result, c.code) << c.name;
    EXPECT_EQ(Err.CalcErrorCode, c.code) << c.name;
    EXPECT_EQ(GetMessageText(c.code).rfind(c.message, 0), 0u) << c.name << ": " << GetMessageText(c.code);
    EXPECT_EQ(Tables.Display(tkLookup).Shown->Name, "Kept") << c.name;
  }
}

// The program's own files of the fixtures: a string column with an empty
// cell and units on the number column, in each form.
TEST_F(LookupFilesTest, TheStringColumnFixturesOpenInEveryForm) {
  const std::filesystem::path dir = std::filesystem::path(KYV_TEST_FIXTURES) / "damaged" / "lookup";
  for (const char* name : {"strings.txt", "strings.csv", "strings.lkt"}) {
    ClearError();
    ASSERT_EQ(OpenLookupTableFile((dir / name).string()), 0) << name;
    const std::vector<Column> shown = Shown();
    ASSERT_EQ(shown.size(), 2u) << name;
    EXPECT_EQ(shown[0].Cells, (std::vector<std::string>{"1.500000", "2.500000"})) << name;
    EXPECT_EQ(shown[1].Cells, (std::vector<std::string>{"'pump'", ""})) << name;
    EXPECT_EQ(shown[1].Style, 4) << name;
    if (std::string(name) != "strings.csv") {
      EXPECT_EQ(shown[0].Header, "Flow\r[kg/s]") << name;
      EXPECT_EQ(shown[0].Style, 1) << name;
      EXPECT_EQ(shown[0].Digits, 3) << name;
    }
    DisposeAll(tkLookup);
  }
}

// A heading holds 30 characters: a name and units that need more are cut,
// and the cut is said for the caller to pass on; one that fits is not.
TEST_F(LookupFilesTest, AHeadingCutToItsThirtyCharactersIsSaid) {
  folder.Write("h.txt",
               "1 -3\r\nF2 Pressure of the outlet s [kPa]\r\nA3 Pressure of the outlet st [kPa]\r\n"
               "E4 Temperature of the inlet stream\r\n1\t2\t3\t\r\n");
  ASSERT_EQ(OpenLookupTableFile(folder.Path("h.txt")), 0);
  const std::vector<Column> shown = Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].Header, "Pressure of the outlet s\r[kPa]");
  EXPECT_EQ(shown[1].Header, "Pressure of the outlet st\r[kPa");
  EXPECT_EQ(shown[2].Header, "Temperature of the inlet strea");
  const std::string file = folder.Path("h.txt");
  EXPECT_EQ(LookupFileNotes,
            (std::vector<std::string>{
                "The name and units of column 2 in " + file +
                    " are longer than 30 characters and were cut to \"Pressure of the outlet st [kPa\".",
                "The name and units of column 3 in " + file +
                    " are longer than 30 characters and were cut to \"Temperature of the inlet strea\"."}));
  // The notes are the last file's.
  ASSERT_TRUE(SaveLookupTableFile(folder.Path("again.txt")));
  ASSERT_EQ(OpenLookupTableFile(folder.Path("again.txt")), 0);
  EXPECT_TRUE(LookupFileNotes.empty());
  EXPECT_EQ(Shown(), shown);
  EXPECT_TRUE(ui.boxes.empty());
}

// A binary file the program wrote, with one byte gone or one zero byte put
// in anywhere, or a value no writer writes, is refused whole: the message
// names the file and the part of it that is damaged, and no table is added.
TEST_F(LookupFilesTest, ADamagedBinaryFileIsRefusedNamingItsPart) {
  BuildTable();
  ASSERT_TRUE(SaveLookupTableFile(folder.Path("good.lkt")));
  const std::string good = folder.Read("good.lkt");
  const std::vector<Column> written = Shown();
  std::vector<std::pair<std::string, std::string>> damaged;
  for (std::size_t at = 0; at < good.size(); ++at) {
    damaged.emplace_back("byte " + std::to_string(at) + " gone", std::string(good).erase(at, 1));
    damaged.emplace_back("zero before byte " + std::to_string(at), std::string(good).insert(at, 1, '\0'));
  }
  // The first number cell as NaN, then the string "pump" said one shorter.
  std::string nan = good;
  const std::size_t firstValue = 16 + 2 + 16 + 2 + 31;
  nan.replace(firstValue, 10, std::string("\0\0\0\0\0\0\0\xC0\xFF\x7F", 10));
  damaged.emplace_back("NaN", nan);
  std::string shorter = good;
  const std::size_t pump = shorter.find("\x04pump");
  ASSERT_NE(pump, std::string::npos);
  shorter[pump] = 3;
  damaged.emplace_back("string length lowered", shorter);
  damaged.emplace_back("rectangle and more", good + std::string(2, '\0'));

  const std::string path = folder.Path("bad.lkt");
  for (const auto& [what, bytes] : damaged) {
    ClearError();
    Tables = TTableState{};
    ASSERT_TRUE(NewTable(tkLookup, 1, 1, "Kept"));
    folder.Write("bad.lkt", bytes);
    EXPECT_EQ(OpenLookupTableFile(path), 368) << what;
    const std::string message = GetMessageText(368);
    EXPECT_EQ(message.rfind("Unexpected error (Lookup table ", 0), 0u) << what << ": " << message;
    EXPECT_NE(message.find(path), std::string::npos) << what << ": " << message;
    EXPECT_EQ(Tables.List(tkLookup).size(), 1u) << what;
  }
  // Undamaged, it opens as it was written.
  ClearError();
  Tables = TTableState{};
  ASSERT_EQ(OpenLookupTableFile(folder.Path("good.lkt")), 0);
  EXPECT_EQ(Shown(), written);
}

// The reader of both text forms: every cell stays in its place, a text
// column keeps the numbers written in it as text, and a cell that cannot be
// read is named.
TEST(LookupTextReader, CellsStayInPlaceAndTextColumnsKeepTheirNumbersAsText) {
  SetDecimalSeparator('.');
  const struct {
    const char* bytes;
    bool csv;
    std::vector<std::vector<std::string>> cells;  // by column; "'x'" a text, "" empty
  } cases[] = {
      // A row ending in an empty cell takes nothing from the next row.
      {"2 2\r\n1\t\r\n3\t4\r\n", false, {{"1.000000", "3.000000"}, {"", "4.000000"}}},
      {"3 2\r\n1.5\t'a b'\tignored\r\n\t2\r\n3,4\n", false,
       {{"1.500000", "", "3.000000"}, {"'a b'", "'2'", "'4'"}}},
      {"2 -2\r\nS0 Name\r\nA3 x\r\n1\t2\r\nalpha\t3\r\n", false, {{"'1'", "'alpha'"}, {"2.000000", "3.000000"}}},
      {"1 2\r\n'O''Neil'\t'it''s, ''x'''\r\n", false, {{"'O'Neil'"}, {"'it's, 'x''"}}},
      // No column is left out of a CSV file, whichever line is widest.
      {"1,'a,b'\r\n4,,6,\r\n\r\n", true, {{"1.000000", "4.000000"}, {"'a,b'", ""}, {"", "6.000000"}}},
      // A last row of only a tab is a row of empty cells, counted or given;
      // blank lines after it are no rows.
      {"2 2\r\n1\t2\t\r\n\t\r\n  \r\n", false, {{"1.000000", ""}, {"2.000000", ""}}},
      {"-1 2\r\n1\t2\t\r\n\t\r\n", false, {{"1.000000", ""}, {"2.000000", ""}}},
      {"1,2\r\n,\r\n", true, {{"1.000000", ""}, {"2.000000", ""}}},
  };
  for (const auto& c : cases) {
    TLookupText text;
    ASSERT_TRUE(ReadLookupText(c.bytes, "t.txt", c.csv, text)) << c.bytes << GetMessageText(Err.CalcErrorCode);
    std::vector<std::vector<std::string>> cells;
    for (const TLookupTextColumn& column : text.Columns) {
      std::vector<std::string> seen;
      for (const Extended v : column.Values)
        seen.push_back(v == EmptyValue      ? ""
                       : column.IsString ? "'" + GetStringValue(static_cast<int32_t>(v)) + "'"
                                         : std::to_string(static_cast<double>(v)));
      cells.push_back(seen);
    }
    EXPECT_EQ(cells, c.cells) << c.bytes;
  }

  const struct {
    const char* bytes;
    int32_t code;
    const char* message;
  } refused[] = {
      {"1 1\r\n'open\r\n", 162, "Missing single quote mark or syntax error."},
      {"1 2\r\n'O'Neil'\t1\r\n", 162, "Missing single quote mark or syntax error."},
      {"2 2\r\n1 2\r\n3 x2\r\n", 860,
       "Row 2, column 2 of t.txt holds \"x2\" where a number is expected: a lookup file holds numbers, and text "
       "only in single quotes."},
      {"3 1\r\n1\r\n2\r\n", 153, "An error was encountered in reading a Lookup file or table."},
      // Text right after a closing quote belongs to no cell.
      {"1 2\r\n'Water'x 1\r\n", 162, "Missing single quote mark or syntax error."},
      // More columns than a table file holds, before any row is read.
      {"1 -40000\r\n", 890, "t.txt was not read: its table would have 40000 columns, and a Lookup table has at "
                             "most 32767."},
  };
  for (const auto& c : refused) {
    TLookupText text;
    EXPECT_FALSE(ReadLookupText(c.bytes, "t.txt", false, text)) << c.bytes;
    EXPECT_EQ(Err.CalcErrorCode, c.code) << c.bytes;
    EXPECT_EQ(GetMessageText(c.code), c.message) << c.bytes;
    ClearError();
  }
  TLookupText text;
  EXPECT_FALSE(ReadLookupText(std::string(32768, ',') + "\r\n", "t.csv", true, text));
  EXPECT_EQ(GetMessageText(Err.CalcErrorCode),
            "t.csv was not read: its table would have more than 32767 columns, and a Lookup table has at most 32767.");
  ClearError();
  ASSERT_TRUE(ReadLookupText(std::string(32767, ',') + "\r\n", "t.csv", true, text));
  EXPECT_EQ(text.Columns.size(), 32767u);
}

// Cells as the table functions see them in a file they name: the same text
// as the window shows, with no name or format.
std::vector<std::vector<std::string>> CellsOfFile(const TLookupFile& file) {
  std::vector<std::vector<std::string>> cells;
  for (const TLookupColumn& c : file.Columns) {
    std::vector<std::string> seen;
    for (const Extended v : c.Values)
      seen.push_back(v == EmptyValue ? ""
                     : c.Style == 4  ? "'" + WholeStringValue(static_cast<int32_t>(v)) + "'"
                                     : std::to_string(static_cast<double>(v)));
    cells.push_back(seen);
  }
  return cells;
}

std::vector<std::vector<std::string>> CellsOf(const std::vector<Column>& columns) {
  std::vector<std::vector<std::string>> cells;
  for (const Column& c : columns) cells.push_back(c.Cells);
  return cells;
}

// The oddest legal content through every writer of a Lookup table and back
// through both readers: the window's and that of a call naming the file.
// What a form cannot hold is refused by name and the old file stays.
TEST_F(LookupFilesTest, OddCellsComeBackThroughEveryWriterAndReader) {
  const std::string longText = std::string(279, 'x') + "\xC3\xA9nd of 300 characters";
  ASSERT_EQ(TextCharacterCount(longText), 300u);
  const std::vector<std::string> texts = {
      "O'Neil", "tab\there, comma; semi", "caf\xC3\xA9 \xC3\x84rger 'q'", longText, "", "42"};
  const Extended numbers[] = {1.5L, -2.25E-300L, 1.25E4000L, -6.5E-4000L, EmptyValue, 0};
  auto build = [&](const std::string& fourth) {
    Tables = TTableState{};
    ASSERT_TRUE(NewTable(tkLookup, 6, 3, "Source"));
    TTableEntry& t = *Tables.Display(tkLookup).Shown;
    const struct {
      const char* header;
      uint8_t style, digits;
    } formats[] = {{"Name", 4, 0}, {"Value\r[kPa]", 0, 8}, {"Code", 4, 0}};
    for (int c = 0; c < 3; ++c) {
      t.Columns[c]->Header = formats[c].header;
      t.Columns[c]->FormatStyle = formats[c].style;
      t.Columns[c]->FormatDigits = formats[c].digits;
      t.Columns[c]->IsString = formats[c].style == 4;
    }
    for (int r = 0; r < 6; ++r) {
      const std::string text = r == 3 ? fourth : texts[r];
      t.Columns[0]->Values[r] = text.empty() ? EmptyValue : StoreStringValue(text);
      t.Columns[1]->Values[r] = numbers[r];
      // Text that a number could be read from, and a column mostly empty.
      t.Columns[2]->Values[r] = r == 1 ? StoreStringValue("9.5") : r == 2 ? StoreStringValue(" lead") : EmptyValue;
    }
  };
  for (const char* ext : {".txt", ".csv", ".lkt"}) {
    build(longText);
    const std::string name = std::string("odd") + ext;
    const std::string path = folder.Path(name);
    if (std::string(ext) == ".lkt") {
      // A cell's text has a length byte: 300 characters are refused by name.
      folder.Write(name, "old");
      ClearError();
      EXPECT_FALSE(SaveLookupTableFile(path));
      ASSERT_EQ(ui.boxes.size(), 1u);
      EXPECT_EQ(ui.boxes[0].text,
                "odd.lkt was not saved: the length of the text in row 4, column 1 of the Lookup table Source is "
                "300, and the file can hold at most 255.  Nothing was written.");
      EXPECT_EQ(folder.Read(name), "old");
      ui.boxes.clear();
      ClearError();
      build(longText.substr(0, 255));
    }
    const std::vector<Column> expected = Shown();
    ASSERT_TRUE(SaveLookupTableFile(path)) << name;
    ASSERT_EQ(OpenLookupTableFile(path), 0) << name << " " << GetMessageText(Err.CalcErrorCode);
    ASSERT_EQ(Err.CalcErrorCode, 0) << name;
    ASSERT_EQ(Tables.Display(tkLookup).Shown->Name, "odd") << name;
    const std::vector<Column> back = Shown();
    if (std::string(ext) == ".csv") {
      EXPECT_EQ(CellsOf(back), CellsOf(expected)) << name;
    } else {
      EXPECT_EQ(back, expected) << name;
    }
    LookupFiles = TLookupFileState{};
    TLookupFile* file = nullptr;
    ASSERT_GT(OpenLookupSource(path, &file), 0) << name << " " << GetMessageText(Err.CalcErrorCode);
    EXPECT_EQ(CellsOfFile(*file), CellsOf(expected)) << name;
    EXPECT_TRUE(ui.boxes.empty()) << name;
  }
  // The model file stores the same body.
  build(longText);
  folder.Write("odd.kyv", "old");
  EXPECT_FALSE(SaveModelFile(folder.Path("odd.kyv"), false, false, false));
  EXPECT_EQ(folder.Read("odd.kyv"), "old");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("the length of the text in row 4, column 1 of the Lookup table Source is 300"),
            std::string::npos)
      << ui.boxes[0].text;
  ui.boxes.clear();
  build(longText.substr(0, 255));
  const std::vector<Column> expected = Shown();
  Save("odd.kyv");
  Open("odd.kyv");
  EXPECT_EQ(Shown(), expected);
}

// A text whose Windows-1252 bytes happen to be UTF-8 ("\xC3\xA9t\xC3\xA9", read
// from a Windows-1252 file) comes back as itself through both readers, and a
// second save writes the same bytes: before, the file read back as "\xE9t\xE9".
TEST_F(LookupFilesTest, TextThatLooksLikeUtf8ComesBackAsItselfAndSavesAlike) {
  const std::string text = "\xC3\xA9t\xC3\xA9";
  for (const char* name : {"u.txt", "u.csv"}) {
    Tables = TTableState{};
    ASSERT_TRUE(NewTable(tkLookup, 1, 1, "Source"));
    TTableColumn& column = *Tables.Display(tkLookup).Shown->Columns[0];
    column.FormatStyle = 4;
    column.IsString = 1;
    column.Values[0] = StoreStringValue(text);
    const std::vector<Column> expected = Shown();
    ASSERT_TRUE(SaveLookupTableFile(folder.Path(name))) << name;
    const std::string first = folder.Read(name);
    ASSERT_EQ(OpenLookupTableFile(folder.Path(name)), 0) << name;
    EXPECT_EQ(CellsOf(Shown()), CellsOf(expected)) << name;
    ASSERT_TRUE(SaveLookupTableFile(folder.Path(name))) << name;
    EXPECT_EQ(folder.Read(name), first) << name;
    LookupFiles = TLookupFileState{};
    TLookupFile* file = nullptr;
    ASSERT_GT(OpenLookupSource(folder.Path(name), &file), 0) << name;
    EXPECT_EQ(CellsOfFile(*file), CellsOf(expected)) << name;
  }
}

// Saving a table of empty cells writes each as the empty value, as fast as
// a filled one (each was formatted anew, 16 µs apiece): the text is that of
// the plain formatting of the empty value, under either decimal separator.
TEST_F(LookupFilesTest, EmptyCellsAreWrittenAsTheEmptyValueIsFormatted) {
  for (const char separator : {'.', ','}) {
    SetDecimalSeparator(separator);
    Tables = TTableState{};
    ASSERT_TRUE(NewTable(tkLookup, 2, 2, "Source"));
    Tables.Display(tkLookup).Shown->Columns[0]->Values[1] = 2.5L;
    const std::string empty = FormatNumber(PackDisplayFormat(0, 8), EmptyValue);
    const std::string two = FormatNumber(PackDisplayFormat(0, 8), 2.5L);
    const std::string list(1, Chars.ListSeparator);
    const std::string text = LookupTableText(*Tables.Display(tkLookup).Shown, true);
    EXPECT_EQ(text, empty + list + empty + list + "\r\n" + two + list + empty + list + "\r\n")
        << separator;
  }
  SetDecimalSeparator('.');
}

// A value that is no number, or a text with a line end in it, cannot be
// written in a text form: the save is refused by the cell and the old file
// stays.
TEST_F(LookupFilesTest, CellsTheTextFormsCannotHoldAreRefusedByName) {
  const struct {
    bool text;
    const char* what;
  } cases[] = {{false, "a value that is not a number"}, {true, "a line end"}};
  for (const auto& c : cases) {
    for (const char* name : {"bad.txt", "bad.csv"}) {
      Tables = TTableState{};
      ASSERT_TRUE(NewTable(tkLookup, 2, 2, "Bad"));
      TTableColumn& column = *Tables.Display(tkLookup).Shown->Columns[1];
      column.IsString = c.text;
      column.FormatStyle = c.text ? 4 : 0;
      column.Values[1] = c.text ? StoreStringValue("two\r\nlines") : std::numeric_limits<Extended>::quiet_NaN();
      folder.Write(name, "old");
      ui.boxes.clear();
      EXPECT_FALSE(SaveLookupTableFile(folder.Path(name))) << name;
      EXPECT_EQ(folder.Read(name), "old") << name;
      ASSERT_EQ(ui.boxes.size(), 1u) << name;
      EXPECT_EQ(ui.boxes[0].text, std::string(name) + " was not saved: row 2, column 2 of the Lookup table Bad holds " +
                                      c.what + ", which the file cannot hold.  Nothing was written.");
      ClearError();
    }
  }
  ui.boxes.clear();
}

// The export file holds no strings: the save keeps the form and says so
// (812) once, for the first column of strings, and the file reads back with
// the numbers written in their place (813); every number and empty cell
// comes back as it was.
TEST_F(LookupFilesTest, OddCellsGoThroughTheExportFileAsItsWarningsSay) {
  const Extended numbers[] = {1.5L, -2.25E-300L, 1.25E4000L, -6.5E-4000L, EmptyValue, 0};
  ASSERT_TRUE(NewTable(tkLookup, 6, 3, "Source"));
  TTableEntry& t = *Tables.Display(tkLookup).Shown;
  const char* headers[] = {"Name", "Value\r[kPa]", "Code"};
  for (int c = 0; c < 3; ++c) {
    t.Columns[c]->Header = headers[c];
    t.Columns[c]->FormatStyle = c == 1 ? 0 : 4;
    t.Columns[c]->FormatDigits = 8;
    t.Columns[c]->IsString = c != 1;
  }
  const std::vector<std::string> texts = {
      "O'Neil", "tab\there, comma; semi", "caf\xC3\xA9 \xC3\x84rger 'q'", std::string(300, 'x'), "",
      "42"};
  std::vector<Extended> stringNumbers;
  for (int r = 0; r < 6; ++r) {
    t.Columns[0]->Values[r] = texts[r].empty() ? EmptyValue : StoreStringValue(texts[r]);
    stringNumbers.push_back(t.Columns[0]->Values[r]);
    t.Columns[1]->Values[r] = numbers[r];
    t.Columns[2]->Values[r] = r == 1 ? StoreStringValue("9.5") : EmptyValue;
  }
  const std::vector<Extended> codes = t.Columns[2]->Values;
  ui.boxes.clear();
  ASSERT_TRUE(SaveModelFile(folder.Path("odd.xpt"), false, false, false));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "The strings of column Name of the Lookup table are written to odd.xpt as numbers: an export file "
            "holds no strings, and they are read back as numbers.");
  ui.boxes.clear();
  ASSERT_EQ(Open("odd.xpt"), 0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "Column Name of the Lookup table in odd.xpt holds numbers in place of strings: an export file holds "
            "no strings.");
  ASSERT_EQ(Tables.List(tkLookup).size(), 1u);
  const TTableEntry& back = *Tables.List(tkLookup)[0];
  ASSERT_EQ(back.Columns.size(), 3u);
  EXPECT_EQ(back.Columns[1]->Header, "Value\r[kPa]");
  for (int r = 0; r < 6; ++r) {
    SCOPED_TRACE(r);
    EXPECT_FALSE(back.Columns[0]->IsString);
    EXPECT_EQ(back.Columns[0]->Values[r], stringNumbers[r]);
    EXPECT_EQ(back.Columns[1]->Values[r], numbers[r]);
    EXPECT_EQ(back.Columns[2]->Values[r], codes[r]);
  }
  ui.boxes.clear();
}

// What $EXPORT writes of string variables with the oddest legal text, and of
// extreme numbers, reads back through both readers of each text form: the
// Lookup window's and that of a call naming the file.
TEST_F(LookupFilesTest, ExportedTextAndNumbersComeBackThroughBothReaders) {
  const std::vector<std::string> texts = {"O'Neil",
                                          "tab\there, comma; semi",
                                          "caf\xC3\xA9 \xC3\x84rger 'q'",
                                          std::string(279, 'x') + "\xC3\xA9nd of 300 characters",
                                          "42",
                                          ""};
  const Extended numbers[] = {1.5L, -2.25E-300L, 1.25E4000L, -6.5E-4000L, 0};
  std::string names;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string name = "s" + std::to_string(k) + "$";
    TVariableRecord& v = Main().Variable(AddVariable(name));
    v.IsString = true;
    v.Order = 1;
    v.Value = StoreStringValue(texts[k]);
    names += " " + name;
  }
  for (std::size_t k = 0; k < std::size(numbers); ++k) {
    const std::string name = "x" + std::to_string(k);
    TVariableRecord& v = Main().Variable(AddVariable(name));
    v.Order = 1;
    v.Value = numbers[k];
    names += " " + name;
  }
  for (const char* name : {"out.txt", "out.csv"}) {
    SCOPED_TRACE(name);
    CompileRequests.ExportRequests = {"'" + folder.Path(name) + "'" + names};
    Tables = TTableState{};
    ClearError();
    RunExportDirective(0);
    ASSERT_LE(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
    std::vector<std::vector<std::string>> expected;
    for (const std::string& text : texts) expected.push_back({"'" + text + "'"});
    for (const Extended n : numbers) expected.push_back({std::to_string(static_cast<double>(n))});
    ASSERT_EQ(OpenLookupTableFile(folder.Path(name)), 0) << GetMessageText(Err.CalcErrorCode);
    ASSERT_EQ(Err.CalcErrorCode, 0);
    EXPECT_EQ(CellsOf(Shown()), expected);
    // The numbers exactly, beyond what the text of a double shows.
    const TTableEntry& shown = *Tables.Display(tkLookup).Shown;
    for (std::size_t k = 0; k < std::size(numbers); ++k)
      EXPECT_EQ(shown.Columns[texts.size() + k]->Values[0], numbers[k]) << k;
    LookupFiles = TLookupFileState{};
    TLookupFile* file = nullptr;
    ASSERT_GT(OpenLookupSource(folder.Path(name), &file), 0) << GetMessageText(Err.CalcErrorCode);
    EXPECT_EQ(CellsOfFile(*file), expected);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  }
  CompileRequests.ExportRequests.clear();
}

}  // namespace
}  // namespace kyv::testing
