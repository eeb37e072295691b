// The Diagram's own clipboard formats: the item list (769) byte by byte, the
// object list (768) with nested groups, pictures and member texts, pasting
// into another window or another model, and damaged blocks.
#include "diagram/diagram_clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/string_values.h"
#include "core/text_codec.h"
#include "diagram/diagram_dropdown.h"
#include "diagram/rich_text.h"
#include "model/variables.h"
#include "support/model_fixture.h"

namespace kyv::testing {
namespace {

// Builds the little-endian bytes expected in a block, lowest byte first: 300 gives 2C 01 00 00.
// The value is shifted as unsigned, so negative counts such as -5 come out as their two's
// complement bytes.
std::string I32(int32_t v) {
  std::string s(4, '\0');
  for (int k = 0; k < 4; ++k) s[static_cast<std::size_t>(k)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
  return s;
}
// Inverse of I32. Each char passes through uint8_t first, because a signed char of 0x80 or more
// would extend its sign over the higher bytes. The caller must leave four bytes from the offset
// on.
int32_t GetI32(const std::string& b, std::size_t at) {
  uint32_t u = 0;
  for (std::size_t k = 0; k < 4; ++k) u |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + k])) << (8 * k);
  return static_cast<int32_t>(u);
}
// The two bytes are joined as an int and then narrowed, so a stored FF FF reads as -1.
int16_t GetI16(const std::string& b, std::size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

// A minimal enhanced metafile: its header (which states the stream's size)
// and the end-of-file record.
std::string TinyEmf() {
  // 108 bytes are the 88-byte header plus the 20-byte closing record. Fields not set below stay
  // zero.
  std::string emf(108, '\0');
  auto put = [&emf](std::size_t at, uint32_t v) {
    for (std::size_t k = 0; k < 4; ++k) emf[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  put(0, 1);
  put(4, 88);
  put(16, 40);  // the frame's right and bottom
  put(20, 30);
  // Little-endian, this value is the bytes of " EMF", the signature that tells an enhanced
  // metafile from other pictures.
  put(40, 0x464D4520);
  put(44, 0x10000);
  // The whole stream's length, which must agree with the string's size: a reader relies on it
  // where no byte count precedes the picture.
  put(48, 108);
  put(52, 2);
  // The closing record starts right where the 88-byte header ends.
  put(88, 14);
  put(92, 20);
  return emf;
}

// Each test starts with a model that holds X and T, puts items or objects into Diagram, and
// carries them through a ClipboardContent or the block readers and writers directly.
class DiagramClipboardTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // X goes in before T, so it has index 1, which the tests below write as a plain number.
    FindOrAddVariable("X", 0);
    t = static_cast<int16_t>(FindOrAddVariable("T", 0));
  }

  // An input for T whose list holds three temperatures, the second chosen.
  TDiagramTextItem TInput() {
    TDiagramTextItem item = VariableItem(dkInput, t, 350, "350");
    // The chosen entry counts from zero, so 1 is "350", the same as the item's text.
    item.DropDown = TDropDown{1, {"300", "350", "400"}};
    item.DropDownWidth = 80;
    item.Rect = {50, 60, 120, 80};
    // Copying takes selected items only; without this the tests would get an empty copy.
    item.Selected = 1;
    return item;
  }

  int16_t t = 0;
  FakeUserInterface ui;
};

TEST_F(DiagramClipboardTest, AnInputWithADropDownIsCopiedAsItsRecordThenItsEntries) {
  Diagram.TextItems.push_back(TInput());
  TDiagramTextItem other = VariableItem(dkOutput, 1);  // not selected: not copied
  Diagram.TextItems.push_back(other);
  const TDiagramClipCopies copies = CopyDiagramSelection(Diagram, 0);
  platform::ClipboardContent content;
  PutDiagramFormats(copies, content);
  // With no object selected the object format is absent, not present with a count of zero.
  ASSERT_EQ(content.Blocks.count(platform::kClipDrawingObjects), 0U);
  const std::string block = content.Blocks.at(platform::kClipDiagramItems);

  // 418 bytes: the item count, one fixed record of 382, the list's entry count and width, then
  // three entries of 8 bytes each (a 4-byte length, a length byte and three characters).
  ASSERT_EQ(block.size(), 4U + 382U + 8U + 3U * 8U);
  EXPECT_EQ(GetI32(block, 0), 1);
  const std::string r = block.substr(4, 382);
  EXPECT_EQ(r[0], 1);                      // Kind: input
  EXPECT_EQ(GetI16(r, 1), t);              // VarIndex
  EXPECT_EQ(GetI16(r, 3), 1);              // DropDownIndex: the chosen entry
  // Only zero or nonzero matters here: the field tells a reader whether an entry list follows the
  // record.
  EXPECT_NE(GetI32(r, 5), 0);              // DropDown: entries follow
  // The four sides are 16-bit values in the order left, top, right, bottom, so they lie at 19, 21,
  // 23 and 25.
  EXPECT_EQ(GetI16(r, 19), 50);            // Rect
  EXPECT_EQ(GetI16(r, 25), 80);
  EXPECT_EQ(r[68], 1);                     // Selected
  EXPECT_EQ(GetI16(r, 73), 3);             // TextLength
  // The text starts with its length byte. The literal is split because a hex escape takes every
  // hex digit after it, so "\x03350" would be a single escape.
  EXPECT_EQ(r.substr(75, 4), std::string("\x03" "350"));
  EXPECT_EQ(r.substr(331, 2), std::string("\x01T"));  // VarName
  // The rest of the name field must be zero, so a short name brings no stray bytes onto the
  // clipboard.
  EXPECT_EQ(r.substr(333, 29), std::string(29, '\0'));
  EXPECT_EQ(GetI32(r, 378), 80);           // DropDownWidth
  // The list starts at 386, which is 4 for the count plus 382 for the record: three entries, width
  // 80, then each entry with its length given twice, as four bytes and as one.
  EXPECT_EQ(block.substr(386), I32(3) + I32(80) + I32(3) + "\x03" "300" + I32(3) + "\x03" "350" + I32(3) +
                                   "\x03" "400");
}

TEST_F(DiagramClipboardTest, PastedItemsLandTenPixelsOnSelectedInTheTargetWindow) {
  Diagram.TextItems.push_back(TInput());
  platform::ClipboardContent content;
  PutDiagramFormats(CopyDiagramSelection(Diagram, 0), content);
  // The content holds its own bytes, so the paste must work with the source items gone.
  Diagram.TextItems.clear();

  // The items were copied from window 0; the last argument names the window that receives them.
  const TDiagramPasteResult result = PasteDiagramFormats(Diagram, content, 2);
  EXPECT_TRUE(result.Handled);
  EXPECT_EQ(result.Items, 1);
  ASSERT_EQ(Diagram.TextItems.size(), 1U);
  const TDiagramTextItem& item = Diagram.TextItems[0];
  EXPECT_EQ(item.Window, 2);
  EXPECT_EQ(item.Selected, 1);
  // Every side moves by 10, from 50, 60, 120, 80 to 60, 70, 130, 90, so the size stays 70 by 20.
  EXPECT_EQ(item.Rect.Left, 60);
  EXPECT_EQ(item.Rect.Top, 70);
  EXPECT_EQ(item.Rect.Right, 130);
  EXPECT_EQ(item.Rect.Bottom, 90);
  EXPECT_EQ(item.VarIndex, t);
  // An assertion that ends the test, since the lines after it dereference the list.
  ASSERT_TRUE(item.DropDown);
  EXPECT_EQ(item.DropDown->Lines, (std::vector<std::string>{"300", "350", "400"}));
  EXPECT_EQ(item.DropDown->Selected, 1);
  EXPECT_EQ(item.DropDownWidth, 80);
  EXPECT_EQ(item.Text, "350");

  // A second paste is offset again from the copied place, not stacked on the first.
  PasteDiagramFormats(Diagram, content, 2);
  ASSERT_EQ(Diagram.TextItems.size(), 2U);
  // 50 + 10 again. An offset taken from the first pasted item would give 70.
  EXPECT_EQ(Diagram.TextItems[1].Rect.Left, 60);
}

TEST_F(DiagramClipboardTest, APasteIntoAnotherModelBindsByNameAndLeavesOutMissingVariables) {
  Diagram.TextItems.push_back(TInput());
  TDiagramTextItem x = VariableItem(dkOutput, 1);  // X: the other model has none
  x.Selected = 1;
  Diagram.TextItems.push_back(x);
  TDiagramTextItem label;
  label.Text = "Inlet";
  label.Selected = 1;
  Diagram.TextItems.push_back(label);
  platform::ClipboardContent content;
  PutDiagramFormats(CopyDiagramSelection(Diagram, 0), content);

  // Another model: T is its third variable, and there is no X.
  NewProblem();
  CreateMainProgramUnit();
  FindOrAddVariable("A", 0);
  FindOrAddVariable("B", 0);
  const int32_t otherT = FindOrAddVariable("T", 0);
  // Guards the test itself: with equal indexes, a paste that kept the copied number would pass
  // without looking up the name.
  ASSERT_NE(otherT, t);

  const TDiagramPasteResult result = PasteDiagramFormats(Diagram, content, 0);
  // T is found by name and the label needs no variable, so two items land; X is counted as skipped
  // and does not stop the others.
  EXPECT_EQ(result.Items, 2);
  EXPECT_EQ(result.Skipped, 1);
  ASSERT_EQ(Diagram.TextItems.size(), 2U);
  EXPECT_EQ(Diagram.TextItems[0].VarIndex, otherT);
  // The label never had its kind set, so this also shows that plain text is what a new item starts
  // as.
  EXPECT_EQ(Diagram.TextItems[1].Kind, dkText);
  EXPECT_EQ(Diagram.TextItems[1].Text, "Inlet");
}

// An item bound to a variable named in another script, and a label of such
// letters, paste into another model as they were copied: before, the name
// was cut inside a letter at 30 bytes and the item left out.
TEST_F(DiagramClipboardTest, NamesAndTextsOfEveryScriptPasteWhole) {
  // Letters of 1, 2, 2, 3 and 4 bytes in UTF-8. The name then takes 8 to 23 bytes and the text 40
  // to 160, so a limit counted in the wrong unit shows up in the longer ones.
  for (const char* letter : {"d", "\u03BB", "\u0434", "\u957F", "\U0001D70B"}) {
    SCOPED_TRACE(letter);
    std::string letters;
    for (int i = 0; i < 5; ++i) letters += letter;
    std::string text;
    for (int i = 0; i < 40; ++i) text += letter;
    const std::string name = "X_" + letters + "1";
    NewProblem();
    CreateMainProgramUnit();
    // The fixture lives through all rounds, so the diagram is emptied for the item counts to cover
    // this letter alone.
    Diagram = TDiagramModel{};
    TDiagramTextItem output =
        VariableItem(dkOutput, static_cast<int16_t>(FindOrAddVariable(name, 0)));
    output.Selected = 1;
    Diagram.TextItems.push_back(output);
    TDiagramTextItem label;
    label.Text = text;
    label.Selected = 1;
    Diagram.TextItems.push_back(label);
    platform::ClipboardContent content;
    PutDiagramFormats(CopyDiagramSelection(Diagram, 0), content);

    NewProblem();
    CreateMainProgramUnit();
    // Shifts the index of the name that follows; without it both models would add their variables
    // in the same order, and a copied index would fit by chance.
    FindOrAddVariable("A", 0);
    const int32_t other = FindOrAddVariable(name, 0);
    Diagram = TDiagramModel{};
    const TDiagramPasteResult result = PasteDiagramFormats(Diagram, content, 0);
    EXPECT_EQ(result.Items, 2);
    EXPECT_EQ(result.Skipped, 0);
    ASSERT_EQ(Diagram.TextItems.size(), 2U);
    EXPECT_EQ(Diagram.TextItems[0].VarIndex, other);
    EXPECT_EQ(Diagram.TextItems[1].Text, text);
  }
}

TEST_F(DiagramClipboardTest, ANestedGroupWithAPictureAndMemberTextsRoundTrips) {
  TDrawingObject ellipse;
  ellipse.Kind = okEllipse;
  ellipse.Rect = {30, 30, 40, 40};
  TDrawingObject picture;
  picture.Kind = okPicture;
  picture.Rect = {40, 40, 70, 60};
  picture.Picture = TinyEmf();
  TDrawingObject formatted;
  formatted.Kind = okFormattedText;
  formatted.Rect = {30, 50, 90, 70};
  formatted.RichText = "{\\rtf1 Pump {\\b on}}";
  TDrawingObject marker;
  marker.Kind = okGroupMarker;
  TDrawingObject inner;
  inner.Kind = okPicture;
  inner.Rect = {30, 30, 90, 70};
  // The marker stands last in a group's member list, here and in the outer group.
  inner.Members = {ellipse, picture, formatted, marker};
  inner.Window = 3;
  TDiagramTextItem label;
  label.Text = "Pump";
  label.Rect = {30, 75, 60, 90};
  label.DropDown = TDropDown{0, {"a", std::string(300, 'b')}};  // an entry goes cut to 255
  TDrawingObject box;
  box.Kind = okRectangle;
  box.Rect = {10, 10, 20, 20};
  TDrawingObject outer;
  outer.Kind = okPicture;
  outer.Rect = {10, 10, 90, 90};
  outer.Members = {box, inner, marker};
  // Texts of a group are kept apart from its drawn members, but both go into the same list in the
  // block.
  outer.MemberItems = {label};
  outer.Picture = std::string("\x01\x00\x09\x00", 4) + "wmf";  // not an EMF: travels with its size
  outer.Window = 3;
  outer.Selected = 1;
  Diagram.Objects.push_back(outer);

  const TDiagramClipCopies copies = CopyDiagramSelection(Diagram, 3);
  ASSERT_EQ(copies.Objects.size(), 1U);
  // The label belongs to the group, so it does not count as a selected item of its own.
  EXPECT_TRUE(copies.Items.empty());
  platform::ClipboardContent content;
  PutDiagramFormats(copies, content);
  EXPECT_EQ(content.Blocks.count(platform::kClipDiagramItems), 0U);
  const std::string block = content.Blocks.at(platform::kClipDrawingObjects);

  // The outer group's member list counts its member text item and marker.
  EXPECT_EQ(GetI32(block, 0), 1);
  // Nonzero at offset 103 of the record says that a member list follows.
  EXPECT_NE(GetI32(block, 4 + 103), 0);
  // The list begins right after the 115-byte record, ahead of the group's own picture. Its count
  // is 4: the box, the inner group, the marker and the label.
  EXPECT_EQ(GetI32(block, 4 + 115), 4);

  Diagram.Objects.clear();
  const TDiagramPasteResult result = PasteDiagramFormats(Diagram, content, 0);
  EXPECT_EQ(result.Objects, 1);
  ASSERT_EQ(Diagram.Objects.size(), 1U);
  const TDrawingObject& g = Diagram.Objects[0];
  EXPECT_EQ(g.Selected, 1);
  // The group came from window 3, and the target window must reach the nested members too, as
  // checked further down.
  EXPECT_EQ(g.Window, 0);
  EXPECT_EQ(g.Rect.Left, 20);
  EXPECT_EQ(g.Picture, outer.Picture);
  ASSERT_EQ(g.Members.size(), 3U);
  EXPECT_EQ(g.Members[0].Kind, okRectangle);
  EXPECT_EQ(g.Members[0].Rect.Left, 20);
  EXPECT_EQ(g.Members[2].Kind, okGroupMarker);
  const TDrawingObject& n = g.Members[1];
  EXPECT_EQ(n.Window, 0);
  ASSERT_EQ(n.Members.size(), 4U);
  EXPECT_EQ(n.Members[1].Picture, TinyEmf());
  // 40 + 10: a member two levels down is shifted once, not once for each group around it.
  EXPECT_EQ(n.Members[1].Rect.Left, 50);
  EXPECT_EQ(n.Members[1].Window, 0);
  EXPECT_EQ(n.Members[2].Kind, okFormattedText);
  EXPECT_EQ(n.Members[2].RichText, formatted.RichText);
  ASSERT_EQ(g.MemberItems.size(), 1U);
  EXPECT_EQ(g.MemberItems[0].Text, "Pump");
  EXPECT_EQ(g.MemberItems[0].Rect.Left, 40);
  ASSERT_TRUE(g.MemberItems[0].DropDown);
  // The entry's length byte can state at most 255, so the 300 letters come back as 255.
  EXPECT_EQ(g.MemberItems[0].DropDown->Lines, (std::vector<std::string>{"a", std::string(255, 'b')}));
}

TEST_F(DiagramClipboardTest, AnEnhancedMetafileTravelsAsItsOwnStream) {
  struct Case {
    const char* name;
    std::string picture;
    std::size_t size;
  };
  const std::string wmf = std::string("\x01\x00\x09\x00", 4) + "rest";
  // The enhanced metafile gives 227 bytes, with no byte count because its header has one. The
  // other picture gives 131: its 8 bytes come after a 4-byte count.
  for (const Case& c : {Case{"emf", TinyEmf(), 4 + 115 + 108}, Case{"wmf", wmf, 4 + 115 + 4 + wmf.size()}}) {
    TDrawingObject o;
    o.Kind = okPicture;
    o.Picture = c.picture;
    const std::string block = WriteClipObjects({o});
    EXPECT_EQ(block.size(), c.size) << c.name;
    // The record states the picture's size at offset 107 in both cases, whether or not a count
    // precedes the stream.
    EXPECT_EQ(GetI32(block, 4 + 107), static_cast<int32_t>(c.picture.size())) << c.name;
    std::vector<TDrawingObject> back;
    ASSERT_TRUE(ReadClipObjects(block, back)) << c.name;
    ASSERT_EQ(back.size(), 1U);
    EXPECT_EQ(back[0].Picture, c.picture) << c.name;
  }
  // The plot window writes every picture after its byte count; such a block
  // pastes too.
  TDrawingObject o;
  o.Kind = okPicture;
  // No picture is set on the object, so the reference is filled in by hand and the picture's bytes
  // are appended after the record.
  o.GraphicRef = 1;
  // Here the byte count 108 stands before an enhanced metafile, a layout WriteClipObjects does not
  // produce, so the reader has to accept both.
  const std::string plotBlock = I32(1) + DiagramObjectImage(o) + I32(108) + TinyEmf();
  std::vector<TDrawingObject> back;
  ASSERT_TRUE(ReadClipObjects(plotBlock, back));
  ASSERT_EQ(back.size(), 1U);
  EXPECT_EQ(back[0].Picture, TinyEmf());
}

TEST_F(DiagramClipboardTest, ASelectedFormattedTextIsCopiedAlone) {
  TDrawingObject box;
  box.Kind = okRectangle;
  box.Selected = 1;
  TDrawingObject text;
  text.Kind = okFormattedText;
  text.Selected = 1;
  // The box and the input are selected as well, so the empty lists below come from the formatted
  // text taking precedence, not from a lack of selection.
  Diagram.Objects = {box, text};
  Diagram.TextItems.push_back(TInput());
  const TDiagramClipCopies copies = CopyDiagramSelection(Diagram, 0);
  EXPECT_EQ(copies.FormattedText, 1);
  EXPECT_TRUE(copies.Objects.empty());
  EXPECT_TRUE(copies.Items.empty());
}

TEST_F(DiagramClipboardTest, DamagedBlocksAreRefusedWithoutReadingPastTheirEnd) {
  TDrawingObject o;
  o.Kind = okRectangle;
  // Drops the leading count, so each case can put its own in front of a sound record.
  const std::string record = WriteClipObjects({o}).substr(4);
  std::string groupRecord = record;
  // Marks the record as having a member list, which makes the next four bytes a member count.
  groupRecord[103] = 1;
  std::string pictureRecord = record;
  pictureRecord[0] = okPicture;
  // Marks a picture as present, so the reader goes on to the byte count that the cases supply.
  pictureRecord[111] = 1;
  std::string deep;
  // A hundred levels, each a count of one and a group record. The closing zero in the case gives
  // the innermost group an empty list, so no record is cut short and the depth itself is what gets
  // refused.
  for (int k = 0; k < 100; ++k) deep += I32(1) + groupRecord;
  // The bare record of an item with a drop-down, so a reader expects an entry count and a width
  // after it.
  const std::string item = WriteClipItems({TInput()}).substr(4, 382);
  struct Case {
    const char* name;
    int32_t format;
    std::string block;
  };
  // Each block breaks one rule. Counts such as 1 << 28 must be checked against the bytes left
  // before room is made for them. The 300-letter entry is there in full, so it fails on its
  // length, not on missing data.
  const Case cases[] = {
      {"negative count", 768, I32(-1)},
      {"count beyond the data", 768, I32(1000) + record},
      {"short record", 768, I32(1) + record.substr(0, 100)},
      {"picture size beyond the data", 768, I32(1) + pictureRecord + I32(1 << 30)},
      {"negative picture size", 768, I32(1) + pictureRecord + I32(-5)},
      {"groups nested without end", 768, deep + I32(0)},
      {"negative entry count", 769, I32(1) + item + I32(-1) + I32(80)},
      {"entry count beyond the data", 769, I32(1) + item + I32(1 << 28) + I32(80)},
      {"entry longer than its field", 769, I32(1) + item + I32(1) + I32(80) + I32(300) + "\x01" + std::string(300, 'x')},
      {"item count beyond the data", 769, I32(5) + item},
  };
  for (const Case& c : cases) {
    std::vector<TDrawingObject> objects;
    std::vector<TDiagramTextItem> items;
    const bool ok = c.format == 768 ? ReadClipObjects(c.block, objects) : ReadClipItems(c.block, items);
    EXPECT_FALSE(ok) << c.name;
  }
  // A bad object list stops the paste before the items.
  platform::ClipboardContent content;
  // Promises two objects but holds one; the sound first object must not be pasted either.
  content.Blocks[platform::kClipDrawingObjects] = I32(2) + record;
  // This block is well formed, so the empty item list below shows that the object failure stopped
  // the paste.
  content.Blocks[platform::kClipDiagramItems] = WriteClipItems({TInput()});
  const TDiagramPasteResult result = PasteDiagramFormats(Diagram, content, 0);
  // A refused block still counts as handled, though nothing was added.
  EXPECT_TRUE(result.Handled);
  EXPECT_TRUE(Diagram.Objects.empty());
  EXPECT_TRUE(Diagram.TextItems.empty());
}

TEST_F(DiagramClipboardTest, APastedPictureShrinksToTheClientAreaUnlessCtrlIsHeld) {
  struct Case {
    int32_t w, h;
    bool ctrl;
    TSmallRect rect;
  };
  // The client area is 800 by 600. A 1600 by 400 picture is halved to 800 by 200, and 300 by 1200
  // to 150 by 600, both keeping their proportions. The offset of 20 is not taken off the limit, so
  // the right side may reach 820. A smaller picture is not enlarged.
  for (const Case& c : {Case{200, 100, false, {20, 20, 220, 120}}, Case{1600, 400, false, {20, 20, 820, 220}},
                        Case{1600, 400, true, {20, 20, 1620, 420}}, Case{300, 1200, false, {20, 20, 170, 620}}}) {
    const TDrawingObject o = PastedPictureObject("p", c.w, c.h, 800, 600, c.ctrl, 4);
    EXPECT_EQ(o.Rect, c.rect) << c.w << "x" << c.h;
    EXPECT_EQ(o.Kind, okPicture);
    EXPECT_EQ(o.Selected, 1);
    EXPECT_EQ(o.Window, 4);
  }
}

TEST_F(DiagramClipboardTest, PlainTextBecomesRichTextAndRichTextGivesItsCharacters) {
  // Plain text pasted as a formatted text reads back as the same characters
  // in the default face and size, one paragraph a line.
  const TDrawingObject pasted = PastedTextObject("", "a{b}\\c\r\nd\te\xC2\xB0", 1);
  const TRichDocument doc = ReadRichText(pasted.RichText);
  ASSERT_EQ(doc.Paragraphs.size(), 2U);
  ASSERT_EQ(doc.Paragraphs[0].Runs.size(), 1U);
  EXPECT_EQ(doc.Paragraphs[0].Runs[0].Text, "a{b}\\c");
  EXPECT_EQ(doc.Paragraphs[0].Runs[0].Format, TRichCharFormat{});
  EXPECT_EQ(doc.Paragraphs[1].Runs[0].Text, "d\te\xC2\xB0");
  struct Case {
    const char* rtf;
    const char* text;
  };
  for (const Case& c :
       {Case{"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 "
             "Flow {\\b rate}\\par next\\tab x\\'b2}",
             "Flow rate\r\nnext\tx\xC2\xB2"},
        Case{"{\\rtf1{\\*\\generator W;}T\\u8364?\\u-3998?K \\{a\\}\\line b}",
             "T\xE2\x82\xAC?K {a}\r\nb"}}) {
    EXPECT_EQ(ClipboardPlainText(c.rtf), c.text) << c.rtf;
  }
  const TDrawingObject o = PastedTextObject("", "Hi", 1);
  EXPECT_EQ(o.Kind, okFormattedText);
  EXPECT_EQ(o.Rect, (TSmallRect{20, 20, 400, 200}));
  // When rich text is offered along with plain text, it wins and is stored unchanged.
  EXPECT_EQ(PastedTextObject("{\\rtf1 x}", "x", 1).RichText, "{\\rtf1 x}");
}

TEST_F(DiagramClipboardTest, AStringsFileLinkTravelsByNameNotByThisRunsStringNumber) {
  TDiagramTextItem linked = TInput();
  SetStringsFile(linked, "/data/TEMPS.TXT");
  Diagram.TextItems.push_back(linked);
  const TDiagramClipCopies copies = CopyDiagramSelection(Diagram, 0);
  ASSERT_EQ(copies.Items.size(), 1U);
  EXPECT_EQ(copies.Items[0].Text, "350");  // the copy's picture shows the entry
  platform::ClipboardContent content;
  PutDiagramFormats(copies, content);
  const std::string block = content.Blocks.at(platform::kClipDiagramItems);
  EXPECT_NE(GetI16(block, 4 + 69), 0);
  // The text field carries the file's name in place of the entry: 15 characters, hence 0F in the
  // 16-bit length and again in the length byte.
  EXPECT_EQ(block.substr(4 + 73, 2), std::string("\x0F\0", 2));
  EXPECT_EQ(block.substr(4 + 75, 16), "\x0F/data/TEMPS.TXT");

  // Another run: its string table holds other texts at those numbers.
  Diagram.TextItems.clear();
  ResetStringValueTable();
  // Fills the table with unrelated texts, so a link pasted by its old number could not resolve to
  // the file name.
  for (const char* other : {"steam", "air", "water", "R134a"}) StoreStringValue(other);
  PasteDiagramFormats(Diagram, content, 0);
  ASSERT_EQ(Diagram.TextItems.size(), 1U);
  const TDiagramTextItem& item = Diagram.TextItems[0];
  EXPECT_EQ(StringsFileName(item), "/data/TEMPS.TXT");
  EXPECT_EQ(item.Text, "350");  // the chosen entry, not the name
  ASSERT_TRUE(item.DropDown);
  EXPECT_EQ(item.DropDown->Lines, (std::vector<std::string>{"300", "350", "400"}));

  // A block whose link carries no name (as an older copy gave): the link is
  // dropped and the lines stay the item's own.
  std::string nameless = block;
  // Clears both lengths of the text while the link field stays nonzero. The size is passed to the
  // string because a literal of zero bytes would otherwise end at the first one.
  nameless.replace(4 + 73, 2, std::string("\0\0", 2));
  nameless[4 + 75] = '\0';
  platform::ClipboardContent older;
  older.Blocks[platform::kClipDiagramItems] = nameless;
  Diagram.TextItems.clear();
  PasteDiagramFormats(Diagram, older, 0);
  ASSERT_EQ(Diagram.TextItems.size(), 1U);
  EXPECT_EQ(Diagram.TextItems[0].StringsFile, 0);
  // The block's text is empty now, so this value has to come from the chosen entry of the list.
  EXPECT_EQ(Diagram.TextItems[0].Text, "350");

  // An unlinked drop-down keeps its chosen entry as its text.
  TDiagramTextItem own = TInput();
  Diagram.TextItems = {own};
  const std::string plain = WriteClipItems(CopyDiagramSelection(Diagram, 0).Items);
  // A zero link means the text field holds the item's text, not a file name.
  EXPECT_EQ(GetI16(plain, 4 + 69), 0);
  EXPECT_EQ(plain.substr(4 + 75, 4), "\x03" "350");
}

}  // namespace
}  // namespace kyv::testing
