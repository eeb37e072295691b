// The Equations tab width: the $TABWIDTH directive, the derived tab stops
// and the Preferences box's arithmetic, and the Set Tab Positions list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/tab_width.h"
#include "diagram/tab_stops.h"
#include "support/fake_user_interface.h"

namespace kyv {
namespace {

class TabWidthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Zero means that no width is set, and the defaults apply.
    Options.TabWidth = 0;
    AppState.ScreenPixelsPerInch = 96;
    SetDecimalSeparator('.');
    Err.MessageArgs = {};
  }
  void TearDown() override {
    Options.TabWidth = 0;
    SetDecimalSeparator('.');
    // The callback is global and would otherwise go on counting in later tests.
    TabWidthChanged = nullptr;
  }
  testing::FakeUserInterface ui;
};

int gApplied = 0;

TEST_F(TabWidthTest, DirectiveReadsInchesAndCentimetresAndReportsABadNumber) {
  TabWidthChanged = [] { ++gApplied; };
  gApplied = 0;
  for (const char* text : {"TABWIDTH 0.5 IN", "TABWIDTH  0.5in ", "TABWIDTH 1.27 CM"}) {
    // The callback runs only when the width changes. Without this reset the second and third
    // spellings would find 4800 already stored and gApplied would stay at 1.
    Options.TabWidth = 0;
    HandleTabWidthDirective(text);
    // Widths are kept in 1/9600 inch: 0.5 x 9600 = 4800, and 1.27 cm is the same half inch.
    EXPECT_EQ(Options.TabWidth, 4800) << text;
  }
  EXPECT_EQ(gApplied, 3);
  HandleTabWidthDirective("TABWIDTH 1.27 CM");  // unchanged: nothing to apply
  EXPECT_EQ(gApplied, 3);
  SetDecimalSeparator(',');
  HandleTabWidthDirective("TABWIDTH 0,25 IN");
  EXPECT_EQ(Options.TabWidth, 2400);
  HandleTabWidthDirective("TABWIDTH ABC IN");
  // A number that cannot be read leaves the earlier width in place and shows one message box.
  EXPECT_EQ(Options.TabWidth, 2400);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Syntax error in the TABWIDTH directive.");
  EXPECT_EQ(ui.boxes[0].kind, 4);
  HandleTabWidthDirective("TABWIDTH");  // no blank: nothing
  EXPECT_EQ(ui.boxes.size(), 1u);
  HandleTabWidthDirective("TABWIDTH 1000 IN");  // held at the field's limit
  EXPECT_EQ(Options.TabWidth, 32767);
}

TEST_F(TabWidthTest, WidthIsStoredAtItsOffsetOfTheOptionsRecord) {
  TOptions o;
  o.TabWidth = 4800;
  const TOptionBytes bytes = EncodeOptions(o);
  // 4800 is 0x12C0, stored low byte first.
  EXPECT_EQ(bytes[164], 0xC0);
  EXPECT_EQ(bytes[165], 0x12);
  EXPECT_EQ(DecodeOptions(bytes).TabWidth, 4800);
  EXPECT_EQ(EncodeOptions(TOptions{})[164], 0);  // unset: the stock bytes stay zero
}

TEST_F(TabWidthTest, StopsAndPrintedWidthsFollowTheWidthOrTheirDefaults) {
  const std::vector<int32_t> unset = EquationsTabStops(0, 96);
  ASSERT_EQ(unset.size(), 15u);
  EXPECT_EQ(unset[0], 17);   // W 20: (20 x 7) div 8
  // Each stop is multiplied out before the division, so rounding does not add up: 15 x 20 x 7 div
  // 8 = 262, whereas 15 x 17 would give 255.
  EXPECT_EQ(unset[14], 262);
  EXPECT_EQ(EquationsTabStops(1920, 96)[0], 16);  // W 19
  // 33 is the second stop at 96 pixels per inch, 2 x 19 x 7 div 8; scaled to 120 it becomes 26.
  EXPECT_EQ(EquationsTabStops(1920, 120)[1], 33 * 96 / 120);
  EXPECT_EQ(PrintedEquationsTabWidth(0, 600, 96), 150);     // W 24
  EXPECT_EQ(PrintedEquationsTabWidth(4800, 600, 96), 300);
}

TEST_F(TabWidthTest, PreferencesBoxShowsStepsAndReadsWidths) {
  EXPECT_EQ(TabWidthText(InitialTabWidthTag(0, true), true, 96), "0.20");
  // The centimetre default is 1900, not 1920: 1900 / 9600 x 2.54 is about 0.503, shown as 0.50.
  EXPECT_EQ(TabWidthText(InitialTabWidthTag(0, false), false, 96), "0.50");
  EXPECT_EQ(InitialTabWidthTag(0, true), 1920);
  EXPECT_EQ(InitialTabWidthTag(0, false), 1900);
  EXPECT_EQ(InitialTabWidthTag(4800, false), 4800);
  int32_t tag = 1440;  // 0.15 in
  tag = TabWidthStep(tag, false, true, 96);
  EXPECT_EQ(TabWidthText(tag, true, 96), "0.10");
  // 0.10 is the lowest step, so another step down changes nothing.
  tag = TabWidthStep(tag, false, true, 96);
  EXPECT_EQ(TabWidthText(tag, true, 96), "0.10");
  tag = TabWidthStep(tag, true, true, 96);
  EXPECT_EQ(TabWidthText(tag, true, 96), "0.20");
  tag = TabWidthStep(1900, true, false, 96);
  EXPECT_EQ(TabWidthText(tag, false, 96), "0.60");
  EXPECT_TRUE(TabWidthFromText("1.27", false, 96, tag));
  EXPECT_EQ(tag, 4800);
  // Text that is no number returns false and leaves the tag as it was.
  EXPECT_FALSE(TabWidthFromText("x", false, 96, tag));
  EXPECT_EQ(tag, 4800);
}

TEST_F(TabWidthTest, TabStopListKeepsOrderUnitsAndTexts) {
  TTabStopList list;
  LoadTabStops(list, {72, 144});
  EXPECT_EQ(list.Entries, (std::vector<std::string>{"1.00", "2.00"}));
  EXPECT_EQ(AddTabStop(list, "1.5"), TAddTabStop::Added);
  EXPECT_EQ(list.Entries, (std::vector<std::string>{"1.00", "1.5", "2.00"}));
  EXPECT_EQ(AddTabStop(list, "1.00"), TAddTabStop::SameText);
  // Duplicates are found by their text, not their value, so "1" is accepted beside "1.00" and
  // placed after it.
  EXPECT_EQ(AddTabStop(list, "1"), TAddTabStop::Added);
  EXPECT_EQ(list.Entries, (std::vector<std::string>{"1.00", "1", "1.5", "2.00"}));
  EXPECT_EQ(AddTabStop(list, "wide"), TAddTabStop::NotANumber);
  EXPECT_EQ(list.Entries.size(), 4u);
  EXPECT_EQ(AddTabStop(list, "3"), TAddTabStop::Added);
  EXPECT_EQ(list.Entries.back(), "3");
  ToggleTabStopUnits(list);
  EXPECT_EQ(list.Entries[0], "2.54");
  ToggleTabStopUnits(list);
  // Toggling rewrites every entry with two decimals, so "1" returns as a second "1.00"; the equal
  // texts are not merged.
  EXPECT_EQ(list.Entries, (std::vector<std::string>{"1.00", "1.00", "1.50", "2.00", "3.00"}));
  EXPECT_EQ(TabStopPoints(list), (std::vector<int32_t>{72, 72, 108, 144, 216}));
  // Setting the flag directly converts no entries, it only changes how they are read: 2.54 cm is
  // one inch, or 72 points.
  list.Centimetres = true;
  list.Entries = {"2.54"};
  EXPECT_EQ(TabStopPoints(list), std::vector<int32_t>{72});
}

}  // namespace
}  // namespace kyv
