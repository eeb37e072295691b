// Compiled equations typeset with a fixed-pitch face (13 pixels: every
// character 6 wide, 16 high).

#include "results/format_equation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "compiler/compile_fixture.h"
#include "core/builtin_functions.h"
#include "core/startup_state.h"
#include "core/string_values.h"
#include "results/format_draw.h"
#include "support/fixed_pitch_metrics.h"

namespace kyv {
namespace {

using kyv::testing::FixedPitch;

class FormatEquationTest : public testing::CompileTest {
 protected:
  FixedPitch metrics;
  TFormatLayout layout;
  void SetUp() override {
    testing::CompileTest::SetUp();
    layout.Metrics = &metrics;
    SetupFormatLayout(layout, 0);
  }
  TFormatChain Typeset(const std::string& text) {
    ClearError();
    CompilePlainEquation(text, 0, false, 1, static_cast<int32_t>(text.size()) - 1);
    EXPECT_EQ(Err.CalcErrorCode, 0) << text;
    TFormatEquationContext context;
    context.VariableName = [this](int32_t index) { return Main().Variable(index).Name; };
    return FormatEquationCode(layout, *Compile.CurrentEquation, context);
  }
  static std::vector<std::string> Texts(const TFormatItem* chain) {
    std::vector<std::string> out;
    for (const TFormatItem* it = chain; it != nullptr; it = it->Next.get()) {
      if (it->Size <= 0) continue;
      out.push_back(it->Kind == 1 || it->Kind == -1 ? "---" : it->Text);
    }
    return out;
  }
};

const std::string kMinus = std::string(" ") + kFmtMinus + " ";
const std::string kTimes = std::string(" ") + static_cast<char>(183) + " ";

TEST_F(FormatEquationTest, PlainEquations) {
  struct Case {
    const char* text;
    std::vector<std::string> shown;
  } cases[] = {
      {"q = (p + r)*s", {"q", "  =  ", "(", "p", " + ", "r", ")", kTimes, "s"}},
      {"q = p - r*s", {"q", "  =  ", "p", kMinus, "r", kTimes, "s"}},
      {"q = p - (r + s)", {"q", "  =  ", "p", kMinus, "(", "r", " + ", "s", ")"}},
      {"w = a/b/c", {"w", "  =  ", "a", "---", "b", kTimes, "c"}},
      {"h = 1/2", {"h", "  =  ", "1", " / ", "2"}},
      {"y = x^3", {"y", "  =  ", "x", "3"}},
      {"z = 3.2E-7", {"z", "  =  ", "3.2E" + std::string(1, kFmtMinus) + "7"}},
  };
  for (const Case& c : cases) {
    TFormatChain chain = Typeset(c.text);
    ASSERT_TRUE(chain) << c.text;
    EXPECT_EQ(Texts(chain.get()), c.shown) << c.text;
  }
  TFormatChain number = Typeset("v = 3.2E-7");
  ASSERT_TRUE(number);
  EXPECT_EQ(LastItem(number.get())->Kind, 19);
  // Drawn as "3.2", a small "x", "10" and a raised "-7" three sizes smaller.
  TFormatCanvas canvas(layout);
  int32_t depth = 0;
  canvas.DrawFormattedEqn(LastItem(number.get()), 0, 0, depth);
  std::vector<std::pair<std::string, int32_t>> drawn;
  for (const TFormatDrawOp& op : canvas.Ops) drawn.emplace_back(op.Text, op.Size);
  EXPECT_EQ(drawn, (std::vector<std::pair<std::string, int32_t>>{
                       {"3.2", 13}, {"x", 11}, {"10", 13}, {std::string(1, kFmtMinus), 10},
                       {"7", 10}}));
  EXPECT_LT(canvas.Ops[3].Y, canvas.Ops[2].Y);
}

// A unit converter that knows km/hr to m/s only, for the life of the object.
struct KmPerHourConversion {
  KmPerHourConversion() {
    StartupHooks.ConvertUnits = [](const std::string&, const std::string&, Extended& factor,
                                   std::string& factorText) {
      factor = 1000 / 3600.0L;
      factorText = "0.277778";
    };
  }
  ~KmPerHourConversion() { StartupHooks = saved; }
  KmPerHourConversion(const KmPerHourConversion&) = delete;
  KmPerHourConversion& operator=(const KmPerHourConversion&) = delete;
  TStartupHooks saved = StartupHooks;
};

// The compiled code holds the expanded terms and the factor in every digit;
// the window shows the compact call and the factor as the converter rounds it.
TEST_F(FormatEquationTest, SumProductAndConvertKeepTheirShownForms) {
  if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
  const KmPerHourConversion conversion;
  struct Case {
    const char* text;
    std::vector<std::string> shown;
  } cases[] = {
      {"p = PRODUCT(x[j]+1, j=1,3)",
       {"p", "  =  ", "P", "j=1", "3", "(", "x[j]", "+", "1", ")"}},
      {"s = SUM(-x[k], k=1,3)*2",
       {"s", "  =  ", "S", "k=1", "3", "(", std::string(1, kFmtMinus), "x[k]", ")", kTimes, "2"}},
      {"v = 90*CONVERT(km/hr, m/s)",
       {"v", "  =  ", "90", kTimes, "", "0.277778", kTimes, "m/s", "---", "km/hr", ""}},
  };
  for (const Case& c : cases) {
    TFormatChain chain = Typeset(c.text);
    ASSERT_TRUE(chain) << c.text;
    EXPECT_EQ(Texts(chain.get()), c.shown) << c.text;
  }
}

// The units of CONVERT and the scales of CONVERTTEMP show as their texts,
// however many strings come before them.
TEST_F(FormatEquationTest, UnitsShowTheirTextsPastTensOfThousandsOfStrings) {
  if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
  const KmPerHourConversion conversion;
  struct Case {
    const char* text;
    std::vector<std::string> shown;
  } cases[] = {
      {"v = 90*CONVERT(km/hr, m/s)",
       {"v", "  =  ", "90", kTimes, "", "0.277778", kTimes, "m/s", "---", "km/hr", ""}},
      {"w = CONVERT(u$, m/s)", {"w", "  =  ", "Convert", "(", "u$", ", ", "'m/s'", ")"}},
      {"t = CONVERTTEMP(C, f, x)",
       {"t", "  =  ", "ConvertTemp", "(", "C", ", ", "F", ", ", "x", ")"}},
  };
  for (const int32_t count : {1, 65537}) {
    for (int32_t i = StringValueCount(); i < count; ++i) StoreStringValue("s" + std::to_string(i));
    for (const Case& c : cases) {
      TFormatChain chain = Typeset(c.text);
      ASSERT_TRUE(chain) << c.text;
      EXPECT_EQ(Texts(chain.get()), c.shown) << c.text << " after " << count << " strings";
    }
  }
}

// A function written with its arguments as they stand is shown by the name
// its row gives, whichever opcode and sub-code it compiles to: a row added
// with a name to show needs nothing of the window.
TEST_F(FormatEquationTest, FunctionsShowTheNamesTheirRowsGive) {
  if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
  // Calls whose arguments name a file or a unit are refused in this bare
  // form; their own tests show them.
  const std::set<std::string> refused = {"CONVERT",      "DIFFERENTIATE", "INTERPOLATE",
                                         "INTERPOLATE1", "INTERPOLATE2",  "INTERPOLATE2D",
                                         "INTERPOLATE3", "UNITSYSTEM"};
  for (const TBuiltInFunctionRow& row : kBuiltInFunctionRows) {
    if (row.ShownName[0] == '\0' || row.ArgCount < 1) continue;
    std::string call = std::string("y = ") + row.Name + "(";
    for (int32_t k = 1; k <= row.ArgCount; ++k) call += (k > 1 ? ", x" : "x") + std::to_string(k);
    call += ")";
    ClearError();
    CompilePlainEquation(call, 0, false, 1, static_cast<int32_t>(call.size()) - 1);
    if (refused.contains(row.Name)) continue;
    ASSERT_EQ(Err.CalcErrorCode, 0) << call;
    TFormatEquationContext context;
    context.VariableName = [this](int32_t index) { return Main().Variable(index).Name; };
    TFormatChain chain = FormatEquationCode(layout, *Compile.CurrentEquation, context);
    ASSERT_TRUE(chain) << call;
    const std::vector<std::string> texts = Texts(chain.get());
    ASSERT_GE(texts.size(), 3u) << call;
    EXPECT_EQ(texts[2], row.ShownName) << call;
  }
}

TEST(FormatNumberText, ShortestTextThatReadsBack) {
  EXPECT_EQ(FormatNumberText(0.5L), "0.5");
  EXPECT_EQ(FormatNumberText(3.2E-7L), "3.2E-7");
  EXPECT_EQ(FormatNumberText(1.0E12L), "1E12");
  EXPECT_EQ(FormatNumberText(100), "100");
  EXPECT_EQ(FormatNumberText(0.1L), "0.1");
}

}  // namespace
}  // namespace kyv
