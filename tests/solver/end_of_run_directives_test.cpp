// The Integral table set-up of $INTEGRALTABLE and the index ranges that
// $EXPORT and $INTEGRALTABLE share.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "compiler/compile_fixture.h"
#include "compiler/directives.h"
#include "core/errors.h"
#include "core/file_question.h"
#include "model/compile_state.h"
#include "solver/end_of_run_directives.h"
#include "tables/table_model.h"

namespace kyv::testing {
namespace {

// Drives the handlers of $INTEGRALTABLE, $EXPORT and $SAVELOOKUP directly and looks at what they
// leave behind. A model is compiled with Check, a request is put into CompileRequests by hand or
// comes from a directive in the text, and the handler then runs on that shared state. Results are
// read from the integration slot, Tables, the message boxes, Err or the files written. This state
// outlives a single case, so loops reset the parts they measure before each run.
class EndOfRunTest : public CompileTest {
 protected:
  // Compiles the text, makes t the first integration variable and sets up
  // the table the request asks for; the slot.
  TIntegrationVariable& SetUp(const std::string& text, const std::string& request) {
    Check(text);
    // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
    // in a function that returns a reference.
    EXPECT_EQ(Err.CalcErrorCode, 0);
    TIntegrationVariable& slot = Main().IntegrationVariables[0];
    // Cases of one loop share this slot, so it is emptied first; columns or an increment of the
    // previous request would otherwise mix with the new ones.
    slot = TIntegrationVariable{};
    slot.VariableIndex = FindVariableIndex("t");
    CompileRequests.IntegralTableRequest = request;
    // Boxes are dropped after the compile, so what the tests count comes from the table set-up
    // alone.
    ui.boxes.clear();
    SetUpIntegralTable();
    return slot;
  }
  std::vector<std::string> ColumnNames(const TIntegrationVariable& slot) {
    std::vector<std::string> names;
    // Columns holds variable indexes, not names; they are turned into names in their stored order,
    // so a comparison also checks the order of the columns.
    for (int16_t index : slot.Columns) names.push_back(Main().Variable(index).Name);
    return names;
  }
  // Serves three kinds of request: dt is an increment given by name, n an upper bound given by
  // name, and Y a 2 by 2 array for ranges to expand over.
  static constexpr const char* kModel =
      "t = 0\r\ndt = 0.5\r\nY[1,1]=1\r\nY[1,2]=2\r\nY[2,1]=3\r\nY[2,2]=4\r\nx = 1\r\nn = 2";
};

TEST_F(EndOfRunTest, IntegralTableTakesColumnsAndIncrement) {
  // In a range the last index runs fastest, so Y[1..2,1..2] gives Y[1,1], Y[1,2], Y[2,1], Y[2,2].
  // With n = 2, Y[1..n,2] gives Y[1,2] and Y[2,2]. A request without a colon leaves the increment
  // 0, and a blank separates columns as well as a comma does.
  struct Case {
    const char* request;
    long double increment;
    std::vector<std::string> columns;
  } cases[] = {
      {"t:0.25, Y[1..2,1..2]", 0.25L, {"t", "Y[1,1]", "Y[1,2]", "Y[2,1]", "Y[2,2]"}},
      {"t, x, Y[2,1]", 0, {"t", "x", "Y[2,1]"}},
      {"t:dt x", 0.5L, {"t", "x"}},
      {"t:0.1, Y[1..n,2]", 0.1L, {"t", "Y[1,2]", "Y[2,2]"}},
  };
  for (const Case& c : cases) {
    Tables.TableCols[tkIntegral] = 0;
    TIntegrationVariable& slot = SetUp(kModel, c.request);
    EXPECT_TRUE(ui.boxes.empty()) << c.request;
    // The comparison is exact, so 0.1 must be read in full long double precision; a value that
    // passed through double would differ where long double is wider.
    EXPECT_EQ(slot.OutputIncrement, c.increment) << c.request;
    EXPECT_EQ(ColumnNames(slot), c.columns) << c.request;
    // ColumnCount is one less than the number of columns, while TableCols counts them all: "t, x,
    // Y[2,1]" gives 2 and 3.
    EXPECT_EQ(slot.ColumnCount + 1, static_cast<int32_t>(c.columns.size())) << c.request;
    EXPECT_EQ(Tables.TableCols[tkIntegral], static_cast<int32_t>(c.columns.size())) << c.request;
  }
}

TEST_F(EndOfRunTest, IntegralTableProblemsShowTheirMessageAndMakeNoTable) {
  // Each row fails for its own reason: dt is tied to x in a simultaneous pair and has no value of
  // its own, x is not the variable SetUp put into the slot, and "t:0.5" lists no column after the
  // increment.
  struct Case {
    const char* model;
    const char* request;
    const char* message;
  } cases[] = {
      {"t = 0\r\ndt = x\r\nx + dt = 1", "t:dt, x",
       "dt is not a legal integration table output increment.  An Integral Table will not be "
       "created."},
      {kModel, "x:0.5, t",
       "x must be an integration variable in the equation-based integral. An Integral Table will "
       "not be created."},
      {kModel, "t:0.5", "Syntax error in the $IntegralTable directive."},
  };
  for (const Case& c : cases) {
    Tables.TableCols[tkIntegral] = 0;
    SetUp(c.model, c.request);
    // Fatal, since the next line reads boxes[0].
    ASSERT_EQ(ui.boxes.size(), 1u) << c.request;
    EXPECT_EQ(ui.boxes[0].text, c.message) << c.request;
    EXPECT_EQ(Tables.TableCols[tkIntegral], 0) << c.request;
    Err.CalcErrorCode = 0;
  }
}

TEST_F(EndOfRunTest, IndexRangesReadBoundsOrReportWhyNot) {
  // A single index beside a range counts as a range of one: "1..2,4]" gives lower 1,4 and upper
  // 2,4. A lone "2]" with no range at all is error 3, and a missing closing bracket is accepted.
  struct Case {
    const char* text;
    int32_t error, count;
    std::vector<int32_t> lower, upper;
  } cases[] = {
      {"1..3]", 0, 1, {1}, {3}},
      {"1..2,4]", 0, 2, {1, 4}, {2, 4}},
      {"2,1..n]", 0, 2, {2, 1}, {2, 2}},
      {"1..2.5]", 265, 1, {1}, {0}},
      {"1..x]", 265, 1, {1}, {0}},
      {"2]", 3, 0, {}, {}},
      {"1..3,4", 0, 2, {1, 4}, {3, 4}},
  };
  // n is a plain constant and can be a bound. Solving would give x = 3 - 2 = 1, yet "1..x]" is
  // refused with 265, because x follows only from other equations.
  Check("n = 2\r\nx + n = y\r\ny = 3");
  for (const Case& c : cases) {
    Err.CalcErrorCode = 0;
    int32_t count = 0;
    std::vector<int32_t> lo, hi;
    ParseIndexRanges(c.text, count, lo, hi);
    EXPECT_EQ(Err.CalcErrorCode, c.error) << c.text;
    // Count and bounds are compared for successful rows alone; what a failed parse leaves in them
    // is not laid down here.
    if (c.error == 0) {
      EXPECT_EQ(count, c.count) << c.text;
      EXPECT_EQ(lo, c.lower) << c.text;
      EXPECT_EQ(hi, c.upper) << c.text;
    }
  }
  Err.CalcErrorCode = 0;
}

// A column's name is found whole whatever its script: twenty letters of
// two to four bytes each are a name of 22 characters.
TEST_F(EndOfRunTest, IntegralTableFindsANameOfLettersBeyondAscii) {
  // In UTF-8 these letters take 2, 2, 3 and 4 bytes, so the names are 42, 42, 62 and 82 bytes
  // long. The last letter also lies beyond the 16-bit range.
  for (const std::string letter : {"\u03B8", "\u0436", "\u6E29", "\U00010428"}) {
    std::string name = "x_";
    for (int i = 0; i < 20; ++i) name += letter;
    Tables.TableCols[tkIntegral] = 0;
    TIntegrationVariable& slot = SetUp("t = 0\r\n" + name + " = 1", "t, " + name);
    EXPECT_TRUE(ui.boxes.empty()) << name;
    EXPECT_EQ(ColumnNames(slot), (std::vector<std::string>{"t", name})) << name;
  }
}

TEST_F(EndOfRunTest, ExportRefusesOtherFileKindsAndUnknownFileVariables) {
  Check("x = 1");
  struct Case {
    const char* request;
    int32_t error;
    const char* text;
  } cases[] = {
      {"'out.xls' x", 565,
       "The filename extension in the $Export directive must be .TXT or .CSV. Excel can read .CSV "
       "files. Header information is provided in the .TXT file so it can be opened as a Lookup "
       "file."},
      {"name$ x", 566, "name$ is not a valid filename.  The $Export directive has been aborted."},
  };
  for (const Case& c : cases) {
    Err.CalcErrorCode = 0;
    CompileRequests.ExportRequests = {c.request};
    RunExportDirective(0);
    EXPECT_EQ(Err.CalcErrorCode, c.error) << c.request;
    // GetMessageText is given just the number, so the name$ in the text of 566 comes from state
    // the run left; read it before another error is set.
    EXPECT_EQ(GetMessageText(c.error), c.text) << c.request;
  }
  Err.CalcErrorCode = 0;
}

// A file that cannot be written is refused with the reason the file system
// gives: a name that is a link to a folder, a folder that is not there.
TEST_F(EndOfRunTest, ExportSaysWhyTheFileWasNotWritten) {
  Check("x = 1");
  // The process number keeps test processes running at the same time out of each other's folders.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kyv-export-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "folder");
  // The link ends in .txt so that the request passes the extension check and fails at the writing
  // itself.
  std::filesystem::create_directory_symlink(dir / "folder", dir / "link.txt");
  struct Case {
    std::string file, text;
  } cases[] = {
      {(dir / "link.txt").string(), "The name is that of a folder, not of a file."},
      {(dir / "none" / "out.txt").string(), "The file or a folder of its path was not found."},
  };
  for (const Case& c : cases) {
    Err.CalcErrorCode = 0;
    CompileRequests.ExportRequests = {"'" + c.file + "' x"};
    RunExportDirective(0);
    // The reason is put together at run time, so it is compared with Err.CalcErrorText and not
    // with a numbered message.
    EXPECT_EQ(Err.CalcErrorCode, kErrComposed) << c.file;
    EXPECT_EQ(Err.CalcErrorText, c.text + "  File: " + c.file);
  }
  // Nothing may have been written through the link into the folder it points to.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
  Err.CalcErrorCode = 0;
  std::filesystem::remove_all(dir);
}

TEST_F(EndOfRunTest, SaveLookupWritesTheNamedTableInTheFormItsNameAsks) {
  auto table = std::make_unique<TTableEntry>();
  table->Name = "Fans";
  table->RowCount = 3;
  // The carriage return parts name and unit in the header; the text file must show it as a blank,
  // since a raw one would break the header line.
  const char* headers[] = {"x", "y\r[m]"};
  const uint8_t styles[] = {1, 3};
  const uint8_t digits[] = {2, 4};
  for (int c = 0; c < 2; ++c) {
    auto column = std::make_unique<TTableColumn>();
    column->Header = headers[c];
    column->FormatStyle = styles[c];
    column->FormatDigits = digits[c];
    // The fourth value lies beyond RowCount = 3 and must not reach the files; the third shows how
    // an empty cell is written.
    column->Values = {1.0L + c, 2.5L, EmptyValue, EmptyValue};
    table->Columns.push_back(std::move(column));
  }
  Tables.List(tkLookup).push_back(std::move(table));
  Tables.Display(tkLookup).Shown = Tables.List(tkLookup)[0].get();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kyv-savelookup-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto read = [&](const char* name) {
    // Binary mode keeps each line end as it was written, so the \r\n pairs can be compared.
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  CompileRequests.SaveLookupRequested = true;
  CompileRequests.SaveLookupRequests = {{(dir / "fans.txt").string(), 0},
                                        {(dir / "fans.csv").string(), 0}};
  RunSaveLookupDirective();
  const std::string empty = "9.99000000E+3998";
  // The first line holds the 3 rows and the 2 columns, the latter with a minus sign. Then comes
  // one line per column: style 1 with 2 digits is F2, style 3 with 4 digits is A4. The values
  // themselves ignore these formats, and a separator follows the last one too.
  EXPECT_EQ(read("fans.txt"), "3 -2\r\nF2 x\r\nA4 y [m]\r\n"
                              "1.00000000E+00\t2.00000000E+00\t\r\n"
                              "2.50000000E+00\t2.50000000E+00\t\r\n" +
                                  empty + "\t" + empty + "\t\r\n");
  // The .csv form has the same rows but none of the header lines.
  EXPECT_EQ(read("fans.csv"), "1.00000000E+00,2.00000000E+00,\r\n"
                              "2.50000000E+00,2.50000000E+00,\r\n" +
                                  empty + "," + empty + ",\r\n");
  std::filesystem::remove_all(dir);
  Tables.List(tkLookup).clear();
  // Shown is a plain pointer to a table the list owned, so it must not stay set once the list is
  // cleared.
  Tables.Display(tkLookup).Shown = nullptr;
}

TEST_F(EndOfRunTest, SaveLookupWithAQuestionMarkAsksForTheFileAndWritesItIntoTheLine) {
  auto table = std::make_unique<TTableEntry>();
  table->Name = "Fans";
  table->RowCount = 1;
  auto column = std::make_unique<TTableColumn>();
  column->Header = "x";
  column->Values = {0, 1.5L};
  table->Columns.push_back(std::move(column));
  Tables.List(tkLookup).push_back(std::move(table));
  Tables.Display(tkLookup).Shown = Tables.List(tkLookup)[0].get();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kyv-asklookup-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "out.csv").string();
  std::vector<TFileQuestion> asked;
  std::string answer = out;
  // The hook holds references to asked and answer, so it has to be removed before this test
  // returns.
  FileQuestionHook = [&](const TFileQuestion& q) {
    asked.push_back(q);
    return answer;
  };

  ASSERT_NE(Check("x = 1\r\n$SAVELOOKUP 'Fans' ? {keep}"), "") << LastBox();
  // Set by hand so that the check after the run can see it fall to false.
  Compile.EquationsCompiled = true;
  RunSaveLookupDirective();
  EXPECT_FALSE(Compile.EquationsCompiled);  // the next solve reads the new line
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Title, "Save Lookup File");
  EXPECT_EQ(asked[0].DefaultExt, "LKT");
  EXPECT_EQ(asked[0].Filter, kLookupFileFilter);
  EXPECT_TRUE(asked[0].Save);
  EXPECT_TRUE(std::filesystem::exists(out));
  // Just the question mark is replaced, by the quoted path; the table name and the trailing
  // comment stay.
  EXPECT_EQ(doc.LineText(1), "$SAVELOOKUP 'Fans' '" + out + "' {keep}");
  // The next run saves without asking.
  std::filesystem::remove(out);
  ASSERT_NE(Check(doc.Text()), "") << LastBox();
  RunSaveLookupDirective();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(out));

  // Cancel ends the whole run: the entry after it is not saved either; with
  // nobody at the screen nothing is asked and nothing saved.
  const std::string later = (dir / "later.txt").string();
  for (bool macro : {false, true}) {
    // An empty answer stands for Cancel.
    answer.clear();
    ASSERT_NE(Check("x = 1\r\n$SAVELOOKUP 'Fans' ?\r\n$SAVELOOKUP 'Fans' '" + later + "'"), "");
    Automation.MacroRunning = macro;
    RunSaveLookupDirective();
    EXPECT_FALSE(std::filesystem::exists(later)) << macro;
    EXPECT_EQ(doc.LineText(1), "$SAVELOOKUP 'Fans' ?") << macro;
  }
  // One question from the first run and one from the cancelled run; the macro pass adds none.
  EXPECT_EQ(asked.size(), 2u);

  FileQuestionHook = nullptr;
  Automation.MacroRunning = false;
  std::filesystem::remove_all(dir);
  Tables.List(tkLookup).clear();
  Tables.Display(tkLookup).Shown = nullptr;
}

}  // namespace
}  // namespace kyv::testing
