// $IMPORT from files and the clipboard, $COMMON in a Module, and the
// Diagram's input fields and drop-down lines at the start of a compile.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compile_fixture.h"
#include "core/errors.h"
#include "core/string_values.h"
#include "diagram/diagram_model.h"
#include "model/routines.h"
#include "model/solve_state.h"

namespace kyv::testing {
namespace {

// Compiles short texts whose variables get values from outside their own equations: a data file,
// the clipboard, the main program's variables linked into a Module or Function, or Diagram fields.
// A test sets up that source and passes the text to Check, then reads the outcome from the global
// model and error state through Var, Value and Err. Data files go into a temporary directory that
// lasts for one test.
class CommonImportTest : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    // The process id keeps test processes running side by side out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("kyv-import-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // Diagram is a global that outlives the fixture, so shown fields would otherwise reach the
    // next test's compile.
    ResetDiagram();
    std::filesystem::remove_all(dir_);
    CompileTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_ / name;
    // Binary mode keeps "\r\n" byte for byte where text mode would expand "\n". The temporary
    // stream closes at the end of this statement, so the file is complete before the compile opens
    // it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // A missing variable gives -1, so a comparison fails instead of dereferencing null. For a string
  // variable the number is what GetStringValue turns into text.
  long double Value(const std::string& name) { return Var(name) ? Var(name)->Value : -1; }

  std::filesystem::path dir_;
};

TEST_F(CommonImportTest, ImportFixesTheListedVariablesFromAFile) {
  struct Case {
    const char* bytes;
  } cases[] = {{"300\t101.3\t2.5\r\n"}, {"300\r\n101.3\r\n2.5\r\n"}, {"300, 101.3 2.5"}};
  for (const Case& c : cases) {
    const std::string path = Write("INLET.TXT", c.bytes);
    ASSERT_NE(Check("$IMPORT '" + path + "' T_in P_in m_dot\r\ny = T_in + P_in + m_dot"), "")
        << c.bytes << LastBox();
    EXPECT_EQ(Value("T_in"), 300);
    // 101.3 has no exact binary form, so the L suffix matters where long double is wider than
    // double; 300 and 2.5 are exact.
    EXPECT_EQ(Value("P_in"), 101.3L);
    EXPECT_EQ(Value("m_dot"), 2.5L);
    EXPECT_EQ(Var("m_dot")->Order, kOrderFixed);
  }
}

TEST_F(CommonImportTest, ImportProblemsNameWhatWentWrong) {
  const std::string three = Write("three.txt", "1 2 3\r\n");
  const std::string bad = Write("bad.txt", "1 2x\r\n");
  struct Case {
    std::string line;
    std::string clipboard;
    int32_t error;
    // Left empty, only the error code is compared.
    std::string text;
  } cases[] = {
      {"$IMPORT 'INLET.TXT' T_in", "", 374, "File INLET.TXT was not found."},
      {"$IMPORT CLIPBOARD T_in", "", 653, "There is no text information on the clipboard."},
      {"$IMPORT '" + three + "' a b c d", "", 654,
       "End of data encountered while reading " + three + "."},
      {"$IMPORT '" + bad + "' a b", "", 370, ""},
      {"$IMPORT f$ a", "", 566, "f$ is not a valid filename.  The $Import directive has been aborted."},
  };
  for (const Case& c : cases) {
    ui.clipboard = c.clipboard;
    Check(c.line + "\r\nx = 1");
    EXPECT_EQ(Err.CalcErrorCode, c.error) << c.line;
    if (!c.text.empty()) {
      EXPECT_EQ(GetMessageText(c.error), c.text) << c.line;
    }
  }
}

TEST_F(CommonImportTest, ImportFromTheClipboardReadsStringsAndRanges) {
  // Values run on across the line break: m$ takes 'Steel', x[1] and x[2] take 1 and 2, and x[3]
  // takes the 3 on the second line.
  ui.clipboard = "'Steel' 1 2\r\n3\r\n";
  ASSERT_NE(Check("$IMPORT CLIPBOARD m$ x[1..3]\r\ny = x[1] + x[2] + x[3]"), "") << LastBox();
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(Value("m$"))), "Steel");
  EXPECT_EQ(Value("x[1]"), 1);
  EXPECT_EQ(Value("x[3]"), 3);
}

TEST_F(CommonImportTest, CommonMustComeFirstInAModule) {
  Check("MODULE m(a:b)\r\nb = a*2\r\n$COMMON g\r\nEND\r\nCALL m(1:z)\r\ng = 1");
  EXPECT_EQ(Err.CalcErrorCode, 252);
  EXPECT_EQ(GetMessageText(252), "$COMMON statements must precede all other equations in Module m.");
  Err.CalcErrorCode = 0;
  Check("MODULE m(a:b)\r\n$COMMON g, h[1..2,1..2]\r\nb = a*2\r\nEND\r\nCALL m(1:z)\r\ng = 1");
  EXPECT_EQ(Err.CalcErrorCode, 0) << LastBox();
  TProgramUnit* unit = Model.ProgramUnitList.size() > 1 ? Model.ProgramUnitList[1].get() : nullptr;
  ASSERT_NE(unit, nullptr);
  std::vector<std::string> linked;
  for (int16_t index : unit->CommonVariables) {
    const TVariableRecord& v = unit->Variable(index);
    linked.push_back(v.Name);
    EXPECT_EQ(v.Order, kOrderFixed);
    // CommonSource indexes the main program's variables, not the Module's own.
    EXPECT_EQ(Main().Variable(v.CommonSource).Name, v.Name);
  }
  // The range h[1..2,1..2] expands with its last subscript running fastest, giving four links
  // after g.
  EXPECT_EQ(linked, (std::vector<std::string>{"g", "h[1,1]", "h[1,2]", "h[2,1]", "h[2,2]"}));
}

TEST_F(CommonImportTest, CommonInAFunctionMakesOneLinkedLocalPerName) {
  ASSERT_NE(Check("FUNCTION f(a)\r\n$COMMON g\r\n$COMMON g, h\r\nf := a + g + h\r\nEND\r\n"
                  "g = 5\r\nh = 1"),
            "")
      << LastBox();
  const TRoutineRecord* f = Routine(1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->UsesCommon, 1);
  std::vector<std::pair<std::string, int32_t>> linked;
  // A negative LocalNumber marks a link, and its magnitude is the main program's index: index 3 is
  // stored as -3. Naming g in both $COMMON lines still gives one entry.
  for (const auto& local : f->Locals)
    if (local->LocalNumber < 0) linked.emplace_back(local->Name, local->LocalNumber);
  EXPECT_EQ(linked, (std::vector<std::pair<std::string, int32_t>>{
                        {"g", -FindVariableIndex("g")}, {"h", -FindVariableIndex("h")}}));
}

TEST_F(CommonImportTest, DiagramFieldsFixTheirVariablesAndQueueDropDownStatements) {
  // This first compile creates x and mat$, whose indexes the fields below need.
  ASSERT_NE(Check("x + k = 1\r\nmat$ = 'Iron'"), "");
  Diagram.Shown = true;
  TDiagramTextItem field;
  field.Kind = dkInput;
  field.VarIndex = static_cast<int16_t>(FindVariableIndex("x"));
  field.Value = 4;
  TDiagramTextItem list;
  list.Kind = dkInput;
  list.VarIndex = static_cast<int16_t>(FindVariableIndex("mat$"));
  list.DropDown = TDropDown{0, {"Steel // k=45; rho=7850;c =? 3"}};
  Diagram.TextItems = {field, list};
  ASSERT_NE(Check("x + k = 1"), "") << LastBox();
  EXPECT_EQ(Value("x"), 4);
  EXPECT_EQ(Var("x")->Order, kOrderFixed);
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(Value("mat$"))), "Steel // k=45; rho=7850;c =? 3");
  EXPECT_EQ(Value("rho"), 7850);
  EXPECT_EQ(Var("c"), nullptr);  // "=?" lines are not compiled

  // Two fields for one variable stop the compile with 177 naming it.
  Diagram.TextItems = {field, field};
  EXPECT_EQ(Check("x + k = 1"), "");
  EXPECT_EQ(LastBox(), GetMessageText(177));
  EXPECT_NE(LastBox().find("x has already been specified"), std::string::npos);

  // Without the window's inputs in use nothing is fixed.
  Solver.UseDiagramInput = false;
  // Both x fields are still in TextItems and would raise 177 again if they were read.
  ASSERT_NE(Check("x = 1"), "");
  EXPECT_EQ(Value("x"), 1);
  Solver.UseDiagramInput = true;
}

}  // namespace
}  // namespace kyv::testing
