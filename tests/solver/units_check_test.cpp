// The units check of compiled equations: the messages a user reads for
// each kind of inconsistency, and the equations it lets pass.

#include "solver/units_check.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "compiler/substance_factory.h"
#include "core/app_state.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/property_tables.h"
#include "core/unit_system.h"
#include "model/routines.h"
#include "solver/units.h"
#include "solver_fixture.h"
#include "substances/basic/substance.h"
#include "tables/table_cells.h"

namespace kyv {
namespace {

// The units check is driven one equation at a time, and its message, code and help context are
// compared with what a user should see. Check compiles a text, assigns units to its variables,
// finds the stored equation and returns the error state as an Outcome. Tests that look inside a
// function body, or that need a special compile, call CheckEquationUnits directly. The units list,
// the unit system and the options are global, so SetUp loads or saves them and TearDown puts them
// back.
class UnitsCheckTest : public testing::SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    const std::string saved = AppState.ProgramDir;
    // The program directory is redirected only while the units file loads, then restored for the
    // code that follows.
    AppState.ProgramDir = KYV_PROGRAM_DIR;
    LoadUnitsFile();
    AppState.ProgramDir = saved;
    savedOptions_ = Options;
  }
  void TearDown() override {
    FreeUnitsList();
    UnitSystem = TUnitSystem{};
    Options = savedOptions_;
    SolverTest::TearDown();
  }

  // The code starts at -1, so an Outcome that was never filled in cannot pass for "no problem",
  // which is 0.
  struct Outcome {
    int32_t code = -1;
    std::string text;
    int32_t context = 0;
  };

  // Compiles the text, gives the variables their units and checks the
  // equation whose text (blanks removed) is `equation`.
  Outcome Check(const std::string& text, const std::vector<std::pair<std::string, std::string>>& units,
                const std::string& equation, int32_t help = 259) {
    CompileOnly(text);
    EXPECT_EQ(Err.CalcErrorCode, 0) << text;
    // Units are assigned after the compile because the variables have to exist first.
    for (const auto& [name, u] : units) Var(name)->Units = u;
    TEquationRecord* e = EquationWithText(equation);
    // The stored texts are gathered for the failure message, since a lookup usually fails when the
    // stored form differs from the one expected.
    std::string texts;
    for (TEquationRecord* r = Main().FirstEquation.get(); r; r = r->Next.get()) texts += r->Text + "|";
    EXPECT_NE(e, nullptr) << equation << " among " << texts;
    ClearError();
    CheckEquationUnits(e, help, 0);
    // Err is copied before it is cleared, so that one check leaves nothing behind for the next.
    Outcome o{Err.CalcErrorCode, Err.CalcErrorText, Err.CalcErrorContext};
    ClearError();
    return o;
  }

 private:
  TOptions savedOptions_;
};

TEST_F(UnitsCheckTest, ProblemsAreReportedInTheUsersWords) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, std::string>> units;
    std::string equation;
    std::string message;  // empty: no problem
    // The default matches the help context that Check passes; a case overrides it when the message
    // brings its own, as the one for Max does with 182.
    int32_t context = 259;
  };
  // The factor tells how many of the second unit make one of the first: 1 m/s is 0.001 km/s, 1 m
  // is 3.281 ft and 1 km is 1000 m. Order matters for plain numbers. In y+1 and MAX(x,0) the
  // number follows a quantity with units and is accepted, while in 1+y and MAX(0,x) it comes
  // first, counts as dimensionless and conflicts with what follows. The equation text must match
  // the stored form, which for an INTEGRAL starts with "~".
  const std::vector<Case> cases = {
      {"v = d/t\nd=1\nt=2", {{"v", "m/s"}, {"d", "km"}, {"t", "s"}}, "v=d/t",
       "The units of v [m/s] and d/t [km/s] differ by a factor of 0.001."},
      {"y = x^t\nx=2\nt=1", {{"y", "m"}, {"x", "m"}, {"t", "s"}}, "y=x^t",
       "The exponent has units of s but it should be [dimensionless]."},
      {"x = 1 + y\ny=1", {{"x", "m"}, {"y", "m"}}, "x=1+y",
       "The dimensions of 1 [dimensionless] and y [m] are inconsistent."},
      {"x = y + 1\ny=1", {{"x", "m"}, {"y", "m"}}, "x=y+1", ""},
      {"a = b + c\nb=1\nc=1", {{"a", "m"}, {"b", "m"}, {"c", "ft"}}, "a=b+c",
       "The units of b [m] and c [ft] differ by a factor of 3.281."},
      {"a = x^2\nx=1", {{"a", "m^2"}, {"x", "m"}}, "a=x^2", ""},
      {"a = x^0 + b\nx=1\nb=1", {{"a", ""}, {"x", "m"}, {"b", ""}}, "a=x^0+b", ""},
      {"a = x^2\nx=1", {{"a", "m"}, {"x", "m"}}, "a=x^2",
       "The dimensions of a [m] and (x)^2 [m^2] are inconsistent."},
      {"a = MAX(x, 0)\nx=1", {{"a", "m"}, {"x", "m"}}, "a=MAX(x,0)", ""},
      {"a = MAX(0, x)\nx=1", {{"a", "m"}, {"x", "m"}}, "a=MAX(0,x)",
       "The argument to Max( ) should be [m] but its units are [dimensionless].", 182},
      {"a = exp(x) + b\nx=1\nb=1", {{"a", ""}, {"x", "m"}, {"b", ""}}, "a=exp(x)+b",
       "The argument to Exp should be [dimensionless] but its units are [m]."},
      {"a = ln(x/y)\nx=1\ny=1", {{"a", ""}, {"x", "m"}, {"y", "m"}}, "a=ln(x/y)", ""},
      {"D = INTEGRAL(v, t, 0, 2, 0.25)\nv = 3", {{"D", "m"}, {"v", "m/s"}, {"t", "s"}},
       "~D=INTEGRAL(v,t,0,2,0.25)", ""},
      {"D = INTEGRAL(v, t, 0, 2, 0.25)\nv = 3", {{"D", "km"}, {"v", "m/s"}, {"t", "s"}},
       "~D=INTEGRAL(v,t,0,2,0.25)",
       "The units of D [km] and Integral(v,t) [(m/s)*s] differ by a factor of 1000."},
      // A stored "0=" with the number 0 on the left is not compared.
      {"0=x-y\nx=1", {{"x", "m"}, {"y", "m"}}, "0=x-y", ""},
  };
  for (const Case& c : cases) {
    const Outcome o = Check(c.text, c.units, c.equation);
    if (c.message.empty()) {
      EXPECT_EQ(o.code, 0) << c.equation << ": " << o.text;
    } else {
      // Mismatches share one code, so the text is what tells the cases apart.
      EXPECT_EQ(o.code, kErrComposed) << c.equation;
      EXPECT_EQ(o.text, c.message) << c.equation;
      EXPECT_EQ(o.context, c.context) << c.equation;
    }
  }
}

TEST_F(UnitsCheckTest, TheAngleOfATrigonometricFunctionFollowsTheUnitSystem) {
  const std::vector<std::pair<std::string, std::string>> units = {{"a", ""}, {"theta", "deg"}};
  // With 0 the angle is expected in degrees, so theta in deg passes; with 1 the same equation and
  // units must be reported.
  UnitSystem.Radians = 0;
  EXPECT_EQ(Check("a = sin(theta)*b\ntheta=1\nb=1", units, "a=sin(theta)*b").code, 0);
  UnitSystem.Radians = 1;
  const Outcome o = Check("a = sin(theta)*b\ntheta=1\nb=1", units, "a=sin(theta)*b");
  EXPECT_EQ(o.code, kErrComposed);
  EXPECT_EQ(o.text, "The argument to sin should be [rad] but its units are [deg].");
}

TEST_F(UnitsCheckTest, EquationsThatCannotShowAProblemAreNotChecked) {
  // One variable and no function: x is in m, the number is not.
  EXPECT_EQ(Check("x = 3", {{"x", "m"}}, "x=3").code, 0);
  // Unreadable units are reported with the variable that holds them.
  const Outcome o = Check("a = b + c\nb=1\nc=1", {{"a", "m"}, {"b", "qqq"}, {"c", "m"}}, "a=b+c");
  EXPECT_EQ(o.code, 346);
  EXPECT_NE(o.text.find("appearing in variable b"), std::string::npos) << o.text;
  // The context is 182 although Check passed 259, so a unit that cannot be read brings its own
  // help context.
  EXPECT_EQ(o.context, 182);
}

TEST_F(UnitsCheckTest, TooManyOperandsEndTheCheckWithMessage267) {
  std::string text = "a = b";
  // Each round opens a parenthesis, giving a=b+(b+(b and so on. No sum can be completed before the
  // first closing parenthesis, so all 51 operands are pending at once.
  for (int i = 0; i < 50; ++i) text += "+(b";
  text += std::string(50, ')');
  CompileOnly(text);
  // The compile accepts this nesting, so the 267 below comes from the units check alone.
  ASSERT_EQ(Err.CalcErrorCode, 0);
  ClearError();
  CheckEquationUnits(Main().FirstEquation.get(), 0, 0);
  EXPECT_EQ(Err.CalcErrorCode, 267);
  ClearError();
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

class TTestWater : public TSubstance {
 public:
  Extended Enthalpy(TPropertyInputs& in) override { return in[0]; }
};
TSubstance* MakeWater(int32_t) { return new TTestWater; }
// Releases what MakeWater allocated; the two are registered as a pair.
void FreeWater(TSubstance* s) { delete s; }

TEST_F(UnitsCheckTest, APropertyInputInTheWrongTemperatureUnitIsNamed) {
  // The property tables are shared by the whole process, so they are built only if nothing has
  // done so yet.
  if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
  int32_t water = -1;
  // FluidCount is the last index, not the number of entries, hence the <=.
  for (int32_t k = 0; k <= PropertyTables.FluidCount; ++k)
    if (PropertyTables.FluidTable[k].UpperName == "WATER") water = k;
  // Stops here if no entry matched, because -1 must not be registered as a fluid index.
  ASSERT_GE(water, 0);
  RegisterSubstanceType(water, {&MakeWater, &FreeWater});
  UnitSystem.AbsTemperature = 0;  // C
  const std::vector<std::pair<std::string, std::string>> units = {
      {"h", "kJ/kg"}, {"T1", "F"}, {"P1", "kPa"}};
  const Outcome o = Check("h = Enthalpy(Water, T=T1, P=P1)\nT1 = 100\nP1 = 200", units,
                          "h=Enthalpy(Water,T=T1,P=P1)");
  EXPECT_EQ(o.code, kErrComposed);
  EXPECT_EQ(o.text, "Enthalpy expects a temperature input with units of [C] but the units are [F].");

  // The same call with T1 in C passes, which shows that the temperature unit alone caused the
  // message above.
  const Outcome right = Check("h = Enthalpy(Water, T=T1, P=P1)\nT1 = 100\nP1 = 200",
                              {{"h", "kJ/kg"}, {"T1", "C"}, {"P1", "kPa"}},
                              "h=Enthalpy(Water,T=T1,P=P1)");
  EXPECT_EQ(right.code, 0) << right.text;
  ClearSubstanceTypes();
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(UnitsCheckTest, TableValueTakesTheUnitsOfItsColumnsVariable) {
  const std::string text = "x = 1\ny = TABLEVALUE('Table 1', 1, 'x') + z\nz = 1";
  const std::vector<std::pair<std::string, std::string>> units = {
      {"x", "m"}, {"y", "m"}, {"z", "s"}};
  // Without the Parametric table the check cannot read the column.
  EXPECT_EQ(Check(text, units, "y=TABLEVALUE('Table 1',1,'x')+z").code, 304);

  // The table column refers to x by index, so the text is compiled first to obtain it. Check then
  // compiles the same text again, which gives x the same index.
  CompileOnly(text);
  ASSERT_TRUE(NewTable(tkParametric, 1, 1, "Table 1",
                       {static_cast<int16_t>(FindVariableIndex("x"))}));
  const Outcome o = Check(text, units, "y=TABLEVALUE('Table 1',1,'x')+z");
  EXPECT_EQ(o.code, kErrComposed);
  // The [m] comes from x, the variable of the column. Since y is also in m, the conflict is with
  // z.
  EXPECT_EQ(o.text, "The dimensions of TableValue( ) [m] and z [s] are inconsistent.");
  DisposeAll(tkParametric);
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(UnitsCheckTest, InterpolationAndLookupTakeTheUnitsOfTheirColumn) {
  ASSERT_TRUE(NewTable(tkLookup, 2, 2, "Pump"));
  TTableEntry& table = *Tables.List(tkLookup).back();
  table.Columns[0]->Header = "Q";
  // A column's units stand in brackets after a carriage return in its header; the name to look up
  // is only the part before it.
  table.Columns[1]->Header = "H\r[m]";
  for (int32_t row = 1; row <= 2; ++row) {
    SetmyCell(tkLookup, 0, 0, 1, 1, row, row * 10);
    SetmyCell(tkLookup, 0, 0, 1, 2, row, 50 - row);
  }
  // y is in s so that it clashes with the H column's m; a message naming [m] proves that the units
  // were read from the header.
  const std::vector<std::pair<std::string, std::string>> units = {{"y", "s"}, {"q", ""}};
  const Outcome interpolated =
      Check("y = INTERPOLATE1('Pump', 'H', 'Q', Q=q)\nq = 15", units, "y=INTERPOLATE1('Pump','H','Q',Q=q)");
  EXPECT_EQ(interpolated.code, kErrComposed);
  EXPECT_EQ(interpolated.text, "The dimensions of y [s] and Interpolate() [m] are inconsistent.");
  const Outcome looked =
      Check("y = LOOKUP('Pump', q, 'H')\nq = 1", units, "y=LOOKUP('Pump',q,'H')");
  EXPECT_EQ(looked.code, kErrComposed) << looked.text;
  EXPECT_EQ(looked.text, "The dimensions of y [s] and Lookup() [m] are inconsistent.");
  // TearDown of this class does not clear the tables, so the test does it itself.
  Tables = TTableState{};
}

// A statement of a body that reads or assigns an element by a computed
// subscript: the element the subscript names, with its own units or those
// of another element of the array; one without units is a plain value.
TEST_F(UnitsCheckTest, ElementsOfComputedSubscriptsCarryTheUnitsOfTheirArray) {
  // The function is run, not just compiled, because a[k] is resolved with the value k holds. The
  // last assignment leaves k at 2, so in every check below a[k] means a[2], even in the statement
  // that ran with k = 1.
  Solve(
      "FUNCTION first(n, L, t)\nk := 1\na[k] := L*10\nk := 2\na[k] := L*20\n"
      "first := a[k] + t\nEND\ny = first(1, 2, 3)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  TRoutineRecord* routine = Routine(1);
  ASSERT_NE(routine, nullptr);
  // Array elements are separate locals, found by upper-case names such as A[1].
  auto local = [&](const std::string& upper) -> TLocalVariableRecord* {
    for (const auto& l : routine->Locals)
      if (l && l->UpperName == upper) return l.get();
    return nullptr;
  };
  // Bodies store their statements without blanks, so the text passed in must have none either.
  auto statement = [&](const std::string& text) -> TEquationRecord* {
    for (TEquationRecord* e = routine->Body.get(); e; e = e->Next.get())
      if (e->Text == text) return e;
    return nullptr;
  };
  ASSERT_NE(local("A[1]"), nullptr);
  ASSERT_NE(local("A[2]"), nullptr);
  auto check = [&](const std::string& text) {
    TEquationRecord* e = statement(text);
    EXPECT_NE(e, nullptr) << text;
    ClearError();
    // The last argument selects the routine the statement belongs to: 1 here, as in Routine(1),
    // where checks of the main program pass 0.
    CheckEquationUnits(e, 259, 1);
    const Outcome o{Err.CalcErrorCode, Err.CalcErrorText, Err.CalcErrorContext};
    ClearError();
    return o;
  };
  // Without units anywhere: nothing to say, and no statement is a syntax error.
  for (const char* text : {"a[k]:=L*10", "first:=a[k]+t"}) EXPECT_EQ(check(text).code, 0) << text;
  local("L")->Units = "m";
  local("T")->Units = "s";
  local("A[1]")->Units = "m";
  // a[2] has no units of its own: its array's stand.
  EXPECT_EQ(check("a[k]:=L*10").code, 0);
  // a[2] is still blank and takes m from a[1], which conflicts with t in s.
  const Outcome mixed = check("first:=a[k]+t");
  EXPECT_EQ(mixed.code, kErrComposed);
  EXPECT_EQ(mixed.text, "The dimensions of a[2] [m] and t [s] are inconsistent.");
  // Units set on a[2] itself win over those of a[1]. With first and t in s as well, the statement
  // is consistent.
  local("A[2]")->Units = "s";
  local("FIRST")->Units = "s";
  EXPECT_EQ(check("first:=a[k]+t").code, 0);
}

}  // namespace
}  // namespace kyv
