// The display-attribute word, its colours, and what the Format Selected
// Variables dialog changes and Undo gives back.

#include <gtest/gtest.h>

#include <cstdlib>

#include "model/program_units.h"
#include "model/routines.h"
#include "results/display_format.h"
#include "results/solution_fixture.h"
#include "results/solution_layout.h"

namespace kyv::testing {
namespace {

// Checks the packed display word and the colour tables, then how a format choice reaches variables
// and routine locals and is taken back. The word is decimal: complex style times 1000, text colour
// times 100, highlight colour times 10, plus display style, and a variable's word is negative
// while it is selected. Applying a choice compares it with a snapshot of the starting variable,
// writes to the selected group and adds the old values to an undo list. Undo works from that list
// and not from the selection, so the same list must be passed to both calls.
TEST(DisplayAttributes, PackAndUnpackTheFourDigits) {
  // The arguments run text colour, highlight colour, display style, complex style: 1 * 1000 + 1 *
  // 100 + 2 * 10 + 3 = 1123.
  EXPECT_EQ(PackDisplayFormat(1, 2, 3, 1), 1123);
  int32_t tc = -1, hc = -1, ds = -1, cs = -1;
  UnpackDisplayFormat(1123, tc, hc, ds, cs);
  EXPECT_EQ((std::array{tc, hc, ds, cs}), (std::array{1, 2, 3, 1}));
  UnpackDisplayFormat(0, tc, hc, ds, cs);
  EXPECT_EQ((std::array{tc, hc, ds, cs}), (std::array{0, 0, 0, 0}));
  // Words with zero digits and with nines must survive the round trip; 294, for one, is text
  // colour 2, highlight 9, style 4 and complex style 0.
  for (int32_t word : {1, 4, 294, 2999, 1000}) {
    UnpackDisplayFormat(word, tc, hc, ds, cs);
    EXPECT_EQ(PackDisplayFormat(tc, hc, ds, cs), word);
  }
  // A selected variable's word is negative; its style is still there.
  EXPECT_EQ(DisplayStyleOf(-1123), 3);
}

TEST(DisplayAttributes, ColourTables) {
  EXPECT_EQ(TextColorOfIndex(0), (TRGBColor{0, 0, 0}));
  EXPECT_EQ(TextColorOfIndex(3), (TRGBColor{0, 128, 0}));
  EXPECT_EQ(TextColorOfIndex(9), (TRGBColor{128, 0, 0}));
  EXPECT_EQ(HiliteColorOfIndex(0), (TRGBColor{255, 255, 255}));
  EXPECT_EQ(HiliteColorOfIndex(1), (TRGBColor{255, 255, 0}));
  EXPECT_EQ(HiliteColorOfIndex(8), (TRGBColor{128, 128, 0}));
  // The tables cover 0 to 9; an index on either side gets the colours of index 0, black text on
  // white.
  for (int32_t outside : {10, -1}) {
    EXPECT_EQ(TextColorOfIndex(outside), (TRGBColor{0, 0, 0}));
    EXPECT_EQ(HiliteColorOfIndex(outside), (TRGBColor{255, 255, 255}));
  }
}

class FormatChangeTest : public SolutionTest {
 protected:
  // a, b and c; b and c selected with a, which the dialog opens for.
  void SetUp() override {
    SolutionTest::SetUp();
    Compiled("a = 1 {[m]}\nb = 2 {[kg]}\nc = 3\nd = 4");
    // Minus one is display style 1 with no colours, negated to mark the variable as selected.
    for (const char* name : {"b", "c"}) Var(name)->Attributes = -1;
    Var("c")->Format = kNumberExponential;
    Var("c")->Digits = 2;
    // The snapshot is what the choice is compared with, and the choice starts from its format,
    // digits and units, so a test changes just what it sets afterwards.
    snapshot = *Var("a");
    choice.Style = snapshot.Format;
    choice.Digits = snapshot.Digits;
    choice.Units = snapshot.Units;
  }
  TVariableRecord snapshot;
  TFormatChoice choice;
  TFormatUndoList undo;
};

TEST_F(FormatChangeTest, GroupMembersKeepWhatTheUserLeftAsItWas) {
  choice.TextColor = 2;  // only the colour changes
  ApplyVariableFormat(FindVariableIndex("a"), snapshot, choice, undo);

  EXPECT_EQ(Var("a")->Attributes, 201);
  // The whole word is taken over, and nothing else.
  EXPECT_EQ(Var("b")->Attributes, 201);
  // Text colour 2 and style 1 give 2 * 100 + 1 = 201; the positive sign shows that applying has
  // also ended the selection.
  EXPECT_EQ(Var("c")->Attributes, 201);
  EXPECT_EQ(Var("b")->Units, "kg");
  EXPECT_EQ(Var("c")->Format, kNumberExponential);
  EXPECT_EQ(Var("c")->Digits, 2);
  EXPECT_EQ(Var("d")->Attributes, 1);
  // The starting variable and the two selected ones can be undone.
  EXPECT_EQ(undo.size(), 3u);

  // Units and format change for the whole group when the user changed them.
  choice.Units = std::string(40, 'J');
  choice.Style = kNumberFixed;
  choice.Digits = 3;
  // Only b is selected again, so c must stay out of the second change.
  Var("b")->Attributes = -201;
  // The snapshot is taken again because a has changed; the new units, style and digits are
  // compared with its present state.
  snapshot = *Var("a");
  ApplyVariableFormat(FindVariableIndex("a"), snapshot, choice, undo);
  // Units are cut to 30 characters, here from 40.
  EXPECT_EQ(Var("a")->Units, std::string(30, 'J'));
  EXPECT_EQ(Var("b")->Units, std::string(30, 'J'));
  EXPECT_EQ(Var("b")->Format, kNumberFixed);
  EXPECT_EQ(Var("b")->Digits, 3);
  EXPECT_EQ(Var("c")->Units, "");  // no longer selected
}

TEST_F(FormatChangeTest, HiddenStillStoresTheChosenFormat) {
  choice.DisplayStyle = kDisplayHidden;
  choice.Style = kNumberFixed;
  choice.Digits = 5;
  ApplyVariableFormat(FindVariableIndex("a"), snapshot, choice, undo);
  // Hidden is style digit 0, and with no colours the whole word becomes 0.
  EXPECT_EQ(Var("a")->Attributes, 0);
  EXPECT_EQ(Var("a")->Format, kNumberFixed);
  EXPECT_EQ(Var("a")->Digits, 5);
}

TEST_F(FormatChangeTest, UndoExchangesSoThatASecondUndoRedoes) {
  choice.Style = kNumberFixed;
  choice.Digits = 1;
  choice.HiliteColor = 1;
  choice.Units = "ft";
  ApplyVariableFormat(FindVariableIndex("a"), snapshot, choice, undo);
  // With nothing selected, undo can reach b and c only through the records in the list.
  UnselectAllVariables();

  UndoFormatChanges(undo);
  EXPECT_EQ(Var("a")->Units, "m");
  EXPECT_EQ(Var("a")->Format, snapshot.Format);
  EXPECT_EQ(Var("a")->Attributes, 1);
  EXPECT_EQ(Var("c")->Format, kNumberExponential);
  EXPECT_EQ(Var("b")->Units, "kg");

  // The first undo left the new values in the list in place of the old ones, so this call puts
  // "ft" and the word 1 * 10 + 1 = 11 back.
  UndoFormatChanges(undo);
  EXPECT_EQ(Var("a")->Units, "ft");
  EXPECT_EQ(Var("b")->Units, "ft");
  EXPECT_EQ(Var("a")->Attributes, 11);
  EXPECT_EQ(Var("a")->Digits, 1);

  // A record whose unit went away with a new compile is passed over.
  TProgramUnit* module = FindOrCreateProgramUnit("GONE");
  undo.push_back({module, 1, 0, 1, 0, 0, ""});
  PurgeProgramUnits();
  // This third exchange brings "m" back again, with the record of the purged unit in the list.
  UndoFormatChanges(undo);
  EXPECT_EQ(Var("a")->Units, "m");
}

TEST_F(FormatChangeTest, AComplexVariablesImaginaryPartFollowsAndIsUndoneToo) {
  Options.ComplexMode = 1;
  const int32_t a = FindVariableIndex("a");
  const int32_t d = FindVariableIndex("d");
  // The two parts name each other by index; d is not selected, so it can change only through this
  // link.
  Var("a")->Partner = static_cast<int16_t>(d);
  Var("d")->Partner = static_cast<int16_t>(a);
  Var("d")->Part = 1;
  choice.ComplexStyle = kComplexPolarDegrees;
  choice.Style = kNumberFixed;
  ApplyVariableFormat(a, snapshot, choice, undo);
  // The complex style digit is 1 and the display style 1, so 1 * 1000 + 1 = 1001.
  EXPECT_EQ(Var("d")->Attributes, 1001);
  EXPECT_EQ(Var("d")->Format, kNumberFixed);
  UndoFormatChanges(undo);
  EXPECT_EQ(Var("d")->Attributes, 1);
  EXPECT_EQ(Var("d")->Format, snapshot.Format);
}

TEST_F(FormatChangeTest, RoutineLocalsTakeTheChoiceWithoutComplexStyle) {
  auto routine = std::make_unique<TRoutineRecord>();
  routine->Name = "F";
  for (uint8_t selected : {1, 0, 1}) {
    auto local = std::make_unique<TLocalVariableRecord>();
    local->Selected = selected;
    local->Units = "old";
    routine->Locals.push_back(std::move(local));
  }
  Routines.RoutineTable.push_back(std::move(routine));
  choice.ComplexStyle = kComplexPolarRadians;
  choice.TextColor = 4;
  choice.Units = "W";
  ApplyRoutineFormat(1, choice, undo);

  const auto& locals = Routine(1)->Locals;
  // Text colour 4 and style 1 give 401; the thousands digit stays 0 although a complex style was
  // chosen.
  EXPECT_EQ(locals[0]->Attributes, 401);
  EXPECT_EQ(locals[0]->Units, "W");
  EXPECT_EQ(locals[0]->UserFormat, 1);
  EXPECT_EQ(locals[1]->Units, "old");
  EXPECT_EQ(locals[2]->Attributes, 401);
  ASSERT_EQ(undo.size(), 2u);
  // Undo records hold the zero-based place of a local; the unselected one at 1 has no record, so
  // the second record is for 2.
  EXPECT_EQ(undo[1].Index, 2);

  UndoFormatChanges(undo);
  EXPECT_EQ(locals[0]->Units, "old");
  EXPECT_EQ(locals[2]->Attributes, 1);
}

}  // namespace
}  // namespace kyv::testing
