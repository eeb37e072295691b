// Where the Solution window puts its entries and lines, with every
// character 8 pixels wide.

#include "results/solution_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/display_geometry.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "results/debug_report.h"
#include "results/display_format.h"
#include "results/solution_fixture.h"
#include "results/solution_text.h"

namespace kyv::testing {
namespace {

// Lays out compiled models as Solution window pages and checks which texts land on which line, at
// which x and in which style. A test compiles a text, sets values by hand, fills in the shared
// request and only then lays out, because the layout reads the model, the options and the solver
// flags at that moment. The layout also writes into the variables, so click rectangles and
// selection marks are read from the model afterwards. One measurer makes x positions plain
// multiples of 8; a second one, further down, gives letters unequal widths to test the joints
// between pieces.
class FixedWidth : public TSolutionMeasurer {
 public:
  int32_t Width(const TSolutionText& t) override {
    // The two drawn signs count as one character whatever their Text holds.
    if (t.Kind == TSolutionTextKind::AngleSign || t.Kind == TSolutionTextKind::PartialSign)
      return 8;
    // size() counts bytes, so a degree sign in UTF-8 measures 16 pixels here, not 8.
    return static_cast<int32_t>(t.Text.size()) * 8;
  }
};

// Holds the inputs of one layout. The test framework builds a new fixture for each test, so
// changes to the request do not leak into the next one.
class SolutionLayoutTest : public SolutionTest {
 protected:
  void SetUp() override {
    SolutionTest::SetUp();
    // Must agree with the 8 pixels of FixedWidth: the grid is counted in average characters and
    // the texts in measured pixels, and the expected positions below assume that both use the same
    // unit.
    DisplayState.AverageCharWidth = 8;
    Solver.MinMaxMode = false;
    Solver.UncertaintyRunning = false;
  }
  void TearDown() override {
    // Cleared here as well as in SetUp, because a failed ASSERT leaves a test before its own reset
    // and the flag is global.
    Solver.UncertaintyRunning = false;
    SolutionTest::TearDown();
  }

  // Each call works from the current request and model and updates the variables' rectangles, so a
  // test that changes a setting has to call it again before it looks at either.
  TSolutionPage Layout() { return LayoutSolution(request, metrics, measure); }

  // The texts of a line joined, to read the page as the user would.
  static std::string LineText(const TSolutionPage& page, int32_t line) {
    std::string text;
    // Pieces are joined in the order they were added to the page, not sorted by x. The bars make
    // the piece boundaries part of what is compared: "a| = 1 " is a name piece and a value piece.
    for (const auto& t : page.Texts)
      if (t.Line == line) text += (text.empty() ? "" : "|") + t.Text;
    return text;
  }
  static const TSolutionText& FirstOn(const TSolutionPage& page, int32_t line) {
    // Static, so that the returned reference stays valid when the line has no text. Otherwise the
    // reference points into the page, which must outlive it.
    static const TSolutionText none;
    for (const auto& t : page.Texts)
      if (t.Line == line) return t;
    return none;
  }
  static std::vector<std::string> Lines(const TSolutionPage& page) {
    std::vector<std::string> lines;
    // LastLine is included, and a line without texts gives an empty string, so blank lines are
    // checked too.
    for (int32_t line = 0; line <= page.LastLine; ++line) lines.push_back(LineText(page, line));
    return lines;
  }

  TSolutionRequest request;
  TSolutionMetrics metrics;
  FixedWidth measure;
};

TEST_F(SolutionLayoutTest, EntriesOnTheGridWithValuesAndUnits) {
  Compiled("a = 2.5 {[m]}\nb = a*4\nc = 1");
  Set("a", 2.5L, kNumberFixed, 2);
  Set("b", 10, kNumberFixed, 2);
  Set("c", 1);
  // The widest entry, "a = 2.50 [m]", has 12 characters; with a gap of 2 a column takes 14, and 42
  // / 14 gives the 3 columns expected below.
  request.WidthColumns = 42;
  request.ElapsedMilliseconds = 1234;
  const TSolutionPage page = Layout();

  // No tab strip, no heading, no unit settings: the entries start on line 0,
  // 14 columns apart (the widest entry and a gap), then the calculation time.
  EXPECT_EQ(Lines(page), (std::vector<std::string>{"a| = 2.50 |[m]|b| = 10.00 |c| = 1 ", "",
                                                   "Calculation time = 1.2 sec"}));
  ASSERT_EQ(page.Entries.size(), 3u);
  EXPECT_EQ(page.Texts[0].X, 16);
  // Texts[3] is the name "b", after the three pieces of "a". Its column starts 14 * 8 = 112 pixels
  // to the right of 16, at 128.
  EXPECT_EQ(page.Texts[3].X, 16 * 8);
  // Around the name, the value and the units, from 3 pixels before the
  // entry, 2 pixels above its line.
  const TRect r = Var("a")->Rect;
  // The pieces of "a" take 8 + 64 + 24 = 96 pixels from x = 16 and end at 112; the 3 pixels of
  // margin make that 13 and 115.
  EXPECT_EQ((std::array{r.Left, r.Top, r.Right, r.Bottom}), (std::array{13, 3, 115, 21}));
  EXPECT_EQ(page.ColumnCount, 3);
  EXPECT_EQ(page.Texts[2].Style, 3);  // units in blue

  // The mouse finds the entry drawn under it.
  EXPECT_EQ(FindSolutionEntry(20, 10, false, 0).Index, FindVariableIndex("a"));
  // y = 30 lies below the rectangle's bottom at 21. Index 0 means that no entry was hit.
  EXPECT_EQ(FindSolutionEntry(20, 30, false, 0).Index, 0);
}

TEST_F(SolutionLayoutTest, HiddenVariablesTakeNoPlaceAndANarrowWindowHasOneColumn) {
  Compiled("a = 1\nb = 2\nc = 3");
  for (const char* n : {"a", "b", "c"}) Set(n, 1);
  Var("b")->Attributes = PackDisplayFormat(2, 0, kDisplayHidden, 0);
  request.WidthColumns = 40;
  TSolutionPage page = Layout();
  EXPECT_EQ(LineText(page, 0), "a| = 1 |c| = 1 ");
  // Texts[2] is "c", which takes the second column directly: 120 is 13 columns after 16, so the
  // hidden "b" leaves no hole.
  EXPECT_EQ(page.Texts[2].X, 15 * 8);

  // Narrower than a single entry. The column count still stays at 1 instead of falling to 0, and
  // the entries go below each other.
  request.WidthColumns = 3;
  page = Layout();
  EXPECT_EQ(LineText(page, 0), "a| = 1 ");
  EXPECT_EQ(LineText(page, 1), "c| = 1 ");
  EXPECT_EQ(page.ColumnCount, 1);
}

TEST_F(SolutionLayoutTest, UnitSettingsLineAfterAUnitDependentFunction) {
  Compiled("a = 1");
  Set("a", 1);
  Evaluator.UnitDependentCall = true;
  const TSolutionPage page = Layout();
  EXPECT_EQ(LineText(page, 0), "Unit Settings: [C]/[kPa]/[kg]/[degrees]");
  EXPECT_EQ(page.Texts[0].Style, 2);  // red
  EXPECT_TRUE(page.Texts[0].Bold);
  EXPECT_EQ(LineText(page, 1), "a| = 1 ");
  // Not in the clipboard picture.
  request.Copying = true;
  EXPECT_EQ(LineText(Layout(), 0), "a| = 1 ");
}

TEST_F(SolutionLayoutTest, ArrayElementsGoToTheArraysWindowExceptInUncertaintyMode) {
  Compiled("x[1] = 1\nx[2] = 2\ny = 1");
  for (const char* n : {"x[1]", "x[2]", "y"}) Set(n, 1);
  Options.UseArraysWindow = 1;
  TSolutionPage page = Layout();
  // With the option on, the two elements leave the grid and a note below the calculation time says
  // where they went.
  EXPECT_EQ(Lines(page),
            (std::vector<std::string>{"y| = 1 ", "", "Calculation time = .0 sec", "",
                                      "Array variables are in the Arrays window", ""}));
  EXPECT_EQ(FirstOn(page, 4).Style, 3);  // blue

  // The option is still on here, so it is the uncertainty mode alone that brings the elements
  // back.
  Solver.UncertaintyRunning = true;
  page = Layout();
  // One column; the subscript of an element is drawn from "x_1".
  EXPECT_EQ(LineText(page, 0), "x_1| = 1 ");
  EXPECT_EQ(LineText(page, 1), "x_2| = 1 ");
  EXPECT_EQ(LineText(page, 2), "y| = 1 ");
}

TEST_F(SolutionLayoutTest, SelectAllSelectsTheEntriesInView) {
  std::string text;
  // Three-digit numbers keep the names in the same order whether they are sorted as text or by
  // number: v100 to v129.
  for (int i = 0; i < 30; ++i) text += "v" + std::to_string(100 + i) + " = 1\n";
  Compiled(text);
  request.WidthColumns = 10;
  request.SelectAllPass = true;
  request.ViewTop = 0;
  // Room for five lines. The narrow width gives one entry per line, so v100 to v104 are in view
  // and v105 is the first one outside.
  request.ViewHeight = 5 * metrics.LinePitch;
  const TSolutionPage page = Layout();

  EXPECT_EQ(page.Entries.size(), 5u);
  EXPECT_TRUE(std::all_of(page.Entries.begin(), page.Entries.end(),
                          [](const TSolutionEntry& e) { return e.Selected; }));
  // A selected variable is marked by a negative Attributes value, so the sign shows that the
  // selection reached the model and not just the page.
  EXPECT_LT(Var("v104")->Attributes, 0);
  EXPECT_GT(Var("v105")->Attributes, 0);
  EXPECT_EQ(Var("v105")->Rect.Right, 0);  // out of view: nothing to click
  EXPECT_EQ(page.LastSelected, FindVariableIndex("v104"));
}

TEST_F(SolutionLayoutTest, UnitsCheckSummary) {
  Compiled("a = 1\nb = 2");
  Set("a", 1);
  Set("b", 2);
  Options.AutoCheckUnits = 1;
  // Static, so that the lambda can read it without a capture and the test can change the answer
  // between layouts.
  static int32_t verdict = 0;
  SolutionServices.CheckEquationUnits = [](TEquationRecord&, int32_t, int32_t) { return verdict; };

  verdict = 0;
  TSolutionPage page = Layout();
  EXPECT_EQ(LineText(page, 2), "No unit consistency or conversion problems were detected.");
  EXPECT_EQ(FirstOn(page, 2).Style, 4);  // green
  EXPECT_FALSE(page.ButtonShown);
  EXPECT_EQ(LineText(page, 4), "Calculation time = .0 sec");

  // The results stay cached until the next reset.
  verdict = 460;
  // The checker would now report a problem, but the layout still uses the earlier results and does
  // not show the button.
  EXPECT_FALSE(Layout().ButtonShown);
  ClearUnitsCheck();
  page = Layout();
  // A nonzero code counts as one problem per equation, and both equations get 460, hence 2.
  const std::string message = "2 potential unit problems were detected.";
  EXPECT_EQ(LineText(page, 2), message);
  EXPECT_EQ(FirstOn(page, 2).Style, 2);  // red
  EXPECT_TRUE(page.ButtonShown);
  EXPECT_EQ(page.ButtonLine, 2);
  // The message has 40 characters, so the button stands at 40 * 8 + 25 = 345.
  EXPECT_EQ(page.ButtonX, static_cast<int32_t>(message.size()) * 8 + 25);
}

// The count is that of the list the Check Units button shows: a
// Subprogram's equations are checked on its own variables, not on the main
// program's of the same numbers, so the list made in between changes
// nothing of it.
TEST_F(SolutionLayoutTest, UnitsCheckCountsTheListsProblems) {
  Compiled(
      "SUBPROGRAM s(a : b)\n  b = a*d + c\n  d = 2 {[m]}\n  c = 1 {[s]}\nEND\n"
      "CALL s(x : y)\nx = 2\np = 1\nq = 2\nr = 3\n");
  // The real checker is used here instead of a fixed answer. In b = a*d + c the units of d and c
  // differ, [m] against [s], which gives the one problem.
  Options.AutoCheckUnits = 1;
  Options.ShowLocalValues = 1;
  SolutionServices.CheckEquationUnits = &UnitsCheckCode;
  auto summary = [&] {
    // Lays the page out anew on each call. The search is for "unit" in lower case, so a "Unit
    // Settings" line would not be taken for the summary.
    for (const std::string& line : Lines(Layout()))
      if (line.find("unit") != std::string::npos) return line;
    return std::string();
  };
  EXPECT_EQ(summary(), "1 potential unit problem was detected.");
  // Making the list is the step under test: the summary has to read the same before and after it.
  const std::vector<std::string> listed = UnitProblemLines();
  ASSERT_EQ(listed.size(), 1u);
  // rfind with position 0 can only match at the start, so this checks the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(listed[0].rfind("Subprogram s: b=a*d+c: ", 0), 0u) << listed[0];
  EXPECT_EQ(summary(), "1 potential unit problem was detected.");
}

// Undo of a units change checks the units again, as the change itself does.
TEST_F(SolutionLayoutTest, UndoingAUnitsChangeChecksTheUnitsAgain) {
  Compiled("a = 3\nb = a");
  Set("a", 3);
  Set("b", 3);
  Options.AutoCheckUnits = 1;
  // The answer depends on the present units of "b" and is the same for both equations: with "s"
  // each one reports 460, otherwise none does.
  SolutionServices.CheckEquationUnits = [](TEquationRecord&, int32_t, int32_t) {
    return Model.MainProgramUnit->Variable(FindVariableIndex("b")).Units == "s" ? 460 : 0;
  };
  const std::string none = "No unit consistency or conversion problems were detected.";
  ASSERT_EQ(LineText(Layout(), 2), none);

  const int32_t b = FindVariableIndex("b");
  TFormatChoice choice;
  choice.Units = "s";
  TFormatUndoList undo;
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  // ClearUnitsCheck is not called in this test, so the new verdict below shows that the format
  // change itself drops the kept results. The undo has to do the same.
  ApplyVariableFormat(b, *Var("b"), choice, undo);
  EXPECT_EQ(LineText(Layout(), 2), "2 potential unit problems were detected.");
  UndoFormatChanges(undo);
  EXPECT_EQ(Var("b")->Units, "");
  EXPECT_EQ(LineText(Layout(), 2), none);
}

// A window that shows nothing of a solution gives no units verdict on it.
TEST_F(SolutionLayoutTest, NoUnitsVerdictWhereNoSolutionIsShown) {
  Compiled("a = 1");
  Set("a", 1);
  Options.AutoCheckUnits = 1;
  SolutionServices.CheckEquationUnits = [](TEquationRecord&, int32_t, int32_t) { return 0; };
  const std::string verdict = "No unit consistency or conversion problems were detected.";
  // Searches the whole page instead of a fixed line, because the verdict's line could move when
  // the entries change.
  const auto shown = [&] {
    const TSolutionPage page = Layout();
    for (const auto& t : page.Texts)
      if (t.Text == verdict) return true;
    return false;
  };
  EXPECT_TRUE(shown());
  Model.MainProgramUnit->ListedOrder.clear();  // the equations were dropped
  Compile.SolutionAvailable = false;
  EXPECT_FALSE(shown());
  // The list of equations is still empty, so this flag alone decides that the verdict returns.
  Compile.SolutionAvailable = true;
  EXPECT_TRUE(shown());
  Compile.SolutionAvailable = false;
}

TEST_F(SolutionLayoutTest, ComplexEntryShowsBothPartsUnderOneName) {
  Options.ComplexMode = 1;
  Compiled("z_r = 3\nz_i = 4");
  TVariableRecord& re = Set("z_r", 3);
  TVariableRecord& im = Set("z_i", 4);
  // The two parts point at each other by variable index, and Part = 1 marks the imaginary one.
  // Linked like this they form a single entry under the name without its ending.
  re.Partner = static_cast<int16_t>(FindVariableIndex("z_i"));
  im.Partner = static_cast<int16_t>(FindVariableIndex("z_r"));
  im.Part = 1;
  re.Attributes = PackDisplayFormat(0, 0, kDisplayNormal, kComplexPolarDegrees);
  const TSolutionPage page = Layout();
  // The unit settings line of complex mode, then one entry.
  EXPECT_EQ(LineText(page, 0), "Complex Number Mode: Angular values in [degrees]");
  // The magnitude is sqrt(3*3 + 4*4) = 5 and the angle atan(4/3) = 53.13 degrees.
  EXPECT_EQ(LineText(page, 1), "z| = 5|<|53.13\u00B0 ");
  EXPECT_EQ(page.Texts[3].Kind, TSolutionTextKind::AngleSign);
  EXPECT_EQ(page.Entries.size(), 1u);
}

TEST_F(SolutionLayoutTest, TabsAndWhetherThereIsAnythingToShow) {
  Compiled("a = 1");
  EXPECT_TRUE(BuildSolutionTabs().empty());
  EXPECT_TRUE(VarinSolution());
  // With its only variable at 0, the model has nothing left for the window to show.
  Var("a")->Attributes = 0;
  EXPECT_FALSE(VarinSolution());

  Options.ShowLocalValues = 1;
  TProgramUnit* sub = FindOrCreateProgramUnit("SUB");
  sub->IsSubprogram = 1;
  sub->CallCount = 1;
  // Its CallCount is not set, and it gets no tab below.
  FindOrCreateProgramUnit("UNCALLED");
  // Adds two routines that differ in name and library flag; only the one outside a library gets a
  // tab.
  for (uint8_t library : {0, 1}) {
    auto r = std::make_unique<TRoutineRecord>();
    r->Name = library ? "LIBF" : "F";
    r->IsLibrary = library;
    r->Evaluated = 1;
    r->Locals.push_back(std::make_unique<TLocalVariableRecord>());
    Routines.RoutineTable.push_back(std::move(r));
  }
  const auto tabs = BuildSolutionTabs();
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(tabs[0].Text, "Main");
  EXPECT_EQ(tabs[1].Text, "F");
  // The tag tells the kinds apart: routines have negative numbers and program units positive ones,
  // so -1 is the first routine and 1 the first unit after Main.
  EXPECT_EQ(tabs[1].Tag, -1);
  EXPECT_EQ(tabs[2].Text, "SUB");
  EXPECT_EQ(tabs[2].Tag, 1);
  // A routine with locals is something to show.
  EXPECT_TRUE(VarinSolution());

  // Uncertainty mode replaces the whole row of tabs, although the routine and the Subprogram are
  // still there.
  Solver.UncertaintyRunning = true;
  const auto uncertainty = BuildSolutionTabs();
  ASSERT_EQ(uncertainty.size(), 2u);
  EXPECT_EQ(uncertainty[0].Text, "Uncertainty Results");
  EXPECT_EQ(uncertainty[0].Tag, 999);
  EXPECT_EQ(uncertainty[1].Text, "Solution");
}

// A Module call's variables are held as "@1\\1.eta"; the tab names them as kyv-solve and the
// solution file do.
TEST_F(SolutionLayoutTest, ModuleTabNamesEachCallsVariablesByUnitAndCall) {
  Compiled("y = 1");
  Options.ShowLocalValues = 1;
  TProgramUnit* module = FindOrCreateProgramUnit("PUMP");
  module->IsSubprogram = 0;
  module->CallCount = 2;
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  // The number after the backslash is the call. Each call gets its own heading, and X[3] is shown
  // as X_3.
  for (const char* name : {"@1\\1.eta", "@1\\2.X[3]"}) {
    ASSERT_GT(FindOrAddVariable(name, 0), 0);
    Set(name, 0.5L);
  }
  request.TabsShown = true;
  request.SelectedTab = 1;
  request.TabText = "PUMP";
  request.WidthColumns = 60;
  EXPECT_EQ(Lines(Layout()),
            (std::vector<std::string>{"Local variables in Module PUMP\\1", "PUMP\\1: eta| = 0.5 ", "",
                                      "Local variables in Module PUMP\\2", "PUMP\\2: X_3| = 0.5 ",
                                      ""}));
}

TEST_F(SolutionLayoutTest, FunctionTabListsItsLocalsSortedWithUnits) {
  Compiled("y = 1");
  Options.ShowLocalValues = 1;
  auto r = std::make_unique<TRoutineRecord>();
  r->Name = "F";
  r->Evaluated = 1;
  for (auto [name, value, units] :
       {std::tuple{"F", 5.0L, ""}, {"b", 2.0L, "m"}, {"a", EmptyValue, ""}}) {
    auto local = std::make_unique<TLocalVariableRecord>();
    local->Name = name;
    local->Value = value;
    local->Units = units;
    r->Locals.push_back(std::move(local));
  }
  Routines.RoutineTable.push_back(std::move(r));
  request.TabsShown = true;
  request.SelectedTab = 1;
  request.TabText = "F";
  const TSolutionPage page = Layout();
  EXPECT_EQ(Lines(page),
            (std::vector<std::string>{"Local variables in Function F", "b|=2|  [m]|F|=5", ""}));
  const auto& b = Routine(1)->Locals[1];
  // A local is found by its record and not by an index; true and -1 select the first routine's
  // tab.
  EXPECT_EQ(FindSolutionEntry(b->Rect.Left + 1, b->Rect.Top + 1, true, -1).Local, b.get());
}

// Letters of different widths, as a proportional face has them.
class Proportional : public TSolutionMeasurer {
 public:
  int32_t Width(const TSolutionText& t) override {
    if (t.Kind == TSolutionTextKind::PartialSign) return 7;
    int32_t width = 0;
    // "w" and "m" take 11 pixels, the thin characters and the blank 4, the others 8. A layout that
    // assumed an average width would leave gaps or overlaps.
    for (char c : t.Text) width += c == 'w' || c == 'm' ? 11 : c == 'f' || c == 'i' || c == '/' || c == ' ' ? 4 : 8;
    return width;
  }
};

// Each piece of an entry starts where the one before it ends: the blanks round
// "=" are the same whatever the name's width, and the partial derivative reads
// as one word.
TEST_F(SolutionLayoutTest, ThePiecesOfAnEntryFollowEachOtherWhateverTheirWidths) {
  Proportional widths;
  // Checks the joints inside the range from "from" up to but not including "to": each piece must
  // start at the x of the one before plus its measured width.
  const auto contiguous = [&](const TSolutionPage& page, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k + 1 < to; ++k)
      EXPECT_EQ(page.Texts[k + 1].X, page.Texts[k].X + widths.Width(page.Texts[k]))
          << page.Texts[k].Text << "|" << page.Texts[k + 1].Text;
  };
  Compiled("w = 7\nf = 6\np = 2");
  for (auto [name, value] : {std::pair{"w", 7}, {"f", 6}, {"p", 2}}) Set(name, value);
  request.WidthColumns = 80;
  TSolutionPage page = LayoutSolution(request, metrics, widths);
  ASSERT_EQ(Lines(page)[0], "f| = 6 |p| = 2 |w| = 7 ");
  // Each entry has a name and a value piece. Stepping by 2 checks the joint within an entry and
  // skips the column gap between entries.
  for (std::size_t k = 0; k < 6; k += 2) contiguous(page, k, k + 2);

  // The uncertainty results: "∂w/∂f = 0.5" after the measured variable.
  Solver.UncertaintyRunning = true;
  const int32_t w = FindVariableIndex("w");
  static int32_t calculated = 0;
  // Assigned separately because a static's initializer runs only once, while the index is that of
  // this compile.
  calculated = w;
  // Answers for every variable: "w" is the calculated one at position 0, and the others get a
  // partial derivative of 0.5.
  SolutionServices.FindUncertaintyEntry = [](int32_t variable, TUncertaintyEntry& entry) {
    entry.CalculatedVariable = calculated;
    entry.Position = variable == calculated ? 0 : 1;
    entry.Partial = 0.5L;
    return true;
  };
  page = LayoutSolution(request, metrics, widths);
  std::size_t partial = 0;
  while (partial < page.Texts.size() && page.Texts[partial].Kind != TSolutionTextKind::PartialSign) ++partial;
  // Guards the six pieces read below, and also fails if no partial sign was found.
  ASSERT_LT(partial + 5, page.Texts.size());
  std::string joined;
  for (std::size_t k = partial; k < partial + 6; ++k) joined += page.Texts[k].Text;
  // The sign's Text is a plain "d"; its Kind is what has it drawn and measured as a sign, 7 pixels
  // wide instead of 8.
  EXPECT_EQ(joined, "dw/df = 0.5 ");
  contiguous(page, partial, partial + 6);
  // Has to be off before the next part, because uncertainty mode has its own tabs and lists.
  Solver.UncertaintyRunning = false;

  // A Function's locals: "f=6" as "p=2".
  Options.ShowLocalValues = 1;
  auto r = std::make_unique<TRoutineRecord>();
  r->Name = "G";
  r->Evaluated = 1;
  for (auto [name, value] : {std::pair{"G", 1.0L}, {"f", 6.0L}, {"p", 2.0L}}) {
    auto local = std::make_unique<TLocalVariableRecord>();
    local->Name = name;
    local->Value = value;
    r->Locals.push_back(std::move(local));
  }
  Routines.RoutineTable.push_back(std::move(r));
  request.TabsShown = true;
  request.SelectedTab = 1;
  request.TabText = "G";
  page = LayoutSolution(request, metrics, widths);
  ASSERT_EQ(Lines(page)[1], "f|=6|G|=1|p|=2");
  std::size_t first = 0;
  while (page.Texts[first].Line != 1) ++first;
  for (std::size_t k = first; k < first + 6; k += 2) contiguous(page, k, k + 2);
}

}  // namespace
}  // namespace kyv::testing
