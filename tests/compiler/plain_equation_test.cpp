// The one-walk compile of plain equations must leave exactly what the
// general syntax check and postfix pass leave: records, variables, the
// report, messages and their positions, and the respelled text.

#include "compiler/plain_equation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "compiler/compile_fixture.h"
#include "core/opcodes.h"
#include "model/equation_record.h"
#include "model/program_units.h"

namespace kyv::testing {
namespace {

void PutBytes(std::string& out, const Extended& value) {
  // The 80-bit value alone: the padding after it holds nothing defined.
  out.append(reinterpret_cast<const char*>(&value), 10);
}

template <typename T>
void PutList(std::string& out, const T& list) {
  out += '[';
  for (const auto& item : list) out += std::to_string(item) + ' ';
  out += ']';
}

// Everything a compile leaves that the solver, the windows or a message
// read, in one string so that a difference shows where it is.
std::string CompiledState(const TTextEquationDocument& doc, const FakeUserInterface& ui,
                          const std::string& report) {
  std::string out;
  const TProgramUnit& unit = *Model.MainProgramUnit;
  for (const TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get()) {
    out += "eq " + e->Text + " code";
    PutList(out, e->Code);
    out += " consts ";
    for (const Extended& c : e->Consts) PutBytes(out, c);
    PutList(out, e->StrConsts);
    PutBytes(out, e->Residual);
    PutBytes(out, e->Scale);
    PutBytes(out, e->RelResidual);
    out += " solved " + std::to_string(e->SolvedAtCompile) + " pos " + std::to_string(e->StartPos) +
           "-" + std::to_string(e->EndPos) + " line " + std::to_string(e->SourceLine) + " block " +
           std::to_string(e->Block) + " typeset " + std::to_string(e->Typeset) + " calls " +
           std::to_string(e->Extras().Calls.size()) + " bindings " +
           std::to_string(e->Extras().ContextBindings.size()) +
           " unit " + std::to_string(e->CalledUnit) + "\n";
  }
  for (int32_t i = 1; i <= unit.VariableCount(); ++i) {
    const TVariableRecord& v = unit.Variable(i);
    out += "var " + v.Name + " " + v.UpperName + " order " + std::to_string(v.Order) + " string " +
           std::to_string(v.IsString) + " units " + v.Units + " value ";
    PutBytes(out, v.Value);
    out += '\n';
  }
  out += "listed";
  PutList(out, unit.ListedOrder);
  out += " unknown";
  PutList(out, unit.UnknownOrder);
  out += "\nerror " + std::to_string(Err.CalcErrorCode) + " report " +
         std::to_string(LastErrorReport.Code) + " " + LastErrorReport.Text + " at " +
         std::to_string(LastErrorReport.Start) + "-" + std::to_string(LastErrorReport.End) + "\n";
  // The report ends with the compile's time, which is the clock's, not the compile's.
  auto untimed = [](const std::string& text) { return text.substr(0, text.find("Compilation time")); };
  for (const auto& box : ui.boxes) out += "box " + untimed(box.text) + "\n";
  for (const std::string& line : Warnings.Lines) out += "warning " + line + "\n";
  out += "check " + untimed(report) + "\ntext " + doc.Text() + "\n";
  return out;
}

class PlainEquationTest : public CompileTest {
 protected:
  void TearDown() override {
    PlainFormEnabled = true;
    CompileTest::TearDown();
  }

  std::string CompiledBy(bool plainForm, const std::string& text) {
    TearDown();
    SetUp();
    PlainFormEnabled = plainForm;
    ui.boxes.clear();
    // Names are respelled as first written: positions in the text count.
    Options.UniformVariableCase = 1;
    const std::string report = Check(text);
    return CompiledState(doc, ui, report);
  }
};

// Each model compiled by the general path alone and with the one walk: the
// two must not differ in a byte. Plain models, models the walk must hand on
// (forms it does not take) and models in error, whose message and selected
// range must stay those of the general path.
TEST_F(PlainEquationTest, CompilesEveryModelAsTheGeneralPathDoes) {
  const char* models[] = {
      // plain: the chain's own equation form, constants fixed at compile
      "y[1] = 0.5\ny[3] = 1.25\n(y[1] - 2*y[2] + y[3])*81 - (y[2]^3 + y[2]) + 1 = 0\n",
      "a = 2\nb = 3\nc^b^a = d/a/b*c - a - b + 1.5\nd + c = 12.75\n",
      "x[10] = 1.0001*x[9] + 1\nx[9] = 1.0001*x[8] + 1\nx[8] = 2.5\n",
      // names spelled differently: the text is respelled where the name stands
      "Flow_Rate = 2\nflow_rate*FLOW_RATE = Total + .5\n",
      "ab = 2\nAB + Ab = aB*x; X = AB\nx + AB = ab + y\n",
      "   x  =  y + 1  { a comment }\n\"quoted\" y = 3\n",
      "p = 1; q = p + 2; r*q = p\n",
      "z = 000123.4500*((w)) + (((w)))\nw = 1\n",
      "u[1,2] = 3\nu[2,1] - 4*u[1,2] = u[1,2,3]\nu[1,2,3] = 1\n",
      // names of mixed case with subscripts, nested sides, the longest decimals
      "Abc_1[2] = 2.\nX = ((abc_1[2] + .25)*(ABC_1[2] - 1.5))/((3))\n",
      "x = 123456789012345678*y - 0.000000000000000001\ny = 1\n",
      "x = 1. + .5*y - 0.250/y + 7 - 12.0\ny = 4.\n",
      "a = 2\nb = a^a^a - a*a/a + (a - (a - (a - 1)))\n",
      // blanks: the walk takes out those next to a delimiter and leaves the
      // others, and those next to a subscript's brackets, to the blank strip
      "x  =  2 *y [1]  +  y[ 2] +y[3 ]\ny[1] = 1\ny[2] = 2 ; y[3]=  3 \n",
      "u[1, 2] = 3\nx = u[1 ,2] + u [1,2]+1\n",
      // one blank or more on either side of operators and parentheses;
      // blanks at the end
      "x = y *  (  2 ) ^  ( y )  -  ((y ) )\ny = 2\nz = y + 1  \n",
      // integers up to the largest the walk takes, leading zeros, and
      // decimals beside them
      "x = 999999999999999999 - 100000000000000000*y + 0 + 7 + 00 + 0.0\ny = 1\n",
      "x = 123456789012345678 + 12345678901234567.8 + .123456789012345678\n",
      "x = y\t+ 1\t\ny = 2\n",
      // exponents: both letters, signs, leading zeros, the powers whose
      // value is one rounding of exact operands and those beyond, the
      // longest mantissa, and forms that are no number
      "x = 1E5 + y\ny = 1.5e-3\n",
      "x = 9.9980003999200015e-09*(y^3 + y) + 2.E+0 + .5e1 - 0e-7\ny = 1E0004\n",
      "x = 123456789012345678E27 + 1e-27*y + 3e28 + 3e-28\ny = 0.1e00001\n",
      "x = 123456789012345.678e-12 + 1.23456789012345678e-09 + 1e00000\n",
      "x = 1.5E-3x\n",
      "x = 2e + 1\n",
      "x = 2E+ 1\n",
      "x = 2e 3\n",
      "x = 1e5e3\n",
      "x = 1e+5e3 + 2.5E-1e2\n",
      "x = 1e3.5\n",
      "x = 4e-3y + 1\n",
      "x = .e5\n",
      "x = 7E-\n",
      "x = ( ( y ) ) * 2 ^ 3 - 1 . 5\ny = 2\n",
      "x = 1 .5\n",
      "x = 1. 5\n",
      "x = 12 34\n",
      "x = y z\n",
      "x_1 = y_ 2\n",
      // names of seven, eight and nine characters with the same first
      // seven, repeated further back than the names compared for a repeat
      "abcdefg = 2\nabcdefghi = 3\nABCDEFGH + abcdefg + abcdefghi = Abcdefgh*2\n",
      "abcdefgh = 1\nabcdefgx = 2\ny = abcdefgh + abcdefgx + abcdefgh\n",
      "a = 1\nb = a + c + d + e + f + g + h + i + j + k + a + "
      "A\nc=1;d=1;e=1;f=1;g=1;h=1;i=1;j=1;k=1\n",
      // the longest name the walk takes and one longer; long subscripts
      "a23456789012345678901234567890 = 1\na234567890123456789012345678901 = 2\n",
      "x = y[123456789012] + u[1,2,3,4,5,6,7,8,9,10]\ny[123456789012] = 1\n",
      // priorities and their order among equal ones
      "a = 2\nb = 2*(a - 3)^2/(4 - a) - a/a/a*a + a^a^0.5 - a - a + a\n",
      // characters no plain equation holds: other operators, the compiler's
      // own marks, letters beyond ASCII
      "x = y & 2\ny = 1\n",
      "x = y \xC1 2\ny = 1\n",
      "x = \xC0y\ny = 1\n",
      "x = y\xE9 + 1\ny\xE9 = 1\n",
      "x = 2 @ y\ny = 1\n",
      // a MODULE's equations and its CALL; a called SUBPROGRAM's name
      "MODULE sq(a : b)\nb = a^2 + c\nc = 1\nEND\nCALL sq(3 : y)\nx = y*2\n",
      "SUBPROGRAM s(a : b)\nb = a + 1\nEND\nCALL s(2 : t)\nu = t + 1\n",
      // forms the walk leaves to the general path
      "x = -y\ny = 2\n",
      "x = +y + 2\ny = 1\n",
      "x = pi*y\ny = 2\n",
      "x = sin(y)\ny = 1\n",
      "x = y**2\ny = 3\n",
      "x = y--2\ny = 3\n",
      "a$ = 'abc'\n",
      "x = 12345678901234567890 + y\ny = 1\n",
      "abcdefghijklmnopqrstuvwxyz_abcdefghij = 2\n",
      "x = 2 [m]\n",
      // errors
      "x = = 1\n",
      "x + = 1\n",
      "(x = 1\n",
      "x = 1)\n",
      "x = (1 = y)\n",
      "x = 1 = y\n",
      "x y = 1\n",
      "x = 2x\n",
      "x = 1.2.3\n",
      "x = y[\n",
      "x = y[1\n",
      "x = u[1,]\n",
      "x = u[,1]\n",
      "x = u[1,,2]\n",
      "x = u[1;2]\n",
      "x = y[]\n",
      "x = u[1]2\n",
      "x =\n",
      "= x\n",
      "x = 1 +\n",
      "x = ()\n",
      "x = 1\nx = 2\n",
  };
  for (const char* model : models) {
    SCOPED_TRACE(model);
    EXPECT_EQ(CompiledBy(false, model), CompiledBy(true, model));
  }
}

// A name past the last variable the model may have stops the equation
// there: the code and constants compiled before it, and the message, are
// those of the general path.
TEST_F(PlainEquationTest, ANameOverTheVariableLimitStopsAsTheGeneralPathDoes) {
  std::string model;
  for (int32_t i = 1; i <= VariableLimit - 2; ++i) model += "x[" + std::to_string(i) + "]=1\n";
  model += "p + 2.5*q - (r + 1.5)*s = 4\n";
  const std::string plain = CompiledBy(true, model);
  EXPECT_EQ(LastErrorReport.Code, 70);
  EXPECT_EQ(LastErrorReport.Text.rfind("KYV provides memory space for up to 10000 variables.", 0), 0u)
      << LastErrorReport.Text;
  const TEquationRecord* last = Model.MainProgramUnit->LastEquation;
  ASSERT_NE(last, nullptr);
  // p, 2.5 and q times: the "+" waits on the stack for the "-" after it.
  EXPECT_EQ(last->Code, (std::vector<int32_t>{op::kVariable, VariableLimit - 1, op::kConstant,
                                               op::kVariable, VariableLimit, 8}));
  EXPECT_EQ(last->Consts, std::vector<Extended>{2.5L});
  EXPECT_EQ(CompiledBy(false, model), plain);
}

// Without this the comparison above could pass with the walk never taken:
// the plain forms go the one walk, the others are handed on untouched.
TEST_F(PlainEquationTest, TakesOnlyThePlainForms) {
  struct Row {
    const char* text;
    bool taken;
  };
  const Row rows[] = {
      // first: an empty text before any other has sized the walk's room
      {"", false},
      {"y[1]=2*x+1", true},
      {"(a-b)*(c+d)^e=f/g", true},
      {"x=.5", true},
      {"x=-y", false},
      {"x=pi", false},
      {"x=PI*2", false},
      {"x=1e5", true},
      {"x=y=z", false},
      {"x=(y", false},
      {"x=y)", false},
      {"x=f(y)", false},
      {"x=y#", false},
      {"x=y$", false},
      {"x[1,2]=u[3,4,5]", true},
      {"x=2x", false},
      {"x=1.2.3", false},
      {"x+y", false},
      {"x=y**2", false},
      {"x=1234567890123456789", false},
      {"x=u[1,]", false},
      {"x=u[a,1]", false},
      {"x=u[1][2]", false},
      // numbers: a point at either end, eighteen digits with the point anywhere
      {"x=1.+y", true},
      {"x=.", false},
      {"x=1..2", false},
      {"x=.5.", false},
      {"x=1.2.", false},
      {"x=y+.", false},
      {"x=123456789.012345678", true},
      {"x=123456789.0123456789", false},
      // the longest name, a long subscript, and characters of no plain form
      {"a23456789012345678901234567890=1", true},
      {"a234567890123456789012345678901=1", false},
      {"x=y[123456789012]+u[1,2,3,4,5,6,7]", true},
      {"x=pi1+p_i", true},
      {"x=y&2", false},
      {"x=y\xC1"
       "2",
       false},
      {"x=\xC0y", false},
      {"x=y\xE9", false},
      {"x\xE9=1", false},
      {"x=y\t+1", false},
      // blanks around operators and parentheses, and at the end; an empty subscript
      {"x=y *  (2)", true},
      {"x=(y )  ", true},
      {"x= .5", true},
      {"x=999999999999999999", true},
      {"x=y[]", false},
      {"x=y[1] [2]", false},
  };
  // Exponents: within the powers of ten exact in extended, and beyond.
  const Row exponents[] = {
      {"x=1.5E-3*y+2e+27", true}, {"x=1e28", false},    {"x=1e-28", false},
      {"x=1e0027", true},         {"x=1e00027", false}, {"x=2e", false},
      {"x=2e-", false},           {"x=2ey", false},     {"x=1e+5e3", false},
  };
  std::vector<Row> all(std::begin(rows), std::end(rows));
  all.insert(all.end(), std::begin(exponents), std::end(exponents));
  for (const Row& row : all) {
    SCOPED_TRACE(row.text);
    Model.CurrentProgramUnit = Model.MainProgramUnit;
    TEquationRecord record;
    Compile.CurrentEquation = &record;
    EXPECT_EQ(CompilePlainForm(row.text), row.taken);
    EXPECT_EQ(Err.CalcErrorCode, 0);
    if (!row.taken) {
      EXPECT_TRUE(record.Code.empty() && record.Consts.empty());
    }
    Compile.CurrentEquation = nullptr;
  }
  // The code itself, operator priorities and the equal sign last.
  TEquationRecord record;
  Compile.CurrentEquation = &record;
  ASSERT_TRUE(CompilePlainForm("a=b-c*2^d"));
  Compile.CurrentEquation = nullptr;
  const int32_t a = FindVariableIndex("a"), b = FindVariableIndex("b"), c = FindVariableIndex("c"),
                d = FindVariableIndex("d");
  EXPECT_EQ(record.Code, (std::vector<int32_t>{op::kVariable, a, op::kVariable, b, op::kVariable, c,
                                               op::kConstant, op::kVariable, d, 11, 8, 6,
                                               op::kEquals}));
  ASSERT_EQ(record.Consts.size(), 1u);
  EXPECT_EQ(record.Consts[0], 2);
}

}  // namespace
}  // namespace kyv::testing
