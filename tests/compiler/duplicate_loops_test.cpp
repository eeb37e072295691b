// What a DUPLICATE loop leaves on its copies for the Formatted Equations
// window: every copy marked, and the first copy of each line carrying the
// line as written and the loops it runs in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile_fixture.h"
#include "compiler/substance_factory.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "substances/basic/substance.h"

namespace kyv::testing {
namespace {

class DuplicateDisplayTest : public CompileTest {
 protected:
  TEquationRecord* Equation(const std::string& text) {
    for (TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get())
      if (e->Text == text) return e;
    return nullptr;
  }
  // "name used lower upper" for each loop of the attachment.
  static std::vector<std::string> Loops(const TEquationRecord& e) {
    std::vector<std::string> loops;
    for (const TDuplicateDescription& d : e.Extras().Attachment->Items)
      loops.push_back(d.IndexName + (d.Used ? " used " : " unused ") + d.LowerBound + " " +
                      d.UpperBound);
    return loops;
  }
};

TEST_F(DuplicateDisplayTest, FirstCopyCarriesTheLineAsWritten) {
  const std::string text = "x = 2\r\nDUPLICATE k=1,3\r\nc[k] = k^x\r\nEND\r\ns = c[1]\r\n";
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_NE(Check(text), "") << LastErrorReport.Text;
    const TEquationRecord* first = Equation("c[1]=1^x");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->Extras().Attachment, nullptr);
    ASSERT_NE(first->Extras().Attachment->DisplayEquation, nullptr);
    EXPECT_EQ(first->Extras().Attachment->DisplayEquation->Text, "c[k]=k^x");
    EXPECT_EQ(Loops(*first), std::vector<std::string>{"k used 1 3"});
    for (const char* copy : {"c[1]=1^x", "c[2]=2^x", "c[3]=3^x"}) {
      ASSERT_NE(Equation(copy), nullptr) << copy;
      EXPECT_TRUE(Equation(copy)->FromDuplicate) << copy;
    }
    EXPECT_EQ(Equation("c[2]=2^x")->Extras().Attachment, nullptr);
    EXPECT_FALSE(Equation("s=c[1]")->FromDuplicate);
    EXPECT_FALSE(Equation("x=2")->FromDuplicate);
    EXPECT_EQ(Equation("s=c[1]")->Extras().Attachment, nullptr);
  }
  // The same text written out is an equation of its own, not a hidden copy.
  ASSERT_NE(Check("x = 2\r\nc[1] = 1^x\r\ns = c[1]\r\n"), "") << LastErrorReport.Text;
  EXPECT_FALSE(Equation("c[1]=1^x")->FromDuplicate);
  EXPECT_EQ(Equation("c[1]=1^x")->Extras().Attachment, nullptr);
}

TEST_F(DuplicateDisplayTest, NestedLoopsTellWhichIndexALineUses) {
  ASSERT_NE(Check("DUPLICATE i=1,2\r\nDUPLICATE j=1,i\r\nx[i,j] = j\r\nEND\r\ny[i] = i\r\nEND\r\n"),
            "")
      << LastErrorReport.Text;
  const TEquationRecord* x = Equation("x[1,1]=1");
  ASSERT_NE(x, nullptr);
  ASSERT_NE(x->Extras().Attachment, nullptr);
  EXPECT_EQ(Loops(*x), (std::vector<std::string>{"i used 1 2", "j used 1 i"}));
  const TEquationRecord* y = Equation("y[1]=1");
  ASSERT_NE(y, nullptr);
  ASSERT_NE(y->Extras().Attachment, nullptr);
  EXPECT_EQ(y->Extras().Attachment->DisplayEquation->Text, "y[i]=i");
  EXPECT_EQ(Loops(*y), (std::vector<std::string>{"i used 1 2", "j unused 1 i"}));
  // Only the first iteration of every loop carries the line.
  for (const char* later : {"x[2,1]=1", "x[2,2]=2", "y[2]=2"}) {
    ASSERT_NE(Equation(later), nullptr) << later;
    EXPECT_EQ(Equation(later)->Extras().Attachment, nullptr) << later;
    EXPECT_TRUE(Equation(later)->FromDuplicate) << later;
  }
}

TEST_F(DuplicateDisplayTest, EveryRecordOfACalledModuleCopyIsMarked) {
  ASSERT_NE(Check("MODULE sq(a : b)\r\nb = a^2\r\nEND\r\n"
                  "DUPLICATE i=1,2\r\nCALL sq(i : y[i])\r\nEND\r\n"),
            "")
      << LastErrorReport.Text;
  int32_t records = 0;
  int32_t attached = 0;
  for (TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get()) {
    ++records;
    EXPECT_TRUE(e->FromDuplicate) << e->Text;
    attached += e->Extras().Attachment != nullptr;
  }
  EXPECT_EQ(records, 6);
  EXPECT_EQ(attached, 1);
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

// A substance whose every object warns when it is made.
TSubstance* MakeWarning(int32_t) {
  Err.CalcErrorCode = -900;
  Err.CalcErrorText = "fluid data are approximate";
  return new TSubstance;
}
void FreeWarning(TSubstance* s) { delete s; }

TEST_F(DuplicateDisplayTest, DisplayCompileShowsNoWarningOfItsOwn) {
  if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
  int32_t fluid = 0;
  for (int32_t k = 1; k <= PropertyTables.FluidCount; ++k)
    if (PropertyTables.FluidTable[k].UpperName == "R134A") fluid = k;
  ASSERT_GT(fluid, 0);
  RegisterSubstanceType(fluid, {&MakeWarning, &FreeWarning});
  Check("DUPLICATE k=1,2\r\nh[k] = enthalpy(R134a, T=k)\r\nEND\r\n");
  ClearSubstanceTypes();
  // One warning for each copy, none for the line compiled for display.
  int32_t warnings = 0;
  for (const ShownBox& box : ui.boxes) warnings += box.text == "fluid data are approximate";
  EXPECT_EQ(warnings, 2);
}

}  // namespace
}  // namespace kyv::testing
