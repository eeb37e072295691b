#include "plots/axis_title_marks.h"

#include <gtest/gtest.h>

namespace kyv {
namespace {

TEST(AxisTitleMarksTest, UnitsGetScriptMarksClosedByTheNextSeparator) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"m^2/s_2", "m\\u2\\/s\\d2"},       // "/" closes; the subscript stays open
      {"[kJ/kg-K]", "[kJ/kg-K]"},         // nothing to mark
      {"[m^3]", "[m\\u3\\]"},             // "]" closes
      {"W/m^2-K", "W/m\\u2\\-K"},
      {"kg*m^2 s^-1", "kg*m\\u2\\ s\\u\\-1"},  // "-" right after the mark closes it
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    MarkSubSuperscripts(text, 255);
    EXPECT_EQ(text, c.out) << c.in;
  }
  std::string cut = "m^2";
  MarkSubSuperscripts(cut, 3);
  EXPECT_EQ(cut, "m\\u");
}

}  // namespace
}  // namespace kyv
