// MODULE and SUBPROGRAM headers and END: the unit's parameters, inputs and
// outputs, its count check and the errors of its header.

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "platform/user_interface.h"

namespace kyv::testing {
namespace {

class ModuleUnitTest : public CompileTest {
 protected:
  TProgramUnit* Unit(const std::string& upperName) {
    for (auto& unit : Model.ProgramUnitList)
      if (unit && unit->UpperName == upperName) return unit.get();
    return nullptr;
  }
  std::vector<std::string> Names(const TProgramUnit& unit, const std::vector<int16_t>& indexes) {
    std::vector<std::string> names;
    for (int16_t i : indexes) names.push_back(unit.Variable(i).Name);
    return names;
  }
};

TEST_F(ModuleUnitTest, EndSettlesInputsAndOutputs) {
  // Without a colon the counts make the first parameter the input.
  ASSERT_NE(Check("MODULE m(a, b, c)\r\nb = 2*a\r\nc = b + 1\r\nEND\r\n"
                  "SUBPROGRAM s(x[1..3] : y)\r\ny = x[1] + x[2] + x[3]\r\nEND\r\nq = 1\r\n"),
            "")
      << LastErrorReport.Text;
  TProgramUnit* m = Unit("M");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->InputCount, 1);
  EXPECT_EQ(m->OutputCount, 2);
  EXPECT_EQ(Names(*m, m->Outputs), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(m->Variable(m->Parameters[0]).Order, kOrderFixed);
  EXPECT_EQ(CountUnitEquations(*m), 2);
  EXPECT_FALSE(m->IsSubprogram);

  TProgramUnit* s = Unit("S");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->IsSubprogram);
  EXPECT_EQ(s->InputCount, 3);
  EXPECT_EQ(Names(*s, s->Parameters), (std::vector<std::string>{"x[1]", "x[2]", "x[3]", "y"}));
  // The main program holds only its own equation.
  EXPECT_EQ(EquationCount(), 1);
  EXPECT_NE(Var("q"), nullptr);
  EXPECT_EQ(Var("y"), nullptr);
}

TEST_F(ModuleUnitTest, SecondCompileRebuildsTheUnitInPlace) {
  // A DUPLICATE inside the unit closes before the unit's own END.
  const std::string text =
      "MODULE m(a : b[1..2])\r\nDUPLICATE i=1,2\r\nb[i] = i*a\r\nEND\r\nEND\r\nx = 2\r\n";
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_NE(Check(text), "") << LastErrorReport.Text;
    TProgramUnit* m = Unit("M");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(CountUnitEquations(*m), 2);
    EXPECT_EQ(m->OutputCount, 2);
    EXPECT_EQ(EquationCount(), 1);
    EXPECT_EQ(Model.ProgramUnitList.size(), 2u);
  }
}

TEST_F(ModuleUnitTest, CallOfAUnitGoneFromTheTextIsRefused) {
  ASSERT_NE(Check("MODULE sq(a : b)\r\nb = a^2\r\nEND\r\nCALL sq(3 : y)\r\n"), "")
      << LastErrorReport.Text;
  EXPECT_EQ(EquationCount(), 3);
  EXPECT_EQ(Check("CALL sq(3 : y)\r\n"), "");
  EXPECT_EQ(LastErrorReport.Code, 15);
}

// A Module or Subprogram the text lost goes with the compile that read the
// whole text: nothing of it is left to show or call. A unit after it keeps
// its number, which the compiled calls and copied names hold.
TEST_F(ModuleUnitTest, ACompileDropsTheUnitsItsTextLost) {
  const std::string m = "MODULE m(a : b)\r\nb = 2*a\r\nEND\r\n";
  const std::string s = "SUBPROGRAM s(a : c)\r\nc = a + 1\r\nEND\r\n";
  ASSERT_NE(Check(m + s + "CALL m(1 : y)\r\nCALL s(2 : w)\r\n"), "") << LastErrorReport.Text;
  ASSERT_EQ(Model.ProgramUnitList.size(), 3u);
  const int16_t sNumber = Unit("S")->UnitNumber;

  // A failed compile drops no unit: the text after the error was not read.
  EXPECT_EQ(Check(s + "CALL s(2 : w)\r\nq = (1\r\n" + m), "");
  ASSERT_EQ(Model.ProgramUnitList.size(), 3u);

  ASSERT_NE(Check(s + "CALL s(2 : w)\r\n"), "") << LastErrorReport.Text;
  EXPECT_EQ(Unit("M"), nullptr);
  ASSERT_NE(Unit("S"), nullptr);
  EXPECT_EQ(Unit("S")->UnitNumber, sNumber);
  EXPECT_EQ(Main().FirstEquation->CalledUnit, sNumber);
  ASSERT_EQ(Model.ProgramUnitList.size(), 3u);
  const TProgramUnit& emptied = *Model.ProgramUnitList[1];
  EXPECT_EQ(emptied.CallCount, 0);
  EXPECT_EQ(emptied.VariableCount(), 0);
  EXPECT_EQ(emptied.FirstEquation, nullptr);
  EXPECT_FALSE(emptied.InUse);

  // Neither can a CALL reach it, nor a name the unit's calls use.
  EXPECT_EQ(Check("CALL m(1 : y)\r\n"), "");
  EXPECT_EQ(LastErrorReport.Code, 15);
  EXPECT_EQ(Check("w = s(2, 1)\r\n"), "");
  EXPECT_EQ(LastErrorReport.Code, 378);

  // With nothing after them, emptied units leave the list.
  ASSERT_NE(Check("x = 1\r\n"), "") << LastErrorReport.Text;
  EXPECT_EQ(Model.ProgramUnitList.size(), 1u);
}

TEST_F(ModuleUnitTest, SubprogramCallReadsEachOutputOfTheUnit) {
  ASSERT_NE(Check("SUBPROGRAM s(a : b, c)\r\nb = a^2\r\nc = a + 1\r\nEND\r\n"
                  "CALL s(3 : y, z)\r\n"),
            "")
      << LastErrorReport.Text;
  TProgramUnit* s = Unit("S");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->CallCount, 1);
  // Not copied: two equations in the main program, each naming the unit.
  ASSERT_EQ(EquationCount(), 2);
  const TEquationRecord* first = Main().FirstEquation.get();
  EXPECT_EQ(first->CalledUnit, s->UnitNumber);
  EXPECT_EQ(first->Next->CalledUnit, s->UnitNumber);
  EXPECT_EQ(first->Next->Extras().Calls.size(), 1u);
  EXPECT_EQ(Var("@1\\1.b"), nullptr);

  Check("MODULE m(a : b)\r\nb = a^2\r\nCALL m(a : q)\r\nEND\r\n");
  EXPECT_EQ(LastErrorReport.Code, 38);
}

TEST_F(ModuleUnitTest, HeaderErrors) {
  if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
  struct Case {
    const char* text;
    int32_t code;
  } cases[] = {
      {"MODULES = 2\r\n", 32},
      {"MODULE m(a : b\r\nb = a\r\nEND\r\n", 32},
      {"MODULE m(a\r\nb = a\r\nEND\r\n", 83},
      {"MODULE cos(a : b)\r\nb = a\r\nEND\r\n", 387},
      {"MODULE m(a : b)\r\nMODULE n(c : d)\r\n", 31},
      {"MODULE m(a : b)\r\nb = a\r\n", 30},
      {"x = 1\r\nEND\r\n", 35},
  };
  for (const Case& c : cases) {
    Check(c.text);
    EXPECT_EQ(LastErrorReport.Code, c.code) << c.text;
  }
}

TEST_F(ModuleUnitTest, CountMismatchAsksForDebugAndNoLeavesTheTextUncompiled) {
  const std::string text = "MODULE m(a : b)\r\nb = a + z\r\nEND\r\nx = 1\r\n";
  doc.SetText(text);
  Compile.CheckMode = false;
  ui.answers = {platform::mrNo};
  CompileEquations(false, false);
  EXPECT_EQ(LastErrorReport.Code, 251);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().text.substr(ui.boxes.back().text.size() - 24),
            " Show Debug information?");
  EXPECT_EQ(ui.boxes.back().kind, 3);
  EXPECT_FALSE(Compile.EquationsCompiled);

  // The next command compiles again and asks again.
  ui.boxes.clear();
  ASSERT_FALSE(Compile.EquationsCompiled);
  CompileEquations(false, false);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(LastErrorReport.Code, 251);
  EXPECT_FALSE(Compile.EquationsCompiled);
}

}  // namespace
}  // namespace kyv::testing
