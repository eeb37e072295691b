// The Diagram sections of the model file, byte by byte and through a save
// and an open.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>

#include "core/errors.h"
#include "core/string_values.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_dropdown.h"
#include "diagram/diagram_input.h"
#include "diagram/diagram_model.h"
#include "files/diagram_sections.h"
#include "files/model_file.h"
#include "files/model_file_fixture.h"
#include "files/read_failure.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"
#include "support/diagram_records.h"

namespace kyv::testing {
namespace {

// Copies the two bytes with memcpy, since a record field may start at an odd offset where a cast
// pointer could be misaligned. The value takes the host's byte order, and there is no bounds
// check: `at + 2` must not pass the end of `b`.
int16_t I16At(const std::string& b, std::size_t at) {
  int16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}
int32_t I32At(const std::string& b, std::size_t at) {
  int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The sections are written from and read into global objects, so the fixture resets them around
// each test. Its helpers build items, turn the globals into bytes with Write and fill them again
// with Read.
class DiagramSectionsTest : public ModelFileTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so the Diagram globals are touched only
    // while the model behind them exists.
    ModelFileTest::SetUp();
    Diagram = TDiagramModel{};
    DiagramButtons.clear();
    DiagramButtonSettings = TDiagramButtonSettings{};
    DiagramMainWindow = TMainWindowState{};
  }
  void TearDown() override {
    Diagram = TDiagramModel{};
    DiagramButtons.clear();
    ModelFileTest::TearDown();
  }

  static TDiagramTextItem Text(const std::string& text, int16_t window = 0) {
    TDiagramTextItem item;
    item.Text = text;
    item.Window = window;
    // Left and top are given; right and bottom stay kUnmeasured because nothing has measured the
    // text yet.
    item.Rect = {10, 20, kUnmeasured, kUnmeasured};
    return item;
  }
  // `selected` is a zero-based index and must lie within `lines`. The item's text is copied from
  // `lines[selected]` before the vector is moved into the DropDown, which is why the count below
  // is taken from the DropDown and not from `lines`.
  static TDiagramTextItem DropDownInput(int16_t var, std::vector<std::string> lines, int32_t selected) {
    TDiagramTextItem item = VariableItem(dkInput, var, 0, lines[selected]);
    item.DropDown = TDropDown{selected, std::move(lines)};
    item.DropDownIndex = static_cast<int16_t>(selected);
    item.StringCount = static_cast<int16_t>(item.DropDown->Lines.size());
    item.Rect = {30, 40, kUnmeasured, kUnmeasured};
    return item;
  }

  // Writes all three sections in one run from the current globals, so a test sets the globals
  // first and then calls this.
  static std::string Write() {
    TByteWriter w;
    WriteDiagramSections(w);
    return w.Bytes();
  }
  // Reads the three sections of `bytes` into an emptied Diagram.
  static bool Read(const std::string& bytes, Extended version) {
    // Emptied first, so the items, objects and buttons a test finds afterwards came from `bytes`.
    // The && chain stops at the first failing section and reads section 12 only from version 4.42
    // and the objects only from 4.43, so hand-made bytes must hold just the sections their version
    // has.
    Diagram = TDiagramModel{};
    DiagramButtons.clear();
    TByteReader r(bytes);
    return ReadDiagram(r, version) && (version < 4.42L || ReadSection12(r)) &&
           (version < 4.43L || ReadDiagramObjects(r, version));
  }

  // A Diagram with something of every kind the sections hold.
  void BuildFullDiagram() {
    TDiagramTextItem lime = Text("Heater");
    // The low 16 bits, 0xFF00, are -256 as a signed word. A reader that widened them with their
    // sign would return another colour, which a colour such as 0x0000FF would not reveal.
    lime.BackColor = 0x00FF00;
    lime.TextColor = 0x0000FF;
    // Window 0 is the main diagram and child windows count from 1, so "inside" belongs to
    // ChildWindows[0].
    Diagram.TextItems = {lime, DropDownInput(1, {"Water", "Air//T=300", "R134a"}, 1), Text("inside", 1)};
    Diagram.HotAreas.push_back(THotArea{"Pump", {100, 100, 200, 150}, 1, 0, 0});
    Diagram.HotAreas.push_back(THotArea{"Valve", {10, 10, 40, 40}, 0, 0, 1});
    Diagram.ChildWindows.resize(2);
    TChildWindowState& pump = Diagram.ChildWindows[0];
    pump.Left = 50;
    pump.Width = 500;
    pump.ToolBarShown = true;
    pump.ToolBarLeft = 55;
    pump.Home = {400, 270, 475, 295};
    pump.HomeCaption = "Back";
    pump.Calc.Caption = "Run";
    pump.Calc.Action = 2;
    pump.Calc.Visible = true;
    pump.Help.Visible = true;
    pump.HelpFileName = "pump.pdf";
    // The length is passed explicitly because the bits contain zero bytes; built from the bare
    // literal, the string would end after its first byte.
    Diagram.ChildWindows[1].Picture = {8, 2540, 1270, std::string("\x01\x00\x09\x00", 4)};
    Diagram.ChildWindows[1].PictureOriginX = 7;
    DiagramButtons = {TPlotButton{bkPlot, 2, 0, 0, 0, "", 0, "Plot 2", true, 300, 10},
                      TPlotButton{bkLink, 0, 0, 1, 4, "RUN.EMF T1", 3, "Go", true, 300, 40},
                      TPlotButton{bkPrint, 0, 0, 2, 0, "", 0, "Print", false, 5, 5}};
    Diagram.CalcButton.Visible = true;
    DiagramButtonSettings.CalcAction = 1;
    DiagramButtonSettings.CalcTableNumber = 2;
    DiagramButtonSettings.HelpFileName = "help.txt";
    DiagramMainWindow.ToolBarShown = true;
    DiagramMainWindow.ToolBarLeft = 33;

    TDrawingObject line;
    line.Rect = {1, 2, 30, 40};
    TDrawingObject picture;
    picture.Kind = okPicture;
    picture.Picture = "EMF bytes";
    TDrawingObject inner;
    inner.Kind = okPicture;  // a group is a picture record with members
    TDrawingObject ellipse;
    ellipse.Kind = okEllipse;
    TDrawingObject marker;
    marker.Kind = okGroupMarker;
    inner.Members = {ellipse, marker};
    // The outer group holds another group, a plain picture and a marker, plus text items of its
    // own, so reading has to recurse and still find the place where each member list ends.
    TDrawingObject group;
    group.Kind = okPicture;
    group.Members = {inner, picture, marker};
    group.MemberItems = {Text("member"), DropDownInput(1, {"a", "b"}, 0)};
    TDrawingObject rich;
    rich.Kind = okFormattedText;
    rich.Window = 1;
    rich.RichText = "{\\rtf1 T\\sub in\\nosupersub}";
    Diagram.Objects = {line, group, rich};
    Diagram.DiagramEmpty = false;
  }
};

TEST_F(DiagramSectionsTest, RecordsOfItemsAndDropDownStringsAreLaidOutByteForByte) {
  Diagram.TextItems = {Text("Title"), Text("Note"), DropDownInput(1, {"Water1", "Air", "N2"}, 2)};
  const std::string b = Write();
  // A picture length of 4 bytes comes first, then a 2-byte record count at offset 4, so the
  // records start at offset 6.
  EXPECT_EQ(I32At(b, 0), 0);       // no picture
  EXPECT_EQ(I16At(b, 4), 10);      // 3 buttons + 2 texts + 1 input + 3 strings + Help
  // The three button records, then the two texts.
  std::size_t at = 6;
  // Returns the start of the current record and moves `at` to the next one. A record has 75 fixed
  // bytes, then a string part one byte longer than the word at offset 73: a stored "1" has 1 there
  // and takes 77 bytes in all.
  auto next = [&] {
    const std::size_t start = at;
    at += 75 + I16At(b, at + 73) + 1;
    return start;
  };
  for (int k = 0; k < 5; ++k) next();
  const std::size_t input = next();
  EXPECT_EQ(b[input], 1);
  // The index counts from 0: entry 2 of Water1, Air and N2 is N2.
  EXPECT_EQ(I16At(b, input + 3), 2);   // the selected entry
  EXPECT_EQ(I16At(b, input + 65), 3);  // the entries
  // A drop-down input stores the placeholder "1" in place of its chosen text; the entry itself
  // follows in a string record. The literal below is split because "\x011" would be read as one
  // hex escape.
  EXPECT_EQ(I16At(b, input + 73), 1);
  EXPECT_EQ(b.substr(input + 75, 2), std::string("\x01" "1", 2));
  const std::size_t water = next();
  // This call also steps over the Air record, so the bare next() further down skips N2 and the one
  // after it returns Help. Water1 takes 8 bytes after the fixed part: the length byte, six
  // characters and a closing zero, so its word at offset 73 is 7.
  EXPECT_EQ(next() - water, 75u + 8u);  // a 6-character string
  EXPECT_EQ(I16At(b, water + 19), -100);
  EXPECT_EQ(I16At(b, water + 27), -100);
  EXPECT_EQ(b[water + 67], 1);
  EXPECT_EQ(b.substr(water + 75, 8), std::string("\x06Water1\0", 8));
  next();
  // Leaves `at` behind the last record, where seven bytes remain: the section 12 length 1 in four
  // bytes, its single zero byte, and a 2-byte object count of 0.
  const std::size_t help = next();
  EXPECT_EQ(b[help], 6);
  // Section 12: one zero byte; section 13: no objects.
  EXPECT_EQ(b.substr(at), std::string("\x01\0\0\0\0\0\0", 7));
}

TEST_F(DiagramSectionsTest, EverythingReadsBackAndWritesTheSameBytes) {
  BuildFullDiagram();
  const std::string first = Write();
  // 10.0 lies above the version gates these tests exercise, so the bytes are read in the layout
  // Write has just used.
  ASSERT_TRUE(Read(first, 10.0L));
  // Comparing the second write with the first also covers record fields that have no check of
  // their own below.
  EXPECT_EQ(Write(), first);

  ASSERT_EQ(Diagram.TextItems.size(), 3u);
  EXPECT_EQ(Diagram.TextItems[0].BackColor, 0x00FF00);  // its low word is negative
  EXPECT_EQ(Diagram.TextItems[0].TextColor, 0x0000FF);
  const TDiagramTextItem& input = Diagram.TextItems[1];
  ASSERT_TRUE(input.DropDown);
  EXPECT_EQ(input.DropDown->Lines, (std::vector<std::string>{"Water", "Air//T=300", "R134a"}));
  EXPECT_EQ(input.DropDown->Selected, 1);
  EXPECT_EQ(input.Text, "Air//T=300");  // rebuilt from the entry, not the stored "1"
  EXPECT_EQ(Diagram.TextItems[2].Window, 1);
  ASSERT_EQ(Diagram.HotAreas.size(), 2u);
  EXPECT_EQ(Diagram.HotAreas[1].Name, "Valve");
  EXPECT_EQ(Diagram.HotAreas[1].AccessedFrom, 1);
  EXPECT_EQ(Diagram.ChildWindows[0].HomeCaption, "Back");
  EXPECT_EQ(Diagram.ChildWindows[0].HelpFileName, "pump.pdf");
  EXPECT_EQ(Diagram.ChildWindows[0].Calc.Action, 2);
  EXPECT_EQ(Diagram.ChildWindows[1].Picture.Bits, std::string("\x01\x00\x09\x00", 4));
  ASSERT_EQ(DiagramButtons.size(), 3u);
  EXPECT_EQ(DiagramButtons[1].Target, "RUN.EMF T1");
  EXPECT_EQ(DiagramButtons[1].Caption, "Go");
  EXPECT_EQ(DiagramButtons[2].Kind, bkPrint);
  ASSERT_EQ(Diagram.Objects.size(), 3u);
  // The members come back in order: the nested group, the picture, then the marker that closes the
  // list and is kept as a member.
  const TDrawingObject& group = Diagram.Objects[1];
  ASSERT_EQ(group.Members.size(), 3u);
  EXPECT_EQ(group.Members[0].Members.size(), 2u);  // the nested group
  EXPECT_EQ(group.Members[1].Picture, "EMF bytes");
  ASSERT_EQ(group.MemberItems.size(), 2u);
  EXPECT_EQ(group.MemberItems[1].DropDown->Lines.size(), 2u);
  EXPECT_EQ(Diagram.Objects[2].RichText, "{\\rtf1 T\\sub in\\nosupersub}");
}

TEST_F(DiagramSectionsTest, SaveOpenSaveGivesTheSameFile) {
  doc.SetText("T = 300");
  // BuildFullDiagram ties its inputs to variable number 1, so the model needs a variable for them
  // to refer to.
  AddVariable("T");
  BuildFullDiagram();
  // Left in place, this picture would come back as a fourth object and the second save would
  // differ from the first.
  Diagram.ChildWindows[1].Picture = {};  // an opened model keeps pictures as objects
  const std::string first = Save("d1.kyv");
  ASSERT_EQ(Open("d1.kyv"), 1);
  // The message is evaluated only when the check fails, so `boxes[0]` is not touched while the
  // list is empty.
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  EXPECT_EQ(Diagram.TextItems.size(), 3u);
  EXPECT_EQ(Diagram.Objects.size(), 3u);
  EXPECT_EQ(Save("d2.kyv"), first);
}

// Older files, built by hand as their versions wrote the sections.
TEST_F(DiagramSectionsTest, OlderFilesFollowTheirVersion) {
  // 4.815: the strings follow their item.
  {
    TByteWriter w;
    w.I32(0);
    // Four records: the Calculate button, the input and its two strings. The strings are counted
    // as records of their own although they belong to the input before them.
    w.I16(4);
    WriteDiagramRecord(w, 3, 0, "Calculate");
    // Each assignment sets the low byte of a 2-byte field: two entries at offset 65 and the
    // selected index 1 at offset 3, which makes "yy" the text expected below.
    WriteDiagramRecord(w, 1, 0, "1", [](std::string& r) { r[5] = 1; r[65] = 2; r[3] = 1; });
    // The word at offset 73 counts the character and the closing zero, and that zero is written
    // separately on the next line. Without it the reader would start the following record one byte
    // off.
    WriteDiagramRecord(w, 0, 0, "x", [](std::string& r) { r[73] = 2; });
    w.U8(0);
    WriteDiagramRecord(w, 0, 0, "yy", [](std::string& r) { r[73] = 3; });
    w.U8(0);
    w.I32(0);
    w.I16(0);
    ASSERT_TRUE(Read(w.Bytes(), 4.815L));
    ASSERT_EQ(Diagram.TextItems.size(), 1u);
    ASSERT_TRUE(Diagram.TextItems[0].DropDown);
    EXPECT_EQ(Diagram.TextItems[0].DropDown->Lines, (std::vector<std::string>{"x", "yy"}));
    EXPECT_EQ(Diagram.TextItems[0].Text, "yy");
    EXPECT_EQ(Diagram.TextItems[0].BackColor, 0xFFFFFF);  // colours came later
  }
  // 6.12: no groups; a group pointer is cleared and a kind 4 record is an object.
  {
    TByteWriter w;
    w.I32(0);
    w.I16(0);
    w.I32(0);
    w.I16(2);
    std::string object(115, '\0');
    object[0] = okPicture;
    // In this version the reader must ignore the value and take what follows as the picture's byte
    // count and bytes. Taken for a group, the 3 would be read as a member count.
    object[103] = 1;  // a group pointer
    w.Raw(object);
    w.I32(3);
    w.Raw("WMF");
    object[0] = okGroupMarker;
    object[103] = 0;
    w.Raw(object);
    ASSERT_TRUE(Read(w.Bytes(), 6.12L));
    ASSERT_EQ(Diagram.Objects.size(), 2u);
    EXPECT_FALSE(Diagram.Objects[0].IsGroup());
    EXPECT_EQ(Diagram.Objects[0].Picture, "WMF");
    EXPECT_EQ(Diagram.Objects[1].Kind, okGroupMarker);
  }
  // 6.0: the Home and Up a Level buttons in the hot-area record; (0, 0) is the default place.
  {
    TByteWriter w;
    w.I32(0);
    w.I16(3);
    WriteDiagramRecord(w, 3, 0, "Calculate");
    // Only left and top are stored, at offsets 39 and 41. The reader adds the button size of 75 by
    // 25, so (20, 30) becomes the rectangle 20, 30, 95, 55.
    WriteDiagramRecord(w, 0, -1, "Pump", [](std::string& r) { r[39] = 20; r[41] = 30; });
    WriteDiagramRecord(w, 6, 0, "Help");
    w.I32(0);
    w.I16(0);
    ASSERT_TRUE(Read(w.Bytes(), 6.0L));
    ASSERT_EQ(Diagram.ChildWindows.size(), 1u);
    EXPECT_EQ(Diagram.ChildWindows[0].Home, (TSmallRect{20, 30, 95, 55}));
    EXPECT_EQ(Diagram.ChildWindows[0].Up, (TSmallRect{0, 0, 0, 0}));
    TChildWindowState child = Diagram.ChildWindows[0];
    // Places both buttons anew, even Home, which had a place. Home goes into the bottom right
    // corner of the 400 by 300 area, 400 - 75 = 325 and 300 - 25 = 275, and Up directly to its
    // left. A copy is used, so the Diagram keeps what was read.
    DefaultChildButtonPlaces(child, 400, 300);
    EXPECT_EQ(child.Home, (TSmallRect{325, 275, 400, 300}));
    EXPECT_EQ(child.Up, (TSmallRect{250, 275, 325, 300}));
  }
}

// The version a file's header names, as the reader compares it.
Extended FileVersion(const char* text) {
  // The cases parse their version from text as a header would be, because they sit right at a
  // gate: 6.12 has no groups and 6.121 has them. A rounding difference between a literal and the
  // parsed number could put a file on the wrong side.
  Extended v = 0;
  EXPECT_TRUE(VersionNumber(text, v)) << text;
  return v;
}

TEST_F(DiagramSectionsTest, VersionGatesCompareTheVersionAsTheHeaderGivesIt) {
  // A group record with one ellipse member, then a kind 4 record; and one
  // text item whose background word is lime.
  struct Case {
    const char* version;
    bool groups;
    bool wordColours;
  };
  // Each pair brackets one gate: 6.12 and 6.121 the groups, 5.15 and 5.151 the background colour.
  // The other property stays the same within a pair.
  for (const Case& c : {Case{"6.12", false, true}, Case{"6.121", true, true}, Case{"5.15", false, false},
                        Case{"5.151", false, true}}) {
    SCOPED_TRACE(c.version);
    TByteWriter w;
    w.I32(0);
    w.I16(2);
    WriteDiagramRecord(w, 3, 0, "Calculate");
    WriteDiagramRecord(w, 0, 0, "lime", [](std::string& r) {
      const int32_t lime = 0x00FF00;
      // Offset 27 holds the background colour as four bytes. For 5.15 the same bytes are present
      // but must be ignored, which leaves white.
      std::memcpy(r.data() + 27, &lime, 4);
    });
    w.I32(0);
    w.I16(2);
    // Files before 5.5 keep objects of 67 bytes, without the group pointer.
    const std::size_t size = FileVersion(c.version) < 5.5L ? 67 : 115;
    std::string object(115, '\0');
    object[0] = okPicture;
    object[103] = 1;
    w.Raw(object.substr(0, size));
    if (c.groups) {
      std::string ellipse(115, '\0');
      ellipse[0] = okEllipse;
      // A group record is followed by its member count and the member records, without picture
      // bytes.
      w.I16(1);
      w.Raw(ellipse);
    } else {
      w.I32(3);  // a plain picture carries its bytes
      w.Raw("WMF");
    }
    object[0] = okGroupMarker;
    object[103] = 0;
    w.Raw(object.substr(0, size));
    ASSERT_TRUE(Read(w.Bytes(), FileVersion(c.version)));
    // The closing marker also shows that the reader stayed aligned: the wrong branch for the first
    // object would take the wrong number of bytes, and the marker would not be found as the second
    // object.
    ASSERT_EQ(Diagram.Objects.size(), 2u);
    EXPECT_EQ(Diagram.Objects[0].IsGroup(), c.groups);
    EXPECT_EQ(Diagram.Objects[0].Picture, c.groups ? "" : "WMF");
    EXPECT_EQ(Diagram.Objects[1].Kind, okGroupMarker);
    ASSERT_EQ(Diagram.TextItems.size(), 1u);
    EXPECT_EQ(Diagram.TextItems[0].BackColor, c.wordColours ? 0x00FF00 : 0xFFFFFF);
  }
}

TEST_F(DiagramSectionsTest, StatementsOfAnEntryFollowTodaysSeparators) {
  // Written with a decimal comma, read where the point is the separator.
  Diagram.TextItems = {DropDownInput(1, {"Air, dry//x=1,5;y=2", "Water"}, 0)};
  const std::string b = Write();
  // Tells the reader which separators the file was written with. After "//", "x=1,5;y=2" becomes
  // "x=1.5,y=2", while the comma in the label "Air, dry" stays. The global is restored before the
  // ASSERT, which would otherwise leave the test with the comma still set.
  ModelFile.FileDecimalSeparator = ',';
  const bool read = Read(b, 10.0L);
  ModelFile.FileDecimalSeparator = '.';
  ASSERT_TRUE(read);
  EXPECT_EQ(Diagram.TextItems[0].DropDown->Lines,
            (std::vector<std::string>{"Air, dry//x=1.5,y=2", "Water"}));
}

TEST_F(DiagramSectionsTest, FilesBefore4815TakeDropDownEntriesFromSection12) {
  TByteWriter w;
  w.I32(0);
  w.I16(2);
  WriteDiagramRecord(w, 3, 0, "Calculate");
  // The entries are lines 2 and 3 of section 12; line 9 does not exist.
  WriteDiagramRecord(w, 1, 0, "2 3 9 ", [](std::string& r) {
    r[5] = 1;
    r[3] = 1;
  });
  const std::string lines = "Water\r\nAir\r\nR134a//T=300";
  // The length counts the closing zero byte written after the lines.
  w.I32(static_cast<int32_t>(lines.size() + 1));
  w.Raw(lines);
  w.U8(0);
  TByteReader r(w.Bytes());
  Diagram = TDiagramModel{};
  const Extended version = FileVersion("4.5");
  // The readers are called directly because Read would go on to the objects for version 4.5, and
  // these bytes end after section 12.
  ASSERT_TRUE(ReadDiagram(r, version));
  ASSERT_TRUE(ReadSection12(r));
  ReloadDropDowns();
  ASSERT_EQ(Diagram.TextItems.size(), 1u);
  const TDiagramTextItem& item = Diagram.TextItems[0];
  ASSERT_TRUE(item.DropDown);
  EXPECT_EQ(item.DropDown->Lines, (std::vector<std::string>{"Air", "R134a//T=300", "??"}));
  EXPECT_EQ(item.DropDown->Selected, 1);
  EXPECT_EQ(item.Text, "R134a//T=300");
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(item.Value)), "R134a//T=300");
}

TEST_F(DiagramSectionsTest, StringCellsOfOlderFilesTakeTheirSection12Lines) {
  const int32_t fluid = AddVariable("F$");
  Main().Variable(fluid).IsString = true;
  const int32_t t = AddVariable("T");
  ASSERT_TRUE(NewTable(tkParametric, 3, 2, "Runs", {int16_t(fluid), int16_t(t)}));
  // The tables must exist before section 12 is read, because ReadSection12 itself replaces line
  // numbers in their cells with string value numbers.
  TTableEntry& runs = *Tables.Display(tkParametric).Shown;
  runs.Columns[0]->Values[0] = 2;      // line 2
  runs.Columns[0]->Values[1] = 4;      // beyond the lines: left alone
  // 1 would be a valid line number, so this cell shows that the column's type decides, not the
  // value.
  runs.Columns[1]->Values[0] = 1;      // a number column
  ASSERT_TRUE(NewTable(tkLookup, 1, 1, "L"));
  TTableColumn& lookup = *Tables.Display(tkLookup).Shown->Columns[0];
  // Style 4 is what marks this Lookup column as text: the reader converts its cell and sets
  // IsString, as checked at the end.
  lookup.FormatStyle = 4;
  lookup.Values[0] = 1;
  TByteWriter w;
  const std::string lines = "Water\r\nAir\r\nHelium";
  w.I32(static_cast<int32_t>(lines.size()));
  w.Raw(lines);
  TByteReader r(w.Bytes());
  ASSERT_TRUE(ReadSection12(r));
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(runs.Columns[0]->Values[0])), "Air");
  EXPECT_EQ(runs.Columns[0]->Values[1], 4);
  EXPECT_EQ(runs.Columns[1]->Values[0], 1);
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(lookup.Values[0])), "Water");
  EXPECT_EQ(lookup.IsString, 1);
}

TEST_F(DiagramSectionsTest, AStringsFileLinkTravelsByNameAndReloadsWhenTheFileChanges) {
  const std::string file = folder.Path("fluids.txt");
  folder.Write("fluids.txt", "Water\nAir\n");
  TDiagramTextItem input = DropDownInput(1, {"Water", "Air"}, 1);
  SetStringsFile(input, file);
  Diagram.TextItems = {input};
  const std::string b = Write();
  std::size_t at = 6;
  for (int k = 0; k < 3; ++k) at += 75 + I16At(b, at + 73) + 1;  // the three button records
  ASSERT_EQ(b[at], 1);
  // Offset 69 is nonzero while the item is linked to a file. The stored text is then the file's
  // path behind a length byte, in place of "1".
  EXPECT_NE(I16At(b, at + 69), 0);
  EXPECT_EQ(b.substr(at + 75, file.size() + 1), static_cast<char>(file.size()) + file);

  // Another run numbers its string values otherwise: the name is what counts.
  StoreStringValue("something stored first");
  ASSERT_TRUE(Read(b, 10.0L));
  // A reference into Diagram.TextItems, valid as long as the vector is not replaced or resized;
  // another Read would leave it dangling.
  TDiagramTextItem& read = Diagram.TextItems[0];
  EXPECT_EQ(StringsFileName(read), file);
  EXPECT_EQ(read.Text, "Air");

  // The first opening after a read loads the file; then only a change does.
  folder.Write("fluids.txt", "Water\n\nAir\nNitrogen\n");
  // Returns true only when the entries were loaded. The choice is kept by its text, so Air moves
  // from index 1 to 2, and the blank line counts as an entry.
  EXPECT_TRUE(ReloadFromFile(read));
  EXPECT_EQ(read.DropDown->Lines, (std::vector<std::string>{"Water", "", "Air", "Nitrogen"}));
  EXPECT_EQ(read.DropDown->Selected, 2);  // Air stays chosen
  EXPECT_FALSE(ReloadFromFile(read));
  folder.Write("fluids.txt", "Helium\r\nAir\r\n");
  // Moves the file time on by 5 seconds, since two writes in quick succession may get the same
  // time and the change would go unnoticed.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
  EXPECT_TRUE(ReloadFromFile(read));
  EXPECT_EQ(read.DropDown->Lines, (std::vector<std::string>{"Helium", "Air"}));

  // A file that is gone drops the link; the entries stay.
  std::filesystem::remove(file);
  // False here also means the file could not be read; the link is then cleared to 0 and the last
  // loaded entries remain.
  EXPECT_FALSE(ReloadFromFile(read));
  EXPECT_EQ(read.StringsFile, 0);
  EXPECT_EQ(read.DropDown->Lines, (std::vector<std::string>{"Helium", "Air"}));
  // Without a link the item stores "1" and no string number.
  const std::string unlinked = Write();
  // `at` still fits because the three button records before the item have not changed in length.
  EXPECT_EQ(I16At(unlinked, at + 69), 0);
  EXPECT_EQ(unlinked.substr(at + 75, 2), std::string("\x01" "1", 2));
}

// A strings file another program wrote in UTF-8 gives its entries as their
// characters; one that Windows-1252 cannot hold is a question mark, said in
// a warning box as the model reader says it. Windows-1252 reads as before.
TEST_F(DiagramSectionsTest, AStringsFileInUtf8GivesItsEntriesAsTheirCharacters) {
  // Starts with a UTF-8 byte order mark, kept in a literal of its own because the C, a and f of
  // the next word are hex digits and would extend the escape. The last line holds one character
  // Windows-1252 has and one it lacks.
  folder.Write("fluids.txt", "\xEF\xBB\xBF" "Caf\xC3\xA9\r\nWei\xC3\x9F\r\n\xC3\x9C \xCE\xA9\r\n");
  TDiagramTextItem input = DropDownInput(1, {"Water"}, 0);
  SetStringsFile(input, folder.Path("fluids.txt"));
  ASSERT_TRUE(ReloadFromFile(input));
  EXPECT_EQ(input.DropDown->Lines,
            (std::vector<std::string>{"Caf\xC3\xA9", "Wei\xC3\x9F", "\xC3\x9C ?"}));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, folder.Path("fluids.txt") +
                                  " holds 1 character(s) that Windows-1252 cannot hold.  Each was read as a "
                                  "question mark.");
  EXPECT_EQ(ui.boxes[0].kind, 4);
  // Emptied so that the final check speaks only for the second file.
  ui.boxes.clear();
  // The lone bytes E9 and DF do not form valid UTF-8, so the file is taken as Windows-1252; its
  // entries still come out in UTF-8.
  folder.Write("plain.txt", "Caf\xE9\r\nWei\xDF\r\n");
  std::vector<std::string> lines;
  // Starts non-empty to show that the call clears the message when there is nothing to report.
  std::string unheld = "left from before";
  ASSERT_TRUE(ReadStringsFile(folder.Path("plain.txt"), lines, unheld));
  EXPECT_EQ(lines, (std::vector<std::string>{"Caf\xC3\xA9", "Wei\xC3\x9F"}));
  EXPECT_EQ(unheld, "");
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DiagramSectionsTest, AStringsFileLinkSurvivesSaveAndOpen) {
  doc.SetText("F$ = 'Air'");
  const int32_t f = AddVariable("F$");
  Main().Variable(f).IsString = true;
  folder.Write("gases.txt", "Air\nArgon\n");
  TDiagramTextItem input = DropDownInput(static_cast<int16_t>(f), {"Air", "Argon"}, 0);
  SetStringsFile(input, folder.Path("gases.txt"));
  Diagram.TextItems = {input};
  Diagram.DiagramEmpty = false;
  const std::string first = Save("gases.kyv");
  ASSERT_EQ(Open("gases.kyv"), 1);
  ASSERT_EQ(Diagram.TextItems.size(), 1u);
  EXPECT_EQ(StringsFileName(Diagram.TextItems[0]), folder.Path("gases.txt"));
  EXPECT_EQ(Save("again.kyv"), first);
}

TEST_F(DiagramSectionsTest, AnInputShowsTheValueItsVariableHoldsWhenRead) {
  const int32_t x = AddVariable("x");
  Main().Variable(x).Value = 7.5L;
  // The stored text differs from the variable's value on purpose: reading has to rebuild it from
  // 7.5 and drop the old wording.
  Diagram.TextItems = {VariableItem(dkInput, static_cast<int16_t>(x), 0, "typed long ago")};
  ASSERT_TRUE(Read(Write(), 10.0L));
  ASSERT_EQ(Diagram.TextItems.size(), 1u);
  EXPECT_EQ(Diagram.TextItems[0].Text, FormatVariableText(x, 7.5L));
  EXPECT_NE(Diagram.TextItems[0].Text, "typed long ago");
}

TEST_F(DiagramSectionsTest, TheOlderLayoutKeepsChildPicturesInFilesBesideTheModel) {
  Diagram.HotAreas = {THotArea{"A", {0, 0, 10, 10}, 1, 0, 0}, THotArea{"B", {20, 20, 30, 30}, 1, 0, 0}};
  Diagram.ChildWindows.resize(2);
  Diagram.ChildWindows[1].Picture = {8, 100, 50, "metafile bits"};
  Diagram.ChildWindows[1].PictureOriginX = 7;
  Diagram.ChildWindows[1].PictureOriginY = 9;
  // A group: the layout has none, so its members stand alone, items too.
  TDrawingObject ellipse;
  ellipse.Kind = okEllipse;
  TDrawingObject marker;
  marker.Kind = okGroupMarker;
  TDrawingObject group;
  group.Kind = okPicture;
  group.Members = {ellipse, marker};
  group.MemberItems = {Text("in the group")};
  Diagram.Objects = {group};
  Diagram.TextItems = {Text("alone")};
  // The picture files' folder and stem come from this path, so it must be set before the older
  // layout is written. It is cleared again so that later writes do not use it.
  DiagramFileBeingWritten = folder.Path("Plant.kyv");
  TByteWriter w;
  WriteDiagramSections(w, {}, true);
  DiagramFileBeingWritten.clear();
  EXPECT_EQ(w.Bytes().find("metafile bits"), std::string::npos);
  TByteWriter block;
  // Builds the expected picture file by hand: after the first number come the picture's 8, 100 and
  // 50, a zero word, the byte count 13 and the 13 bytes of "metafile bits".
  block.I32(16);
  block.I16(8);
  block.I16(100);
  block.I16(50);
  block.I16(0);
  block.I32(13);
  block.Raw("metafile bits");
  // The stem is in upper case and the number is the window's, counted from 1, so ChildWindows[1]
  // gives PLANT_2.
  EXPECT_EQ(folder.Read("PLANT_2.WMF"), block.Bytes());

  // The reader finds the picture files through this path. The first child window has no picture
  // and comes back with empty bits.
  ModelFileBeingRead = folder.Path("Plant.kyv");
  ASSERT_TRUE(Read(w.Bytes(), 5.182L));
  ModelFileBeingRead.clear();
  ASSERT_EQ(Diagram.ChildWindows.size(), 2u);
  EXPECT_TRUE(Diagram.ChildWindows[0].Picture.Bits.empty());
  EXPECT_EQ(Diagram.ChildWindows[1].Picture.Bits, "metafile bits");
  EXPECT_EQ(Diagram.ChildWindows[1].Picture.XExt, 100);
  EXPECT_EQ(PictureFileName("/a/b/plant.kyv", 12), "PLANT_12.WMF");
  ASSERT_EQ(Diagram.TextItems.size(), 2u);
  EXPECT_EQ(Diagram.TextItems[1].Text, "in the group");
  // Only the ellipse is left: the group record and its closing marker are gone, and the group's
  // text item follows "alone" in the list of items.
  ASSERT_EQ(Diagram.Objects.size(), 1u);
  EXPECT_EQ(Diagram.Objects[0].Kind, okEllipse);

  // Opened, the background picture becomes an object of its window at its
  // origin, its extents in hundredths of a millimetre.
  ConvertPictures();
  ASSERT_EQ(Diagram.Objects.size(), 2u);
  const TDrawingObject& picture = Diagram.Objects[1];
  EXPECT_EQ(picture.Kind, okPicture);
  EXPECT_EQ(picture.Window, 2);
  // 100 by 50 hundredths of a millimetre, 1 mm by 0.5 mm, comes to 4 by 2 units here, so the right
  // edge is 7 + 4 and the bottom 9 + 2.
  EXPECT_EQ(picture.Rect, (TSmallRect{7, 9, 11, 11}));
  EXPECT_EQ(picture.Picture, "metafile bits");
  EXPECT_TRUE(Diagram.ChildWindows[1].Picture.Bits.empty());
}

TEST_F(DiagramSectionsTest, APurgingSaveStoresTheNewVariableNumbers) {
  Diagram.TextItems = {VariableItem(dkOutput, 3, 0, "9"), Text("3")};
  TByteWriter w;
  // The list is indexed by the old number less one and holds the new number, 0 for a dropped
  // variable, so old variable 3 is stored as 2.
  WriteDiagramSections(w, {1, 0, 2});  // variable 2 is dropped
  const std::string b = w.Bytes();
  std::size_t at = 6;
  for (int k = 0; k < 3; ++k) at += 75 + I16At(b, at + 73) + 1;
  EXPECT_EQ(I16At(b, at + 1), 2);
  EXPECT_EQ(Diagram.TextItems[0].VarIndex, 3);  // the model keeps its own numbers
}

TEST_F(DiagramSectionsTest, NestingBeyondAnyDiagramIsRefused) {
  TByteWriter w;
  w.I32(0);
  w.I16(0);
  w.I32(0);
  std::string group(115, '\0');
  group[0] = okPicture;
  group[103] = 1;
  for (int depth = 0; depth < 100; ++depth) {
    // The first count is the number of objects in the section, each later one the member count of
    // the group before it. With the closing 0 the counts are consistent at each level, so the
    // refusal comes from the depth of 100 and not from damaged data.
    w.I16(1);
    w.Raw(group);
  }
  w.I16(0);
  EXPECT_FALSE(Read(w.Bytes(), 10.0L));
  EXPECT_EQ(Err.CalcErrorCode, 368);
}

}  // namespace
}  // namespace kyv::testing
