// Whole models typeset as the Formatted Equations window lays them out, with
// a fixed-pitch face (13 pixels: every character 6 wide, 16 high).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixed_pitch_metrics.h"
#include "app/user_library.h"
#include "compiler/compile_fixture.h"
#include "compiler/substance_factory.h"
#include "core/builtin_functions.h"
#include "core/property_tables.h"
#include "model/comment_list.h"
#include "model/external_routines.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "results/format_list.h"
#include "substances/basic/substance.h"
#include "support/program_folder.h"
#include "tables/table_model.h"

namespace kyv {
namespace {

using kyv::testing::FixedPitch;

// A string rather than a character, so that it can be joined into the expected lines. The layout
// draws this code for a minus, so a plain hyphen in an expected text would not match.
const std::string kListMinus(1, kFmtMinus);

// Compiles a model, typesets it on a recording canvas and lets the tests look at the operations
// drawn. Lines does the whole round and leaves layout, canvas and result behind for Find,
// FindExact and direct checks. Tests that print fill the same three members themselves, because
// Layout gives a screen layout. FormatView is shared program state, so it is reset both before and
// after each test.
class FormatListTest : public testing::CompileTest {
 protected:
  FixedPitch metrics;
  void SetUp() override {
    testing::CompileTest::SetUp();
    // The function table outlives a single test, so it is built only when it is still empty.
    if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
    FormatView = TFormatViewState{};
    Options.ShowSubscripts = 1;
  }
  void TearDown() override {
    FormatView = TFormatViewState{};
    testing::CompileTest::TearDown();
  }
  TFormatLayout Layout() {
    TFormatLayout layout;
    layout.Metrics = &metrics;
    SetupFormatLayout(layout, 0);
    // Typesetting starts 5 units below the top. Printing tests that need room for a page header
    // overwrite this afterwards.
    layout.LineCursor = 5;
    return layout;
  }
  // Compiles the model and lays it out; the texts drawn, one string per line
  // of the page (ops whose tops lie within 8 pixels share a line).
  std::vector<std::string> Lines(const std::string& text, TFormatPassOptions options = {}) {
    // An empty result from Check means the model did not compile. The check is an EXPECT because a
    // gtest ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(Check(text), "") << LastBox();
    // The text comes from the compiled document, so whatever Text the caller put in the options is
    // replaced.
    options.Text = doc.Text();
    layout = Layout();
    // A new canvas drops the operations of the previous call, so pointers obtained from Find
    // before it must not be used afterwards.
    canvas = std::make_unique<TFormatCanvas>(layout);
    DrawFormatEqns(layout, *canvas, options, result);
    std::vector<const TFormatDrawOp*> texts;
    for (const TFormatDrawOp& op : canvas->Ops)
      if (op.Kind == TFormatDrawOp::Op::Text) texts.push_back(&op);
    std::vector<std::string> lines;
    // Far above any real position, so the first text always opens a line and lines.back() below
    // has something to return.
    int32_t line_top = -1000;
    for (const TFormatDrawOp* op : texts) {
      // Tops are compared with the first text of the line, not with the previous one. A text up to
      // 8 higher, such as an exponent, or less than 16 lower, such as a subscript, stays on the
      // line. With a line at 21, tops from 13 to 36 belong to it and 37 opens the next.
      if (std::abs(op->Y - line_top) > 8 && !(op->Y > line_top && op->Y < line_top + 16)) {
        lines.emplace_back();
        line_top = op->Y;
      }
      lines.back() += op->Text;
    }
    return lines;
  }
  // Returns the first text in drawing order that contains the given one, or null when there is
  // none. A short name can match inside a longer text drawn earlier; FindExact is for those cases.
  const TFormatDrawOp* Find(const std::string& text) const {
    for (const TFormatDrawOp& op : canvas->Ops)
      if (op.Kind == TFormatDrawOp::Op::Text && op.Text.find(text) != std::string::npos) return &op;
    return nullptr;
  }
  const TFormatDrawOp* FindExact(const std::string& text) const {
    for (const TFormatDrawOp& op : canvas->Ops)
      if (op.Kind == TFormatDrawOp::Op::Text && op.Text == text) return &op;
    return nullptr;
  }
  TFormatLayout layout;
  std::unique_ptr<TFormatCanvas> canvas;
  TFormatPassResult result;
};

// A tab in a comment steps to the next multiple of the Equations tab width
// (screen pixels); with none set, of 3/8 inch.
TEST_F(FormatListTest, CommentTabsFollowTheTabWidth) {
  const int16_t saved = Options.TabWidth;
  struct Case {
    int16_t tabWidth;
    int32_t step;
  };
  // The "a" is only 6 wide, so the tab goes to the first stop in each case. With no width set, 3/8
  // of an inch at 96 pixels is 36. The option is in hundredths of a pixel and the remainder is
  // dropped: 5050 gives 50.
  for (const Case& k : {Case{0, 36}, Case{8000, 80}, Case{5050, 50}}) {
    SCOPED_TRACE(k.tabWidth);
    Options.TabWidth = k.tabWidth;
    Lines("x = 1\n\"a\tzz\"");
    const TFormatDrawOp* a = Find("a");
    const TFormatDrawOp* after = Find("zz");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->X - a->X, k.step);
  }
  Options.TabWidth = saved;
}

TEST_F(FormatListTest, RoutineBodiesShowTheirStatementsIndented) {
  const std::vector<std::string> lines = Lines(
      "FUNCTION f(a, b)\n"
      "  IF (a > b) THEN\n"
      "    f := a\n"
      "  ELSE\n"
      "    f := b\n"
      "  ENDIF\n"
      "END\n"
      "PROCEDURE split(w : m, n)\n"
      "  i := 0\n"
      "  REPEAT\n"
      "    i := i + 1\n"
      "  UNTIL (i >= 3)\n"
      "  m := w\n"
      "  n := w - m\n"
      "END\n"
      "z = f(1, 2)\n"
      "CALL split(10 : m1, n1)\n");
  // Lines joins the texts without regard to the space between them, so a keyword and its name run
  // together as in "Functionf". Such gaps are checked by position further down. Assignments carry
  // single spaces around their sign, equations two.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Functionf (a, b)", "If  (a > b)  Then", "f := a", "Else", "f := b",
                       "EndIf", "Endf", "Proceduresplit (w : m, n)", "i := 0", "Repeat",
                       "i := i + 1", "Until (i >= 3)", "m := w", "n := w " + kListMinus + " m",
                       "Endsplit", "z  =  f(1, 2)", "Call  split(10 : m1, n1)"}));
  // The keyword and the bold name stand 10 units apart.
  const TFormatDrawOp* name = FindExact("f");
  ASSERT_TRUE(name != nullptr);
  EXPECT_EQ(FindExact("Function")->X2 + 10, name->X);
  EXPECT_EQ(name->Style, 1);
  // Indents: step 24; "Else" half a step out of its body, "EndIf" one level out.
  const int32_t left = 10 + 15;
  auto x_of = [&](const std::string& t) { return Find(t)->X; };
  EXPECT_EQ(x_of("If  "), left);
  // The body of the IF stands at 25 + 24 = 49, and half a step back from there is 37.
  EXPECT_EQ(Find("Else")->X, left + 24 - 12);
  EXPECT_EQ(Find("EndIf")->X, left);
  EXPECT_EQ(Find("Repeat")->X, left);
  EXPECT_EQ(Find("Until ")->X, left);
  // The assignment inside REPEAT stands one step in.
  int32_t body_x = 0;
  // The same name also occurs in the assignment above the loop, so only texts lying between
  // "Repeat" and "Until" are considered.
  for (const TFormatDrawOp& op : canvas->Ops)
    if (op.Text == "i" && op.Y > Find("Repeat")->Y && op.Y < Find("Until ")->Y) body_x = op.X;
  EXPECT_EQ(body_x, left + 24);
}

TEST_F(FormatListTest, LabelsAndGoTo) {
  const std::vector<std::string> lines = Lines(
      "FUNCTION c(n)\n"
      "  i := 0\n"
      "10: i := i + 1\n"
      "  IF (i < n) THEN GOTO 10\n"
      "  c := i\n"
      "END\n"
      "x = c(3)\n");
  // An IF written on one line is broken up: its GOTO goes onto a line of its own, and no "EndIf"
  // is added, since the source has none.
  EXPECT_EQ(lines, (std::vector<std::string>{"Functionc (n)", "i := 0", "10:i := i + 1",
                                             "If  (i < n)  Then", "GoTo10", "c := i", "Endc",
                                             "x  =  c(3)"}));
  // The label is underlined; "GoTo" and its label stand 6 units apart.
  EXPECT_EQ(FindExact("10:")->Style, 4);
  const TFormatDrawOp* go = FindExact("GoTo");
  ASSERT_TRUE(go);
  const TFormatDrawOp* target = nullptr;
  // The label in front of the statement is drawn as "10:" with its colon, so the bare number on
  // the line of "GoTo" can only be the jump target.
  for (const TFormatDrawOp& op : canvas->Ops)
    if (op.Text == "10" && op.Y == go->Y) target = &op;
  ASSERT_TRUE(target);
  EXPECT_EQ(target->X, go->X2 + 6);
  EXPECT_EQ(target->Style, 4);
}

TEST_F(FormatListTest, CommonVariablesGetALineUnderTheHeader) {
  const std::vector<std::string> lines = Lines(
      "FUNCTION k(a)\n"
      "  $COMMON g0, r0\n"
      "  k := a*g0 + r0\n"
      "END\n"
      "g0 = 9.81\nr0 = 1\nx = k(3)\n");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Functionk (a)");
  EXPECT_EQ(lines[1], "$Common g0, r0");
}

TEST_F(FormatListTest, ErrorCallInAOneLineIf) {
  const std::vector<std::string> lines = Lines(
      "FUNCTION g(a)\n"
      "  IF (a < 0) THEN CALL ERROR('negative', a)\n"
      "  IF (a > 9) THEN CALL WARNING('big')\n"
      "  g := a\n"
      "END\n"
      "x = g(2)\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"Functiong (a)", "If  (a < 0)  Then",
                                             "Call ERROR('negative', a)", "If  (a > 9)  Then",
                                             "Call WARNING('big')", "g := a", "Endg",
                                             "x  =  g(2)"}));
  // The statement after the IF stands at the level of the IF again.
  const TFormatDrawOp* assignment = nullptr;
  // The name of the function is also drawn in the header. Asking for Style 0 leaves out bold text
  // and finds the left side of the assignment.
  for (const TFormatDrawOp& op : canvas->Ops)
    if (op.Text == "g" && op.Style == 0) assignment = &op;
  ASSERT_TRUE(assignment);
  EXPECT_EQ(assignment->X, Find("If  ")->X);
  EXPECT_EQ(Find("Call ERROR")->X, Find("If  ")->X + 24);
}

TEST_F(FormatListTest, FunctionFormsOfTheMainProgram) {
  const std::vector<std::string> lines = Lines(
      "k = UNITSYSTEM('kPa')\n"
      "x = sin(y) + cos(z)^2\n"
      "y = 2\nz = 1\n"
      "u = IF(x, 1, 2, 3, 4)\n"
      "mm = MIN(1, 2, y)\n"
      "r = sqrt(y)\n"
      "q = ROUND(y) + MOD(7, 3) + arcsinh(z) + ln(y)\n");
  // An exponent after the parentheses moves to the function name, so cos(z)^2 reads "cos2(z)" once
  // the height is lost. The square root leaves only its argument as text, because the sign
  // consists of lines. The unit name comes out in the program's own short form.
  EXPECT_EQ(lines, (std::vector<std::string>{"k  =  UnitSystem('KP')", "x  =  sin(y) + cos2(z)",
                                             "y  =  2", "z  =  1", "u  =  If (x, 1, 2, 3, 4)",
                                             "mm  =  Min(1, 2, y)", "r  =  y",
                                             "q  =  Round(y) + MOD(7, 3) + arcsinh(z) + ln(y)"}));
  // The unit system is one bold item; the square root draws its sign.
  EXPECT_EQ(Find("UnitSystem('KP')")->Style, 1);
  EXPECT_EQ(Find("UnitSystem('KP')")->Text, "UnitSystem('KP')");
  const auto lines_drawn = std::count_if(canvas->Ops.begin(), canvas->Ops.end(), [](const TFormatDrawOp& op) {
    return op.Kind == TFormatDrawOp::Op::Line;
  });
  EXPECT_GE(lines_drawn, 4);
}

// An item holds 30 characters, a letter of any script one of them: a long
// string constant is cut after its 29th letter, never inside one, and a
// name of 30 letters keeps them all.
TEST_F(FormatListTest, ItemsHoldThirtyLettersOfAnyScript) {
  // Repeats a whole encoded letter. The string constructor that takes a count repeats a single
  // byte and would not do for letters of several bytes.
  const auto times = [](const std::string& letter, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += letter;
    return out;
  };
  // In UTF-8 these letters take from one to four bytes, so a limit counted in bytes would cut them
  // at different places.
  for (const std::string letter : {"z", "\u03BB", "\u0436", "\u6C34", "\U0001D70B"}) {
    SCOPED_TRACE(letter);
    const std::vector<std::string> lines =
        Lines("s$ = '" + times(letter, 40) + "'\nx_" + times(letter, 28) + " = 1\n");
    // The opening quote counts as a character: 1 + 29 = 30, and the closing quote is lost with the
    // rest. The name is "x_" plus 28 letters, exactly 30, so it stays whole; its underscore is not
    // drawn because the letters become a subscript.
    EXPECT_EQ(lines, (std::vector<std::string>{"s$  =  '" + times(letter, 29),
                                               "x" + times(letter, 28) + "  =  1"}));
  }
}

// These two functions form a pair for RegisterSubstanceType: what the first allocates the second
// deletes. The index is ignored, as the layout test needs no real property data.
TSubstance* MakePlainSubstance(int32_t) { return new TSubstance; }
void FreePlainSubstance(TSubstance* s) { delete s; }

TEST_F(FormatListTest, PropertyCallsShowSubstanceAndInputLetters) {
  if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
  int32_t r134a = -1;
  // The index of the fluid is looked up by name so that the test does not depend on its place in
  // the table. FluidCount is itself a valid index, hence the inclusive bound; -1 remains when the
  // name is missing.
  for (int32_t k = 0; k <= PropertyTables.FluidCount; ++k)
    if (PropertyTables.FluidTable[k].UpperName == "R134A") r134a = k;
  ASSERT_GT(r134a, 0);
  RegisterSubstanceType(r134a, {&MakePlainSubstance, &FreePlainSubstance});
  const std::vector<std::string> lines = Lines(
      "h = Enthalpy(R134a, T=25, P=100) + MolarMass(R134a)\n"
      "d = Density(R134a, T=25, x=1)\n");
  // The registration is shared by the whole program. It is cleared before the checks, so an ASSERT
  // that ends the test early cannot leave it behind for the next one.
  ClearSubstanceTypes();
  // Enthalpy shortens to the letter "h" and Density to "r", which becomes a rho in the Greek face,
  // while MolarMass keeps its full name.
  EXPECT_EQ(lines, (std::vector<std::string>{"h  =  h(R134a, T=25, P=100) + MolarMass(R134a)",
                                             "d  =  r(R134a, T=25, x=1)"}));
  EXPECT_EQ(FindExact("h")->Style, 0);
  const TFormatDrawOp* rho = nullptr;
  for (const TFormatDrawOp& op : canvas->Ops)
    if (op.Text == "r") rho = &op;
  ASSERT_TRUE(rho);
  EXPECT_EQ(rho->Style, 5);  // drawn as the Greek letter
}

TEST_F(FormatListTest, IntegralWithDividedLimitShowsDivisionsInline) {
  struct Case {
    const char* text;
    bool inline_slash;
  } cases[] = {
      {"q = INTEGRAL(t/3, t, 0, 1/4)\n", true},
      {"q = INTEGRAL(t/3, t, 0, 1)\n", false},
  };
  for (const Case& c : cases) {
    // Only the limit differs between the cases, but it decides how the integrand t/3 is shown:
    // with 1/4 as a limit the divisions use a slash, with 1 the integrand gets a fraction bar.
    Lines(c.text);
    EXPECT_EQ(Find(" / ") != nullptr, c.inline_slash) << c.text;
    // A fraction bar is recognised as a horizontal line longer than 8.
    const bool bar = std::any_of(canvas->Ops.begin(), canvas->Ops.end(), [](const TFormatDrawOp& op) {
      return op.Kind == TFormatDrawOp::Op::Line && op.Y == op.Y2 && op.X2 - op.X > 8;
    });
    EXPECT_EQ(bar, !c.inline_slash) << c.text;
  }
}

TEST_F(FormatListTest, DuplicateCopiesStandOnLinesOfTheirOwn) {
  // The copies are shown once, by the line as written; the equations after
  // the loop take their own lines again.
  Lines("DUPLICATE j=1,3\n  a[j] = j*2\nEND\nb = 1; c = 2\n");
  // One record for the loop line, although it compiles to three equations, and one each for b and
  // c.
  ASSERT_EQ(result.Recs.size(), 3u);
  EXPECT_LT(result.Recs[0].Rect.bottom, result.Recs[1].Rect.top + 2);
  // Two equations written on one line stand side by side, 10 units apart
  // (the records reach 3 beyond each equation).
  EXPECT_EQ(result.Recs[1].Rect.top, result.Recs[2].Rect.top);
  // Taking off the 3 at each facing side gives the true edges of the two equations, which must lie
  // 10 apart.
  EXPECT_EQ(result.Recs[2].Rect.left + 3, result.Recs[1].Rect.right - 3 + 10);
}

TEST_F(FormatListTest, PrintedEquationWiderThanThePageBreaksBeforeAnOperator) {
  // Compiled and drawn by hand, since Lines would lay the model out for the screen, where the
  // width of the page does not break equations. The very large page height keeps page breaks out
  // of this test.
  ASSERT_NE(Check("y = aa + bb + cc + dd + ee + ff + gg + hh + ii + jj\n"), "");
  layout = Layout();
  layout.Printing = true;
  layout.PageHeight = 100000;
  canvas = std::make_unique<TFormatCanvas>(layout);
  TFormatPassOptions page;
  page.LeftMargin = 30;
  page.RightMargin = 20;
  page.PageWidth = 200;
  page.Text = doc.Text();
  DrawFormatEqns(layout, *canvas, page, result);
  std::vector<int32_t> tops;
  // Collects the top of each printed line. A difference of up to 4 still counts as the same line,
  // so tops[1] is the first continuation line.
  for (const TFormatDrawOp& op : canvas->Ops)
    if (op.Kind == TFormatDrawOp::Op::Text && (tops.empty() || op.Y > tops.back() + 4)) tops.push_back(op.Y);
  ASSERT_GE(tops.size(), 2u);
  const TFormatDrawOp* first = nullptr;
  for (const TFormatDrawOp& op : canvas->Ops) {
    // The limit is 200 - 20 / 2 = 190, so a line may use half of the right margin.
    EXPECT_LE(op.X2, page.PageWidth - page.RightMargin / 2) << op.Text;
    if (op.Kind == TFormatDrawOp::Op::Text && op.Y == tops[1] && (!first || op.X < first->X)) first = &op;
  }
  // Each continuation line begins with its operator, a third of the margin in.
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Text.substr(0, 3), " + ");
  // The left margin of 30 plus a third of it, 10.
  EXPECT_EQ(first->X, 40);
}

TEST_F(FormatListTest, SubprogramCallWithTwoOutputsIsOneLine) {
  const std::vector<std::string> lines = Lines(
      "SUBPROGRAM sq(a : b, c)\n"
      "  b = a*2\n"
      "  c = a*3\n"
      "END\n"
      "CALL sq(3 : r, s)\n");
  // Multiplication is drawn as a raised dot, code 183. The cast is needed because that value does
  // not fit a signed char.
  const std::string dot = std::string(" ") + static_cast<char>(183) + " ";
  EXPECT_EQ(lines, (std::vector<std::string>{"SUBPROGRAMsq (a : b, c)", "b  =  a" + dot + "2",
                                             "c  =  a" + dot + "3", "ENDsq", "Call  sq(3 : r, s)"}));
}

TEST_F(FormatListTest, ComplexEquationShownOnceWithItsOwnNames) {
  const std::vector<std::string> lines = Lines("$COMPLEX ON\nz = 3 + 4*i\nw = z*2\nw_r = 1 {left alone}\n");
  // Each equation appears once and under the name it was written with. The last name was typed
  // with its own suffix, so it stays a separate equation and its "r" is drawn as a subscript. The
  // comment beside it joins on without a space.
  EXPECT_EQ(lines, (std::vector<std::string>{"z  =  3 + 4 " + std::string(1, static_cast<char>(183)) + " i",
                                             "w  =  z " + std::string(1, static_cast<char>(183)) + " 2",
                                             "wr  =  1left alone"}));
}

TEST_F(FormatListTest, LookupNamesItsTableAndColumn) {
  auto tab = std::make_unique<TTableEntry>();
  tab->Name = "Lookup 1";
  for (int32_t k = 1; k <= 3; ++k) {
    auto column = std::make_unique<TTableColumn>();
    column->Number = k;
    // The header holds the column name and its unit, separated by a carriage return. Only the name
    // is matched and shown, so "Flow" appears without "[kg/s]".
    column->Header = k == 1 ? "Speed" : k == 2 ? "Flow\r[kg/s]" : "Head";
    tab->Columns.push_back(std::move(column));
  }
  Tables.Display(tkLookup).Exists = true;
  // The pointer is taken before the table is moved into the list. The move hands over ownership
  // but leaves the table where it is, so the pointer stays good until the list is cleared.
  Tables.Display(tkLookup).Shown = tab.get();
  Tables.List(tkLookup).push_back(std::move(tab));
  const std::vector<std::string> lines =
      Lines("y = LOOKUP('Lookup 1', 2, 'flow')\nx = LOOKUPROW('Lookup 1', 1, 7)\n"
            "f = INTERPOLATE('Lookup 1', 'Speed', 'Flow', Speed=150)\n"
            "g = INTERPOLATE('Lookup 1', 'Flow', 'Speed', Speed=150)\n"
            "z = INTERPOLATE2D('Lookup 1', 'speed', 'Flow', 'Head', Head=3, Speed=150)\n"
            "w = INTERPOLATE2D('Lookup 1', 'Speed', 'Flow', 'Head', Speed=150, Flow=2, 16)\n");

  // Clearing the list destroys the table, and the display still points to it until it is reset on
  // the next line. Both happen before the checks, so a failure leaves no table for later tests.
  Tables.List(tkLookup).clear();
  Tables.Display(tkLookup) = TTableDisplay{};
  // Column names take the spelling of the table header, so 'flow' becomes 'Flow', and column
  // number 1 of LookupRow becomes 'Speed'. The order of the arguments is kept as written, even
  // where Head comes before Speed.
  EXPECT_EQ(lines, (std::vector<std::string>{"y  =  Lookup('Lookup 1', 2, 'Flow')",
                                             "x  =  LookupRow('Lookup 1', 'Speed', 7)",
                                             "f  =  Interpolate('Lookup 1', 'Speed', 'Flow', Speed=150)",
                                             "g  =  Interpolate('Lookup 1', 'Flow', 'Speed', Speed=150)",
                                             "z  =  Interpolate2D('Lookup 1', 'Speed', 'Flow', 'Head', Head = 3, Speed = 150)",
                                             "w  =  Interpolate2D('Lookup 1', 'Speed', 'Flow', 'Head', Speed = 150, Flow = 2, 16)"}));
  EXPECT_EQ(FindExact("Lookup")->Style, 1);
}

// A TableValue column given by name shows the name, an array element's
// subscripted; a column number shows as written.
TEST_F(FormatListTest, TableValueShowsItsColumnByName) {
  const std::vector<std::string> lines =
      Lines("x = TableValue('T1', 1, 'k')\ny = TableValue('T1', 2, 3)\nz = TableValue('T1', 1, 'T[2]')\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"x  =  TableValue('T1', 1, 'k')", "y  =  TableValue('T1', 2, 3)",
                                             "z  =  TableValue('T1', 1, 'T2')"}));
  // The subscript is drawn lower than the name, the closing quote level with it.
  std::vector<const TFormatDrawOp*> texts;
  for (const TFormatDrawOp& op : canvas->Ops)
    if (op.Kind == TFormatDrawOp::Op::Text) texts.push_back(&op);
  // The subscript splits the quoted name into three texts: the quote with "T", then "2", then the
  // closing quote.
  const auto name = std::find_if(texts.begin(), texts.end(), [](const auto* op) { return op->Text == "'T"; });
  // If the name is not found the distance is 0, so this also guards the reads of name[1] and
  // name[2] that follow.
  ASSERT_TRUE(texts.end() - name >= 3);
  EXPECT_EQ(name[1]->Text, "2");
  EXPECT_GT(name[1]->Y, name[0]->Y);
  EXPECT_EQ(name[2]->Text, "'");
  EXPECT_EQ(name[2]->Y, name[0]->Y);
}

TEST_F(FormatListTest, DuplicateLineShownOnceWithTheLoopsItUses) {
  const std::vector<std::string> lines =
      Lines("DUPLICATE i=1,2\nDUPLICATE j=1,i\nx[i,j] = j\nEND\ny[i] = i-1\nEND\ns = y[1]\n");
  // The note behind the equation lists only the loops around it, outermost first, with bounds as
  // written: x has both i and j, y only i. An equation outside the loops has no note.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "xi,j  =  j        for  i = 1  to  2, j = 1  to  i",
                       "yi  =  i " + kListMinus + " 1        for  i = 1  to  2", "s  =  y1"}));
}

TEST_F(FormatListTest, DuplicateCallShowsAllItsOutputs) {
  const std::vector<std::string> lines =
      Lines("PROCEDURE two(x : y, z)\ny := x\nz := 2*x\nEND\nMODULE m(x : y, z)\ny = x\nz = 2*x\nEND\n"
            "DUPLICATE k=1,2\nCALL two(k : a[k], b[k])\nCALL m(k : c[k], d[k])\nEND\n");
  // The display compile takes no CALL: the first copy stands for the
  // line; a MODULE call shows its arguments as written.
  ASSERT_GE(lines.size(), 2u);
  // The bodies of the two routines are drawn first, so only the last two lines are compared. The
  // size check above keeps the iterator from going before the beginning.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"Call  two(1 : a1, b1)        for  k = 1  to  2",
                                      "Call  m(k : ck, dk)        for  k = 1  to  2"}));
}

TEST_F(FormatListTest, ComplexDuplicateLineShownOnce) {
  const std::vector<std::string> lines = Lines("$COMPLEX ON\nDUPLICATE k=1,2\nz[k] = k*i\nEND\n");
  // The "i" here is the imaginary unit and not a loop variable, so the note names only k.
  EXPECT_EQ(lines, (std::vector<std::string>{"zk  =  k " + std::string(1, static_cast<char>(183)) +
                                             " i        for  k = 1  to  2"}));
}

TEST_F(FormatListTest, ExternalRoutinesShowTheirNamesAndArguments) {
  testing::TempProgramFolder folder;
  const std::filesystem::path lib = folder.Dir() / "USERLIB";
  std::filesystem::create_directories(lib);
  std::filesystem::copy_file(KYV_TEST_EXTERNALS, lib / "TESTEXT.DLL");
  // The library must already lie in the USERLIB folder at this point, because this call looks for
  // it there.
  ReadExternals();
  const std::vector<std::string> lines =
      Lines("a = 2\nb = 3\ny = MULT(a, b)\nz = ECHO('text', a)\n"
            "CALL COUNTED(a, b : s, p, n)\nCALL COUNTED('w', a, 1 : s2, p2, n2)\n");
  // The routines are released while the temporary folder still exists, and before any check, so
  // later tests start without them.
  FreeExternalRoutines();
  EXPECT_EQ(lines, (std::vector<std::string>{"a  =  2", "b  =  3", "y  =  MULT(a, b)",
                                             "z  =  ECHO('text', a)",
                                             "Call  COUNTED(a, b : s, p, n)",
                                             "Call  COUNTED('w', a, 1 : s2, p2, n2)"}));
  EXPECT_EQ(FindExact("MULT")->Style, 1);
}

TEST_F(FormatListTest, PrintedHeaderWrapsItsParameterList) {
  ASSERT_NE(Check("PROCEDURE split(ant, bee, cat, dog : eel, fox)\n"
                  "eel := ant + bee\nfox := cat + dog\nEND\n"
                  "CALL split(1, 2, 3, 4 : e, f)\n"),
            "");
  layout = Layout();
  layout.Printing = true;
  // A page of this height never fills, so the only break tested is the one inside the header.
  layout.PageHeight = 1 << 20;
  canvas = std::make_unique<TFormatCanvas>(layout);
  TFormatPassOptions page;
  page.PageWidth = 260;
  page.Text = doc.Text();
  DrawFormatEqns(layout, *canvas, page, result);
  const TFormatDrawOp* name = FindExact("split");
  const TFormatDrawOp* eel = Find("eel");
  const TFormatDrawOp* fox = Find("fox");
  ASSERT_TRUE(name && eel && fox);
  // "eel, " ends past 260 - 2 x 10: the next name goes below, in line with
  // the routine's name ("Procedure   " is 12 characters of 6).
  EXPECT_EQ(eel->Y, name->Y);
  EXPECT_GT(fox->Y, name->Y);
  // The second line starts 72 to the right of the margin, directly below the routine's name and
  // not below the keyword.
  EXPECT_EQ(fox->X, page.LeftMargin + 72);
  // The header's record covers both lines, and the body starts below them.
  ASSERT_FALSE(result.Recs.empty());
  EXPECT_GT(result.Recs[0].Rect.bottom, fox->Y);
  for (const TFormatRec& rec : result.Recs) {
    // Records without an equation, such as the header's own, are passed over; the others must
    // begin below the second header line.
    if (rec.Equation == nullptr) continue;
    EXPECT_GT(rec.Rect.top, fox->Y);
  }
  // On screen the line is not broken.
  Lines("PROCEDURE split(ant, bee, cat, dog : eel, fox)\neel := ant + bee\nfox := cat + dog\nEND\n"
        "CALL split(1, 2, 3, 4 : e, f)\n",
        page);
  EXPECT_EQ(Find("fox")->Y, FindExact("split")->Y);
}

TEST_F(FormatListTest, PrintingBreaksPagesBetweenEquations) {
  std::string text;
  for (int k = 1; k <= 40; ++k) text += "x" + std::to_string(k) + " = " + std::to_string(k) + "/x0\n";
  text += "x0 = 1\n";
  ASSERT_NE(Check(text), "");
  layout = Layout();
  layout.Printing = true;
  layout.LineStep = 20;
  layout.PageHeight = 400;
  // The first page also leaves two line steps for a header, 2 x 20 = 40, the same amount that the
  // callback below reports for later pages.
  layout.LineCursor = 2 * layout.LineStep;
  canvas = std::make_unique<TFormatCanvas>(layout);
  // Gathers figures over the pages. Flush measures what the canvas holds and then empties it, so
  // one canvas serves for the whole run. The count starts at 1 because the first page begins
  // without a call to NewPage.
  struct Pages {
    TFormatCanvas* canvas;
    int32_t count = 1;
    int32_t lowest = 0;  // the lowest bottom drawn on any page
    int32_t biggest_rise = 0;  // the most a text goes up from the one drawn before it
    void Flush() {
      // Reset for each page, so the return from the bottom of one page to the top of the next does
      // not count as a rise.
      int32_t last_y = -1;
      for (const TFormatDrawOp& op : canvas->Ops) {
        lowest = std::max(lowest, std::max(op.Y, op.Y2));
        if (op.Kind != TFormatDrawOp::Op::Text) continue;
        if (last_y >= 0) biggest_rise = std::max(biggest_rise, last_y - op.Y);
        last_y = op.Y;
      }
      canvas->Ops.clear();
    }
  } pages{canvas.get()};
  layout.NewPageContext = &pages;
  // The lambda captures nothing and reaches its state through the context pointer. It runs when a
  // page is finished, while that page's operations are still on the canvas.
  layout.NewPage = [](void* context) {
    auto* p = static_cast<Pages*>(context);
    p->Flush();
    ++p->count;
    return 2;  // the page header takes the first two lines
  };
  TFormatPassOptions page;
  page.PageWidth = 600;
  page.Text = doc.Text();
  DrawFormatEqns(layout, *canvas, page, result);
  // No new page follows the last one, so its operations have to be measured here.
  pages.Flush();
  EXPECT_GT(pages.count, 3);
  EXPECT_LE(pages.lowest, layout.PageHeight);
  // Each page is filled from the top down: an equation that began a new
  // page stands at its top, not where it would have stood on the last one.
  EXPECT_LT(pages.biggest_rise, 2 * layout.LineStep);
  // No equation starts above the page header.
  for (const TFormatRec& rec : result.Recs) EXPECT_GE(rec.Rect.top + 1, 2 * layout.LineStep);
}

TEST_F(FormatListTest, ModuleCallIsOneLine) {
  const std::vector<std::string> lines = Lines(
      "MODULE pump(p1, p2 : W)\n"
      "  W = p2 - p1\n"
      "END\n"
      "CALL pump(1, 2 : Wp)\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"MODULEpump (p1, p2 : W)", "W  =  p2 " + kListMinus + " p1",
                                             "ENDpump", "Call  pump(1, 2 : Wp)"}));
}

TEST_F(FormatListTest, CommentsStandWhereTheyWereWritten) {
  // Entries 2 and 3 are the colours of the two comment classes. They get different values before
  // drawing, so the checks below can tell the classes apart.
  Options.SyntaxColorTable[2] = 4;
  Options.SyntaxColorTable[3] = 7;
  const std::vector<std::string> lines =
      Lines("{On its own line}\n"
            "x = 1  {beside}\n"
            "{!Note}\n"
            "y = 2\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"On its own line", "x  =  1beside", "Note", "y  =  2"}));
  // A paragraph is followed by a blank line: two line steps.
  const TFormatDrawOp* paragraph = Find("On its own line");
  const TFormatDrawOp* x = Find("x");
  EXPECT_EQ(x->Y - paragraph->Y, 2 * layout.LineStep);
  // Beside an equation: the left margin + the equation's right edge + 15.
  ASSERT_FALSE(result.Recs.empty());
  // The record reaches 3 beyond the equation, which is taken off to get the true right edge.
  const int32_t right = result.Recs[0].Rect.right - 3;
  EXPECT_EQ(Find("beside")->X, 10 + right + 15);
  EXPECT_EQ(Find("beside")->Color, 4);
  // "!" marks the second class: its colour, and the "!" is not shown.
  EXPECT_EQ(Find("Note")->Color, 7);
  EXPECT_EQ(Find("Note")->Text, "Note");
}

TEST_F(FormatListTest, CommentInFrontOfAnEquationPushesItRight) {
  Lines("{lead} x = 1\n");
  const TFormatDrawOp* lead = Find("lead");
  const TFormatDrawOp* x = FindExact("x");
  ASSERT_TRUE(lead && x);
  EXPECT_EQ(lead->X, 10);
  EXPECT_EQ(x->Y, lead->Y);
  // "lead" is 4 x 6 = 24 wide, so the equation starts at 10 + 24 + 15 = 49.
  EXPECT_EQ(x->X, 10 + layout.StringWidth("lead", layout.BaseSize, 0) + 15);
}

TEST_F(FormatListTest, LongCommentWrapsAtTheRightMarginAndKeepsItsLineBreaks) {
  TFormatPassOptions narrow;
  narrow.PageWidth = 200;
  narrow.RightMargin = 40;
  const std::vector<std::string> lines =
      Lines("{one two three four five six seven eight nine ten\nnext}\nx = 1\n", narrow);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.back(), "x  =  1");
  // The line break typed inside the comment is kept: "next" stands alone although it would have
  // fitted behind the words before it.
  EXPECT_EQ(lines[lines.size() - 2], "next");
  for (const TFormatDrawOp& op : canvas->Ops) {
    if (op.Kind == TFormatDrawOp::Op::Text) {
      EXPECT_LE(op.X, narrow.PageWidth - narrow.RightMargin) << op.Text;
    }
  }
  // Words are not cut: every line starts at the margin with a whole word.
  for (std::size_t k = 0; k + 2 < lines.size(); ++k) {
    EXPECT_NE(lines[k].front(), ' ') << lines[k];
  }
}

TEST_F(FormatListTest, CommentMarkupLowersAndRaises) {
  Lines("{Tc[1] and x^2 and v_dot}\nx = 1\n");
  const TFormatDrawOp* t = Find("Tc");
  // The equation contains a "1" as well, but Find returns the first one drawn, which belongs to
  // the comment.
  const TFormatDrawOp* one = Find("1");
  ASSERT_TRUE(t && one);
  EXPECT_GT(one->Y, t->Y);
  EXPECT_LT(one->Size, t->Size);
  const TFormatDrawOp* two = Find("2");
  EXPECT_LT(two->Y, t->Y);
  EXPECT_TRUE(std::any_of(canvas->Ops.begin(), canvas->Ops.end(),
                          [](const TFormatDrawOp& op) { return op.Kind == TFormatDrawOp::Op::Dot; }));
  // The suffix is turned into a drawn dot, so its letters must not appear as text.
  EXPECT_EQ(Find("_dot"), nullptr);
}

TEST_F(FormatListTest, DraggedCommentKeepsItsOffsetAfterRecompile) {
  // Both kinds of comment are found again by their text, also when the
  // text around them moved; a changed comment starts where it stands.
  for (const char* comment : {"\"moved\"", "{moved}"}) {
    const std::string text = std::string(comment) + "\nx = 1\n";
    Lines(text);
    ASSERT_EQ(Comments.CommentList.size(), 1u) << comment;
    // Stands in for dragging the comment 20 to the right with the mouse.
    Comments.CommentList[0].OffsetX = 20;
    const int32_t before = Find("moved")->X;
    // The offset has to be saved before the next compile, which makes the comment list anew. It is
    // then matched by text, so the equation added in front does not matter.
    SaveFormatOffsets();
    Lines("y = 2\n" + text);
    ASSERT_EQ(Comments.CommentList.size(), 1u) << comment;
    EXPECT_EQ(Comments.CommentList[0].OffsetX, 20) << comment;
    EXPECT_EQ(Find("moved")->X, before + 20) << comment;
    SaveFormatOffsets();
    // The replacement starts at 1 to leave the opening quote or brace alone. With one letter
    // changed the text no longer matches the saved one, so the offset falls back to 0.
    Lines(std::string(comment).replace(1, 5, "mover") + "\nx = 1\n");
    EXPECT_EQ(Comments.CommentList[0].OffsetX, 0) << comment;
  }
}

TEST_F(FormatListTest, PartialRepaintTypesetsOnlyTheBand) {
  std::string text;
  for (int k = 1; k <= 10000; ++k) text += "x" + std::to_string(k) + " = " + std::to_string(k) + "\n";
  Lines(text);
  EXPECT_EQ(result.Typeset, 10000);
  const int32_t height = result.Height;
  TFormatPassOptions band;
  // With FormatAll off, only equations near the band are typeset. The same result object is passed
  // again after the full pass, and its height must come out unchanged.
  band.FormatAll = false;
  band.BandTop = height / 2;
  band.BandBottom = height / 2 + 400;
  layout = Layout();
  canvas = std::make_unique<TFormatCanvas>(layout);
  band.Text = doc.Text();
  DrawFormatEqns(layout, *canvas, band, result);
  EXPECT_EQ(result.Height, height);
  EXPECT_GT(result.Typeset, 0);
  // At a line height of 16 the band of 400 holds 25 equations; the limit of 40 leaves room for
  // some at its edges, yet is far below 10000.
  EXPECT_LT(result.Typeset, 40);
  for (const TFormatRec& rec : result.Recs) {
    EXPECT_GE(rec.Rect.bottom, band.BandTop - 64);
    EXPECT_LE(rec.Rect.top, band.BandBottom + 64);
  }
}

}  // namespace
}  // namespace kyv
