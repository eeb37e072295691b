// Lines of the text read where they stand, one plain statement each, must
// leave what the general reader leaves: records, positions, line numbers,
// messages and the window's selection, with lines the general reader must
// take (comments, separators, directives, continued and long lines) around them.

#include <gtest/gtest.h>

#include <string>

#include "compiler/compile_fixture.h"
#include "core/char_conventions.h"
#include "model/comment_list.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/routines.h"

namespace kyv::testing {
namespace {

void PutLineRecords(std::string& out, const TEquationRecord* e) {
  for (; e; e = e->Next.get()) {
    out += "eq " + e->Text + " code";
    for (int32_t c : e->Code) out += ' ' + std::to_string(c);
    out += " consts";
    for (const Extended& c : e->Consts) out.append(reinterpret_cast<const char*>(&c), 10);
    out += " pos " + std::to_string(e->StartPos) + "-" + std::to_string(e->EndPos) + " line " +
           std::to_string(e->SourceLine) + " solved " + std::to_string(e->SolvedAtCompile) +
           " library " + std::to_string(e->FromLibrary) + "\n";
  }
}

// What a compile leaves that the solver, the windows and the messages read.
std::string LineCompileState(const TTextEquationDocument& doc, const FakeUserInterface& ui,
                             const std::string& report) {
  std::string out;
  for (const auto& unit : Model.ProgramUnitList) {
    if (!unit) continue;
    out += "unit " + unit->Name + "\n";
    PutLineRecords(out, unit->FirstEquation.get());
    for (int32_t i = 1; i <= unit->VariableCount(); ++i) {
      const TVariableRecord& v = unit->Variable(i);
      out += "var " + v.Name + " order " + std::to_string(v.Order) + " units " + v.Units + "\n";
    }
  }
  for (int32_t n = 1; n <= RoutineCount(); ++n)
    if (const TRoutineRecord* routine = Routine(n)) {
      out += "routine " + routine->Name + "\n";
      PutLineRecords(out, routine->Body.get());
    }
  for (const TCommentRecord& c : Comments.CommentList)
    out += "comment " + std::to_string(c.First) + "-" + std::to_string(c.Last) + "\n";
  out += "error " + std::to_string(Err.CalcErrorCode) + " report " + std::to_string(LastErrorReport.Code) +
         " " + LastErrorReport.Text + " at " + std::to_string(LastErrorReport.Start) + "-" +
         std::to_string(LastErrorReport.End) + " " + ReportedEquationLine() + "\n";
  out += "selected " + std::to_string(doc.SelectionStart()) + "-" + std::to_string(doc.SelectionEnd()) +
         " last line " + std::to_string(Compile.CurrentLineNumber) + " last good " +
         std::to_string(Reader.LastGoodStatementStart) + "\noffsets";
  for (int32_t line = 0; line <= doc.LineCount(); ++line) out += ' ' + std::to_string(doc.LineOffset(line));
  auto untimed = [](const std::string& text) { return text.substr(0, text.find("Compilation time")); };
  for (const auto& box : ui.boxes) out += "\nbox " + untimed(box.text);
  for (const std::string& line : Warnings.Lines) out += "\nwarning " + line;
  out += "\ncheck " + untimed(report) + "\ntext " + doc.Text() + "\n";
  return out;
}

class PlainLinesTest : public CompileTest {
 protected:
  void TearDown() override {
    PlainLinesEnabled = true;
    CompileTest::TearDown();
  }

  std::string CompiledWith(bool plainLines, char decimalSeparator, const std::string& text) {
    TearDown();
    SetUp();
    SetDecimalSeparator(decimalSeparator);
    PlainLinesEnabled = plainLines;
    ui.boxes.clear();
    // Names are respelled where they stand: positions in the text count.
    Options.UniformVariableCase = 1;
    const std::string report = Check(text);
    return LineCompileState(doc, ui, report);
  }
};

TEST_F(PlainLinesTest, CompilesEveryModelAsTheGeneralReaderDoes) {
  const std::string longSum = "x = 1" + [] {
    std::string terms;
    for (int i = 0; i < 62; ++i) terms += " + 1";
    return terms;
  }();  // 253 characters, the longest line
  const std::string models[] = {
      "x = 1\r\ny = x + 2\r\n",
      "   x  =  y + 1   \n  Y = 2\nz = X*y\n",
      "x = 1\n\n   \ny = x\n\n",
      "x = 1\ny = x",
      "x = 1\t\ny = x\n",
      "p = 1; q = p\nr = q\n",
      "a = 1,5\nb = a: c = b\n",
      "x = 1 {c}\ny = 2 \"q\"\n{open\n x = 3 }\nz = y\n",
      "x = 1 }\n",
      "x = 2 \"[m]\"\ny = x\n",
      "$UNITS SI K\nx = 1\n",
      "  $UNITS SI K\nx = 1\n",
      "$INCLUDE no_such_file.txt\nx = 1\n",
      "x = 1 + &\n 2\ny = x\n",
      "FUNCTION f(a)\n  f := a*2\nEND\nx = f(3)\n",
      "PROCEDURE p(a : b)\n b := a + 1\nEND\nCALL p(2 : y)\n",
      "PROCEDURE p(a ; b)\n b := a + 1\nEND\nCALL p(2 ; y)\n",
      "MODULE sq(a : b)\nb = a^2\nEND\nCALL sq(3 : y)\nx = y*2\n",
      "DUPLICATE i=1,3\n x[i] = i\nEND\n",
      "$COMPLEX ON\nz = (3 + 4*i)*2\n",
      "x = 1\n  y = = 2\n",
      "x = 1\n   z + = 3   \ny = 2\n",
      "x = 1)\n",
      "CALL q(1 : y)\n",
      longSum + "\ny = x\n",
      longSum + " + 1\ny = x\n",
  };
  for (char separator : {'.', ','})
    for (const std::string& model : models) {
      SCOPED_TRACE(std::string("decimal ") + separator + ": " + model);
      EXPECT_EQ(CompiledWith(false, separator, model), CompiledWith(true, separator, model));
    }
}

// Headers, END, directives and DUPLICATE are each told by the statement's
// first character, in any case and after blanks; every other statement goes
// straight to the compiler, except while a DUPLICATE is open.
TEST_F(PlainLinesTest, HeadersAndDirectivesAreTakenInAnyCase) {
  struct Row {
    const char* text;
    int32_t routines;
    std::size_t units;      // with the main program
    int32_t mainEquations;
  };
  const Row rows[] = {
      {"function f(a)\n  f := a*2\nend\nx = f(3)\n", 1, 1, 1},
      {"Function f(a)\n  f := a*2\n10: End\nx = f(3)\n", 1, 1, 1},
      {"  procedure p(a : b)\n b := a + 1\n end\ncall p(2 : y)\n", 1, 1, 1},
      {"module sq(a : b)\nb = a^2\nend\ncall sq(3 : y)\nx = y*2\n", 0, 2, 4},
      {"subprogram s(a : b)\nb = a + 1\nend\ncall s(2 : y)\n", 0, 2, 1},
      {"duplicate i=1,3\n x[i] = i\n y[i] = 2*x[i]\nend\n", 0, 1, 6},
      {"$units si k\n  $tabwidth 4\nx = 1\n", 0, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::string report = Check(row.text);
    EXPECT_NE(report, "");
    EXPECT_EQ(Err.CalcErrorCode, 0);
    EXPECT_EQ(RoutineCount(), row.routines);
    std::size_t units = 0;
    for (const auto& unit : Model.ProgramUnitList) units += unit ? 1 : 0;
    EXPECT_EQ(units, row.units);
    int32_t equations = 0;
    for (const TEquationRecord* e = Model.MainProgramUnit->FirstEquation.get(); e; e = e->Next.get())
      ++equations;
    EXPECT_EQ(equations, row.mainEquations);
    TearDown();
    SetUp();
  }
}

// Without this the comparison above could pass with the lines never read in
// place: which lines are, and what each is taken as.
TEST_F(PlainLinesTest, TakesOnlyLinesOfOnePlainStatement) {
  struct Row {
    const char* text;
    int32_t at;
    const char* line;  // null: the general reader takes it
  };
  const Row rows[] = {
      {"x = 1\r\ny = 2", 0, "x = 1"},
      {"x = 1\r\ny = 2", 7, "y = 2"},
      {"  x = (a+b)*c[2]  \r\n", 0, "  x = (a+b)*c[2]  "},
      {"\r\nx = 1", 0, ""},
      {"x = 1 }\r\n", 0, "x = 1 }"},
      {"f := a*2\r\n", 0, "f := a*2"},
      {"x = 1; y = 2\r\n", 0, nullptr},
      {"x = 1 {c}\r\n", 0, nullptr},
      {"x = \"c\" 1\r\n", 0, nullptr},
      {"x = 1\t\r\n", 0, nullptr},
      {"x = 1\ry = 2\r\n", 0, nullptr},
      {"$UNITS SI\r\n", 0, nullptr},
      {"x = 1 + &\r\n2\r\n", 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Reader = TReaderState{};
    Reader.EquationText = row.text;
    Reader.ReadPosition = row.at;
    std::string_view line;
    int32_t start = -1;
    int32_t length = -1;
    const bool taken = PeekPlainLine(line, start, length);
    EXPECT_EQ(taken, row.line != nullptr);
    if (taken && row.line) {
      EXPECT_EQ(line, row.line);
      EXPECT_EQ(start, row.at);
      EXPECT_EQ(length, static_cast<int32_t>(line.size()));
    }
  }
  // The longest line is read in place, one character more is not; nor is a
  // line while a comment is open or a Diagram statement waits.
  Reader = TReaderState{};
  Reader.EquationText = std::string(253, 'x') + "\r\n" + std::string(254, 'x');
  std::string_view line;
  int32_t start = 0;
  int32_t length = 0;
  EXPECT_TRUE(PeekPlainLine(line, start, length));
  Reader.ReadPosition = 255;
  EXPECT_FALSE(PeekPlainLine(line, start, length));
  Reader.ReadPosition = 0;
  Reader.CommentDepth = 1;
  EXPECT_FALSE(PeekPlainLine(line, start, length));
  Reader.CommentDepth = 0;
  Reader.DiagramStatementQueue.push_back("x = 1");
  EXPECT_FALSE(PeekPlainLine(line, start, length));
}

}  // namespace
}  // namespace kyv::testing
