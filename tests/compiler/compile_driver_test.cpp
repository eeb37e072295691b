#include "compiler/compile_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "diagram/diagram_model.h"

#include <string>
#include <vector>

#include "compile_fixture.h"
#include "core/builtin_functions.h"
#include "core/char_conventions.h"
#include "core/startup_state.h"
#include "model/comment_list.h"
#include "support/program_folder.h"

namespace kyv {
namespace {

using CompileDriverTest = testing::CompileTest;

const std::string kNoErrors = "No syntax errors were detected.  Compilation time: ";

TEST_F(CompileDriverTest, CheckReportsTheCountsOfEquationsAndVariables) {
  std::string report = Check("x + y = 3\nx - y = 1");
  EXPECT_EQ(report.rfind("There are 2 equations and 2 variables.  " + kNoErrors, 0), 0u) << report;
  EXPECT_EQ(report.substr(report.size() - 4), " sec");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, report);
  EXPECT_EQ(ui.boxes[0].kind, 1);
  EXPECT_TRUE(Compile.EquationsCompiled);
  // Where each line's successor begins, for the editor and the error report.
  EXPECT_EQ(doc.LineOffset(0), 11);
  EXPECT_EQ(doc.LineOffset(1), 22);

  EXPECT_EQ(Check("x + y = 3\nx - y = 1\n2*x + y = 5"),
            "There are 3 equations and 2 variables.  The problem is overspecified and cannot be "
            "solved.");
}

TEST_F(CompileDriverTest, AnEquationSettingAConstantFixesTheVariableAtOnce) {
  ASSERT_NE(Check("x = 5\ny = x + 1\nz = -2.5\nw = 2*3\ns$ = 'abc'"), "");
  EXPECT_EQ(Var("x")->Value, 5);
  EXPECT_EQ(Var("x")->Order, kOrderFixed);
  EXPECT_EQ(Var("z")->Value, -2.5L);
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(Var("s$")->Value)), "abc");
  // Two constants and a product are left to the solver.
  EXPECT_NE(Var("w")->Order, kOrderFixed);
  for (int16_t unknown : Main().UnknownOrder) {
    EXPECT_NE(Main().Variable(unknown).Name, "x");
    EXPECT_NE(Main().Variable(unknown).Name, "z");
  }
  const TEquationRecord* first = Main().FirstEquation.get();
  EXPECT_EQ(first->SolvedAtCompile, 1);
  EXPECT_EQ(first->Block, -32766);
  EXPECT_EQ(first->Next->SolvedAtCompile, 0);
}

TEST_F(CompileDriverTest, SettingAVariableTwiceSelectsTheSecondStatement) {
  doc.SetSelection(2, 2);
  EXPECT_EQ(Check("x = 5\n  x = 6  \ny = 1"), "");
  EXPECT_EQ(Err.CalcErrorCode, 310);
  EXPECT_EQ(LastBox(), "The value of variable x has been previously set.");
  EXPECT_EQ(ui.boxes.back().kind, 0);
  EXPECT_EQ(doc.SelectedText(), "x = 6");
  EXPECT_FALSE(Compile.EquationsCompiled);
}

TEST_F(CompileDriverTest, UnitsFromTheCommentOnTheEquationsLine) {
  ASSERT_NE(Check("x = 5 {[m]}\ny = 2 \"[kg] mass\"\nz = y {[s]} + 1"), "");
  EXPECT_EQ(Var("x")->Units, "m");
  EXPECT_EQ(Var("y")->Units, "kg");
  // The comment belongs to an equation that sets no variable to a constant.
  EXPECT_EQ(Var("z")->Units, "s");
}

// Tabs stand for blanks and comments go, wherever they stand in a long
// statement; a bad pair still selects the statement without its comment.
TEST_F(CompileDriverTest, TabsAndCommentsInLongStatements) {
  ASSERT_NE(Check("first_variable\t=\t2.5\n"
                  "second_variable = first_variable*4 {a comment longer than a block}\n"
                  "third_variable = 1 + \"quoted comment\" second_variable/2\t+\tand_more\n"),
            "");
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(Var("first_variable")->Value, 2.5L);
  EXPECT_EQ(EquationCount(), 3);
  EXPECT_NE(Var("and_more"), nullptr);
  EXPECT_EQ(Check("some_long_name = 1 {comment} + other_long\tname"), "");
  EXPECT_EQ(Err.CalcErrorCode, 9);
  EXPECT_EQ(doc.SelectedText(), "some_long_name = 1 {comment} + other_long\tname");
}

TEST_F(CompileDriverTest, StatementsOnOneLineAndTheirRanges) {
  EXPECT_EQ(Check("x = 1; y = a b"), "");
  EXPECT_EQ(Err.CalcErrorCode, 9);
  EXPECT_EQ(doc.SelectedText(), "y = a b");

  // A ";" inside a string still ends the statement, and is said to; a quote
  // mark left open without one is no such case.
  EXPECT_EQ(Check("s$ = 'a;b'"), "");
  EXPECT_EQ(
      LastBox(),
      "A string constant may not hold \";\": it ends the equation there, and the string is left "
      "without its closing quote mark.  in s$='a");
  EXPECT_EQ(Check("s$ = 'a; b = 2"), "");
  EXPECT_EQ(LastBox(), "Unmatched quote marks. in s$='a");
}

TEST_F(CompileDriverTest, DecimalCommaSeparatesStatementsWithColons) {
  SetDecimalSeparator(',');
  ASSERT_NE(Check("x = 1,5 : y = x + 2,5\nz = x*2,0:"), "");
  EXPECT_EQ(Var("x")->Value, 1.5L);
  EXPECT_EQ(EquationCount(), 3);

  struct Case {
    const char* line;
    std::size_t separator;
  } cases[] = {
      {"a = 1 : b = 2", 6},
      {"10: x := 1", std::string::npos},
      {"x := 1", std::string::npos},
      {"CALL P(a; b : c)", std::string::npos},
      {"s$ = 'a:b' : c = 1", 11},
      {"$INTEGRALTABLE t:0,5", std::string::npos},
      {"  call P(a; b : c)", std::string::npos},
      {"$IntegralTable t:0,5", std::string::npos},
      {"CAL = 1 : b = 2", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string line = c.line;
    EXPECT_EQ(FindStatementSeparator(line), c.separator);
  }
  std::string line = "x = 1:";
  EXPECT_EQ(FindStatementSeparator(line), std::string::npos);
  EXPECT_EQ(line, "x = 1");
}

TEST_F(CompileDriverTest, ContinuationLinesJoinUpTo253Characters) {
  ASSERT_NE(Check("x = 1 + &\n2\ny = x"), "");
  EXPECT_EQ(Main().FirstEquation->Text, "x=1+2");
  EXPECT_EQ(EquationCount(), 2);

  // 125 + 128 characters join to 253 and compile; one more is too long.
  const std::string first = "a = " + std::string(120, '1') + "+&";  // 125 and the "&"
  const std::string fits = std::string(128, '2');
  EXPECT_NE(Check(first + "\n" + fits), "");
  EXPECT_EQ(Check("b = 1\n" + first + "\n" + fits + "2"), "");
  EXPECT_EQ(Err.CalcErrorCode, 42);
  EXPECT_EQ(LastBox(), "Each line must be less than 253 characters, terminated by a carriage return.");
  EXPECT_EQ(doc.SelectionStart(), 7);
}

TEST_F(CompileDriverTest, LongLinesAreMeasuredWithoutTheirComments) {
  const std::string longLine = "x = 1 {" + std::string(260, 'c') + "}";
  ASSERT_NE(Check(longLine + "\ny = x"), "");
  EXPECT_EQ(EquationCount(), 2);

  // A comment left open at the end of a long line goes on to the next one.
  ASSERT_NE(Check("x = 1 {" + std::string(260, 'c') + "\nmore}\ny = x"), "");
  EXPECT_EQ(EquationCount(), 2);

  const std::string tooLong = "y = " + std::string(250, '1');  // 254 characters
  EXPECT_EQ(Check("x = 1\n" + tooLong), "");
  EXPECT_EQ(Err.CalcErrorCode, 42);
  EXPECT_EQ(doc.SelectionStart(), 7);
  EXPECT_EQ(doc.SelectionEnd(), 7 + 254);
}

TEST_F(CompileDriverTest, CommentsNestSpanLinesAndAreRecorded) {
  ASSERT_NE(Check("{a {b} c} x = 1\n\"a { b\" y = 2\nz = 3 {\nall of\nthis }  w = 4"), "");
  EXPECT_EQ(EquationCount(), 4);
  ASSERT_EQ(Comments.CommentList.size(), 3u);
  EXPECT_EQ(Comments.CommentList[1].IsQuote, true);
  EXPECT_EQ(doc.ColoredRanges().size(), 3u);
  EXPECT_EQ(doc.ColoredRanges()[0].start, 0);
  EXPECT_EQ(doc.ColoredRanges()[0].end, 9);

  ASSERT_NE(Check("{! a bang comment } x = 1"), "");
  ASSERT_EQ(Comments.CommentList.size(), 1u);
  EXPECT_TRUE(Comments.CommentList[0].Bang);
  EXPECT_EQ(doc.ColoredRanges()[0].style, 2);
}

TEST_F(CompileDriverTest, UnclosedCommentIsReportedFromItsOpeningBrace) {
  EXPECT_EQ(Check("x = 1\ny = 2 { never closed\nz = 3"), "");
  EXPECT_EQ(Err.CalcErrorCode, 17);
  EXPECT_EQ(LastBox(), "Unmatched comment delimeters. ");
  EXPECT_EQ(doc.SelectionStart(), 13);
  EXPECT_EQ(doc.SelectedText().front(), '{');
}

TEST_F(CompileDriverTest, ASecondCompileTakesOverEveryUnchangedRecord) {
  ASSERT_NE(Check("x + y = 3\nx - y = 1\nz = 2"), "");
  const TEquationRecord* first = Main().FirstEquation.get();
  const TEquationRecord* second = first->Next.get();
  const TEquationRecord* third = second->Next.get();
  ASSERT_NE(Check("x + y = 3\nx - y = 1\nz = 2"), "");
  EXPECT_EQ(Main().FirstEquation.get(), first);
  EXPECT_EQ(first->Next.get(), second);
  EXPECT_EQ(second->Next.get(), third);
  EXPECT_EQ(Var("z")->Order, kOrderFixed);

  // Only the changed statement is compiled anew.
  ASSERT_NE(Check("x + y = 3\nx - y = 2\nz = 2"), "");
  EXPECT_EQ(Main().FirstEquation.get(), first);
  EXPECT_NE(first->Next->Text, "x-y=1");
  EXPECT_EQ(first->Next->Next.get(), third);
}

// The main program's records are found by text after the bodies of a
// function and a module were compiled in between, and in another order.
// Records marked "~" are compiled anew every time.
TEST_F(CompileDriverTest, RecordsAfterRoutineAndModuleBodiesAreTakenOverInAnyOrder) {
  auto kept = [this] {
    std::map<std::string, const TEquationRecord*> records;
    for (const TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get())
      if (e->Text.front() != '~') records[e->Text] = e;
    return records;
  };
  const std::string units =
      "FUNCTION f(a)\r\nf := a*2\r\nEND\r\nMODULE m(a:b)\r\nb = a*3\r\nEND\r\n";
  ASSERT_NE(Check(units + "CALL m(1:z)\r\nx = f(1)\r\ny = x + z\r\nw = y - 1\r\n"), "");
  const auto before = kept();
  ASSERT_EQ(before.size(), 4u);

  ASSERT_NE(Check(units + "w = y - 1\r\ny = x + z\r\nCALL m(1:z)\r\nx = f(1)\r\n"), "");
  EXPECT_EQ(kept(), before);

  // A changed line is compiled anew; the others are still taken over.
  ASSERT_NE(Check(units + "w = y - 2\r\ny = x + z\r\nCALL m(1:z)\r\nx = f(1)\r\n"), "");
  std::vector<std::string> fresh;
  for (const auto& [text, record] : kept())
    if (before.count(text) == 0 || before.at(text) != record) fresh.push_back(text);
  EXPECT_EQ(fresh, std::vector<std::string>{"w=y-2"});
}

// A record whose code took a value fixed by another statement (a subscript,
// a range, a unit text) is taken over while that value holds, and compiled
// anew once it changed.
TEST_F(CompileDriverTest, ARecordIsTakenOverOnlyWhileTheValuesItTookHold) {
  struct RestoreHooks {
    TStartupHooks saved = StartupHooks;
    ~RestoreHooks() { StartupHooks = saved; }
  } restore;
  StartupHooks.ConvertUnits = [](const std::string& from, const std::string&, Extended& factor,
                                 std::string& factorText) {
    factor = from == "m" ? 0.001L : 0.00001L;
    factorText = from == "m" ? "0.001" : "0.00001";
  };
  auto record = [this](const std::string& text) -> const TEquationRecord* {
    for (const TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get())
      if (e->Text == text) return e;
    return nullptr;
  };
  const std::string rest = "T[i+1] = 7\nx[1] = 1\nx[2] = 2\ns = SUM(x[1..n])\n"
                           "v = CONVERT(u$, km)\n";
  if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
  ASSERT_NE(Check("i = 1\nn = 1\nu$ = 'm'\n" + rest), "") << LastBox();
  const TEquationRecord* element = record("T[i+1]=7");
  const TEquationRecord* sum = record("s=SUM(x[1..n])");
  const TEquationRecord* convert = record("v=CONVERT(u$,km)");
  ASSERT_TRUE(element && sum && convert);
  EXPECT_EQ(element->Code[1], FindVariableIndex("T[2]"));

  ASSERT_NE(Check("i = 1\nn = 1\nu$ = 'm'\n" + rest), "");
  EXPECT_EQ(record("T[i+1]=7"), element);
  EXPECT_EQ(record("s=SUM(x[1..n])"), sum);
  EXPECT_EQ(record("v=CONVERT(u$,km)"), convert);

  // Each value changed in turn: only the record that took it is made anew.
  ASSERT_NE(Check("i = 2\nn = 1\nu$ = 'm'\n" + rest), "");
  EXPECT_NE(record("T[i+1]=7"), element);
  EXPECT_EQ(record("s=SUM(x[1..n])"), sum);
  EXPECT_EQ(record("v=CONVERT(u$,km)"), convert);
  element = record("T[i+1]=7");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->Code[1], FindVariableIndex("T[3]"));

  ASSERT_NE(Check("i = 2\nn = 2\nu$ = 'cm'\n" + rest), "");
  EXPECT_EQ(record("T[i+1]=7"), element);
  EXPECT_NE(record("s=SUM(x[1..n])"), sum);
  EXPECT_NE(record("v=CONVERT(u$,km)"), convert);
}

// A name is shown as first written in the text compiled, also when the
// equation that first uses it is taken over from the compile before.
TEST_F(CompileDriverTest, ARecordTakenOverSpellsTheNamesItMeetsFirst) {
  auto names = [this] {
    std::vector<std::string> listed;
    for (int16_t index : Main().ListedOrder) listed.push_back(Main().Variable(index).Name);
    std::sort(listed.begin(), listed.end());
    return listed;
  };
  if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
  ASSERT_NE(Check("y = 1\nz = Y + 1\nw = STRINGLEN('y') + Y\n"), "") << LastBox();
  EXPECT_EQ(names(), (std::vector<std::string>{"w", "y", "z"}));
  // Both equations are taken over; the one now first spells Y.
  ASSERT_NE(Check("w = STRINGLEN('y') + Y\nz = Y + 1\ny = 1\n"), "") << LastBox();
  EXPECT_EQ(names(), (std::vector<std::string>{"Y", "w", "z"}));
}

TEST_F(CompileDriverTest, AFailedStatementIsCompiledAgainNextTime) {
  EXPECT_EQ(Check("x = 5\nx = 6"), "");
  EXPECT_EQ(Check("x = 5\nx = 6"), "");
  EXPECT_EQ(Err.CalcErrorCode, 310);
  EXPECT_NE(Check("x = 5\ny = 6"), "");
}

std::vector<std::string> ChainTexts(const TProgramUnit& unit) {
  std::vector<std::string> texts;
  for (const TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
    texts.push_back(e->Text);
  return texts;
}

TEST_F(CompileDriverTest, DiagramStatementsFollowTheFirstEquation) {
  // The statements come from the selected line of a Diagram drop-down.
  ASSERT_NE(Check("x = 1\ny = 2\nm$ = 'Steel'"), "");
  Diagram.Shown = true;
  TDiagramTextItem field;
  field.Kind = dkInput;
  field.VarIndex = static_cast<int16_t>(FindVariableIndex("m$"));
  field.DropDown = TDropDown{0, {"Steel // q = 7"}};
  Diagram.TextItems = {field};
  ASSERT_NE(Check("{inputs} x = 1\ny = 2"), "");
  EXPECT_EQ(ChainTexts(Main()), (std::vector<std::string>{"x=1", "q=7", "y=2"}));
  EXPECT_TRUE(Main().FirstEquation->Next->FromLibrary);

  Diagram.TextItems[0].DropDown = TDropDown{0, {"Steel // q = a b"}};
  const std::string report = Check("x = 1");
  ResetDiagram();
  EXPECT_EQ(report, "");
  EXPECT_EQ(LastBox(),
            "Diagram input error: q = a b.  There is a syntax error in this equation.  This error "
            "can occur if the equation is missing an operator or if a function referred to in "
            "the equation is undefined.");
  EXPECT_FALSE(doc.RangeShown());
}

TEST_F(CompileDriverTest, EscapeCancelsTheCompileSilently) {
  ui.keys.push_back(platform::PolledKey::Escape);
  ui.now += 1000;  // the keyboard is looked at every 250 ms at most
  EXPECT_EQ(Check("x = 1\ny = 2"), "");
  EXPECT_EQ(Err.CalcErrorCode, 58);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_FALSE(Compile.EquationsCompiled);
}

// The keyboard is not looked at for every statement; the first statement of
// each compile still looks.
TEST_F(CompileDriverTest, EscapeCancelsEveryCompileAtItsFirstStatement) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "x" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  ASSERT_NE(Check(text), "");
  ui.keys.push_back(platform::PolledKey::Escape);
  ui.now += 1000;
  EXPECT_EQ(Check(text), "");
  EXPECT_EQ(Err.CalcErrorCode, 58);
  EXPECT_EQ(ui.polls, 2);
  EXPECT_EQ(Compile.CurrentLineNumber, 1);
  EXPECT_FALSE(Compile.EquationsCompiled);
}

TEST_F(CompileDriverTest, WarningsOfTheLastCompileOnly) {
  AddWarning("left over");
  ASSERT_NE(Check("x = 1"), "");
  EXPECT_TRUE(Warnings.Lines.empty());
  EXPECT_FALSE(Warnings.WarningsPresent);
}

// Text from a file or the clipboard may break its lines with CR, LF or both:
// the document holds CR LF throughout and indexes every line.
TEST_F(CompileDriverTest, EveryLineBreakBecomesCrLf) {
  doc.SetText("a = 1\rb = 2\r\n\nc = a\n\rd = 4");
  EXPECT_EQ(doc.Text(), "a = 1\r\nb = 2\r\n\r\nc = a\r\n\r\nd = 4");
  ASSERT_EQ(doc.LineCount(), 6);
  EXPECT_EQ(doc.LineText(1), "b = 2");
  EXPECT_EQ(doc.LineText(2), "");
  EXPECT_EQ(doc.LineStart(5), 25);
  EXPECT_EQ(doc.LineText(5), "d = 4");
  doc.SetText("x = 1\n");
  EXPECT_EQ(doc.Text(), "x = 1\r\n");
}

// The Solution window lists names alphabetically, the elements of an array
// by their subscripts as numbers, whatever order the equations name them in.
TEST_F(CompileDriverTest, VariablesAreListedInDisplayOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> listed;
  } cases[] = {
      {"a = 1\nb = a\nc = b", {"a", "b", "c"}},
      {"c = 1\nb = c\na = b", {"a", "b", "c"}},
      {"T[10] = 1\nT[9] = 2\nT[2] = 3\nT[1] = 4", {"T[1]", "T[2]", "T[9]", "T[10]"}},
      {"b = 1\nT[10] = 2\na = 3\nT[9] = 4", {"a", "b", "T[9]", "T[10]"}},
      {"x[2,1] = 1\nx[1,2] = 2\nx[1,10] = 3", {"x[1,2]", "x[1,10]", "x[2,1]"}},
      // case counts for neither the order of names nor that of an array's elements
      {"Zeta = 1\nALPHA2 = 2\nbeta = 3\nalpha = 4", {"alpha", "ALPHA2", "beta", "Zeta"}},
      {"T[10] = 1\nt[9] = 2\nT2 = 3", {"T2", "t[9]", "T[10]"}},
      // an array met again after another keeps its elements in numeric order
      {"a[2] = 1\nb[1] = 2\na[10] = 3\nb[0] = 4", {"a[2]", "a[10]", "b[0]", "b[1]"}},
      // fewer subscripts first; the same numbers written otherwise go by name
      {"x[1,2] = 1\nx[1] = 2\nx[01] = 3", {"x[01]", "x[1]", "x[1,2]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CreateMainProgramUnit();
    ASSERT_NE(Check(c.text), "");
    std::vector<std::string> listed;
    for (int16_t index : Main().ListedOrder) listed.push_back(Main().Variable(index).Name);
    EXPECT_EQ(listed, c.listed);
  }
}

TEST_F(CompileDriverTest, UniformCaseRespellsVariablesAsFirstWritten) {
  Options.UniformVariableCase = 1;
  ASSERT_NE(Check("Pressure = 1\ny = PRESSURE*2 + pressure"), "");
  EXPECT_EQ(doc.Text(), "Pressure = 1\r\ny = Pressure*2 + Pressure");
  Options.UniformVariableCase = 0;
  ASSERT_NE(Check("Pressure = 1\ny = PRESSURE*2"), "");
  EXPECT_EQ(doc.LineText(1), "y = PRESSURE*2");
}

// ---- $INCLUDE -----------------------------------------------------------------

class IncludeTest : public testing::CompileTest {
 protected:
  testing::TempProgramFolder folder;
};

TEST_F(IncludeTest, TextFileStoredWithTheOtherSeparatorIsConverted) {
  folder.Write("comma.txt", "{$DS,}\r\na = 1,5 : b = a + 2,5\r\n");
  ASSERT_NE(Check("$INCLUDE " + folder.Path("comma.txt") + "\nc = a + b"), "");
  EXPECT_EQ(Var("a")->Value, 1.5L);
  EXPECT_NE(Var("b"), nullptr);
  EXPECT_EQ(EquationCount(), 3);
  ASSERT_EQ(CompileRequests.IncludeList.size(), 1u);
  EXPECT_EQ(CompileRequests.IncludeList[0].first, "$Include " + folder.Path("comma.txt"));

  // An error inside the file selects the $INCLUDE line.
  folder.Write("bad.txt", "q = 1\nr = a b\n");
  EXPECT_EQ(Check("x = 1\n$INCLUDE " + folder.Path("bad.txt")), "");
  EXPECT_EQ(Err.CalcErrorCode, 9);
  EXPECT_EQ(doc.SelectedText(), "$INCLUDE " + folder.Path("bad.txt"));
}

TEST_F(IncludeTest, MissingFileStopsTheCompileNamingTheFile) {
  EXPECT_EQ(Check("x = 1\n$INCLUDE missing.txt\ny = 2"), "");
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text,
            "File missing.txt was not found.  Do you want to browse to locate this file?");
  EXPECT_EQ(ui.boxes[0].kind, 6);
  EXPECT_EQ(Err.CalcErrorCode, 374);
  EXPECT_EQ(ui.boxes[1].text, "File missing.txt was not found.");
  EXPECT_EQ(doc.SelectedText(), "$INCLUDE missing.txt");
  EXPECT_EQ(Var("y"), nullptr);
  EXPECT_FALSE(Compile.EquationsCompiled);
}

TEST_F(IncludeTest, UnderAutomationNoQuestionIsAsked) {
  Automation.MacroRunning = true;
  EXPECT_EQ(Check("$INCLUDE missing.txt\ny = 2"), "");
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(Err.CalcErrorCode, 374);
  EXPECT_EQ(LastErrorReport.Text, "File missing.txt was not found.");
}

std::string ChosenFile;
std::string BrowseAnswer(const std::string&, const std::string&, int32_t filterIndex) {
  EXPECT_EQ(filterIndex, 1);
  return ChosenFile;
}

TEST_F(IncludeTest, ABrowsedFileIsWrittenIntoTheText) {
  folder.Write("found.txt", "a = 7\n");
  ChosenFile = folder.Path("found.txt");
  IncludeServices.BrowseForIncludeFile = &BrowseAnswer;
  ui.answers.push_back(platform::mrYes);
  ASSERT_NE(Check("$INCLUDE lost.txt\nb = a"), "");
  EXPECT_EQ(doc.LineText(0), "$INCLUDE " + ChosenFile);
  EXPECT_EQ(Var("a")->Value, 7);
  EXPECT_NE(Var("b"), nullptr);
  EXPECT_FALSE(AppState.ModelSaved);
}

// The editor's document lends no text: the compile reads a copy of it.
class TCopiedTextDocument : public TTextEquationDocument {
 public:
  const std::string* LendText() const override { return nullptr; }
};

// Read where it stands or from a copy, the text is read on after the
// compile's own writes into it (a file name browsed for moves every later
// line; a respelling does not).
TEST_F(IncludeTest, TextReadInPlaceOrFromACopyIsReadOnAfterTheCompilesWrites) {
  folder.Write("found.txt", "a = 7\n");
  ChosenFile = folder.Path("found.txt");
  IncludeServices.BrowseForIncludeFile = &BrowseAnswer;
  Options.UniformVariableCase = 1;
  TCopiedTextDocument copied;
  for (TTextEquationDocument* document : {&doc, static_cast<TTextEquationDocument*>(&copied)}) {
    SCOPED_TRACE(document == &doc ? "in place" : "copied");
    CreateMainProgramUnit();
    SetEquationDocument(document);
    document->SetText("Pressure = 1\n$INCLUDE lost.txt\nb = a + PRESSURE; c = b {c}\nd = c*2");
    ui.answers.push_back(platform::mrYes);
    Compile.CheckMode = true;
    CompileEquations(true, false);
    EXPECT_LE(Err.CalcErrorCode, 0) << LastBox();
    EXPECT_EQ(document->Text(), "Pressure = 1\r\n$INCLUDE " + ChosenFile +
                                    "\r\nb = a + Pressure; c = b {c}\r\nd = c*2");
    ASSERT_NE(Var("d"), nullptr);
    EXPECT_EQ(EquationCount(), 5);
  }
}

TEST_F(IncludeTest, ModelFilesCannotBeIncluded) {
  folder.Write("model.kyv", "x");
  EXPECT_EQ(Check("$INCLUDE " + folder.Path("model.kyv")), "");
  EXPECT_EQ(Err.CalcErrorCode, 238);
  EXPECT_EQ(LastBox(),
            "Only text files can be used with the $INCLUDE directive.  Use the Save As command to "
            "save the file as a .txt file.");
}

std::string VarFileRead;
void ReadVarFile(const std::string& path) { VarFileRead = path; }

TEST_F(IncludeTest, VariableInformationFilesGoToTheirReader) {
  folder.Write("info.var", "x\t1\n");
  VarFileRead.clear();
  IncludeServices.LoadVariableInfoFile = &ReadVarFile;
  ASSERT_NE(Check("$INCLUDE " + folder.Path("INFO.VAR") + "\nx = 1"), "");
  EXPECT_EQ(VarFileRead, folder.Path("info.var"));
}

// A library compile as the library loader runs it: the library's text in
// the Equations document, compiled again from the start.
void CompileLibrary(const std::string&, bool fromInclude) {
  EXPECT_TRUE(fromInclude);
  EXPECT_TRUE(Compile.LibraryLoading);
  EquationDocument().SetText("{library text}\nlibconst = 3");
  Compile.CheckMode = false;
  CompileEquations(true, false);
}

TEST_F(IncludeTest, LibraryIncludeKeepsTheUsersTextAndClipboard) {
  folder.Write("tools.lib", "$SB1-");
  IncludeServices.LoadLibraryFile = &CompileLibrary;
  ui.clipboard = "the user's clipboard";
  const std::string text = "x = 1 {first}\n$INCLUDE " + folder.Path("tools.lib") + "\ny = x + 1";
  ASSERT_NE(Check(text), "");
  EXPECT_EQ(ui.clipboard, "the user's clipboard");
  EXPECT_EQ(doc.Text(), "x = 1 {first}\r\n$INCLUDE " + folder.Path("tools.lib") + "\r\ny = x + 1");
  EXPECT_NE(Var("y"), nullptr);
  EXPECT_EQ(Var("x")->Value, 1);
  EXPECT_FALSE(Compile.LibraryLoading);
  ASSERT_EQ(Comments.CommentList.size(), 1u);
  EXPECT_EQ(doc.ColoredRanges().size(), 1u);
}

}  // namespace
}  // namespace kyv
