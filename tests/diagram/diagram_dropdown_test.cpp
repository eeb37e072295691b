// Drop-down inputs: entries with statements and markers, switching fields,
// reading old entry lists and refreshing the inputs after a load.
#include "diagram/diagram_dropdown.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/common_import.h"
#include "compiler/compile_equation.h"
#include "compiler/compile_fixture.h"
#include "core/number_format.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_input.h"
#include "model/solve_state.h"
#include "support/program_folder.h"

namespace kyv::testing {
namespace {

// Each test starts with one drop-down input for m$ and two output fields, T and P, that its
// entries can turn into inputs. The two hooks stand in for the window: one compiles and one counts
// repaints.
class DropDownTest : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    // Check returns an empty string when compiling fails. It has to succeed here first, because
    // Var("P") and Var("T") below need the variables that the equations create.
    ASSERT_NE(Check(kEquations), "");
    Var("P")->Value = 101.3L;
    Var("T")->Value = 300;
    Diagram.Shown = true;
    choice = AddItem(dkInput, "m$");
    // -1 means that no entry is chosen yet. In an entry the label stands before "//", and what
    // follows holds markers such as T=?, which name a field to switch, and statements such as
    // R=0.287.
    Diagram.TextItems[choice].DropDown = TDropDown{-1, {"Water//T=?", "Air//P=?; R=0.287"}};
    t = AddItem(dkOutput, "T");
    p = AddItem(dkOutput, "P");
    // Records UpdatingInputs as it stands at the moment of the call, since it may be different
    // again once the refresh is over. The compile then runs with diagram input on, so the chosen
    // entry's statements reach the equations.
    DropDownHooks.DiagramUpdate = [this] {
      updates.push_back(UpdatingInputs);
      Solver.UseDiagramInput = true;
      compiled = Check(kEquations);
    };
    DropDownHooks.RepaintAll = [this] { ++repaints; };
  }
  void TearDown() override {
    // The hooks capture this fixture, so they must be emptied before it is destroyed.
    DropDownHooks = {};
    CompileTest::TearDown();
  }

  // Returns an index and not a reference, because a later push_back can move the whole list.
  std::size_t AddItem(TDiagramItemKind kind, const std::string& name) {
    TDiagramTextItem item;
    item.Kind = kind;
    item.VarIndex = static_cast<int16_t>(FindOrAddVariable(name, 0));
    Diagram.TextItems.push_back(item);
    return Diagram.TextItems.size() - 1;
  }
  TDiagramTextItem& Item(std::size_t k) { return Diagram.TextItems[k]; }
  // The selection is stored first, as EntryChosen is given only the item and has to read the
  // choice from it.
  void Choose(int32_t entry) {
    Item(choice).DropDown->Selected = entry;
    EntryChosen(Item(choice));
  }
  std::vector<std::string> ChainTexts() {
    std::vector<std::string> texts;
    for (const TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get())
      texts.push_back(e->Text);
    return texts;
  }

  static constexpr const char* kEquations = "y = T + P\nz$ = m$";
  std::size_t choice = 0, t = 0, p = 0;
  std::vector<bool> updates;
  std::string compiled;
  int repaints = 0;
};

TEST_F(DropDownTest, ChoosingAnEntrySwitchesTheMarkedFieldsAndCompilesItsStatements) {
  // Entry 0 marks T, so that output becomes an input showing the value T already had.
  Choose(0);
  EXPECT_EQ(Item(t).Kind, dkInput);
  EXPECT_EQ(Item(t).Text, "300");
  EXPECT_EQ(Item(choice).Text, "Water//T=?");
  // A string variable's value is an index into the stored strings, and the whole entry is stored,
  // not just its label.
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(Item(choice).Value)), "Water//T=?");
  EXPECT_FALSE(AppState.ModelSaved);

  // Entry 1 marks only P. T must return to an output, so the markers of the earlier entry have to
  // be undone as well.
  Choose(1);
  EXPECT_EQ(Item(t).Kind, dkOutput);
  EXPECT_EQ(Item(p).Kind, dkInput);
  EXPECT_EQ(Item(p).Text, FormatVariableText(Item(p).VarIndex, 101.3L));
  EXPECT_EQ(updates.size(), 2u);
  EXPECT_EQ(repaints, 2);
  ASSERT_NE(compiled, "") << Err.CalcErrorText;
  const std::vector<std::string> chain = ChainTexts();
  ASSERT_GE(chain.size(), 2u);
  EXPECT_EQ(chain[1], "R=0.287");
  // The switched field now fixes P at the value it showed, while R gets its value from the entry's
  // own statement.
  EXPECT_EQ(Var("P")->Order, kOrderFixed);
  EXPECT_EQ(Var("P")->Value, 101.3L);
  EXPECT_EQ(Var("R")->Value, 0.287L);
}

TEST_F(DropDownTest, AnEntryWithoutStatementsOnlyRepaintsAStaleSolution) {
  // Without "//" an entry has neither markers nor statements, so nothing needs compiling and the
  // update hook stays silent.
  Item(choice).DropDown->Lines = {"Water", "Air"};
  Compile.SolutionAvailable = true;
  Choose(1);
  EXPECT_TRUE(updates.empty());
  EXPECT_EQ(repaints, 1);
  // The second choice still changes the text but adds no repaint, since the first one has already
  // dealt with the solution on show.
  Choose(0);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(Item(choice).Text, "Water");
}

TEST_F(DropDownTest, MarkersAndStatementsFollowTheSeparatorConvention) {
  struct Case {
    char decimal;
    std::string entry;
    bool switched;
    std::vector<std::string> queued;
  };
  // With a decimal point ";" parts the statements, with a decimal comma ":" does. A blank before
  // "=" still leaves a marker, but "P= ?" both switches the field and is queued as a statement.
  // Case does not matter, Q has no field to switch, and a colon inside parentheses does not split
  // the CALL.
  const std::vector<Case> cases = {
      {'.', "Air//P =?; R=0.287", true, {"R=0.287"}},
      {'.', "Air//P= ?", true, {"P= ?"}},
      {'.', "Air//p=?", true, {}},
      {'.', "Air//Q=?", false, {}},
      {',', "Air//P=?: CALL f(a: b)", true, {"CALL f(a: b)"}},
      {',', "Air//R=1,5: s=2", false, {"R=1,5", "s=2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    SetDecimalSeparator(c.decimal);
    Item(p).Kind = dkOutput;
    SwitchMarkedItems(c.entry, true, c.entry.find("//"));
    EXPECT_EQ(Item(p).Kind, c.switched ? dkInput : dkOutput);
    // P goes back to an output so that the queue is compared with what the entry alone supplies.
    Item(p).Kind = dkOutput;
    for (TVariableRecord* v : {Var("m$")}) v->Order = 0;
    // Entry 0 must be selected, as it is the chosen entry whose statements are queued.
    Item(choice).DropDown = TDropDown{0, {c.entry}};
    Solver.UseDiagramInput = true;
    ApplyDiagramInputs();
    EXPECT_EQ(std::vector<std::string>(Reader.DiagramStatementQueue.begin(),
                                       Reader.DiagramStatementQueue.end()),
              c.queued);
  }
}

// A file that an entry's $INCLUDE names is held to the line length of a
// typed or included line, counted in letters: a longer line is refused,
// naming the file and the line, never cut into another equation.
TEST_F(DropDownTest, AnEntrysIncludedLineIsLimitedAsATypedOne) {
  TempProgramFolder folder;
  const std::string file = folder.Path("inc.txt");
  // The letters take one, two, three and four bytes in UTF-8, so a limit counted in bytes would
  // refuse the later ones.
  for (const char* letter : {"d", "\u0434", "\u957F", "\U0001D70B"}) {
    SCOPED_TRACE(letter);
    std::string text;
    // The line s$ = '...' has 6 characters before the text and 1 after it: 6 + 246 + 1 = 253
    // letters pass, and one more is refused.
    for (int i = 0; i < 246; ++i) text += letter;
    Item(choice).DropDown = TDropDown{-1, {"Air//$INCLUDE '" + file + "'"}};
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // Choose reads it.
    std::ofstream(file, std::ios::binary) << "w = 3\ns$ = '" + text + "'\n";
    Choose(0);
    ASSERT_NE(compiled, "") << Err.CalcErrorText;
    EXPECT_EQ(GetStringValue(static_cast<int32_t>(Var("s$")->Value)), text);
    const std::string longer = "s$ = '" + text + letter + "'";
    std::ofstream(file, std::ios::binary) << "w = 3\n" + longer + "\n";
    Choose(0);
    EXPECT_EQ(compiled, "");
    EXPECT_EQ(LastErrorReport.Text,
              "Diagram input error.  Each line must be less than 253 characters, terminated by a "
              "carriage return.");
    EXPECT_EQ(LastErrorReport.Included, "equation at line 2 of " + file + ": " + longer);
  }
}

TEST_F(DropDownTest, LoadItemsReadsIndicesEachFollowedByABlank) {
  const int32_t a = StoreStringValue("Steel//k=16");
  const int32_t b = StoreStringValue("Copper");
  const int32_t c = StoreStringValue("Iron");
  TDiagramTextItem item;
  // Only an index followed by a blank is read. The last one, for "Iron", has none and is left out.
  item.Text = std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
  item.DropDownIndex = 1;
  LoadItems(item);
  ASSERT_TRUE(item.DropDown);
  EXPECT_EQ(item.DropDown->Lines, (std::vector<std::string>{"Steel//k=16", "Copper"}));
  EXPECT_EQ(item.DropDown->Selected, 1);
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(item.Value)), "Copper");
  EXPECT_EQ(DropDownLabel(item.DropDown->Lines[0]), "Steel");
  EXPECT_EQ(DropDownLabel("Copper"), "Copper");

  // The counts the model file keeps: the fixture's list of two, and these.
  EXPECT_TRUE(HasDropDownStrings());
  Diagram.TextItems.push_back(item);
  // Two entries in the fixture's drop-down and two in this item make 4.
  EXPECT_EQ(CountDropDownStrings(), 4);
  Diagram.TextItems.clear();
  EXPECT_FALSE(HasDropDownStrings());
  EXPECT_EQ(CountDropDownStrings(), 0);
}

TEST_F(DropDownTest, UpdateInputsShowsGuessesAndChoosesTheLoadedEntryOnce) {
  // The guesses are what a load brings back: x must show 2.5 with three fixed decimals, and y, an
  // output, must take 7 as its value.
  const std::size_t x = AddItem(dkInput, "x");
  const std::size_t y = AddItem(dkOutput, "y");
  Var("x")->Guess = 2.5L;
  Var("x")->Format = kStyleFixed;
  Var("x")->Digits = 3;
  Var("y")->Guess = 7;
  Choose(0);
  updates.clear();
  // Mimics a loaded model whose m$ names entry 1 while the control still stands on entry 0.
  Var("m$")->Value = StoreStringValue("Air//P=?; R=0.287");
  UpdateInputs();
  EXPECT_EQ(Item(x).Text, "2.500");
  EXPECT_EQ(Var("y")->Value, 7);
  EXPECT_EQ(Item(y).Value, 7);
  EXPECT_EQ(Item(choice).DropDown->Selected, 1);
  EXPECT_EQ(Item(choice).Text, "Air//P=?; R=0.287");
  EXPECT_EQ(Item(t).Kind, dkOutput);
  EXPECT_EQ(Item(p).Kind, dkInput);
  // One recalculation is enough, and the flag is still false while it runs.
  EXPECT_EQ(updates, std::vector<bool>{false});
  EXPECT_FALSE(UpdatingInputs);
  EXPECT_FALSE(Compile.SolutionAvailable);

  // A value that is none of the entries keeps the choice.
  updates.clear();
  Var("m$")->Value = StoreStringValue("Helium");
  UpdateInputs();
  EXPECT_EQ(Item(choice).DropDown->Selected, 1);
  EXPECT_TRUE(updates.empty());
}

TEST_F(DropDownTest, OnlyTheFirstRecalculationOfARefreshMayAskForAFile) {
  // With two drop-downs that both change, the refresh recalculates twice. The flag is false for
  // the first call and true for the second, and it must be false again afterwards.
  const std::size_t second = AddItem(dkInput, "n$");
  Item(second).DropDown = TDropDown{0, {"One//k=1", "Two//k=2"}};
  Item(second).Text = "One//k=1";
  Choose(0);
  updates.clear();
  Var("m$")->Value = StoreStringValue("Air//P=?; R=0.287");
  Var("n$")->Value = StoreStringValue("Two//k=2");
  UpdateInputs();
  EXPECT_EQ(updates, (std::vector<bool>{false, true}));
  EXPECT_FALSE(UpdatingInputs);
}

}  // namespace
}  // namespace kyv::testing

namespace kyv::testing {
namespace {

TEST(PrintButtonTest, ARemovedPrintButtonComesBackWhereItStoodWithinTheWindow) {
  // The buttons and their remembered settings are shared by the whole program, so they are cleared
  // before and after the test.
  DiagramButtonSettings = {};
  DiagramButtons.clear();
  // The result tells whether the button is there after the call; 400 by 300 is the size of the
  // window.
  ASSERT_TRUE(TogglePrintButton(0, 400, 300));
  ASSERT_EQ(DiagramButtons.size(), 1u);
  TPlotButtonRecord& first = DiagramButtons[0];
  EXPECT_EQ(std::pair(first.Left, first.Top), std::pair(10, 10));
  EXPECT_EQ(first.Caption, "Print");
  first.Left = 350;
  first.Top = 280;
  first.Caption = "Print this page of the pump calculation";
  EXPECT_FALSE(TogglePrintButton(0, 400, 300));
  EXPECT_TRUE(DiagramButtons.empty());

  // Another window keeps its own place.
  ASSERT_TRUE(TogglePrintButton(2, 400, 300));
  EXPECT_EQ(DiagramButtons[0].Left, 10);
  ASSERT_FALSE(TogglePrintButton(2, 400, 300));

  ASSERT_TRUE(TogglePrintButton(0, 400, 300));
  EXPECT_EQ(std::pair(DiagramButtons[0].Left, DiagramButtons[0].Top),
            std::pair(350, 280));
  // The remembered caption keeps its first 30 characters.
  EXPECT_EQ(DiagramButtons[0].Caption, "Print this page of the pump ca");
  ASSERT_FALSE(TogglePrintButton(0, 400, 300));
  // The window has been made smaller since.
  ASSERT_TRUE(TogglePrintButton(0, 200, 100));
  // The old place 350, 280 no longer fits in 200 by 100, so the button is held 25 from the right
  // edge and 15 from the bottom: 175, 85. At 400 by 300 the same limits are 375 and 285, and the
  // place stood.
  EXPECT_EQ(std::pair(DiagramButtons[0].Left, DiagramButtons[0].Top),
            std::pair(175, 85));
  DiagramButtonSettings = {};
  DiagramButtons.clear();
}

}  // namespace
}  // namespace kyv::testing
