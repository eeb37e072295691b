// The Diagram's records, input commit, Tab walk and item layout, without a window.
#include <gtest/gtest.h>

#include <map>

#include "core/byte_io.h"
#include "core/number_format.h"
#include "core/options.h"
#include "diagram/diagram_input.h"
#include "diagram/diagram_layout.h"
#include "diagram/diagram_picture.h"
#include "model/variable_lookup.h"
#include "support/model_fixture.h"

namespace kyv::testing {
namespace {

// Subscripts are an option shared by the whole program. It is switched off before and after each
// test, so a test that needs it must set it itself.
class DiagramTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    Options.ShowSubscripts = false;
  }
  void TearDown() override {
    Options.ShowSubscripts = false;
    ModelTest::TearDown();
  }

  int16_t AddVariable(const std::string& name) {
    return static_cast<int16_t>(FindOrAddVariable(name, 0));
  }
  TVariableRecord& Var(int16_t index) { return Model.MainProgramUnit->Variable(index); }

  // Returns the new item's index, which is how the edit state and the Tab walk refer to inputs.
  int32_t AddInput(int16_t var, int16_t window = 0) {
    TDiagramTextItem item;
    item.Kind = dkInput;
    item.VarIndex = var;
    item.Window = window;
    item.Text = "1";
    Diagram.TextItems.push_back(item);
    return static_cast<int32_t>(Diagram.TextItems.size()) - 1;
  }

  // Collects the message boxes that would be shown and supplies the clock, so a test can set the
  // time in ui.now.
  FakeUserInterface ui;
};

TEST_F(DiagramTest, ItemImagesKeepEveryFieldAtItsSize) {
  TDiagramTextItem item;
  item.Kind = dkInput;
  item.VarIndex = 7;
  item.DropDownIndex = 2;
  item.DropDown = TDropDown{1, {"a", "b"}};
  item.Value = 3.25;
  item.Rect = {10, 20, 130, 40};
  item.FontSize = 18;
  item.FontIndex = 2;
  item.FontStyle = 5;
  item.Framed = 1;
  item.ShowName = 1;
  item.Window = 3;
  // Longer than the image can hold: the text is cut to 255 characters, the most that its one-byte
  // length can count.
  item.Text = std::string(300, 'x');
  item.VarName = "PRESSURE";
  item.TextColor = 0x0000FF;
  item.BackColor = 0x00FFFF;
  const std::string image = TextItemImage(item);
  ASSERT_EQ(image.size(), kTextItemImageSize);
  EXPECT_EQ(GetI16(reinterpret_cast<const uint8_t*>(image.data()) + 73), 255);  // the text length
  // The string's own length byte comes right after the 16-bit length at 73.
  EXPECT_EQ(static_cast<uint8_t>(image[75]), 255);
  TDiagramTextItem back;
  ASSERT_TRUE(ReadTextItemImage(image, back));
  // The images are compared and not the items, since the text of the item read back is shorter
  // than the original.
  EXPECT_EQ(TextItemImage(back), image);
  EXPECT_TRUE(back.DropDown.has_value());  // a fresh control; the stored pointer is never used
  EXPECT_TRUE(back.DropDown->Lines.empty());
  EXPECT_EQ(back.Text.size(), 255u);
  EXPECT_EQ(back.Rect, (TSmallRect{10, 20, 130, 40}));
  EXPECT_EQ(back.BackColor, 0x00FFFF);
  // An image that is a byte short is refused.
  EXPECT_FALSE(ReadTextItemImage(image.substr(1), back));

  THotArea area{"Pump", {1, 2, 300, 400}, 1, 1, 2};
  THotArea areaBack;
  ASSERT_EQ(HotAreaImage(area).size(), kHotAreaImageSize);
  // The area's name and numbers must survive the same round trip at a fixed size.
  ASSERT_TRUE(ReadHotAreaImage(HotAreaImage(area), areaBack));
  EXPECT_EQ(areaBack.Name, "Pump");
  EXPECT_EQ(areaBack.Area.Bottom, 400);
  EXPECT_EQ(areaBack.AccessedFrom, 2);

  TDiagramObject object;
  object.Kind = 2;
  object.Rect = {5, 6, 7, 8};
  object.Window = 4;
  object.AspectRatio = 0.5F;
  const std::string objectImage = DiagramObjectImage(object);
  ASSERT_EQ(objectImage.size(), kDiagramObjectImageSize);
  // The window number has to sit at byte 57 of the image, whatever the layout of the structure in
  // memory.
  EXPECT_EQ(GetI16(reinterpret_cast<const uint8_t*>(objectImage.data()) + 57), 4);
  TDiagramObject objectBack;
  ASSERT_TRUE(ReadDiagramObjectImage(objectImage, objectBack));
  // 0.5 is exact in binary, so the comparison needs no tolerance.
  EXPECT_EQ(objectBack.AspectRatio, 0.5F);
  EXPECT_EQ(objectBack.Rect, object.Rect);
}

TEST_F(DiagramTest, InputsAndOutputsAnywhereCountOnlyWhileTheWindowIsShown) {
  const int16_t x = AddVariable("x");
  AddInput(x, 2);  // in a child window only
  // The input exists, but the diagram is not shown yet, so it does not count. Once shown, an input
  // in a child window is enough.
  EXPECT_FALSE(Diagram.HasInput());
  Diagram.Shown = true;
  EXPECT_TRUE(Diagram.HasInput());
  Diagram.TextItems[0].Kind = dkOutput;
  EXPECT_FALSE(Diagram.HasInput());
  EXPECT_TRUE(Diagram.HasInputorOutput());
}

TEST_F(DiagramTest, CommitChecksLimitsAndReportsARefusalOnceASecond) {
  const int16_t p = AddVariable("P");
  // The limits and the one-decimal format also shape the refusal message, which quotes 0.0 and
  // 500.0.
  Var(p).Lower = 0;
  Var(p).Upper = 500;
  Var(p).Format = kStyleFixed;
  Var(p).Digits = 1;
  TInputEditState s;
  s.ActiveInput = s.CurrentInput = AddInput(p);
  s.EditVisible = true;
  Compile.SolutionAvailable = true;
  ui.now = 5000;
  // A value equal to the upper limit passes. The field then shows it in the variable's format, not
  // as it was typed.
  EXPECT_EQ(CommitTypedInput(s, "500"), TCommitOutcome::Accepted);
  EXPECT_EQ(Diagram.TextItems[0].Text, "500.0");
  EXPECT_EQ(Diagram.TextItems[0].Value, 500);
  EXPECT_EQ(Var(p).Value, 500);
  // Accepting closes the edit field, and because an input has changed, the solution and the saved
  // state no longer hold.
  EXPECT_EQ(s.ActiveInput, -1);
  EXPECT_FALSE(s.EditVisible);
  EXPECT_FALSE(Compile.SolutionAvailable);
  EXPECT_FALSE(AppState.ModelSaved);

  // Two refusals within a second: two refusals, one box.
  ui.now = 9000;
  s.ActiveInput = 0;
  s.EditVisible = true;
  EXPECT_EQ(CommitTypedInput(s, "500.1"), TCommitOutcome::Refused);
  // 800 ms after the first refusal: still refused, but no second box appears.
  ui.now = 9800;
  EXPECT_EQ(CommitTypedInput(s, "500.1"), TCommitOutcome::Refused);
  ASSERT_EQ(ui.boxes.size(), 1u);
  // The arguments are filled in by hand so that GetMessageText builds the text that the box should
  // have shown.
  Err.MessageArgs = {"P", "0.0", "500.0", {}};
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(kMsgInputOutOfRange));
  EXPECT_EQ(ui.boxes[0].text, "The value of P must be between 0.0 and 500.0.");
  EXPECT_EQ(ui.boxes[0].kind, 0);
  EXPECT_TRUE(s.ErrorPending);
  // A refusal leaves the field open for correction and the variable at its last accepted value.
  EXPECT_TRUE(s.EditVisible);
  EXPECT_EQ(Var(p).Value, 500);

  // Past the second, letters give the other message.
  ui.now = 11000;
  // The clock is now 2000 ms past the box shown at 9000, so a new one may appear.
  EXPECT_EQ(CommitTypedInput(s, "x1"), TCommitOutcome::Refused);
  ASSERT_EQ(ui.boxes.size(), 2u);
  Err.MessageArgs = {"P", {}, {}, {}};
  EXPECT_EQ(ui.boxes[1].text, GetMessageText(kMsgIllegalInput));
  EXPECT_EQ(ui.boxes[1].text, "Illegal input for P.");

  // The limits themselves are allowed.
  EXPECT_EQ(CommitTypedInput(s, "0"), TCommitOutcome::Accepted);
  EXPECT_FALSE(s.ErrorPending);
  EXPECT_EQ(Diagram.TextItems[0].Text, "0.0");
}

TEST_F(DiagramTest, CommitOfStringsOutputsAndLostVariables) {
  const int16_t name = AddVariable("fluid$");
  Var(name).IsString = 1;
  TInputEditState s;
  s.ActiveInput = AddInput(name);
  s.EditVisible = true;
  EXPECT_EQ(CommitTypedInput(s, "Water"), TCommitOutcome::Accepted);
  // For a string the item's value is the index of the stored text, and the variable takes the same
  // index as both value and guess.
  const Extended index = Diagram.TextItems[0].Value;
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(index)), "Water");
  EXPECT_EQ(Var(name).Value, index);
  EXPECT_EQ(Var(name).Guess, index);

  // Nothing open: true and nothing changes.
  AppState.ModelSaved = true;
  // The accepted input above closed the field, so there is nothing to commit and the saved flag
  // set just before must survive.
  EXPECT_EQ(CommitTypedInput(s, "Steam"), TCommitOutcome::Nothing);
  EXPECT_TRUE(AppState.ModelSaved);

  // An output is never committed.
  Diagram.TextItems[0].Kind = dkOutput;
  // The field has to be opened again by hand, otherwise the result would be Nothing for want of an
  // active input.
  s.ActiveInput = 0;
  s.EditVisible = true;
  EXPECT_EQ(CommitTypedInput(s, "Steam"), TCommitOutcome::Nothing);
  EXPECT_EQ(Var(name).Value, index);

  // An input whose variable is gone closes without touching anything.
  Diagram.TextItems[0].Kind = dkInput;
  Diagram.TextItems[0].VarIndex = 999;
  // The typed 12 is dropped without a message. Closing the field matters here, because a refusal
  // would hold the user in an input that can never be filled.
  EXPECT_EQ(CommitTypedInput(s, "12"), TCommitOutcome::Closed);
  EXPECT_EQ(Diagram.TextItems[0].Value, index);
  EXPECT_FALSE(s.EditVisible);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DiagramTest, TabVisitsTheWindowsInputsThenItsButtons) {
  const int16_t a = AddVariable("a"), b = AddVariable("b"), c = AddVariable("c");
  AddInput(a);
  AddInput(b, 1);  // another window's input is skipped
  AddInput(b);
  // An output between the inputs has to be passed over, just like the input of window 1.
  Diagram.TextItems.push_back(VariableItem(dkOutput, c));
  AddInput(c);
  const int32_t kCalculate = 0;
  TInputEditState s;
  s.CurrentInput = 0;
  s.ActiveInput = 0;
  s.EditVisible = true;
  std::vector<std::string> stops;
  int32_t focused = -1;
  for (int i = 0; i < 5; ++i) {
    // Takes the window, the focused button or -1 for none, the number of buttons and the text
    // typed so far. It commits the field being left and names the next stop, which is either an
    // input or a button.
    const TTabStop stop = NextTabStop(s, 0, focused, 1, "2");
    if (stop.Button >= 0) {
      stops.push_back(stop.Button == kCalculate ? "Calculate" : "?");
      focused = stop.Button;
    } else {
      ASSERT_GE(stop.Input, 0);
      stops.push_back(Var(Diagram.TextItems[stop.Input].VarIndex).Name);
      focused = -1;
      // Opening the next field is the caller's part, so the loop does it here before it tabs
      // again.
      s.CurrentInput = s.ActiveInput = stop.Input;
      s.EditVisible = true;
    }
  }
  // From a the walk goes to b and c, then to the window's one button, and wraps round to a and b.
  EXPECT_EQ(stops, (std::vector<std::string>{"b", "c", "Calculate", "a", "b"}));
  EXPECT_EQ(Var(a).Value, 2);  // each input left was committed

  // A refused value keeps the place.
  s.CurrentInput = s.ActiveInput = 0;
  s.EditVisible = true;
  // "letters" cannot be read as a number, so the commit is refused and neither an input nor a
  // button is given.
  const TTabStop stay = NextTabStop(s, 0, -1, 1, "letters");
  EXPECT_EQ(stay.Input, -1);
  EXPECT_EQ(stay.Button, -1);
}

// Every character is 6 pixels wide at 12 pixels and scales with the size;
// the text height is the font size.
class FakeMetrics : public TFontMetrics {
 public:
  int32_t TextWidth(const TRunFont& font, const std::string& utf8) override {
    int32_t chars = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte
    // Greek letter is one character wide.
    for (unsigned char ch : utf8) chars += (ch & 0xC0) != 0x80;
    return chars * font.Size / 2;
  }
  int32_t TextHeight(const TRunFont& font) override { return font.Size; }
};

struct Laid {
  TItemLayout layout;
  // The bar after each run shows where one run ends and the next begins.
  std::string Joined() const {
    std::string s;
    for (const auto& r : layout.Runs) s += r.Text + "|";
    return s;
  }
};

// The item is passed by reference because the layout writes into it: tests read its Rect and
// ValueOffset afterwards.
Laid Lay(TDiagramTextItem& item, bool greek = true, bool current = true) {
  FakeMetrics metrics;
  Laid laid;
  LayoutTextItem(item, {greek, current, false, 1}, metrics, laid.layout);
  return laid;
}

TDiagramTextItem TextItem(const std::string& text, int16_t size = 12) {
  TDiagramTextItem item;
  item.Text = text;
  item.FontSize = size;
  // Only the top left corner is given. The layout has to measure the text to find the other two
  // sides.
  item.Rect = {100, 50, kUnmeasured, kUnmeasured};
  return item;
}

TEST_F(DiagramTest, LayoutOfSubscriptsAccentsAndDashes) {
  Options.ShowSubscripts = true;
  // Subscript sizes and their drop by three eighths of the text height.
  for (auto [size, sub] : {std::pair<int16_t, int32_t>{12, 10}, {20, 15}}) {
    TDiagramTextItem item = TextItem("v_1", size);
    const Laid laid = Lay(item);
    ASSERT_EQ(laid.layout.Runs.size(), 2u) << size;
    EXPECT_EQ(laid.layout.Runs[1].Text, "1");
    EXPECT_EQ(laid.layout.Runs[1].Font.Size, sub);
    EXPECT_EQ(laid.layout.Runs[1].Y, 50 + 3 * size / 8);
    EXPECT_EQ(laid.layout.Runs[0].Y, 50);
  }
  // The dot accent's radius: never below 1.
  for (auto [size, radius] : {std::pair<int16_t, int32_t>{5, 1}, {24, 2}}) {
    TDiagramTextItem item = TextItem("x_DOT", size);
    const Laid laid = Lay(item);
    ASSERT_EQ(laid.layout.Accents.size(), 1u);
    EXPECT_EQ(laid.layout.Accents[0].Kind, TAccentKind::Dot);
    EXPECT_EQ(laid.layout.Accents[0].Radius, radius);
  }
  // The expected runs carry the text as drawn, after signs, Greek names and dashes have been
  // replaced.
  struct Case {
    std::string text;
    std::string runs;
  } cases[] = {
      {"x_1=-b", "x|1|=\u2013b|"},       // a minus after "=" is the long dash
      {"a-b_2", "a-b|2|"},               // between letters it stays
      {"x^2 y", "x|2| y|"},              // a blank ends the superscript
      {"T_INFINITY", "T|\u221E|"},       // the infinity sign in the symbol face
      {"ends in \\", "ends in \\|"},     // a closing backslash is drawn
      {"alpha=1", "\u03B1|=1|"},         // a Greek name leads
  };
  for (const Case& c : cases) {
    TDiagramTextItem item = TextItem(c.text);
    EXPECT_EQ(Lay(item).Joined(), c.runs) << c.text;
  }
  // A bar over the word before it.
  TDiagramTextItem bar = TextItem("x_BAR");
  const Laid barLaid = Lay(bar);
  ASSERT_EQ(barLaid.layout.Accents.size(), 1u);
  EXPECT_EQ(barLaid.layout.Accents[0].Kind, TAccentKind::Bar);
  // The bar starts at the item's left side and is as wide as the one letter under it, 6 pixels.
  EXPECT_EQ(barLaid.layout.Accents[0].X, 100);
  EXPECT_EQ(barLaid.layout.Accents[0].Width, 6);
}

TEST_F(DiagramTest, LayoutOfInputsOutputsAndVerticalItems) {
  // The index in brackets is drawn as a subscript when that option is on, and as plain text when
  // it is off.
  const int16_t t2 = AddVariable("T[2]");
  Var(t2).Value = 300;
  Var(t2).Order = 1;
  TDiagramTextItem input = TextItem("4");
  input.Kind = dkInput;
  input.VarIndex = t2;
  input.ShowName = 1;
  Options.ShowSubscripts = true;
  // A one-digit value gets a field five digits wide, the units after it.
  EXPECT_EQ(Lay(input).Joined(), "T|2|= 4    |");
  Options.ShowSubscripts = false;
  EXPECT_EQ(Lay(input, false).Joined(), "T[2]= 4    |");
  // The layout stores where the value starts, counted from the item's left side.
  EXPECT_EQ(input.ValueOffset, 6 * 6);  // "T[2]= " before the value
  const Laid field = Lay(input, false);
  EXPECT_TRUE(field.layout.ValueFrame);
  // Five characters of 6 pixels and a margin of 3 on each side give a frame 36 wide.
  EXPECT_EQ(field.layout.ValueRect.Right - field.layout.ValueRect.Left, 5 * 6 + 2 * 3);
  Var(t2).Units = "K";
  input.ShowUnits = 1;
  EXPECT_EQ(Lay(input, false).Joined(), "T[2]= 4      [K]|");
  // 6 characters for "T[2]= ", 5 for the value's field, 2 blanks and 3 for "[K]" make 16, each 6
  // pixels wide.
  EXPECT_EQ(input.Rect.Right, 100 + 16 * 6);
  // A longer value keeps its own width.
  input.Text = "1234.56";
  const Laid wide = Lay(input, false);
  EXPECT_EQ(wide.Joined(), "T[2]= 1234.56  [K]|");
  // Seven characters pass the minimum of five, so the frame grows to 7 * 6 + 6 = 48.
  EXPECT_EQ(wide.layout.ValueRect.Right - wide.layout.ValueRect.Left, 7 * 6 + 2 * 3);
  Var(t2).Units.clear();
  input.ShowUnits = 0;

  TDiagramTextItem output = TextItem("");
  output.Kind = dkOutput;
  // An output has no text of its own; it shows the variable's value.
  output.VarIndex = t2;
  EXPECT_EQ(Lay(output, false, true).Joined(), "300|");
  // An old value is still shown when the solution is not current, and only its colour tells the
  // difference.
  const Laid old = Lay(output, false, false);  // not current: grey
  ASSERT_EQ(old.layout.Runs.size(), 1u);
  EXPECT_EQ(old.layout.Runs[0].Text, "300");
  EXPECT_EQ(old.layout.Runs[0].Font.Color, kNotCurrentGrey);
  // The value 300 is still there, but with an order of 0 it must not be shown as a result.
  Var(t2).Order = 0;  // the solution did not compute it
  EXPECT_EQ(Lay(output, false, true).Joined(), "????|");
  output.VarIndex = 999;  // gone
  EXPECT_EQ(Lay(output, false, true).Joined(), "????|");

  TDiagramTextItem up = TextItem("upward");
  up.Orientation = 1;
  // A vertical item keeps its left and bottom sides and grows upward.
  up.Rect = {10, 100, 30, 200};
  Lay(up, false);
  // Six characters of 6 pixels make 36 in height, and the font size of 12 becomes the width.
  EXPECT_EQ(up.Rect.Top, 200 - 36);
  EXPECT_EQ(up.Rect.Right, 10 + 12);
}

TEST_F(DiagramTest, AnEmptyDiagramShowsThreeLines) {
  EXPECT_EQ(EmptyDiagramLines(),
            (std::vector<std::string>{GetMessageText(439), GetMessageText(440), GetMessageText(441)}));
  // Spelling out one line ties the message numbers to their wording, which comparing numbers alone
  // would not do.
  EXPECT_EQ(EmptyDiagramLines()[2], "and use the Diagram Window");
}

}  // namespace
}  // namespace kyv::testing

namespace kyv::testing {
namespace {

TEST(DiagramPictureTest, PicturesFitByTheirHeaders) {
  // xExtAfter and scaleAfter are what the call leaves behind in the header and the scale, apart
  // from the size it returns.
  struct Case {
    const char* name;
    TPictureHeader header;
    TPictureDevice device;
    int32_t width, height;
    int32_t xExtAfter;
    Extended scaleAfter;
  } cases[] = {
      // No size: the client area less 20, written back in 25.4ths of a pixel.
      {"unsized", {kMapAnisotropic, 0, 0}, {400, 200}, 380, 180, 9652, 1},
      {"sized", {kMapIsotropic, 2540, 1270}, {400, 200}, 100, 50, 2540, 1},
      {"printed", {kMapIsotropic, 2540, 1270}, {400, 200, 96, true, false, 600}, 625, 312, 2540, 6.25L},  // 312.5 to the even 312
      // An aspect only: as wide as the device's millimetres allow.
      {"aspect", {kMapAnisotropic, -200, -100}, {400, 200, 96, false, false, 96, 1920, 508}, 755, 377, -200, 1},
      {"other mode", {1, 300, -150}, {400, 200}, 300, 150, 300, 1},
  };
  // Taken by copy, since PrepareMetaFile may write a new extent into the header.
  for (Case c : cases) {
    // The scale is set back to 1 for each case because the call can change it, as the printed case
    // does.
    Extended scale = 1;
    const TPictureFit fit = PrepareMetaFile(c.header, c.device, scale);
    EXPECT_EQ(fit.Width, c.width) << c.name;
    EXPECT_EQ(fit.Height, c.height) << c.name;
    EXPECT_EQ(c.header.XExt, c.xExtAfter) << c.name;
    EXPECT_EQ(scale, c.scaleAfter) << c.name;
  }
}

}  // namespace
}  // namespace kyv::testing
