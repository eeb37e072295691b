// Writes and reads the Diagram's sections of the model file: items, buttons,
// hot areas, string values and drawing objects.

#include "files/diagram_sections.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>

#include "core/char_conventions.h"
#include "core/display_geometry.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/number_format.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_dropdown.h"
#include "diagram/diagram_input.h"
#include "diagram/diagram_model.h"
#include "files/model_file.h"
#include "files/read_failure.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Size of the fixed part of a record: its last two bytes, at offsets 73 and 74, hold the text
// length, and the text field follows directly. The offsets used by the writer and by
// TSectionReader are positions inside these 75 bytes, so both sides must change together.
constexpr int kPrefix = 75;
constexpr int kOldObjectSize = 67;
// ReadObjectList calls itself for each nested group, so a damaged file could otherwise drive the
// recursion as deep as its bytes allow. The outermost list has depth 0, and a list at depth 65
// fails the read.
constexpr int kMaxGroupDepth = 64;
constexpr int32_t kMaxText = 255;
constexpr int32_t kMaxDropDownText = 253;
// These three negative numbers stand in the field at offset 61, where other records hold a window
// number (0 for the main window). ReadDiagram tests them before it looks at the kind in byte 0.
constexpr int16_t kHotAreaRecord = -1;
constexpr int16_t kPictureRecord = -2;
constexpr int16_t kChildButtonsRecord = -3;
constexpr char kSplit = '\x01';
constexpr const char* kObjectCountWhat = "the number of the Diagram's drawing objects and grouped items";

// A file's version number carries 0.0001 (VersionNumber), so "up to X" and
// "later than X" compare with X so stamped: a 6.12 file is not later than 6.12.
constexpr Extended Stamped(Extended version) { return version + 0.00015L; }

// Writes the low byte first whatever the byte order of the machine: 258 becomes 02 01 00 00. The
// shift is done on the unsigned value, so a negative number keeps its bit pattern and Get32 gives
// it back.
void Put32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
int32_t Get32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}
// Each edge is narrowed to 16 bits, low half only, so the caller must pass values that fit an
// int16; a larger one comes back from the file as a different number.
void PutBounds(uint8_t* p, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  PutI16(p, static_cast<int16_t>(left));
  PutI16(p + 2, static_cast<int16_t>(top));
  PutI16(p + 4, static_cast<int16_t>(right));
  PutI16(p + 6, static_cast<int16_t>(bottom));
}
void PutRect(uint8_t* p, const TSmallRect& r) { PutBounds(p, r.Left, r.Top, r.Right, r.Bottom); }
TSmallRect GetRect(const uint8_t* p) { return {GetI16(p), GetI16(p + 2), GetI16(p + 4), GetI16(p + 6)}; }
// The record holds edges, not sizes: a button at Left 10 with Width 75 is stored as 10 and 85, and
// GetButton subtracts to get 75 back.
void PutButton(uint8_t* p, const TWindowButton& b) { PutBounds(p, b.Left, b.Top, b.Left + b.Width, b.Top + b.Height); }
void GetButton(const uint8_t* p, TWindowButton& b) {
  b.Left = GetI16(p);
  b.Top = GetI16(p + 2);
  b.Width = static_cast<int16_t>(GetI16(p + 4) - b.Left);
  b.Height = static_cast<int16_t>(GetI16(p + 6) - b.Top);
}

// Makes the state of child window n on demand, so there may be fewer states than hot areas. A call
// that grows the list may move its elements; don't hold a reference from one call across a call
// with a higher number.
TChildWindowState& Child(std::size_t n) {
  if (Diagram.ChildWindows.size() <= n) Diagram.ChildWindows.resize(n + 1);
  return Diagram.ChildWindows[n];
}

struct TRecord {
  uint8_t b[kPrefix] = {};
};

// One record: the prefix with TextLength, then the text as a string padded
// to TextLength + 1 bytes.
// A drop-down entry (`entry`) has room for one byte more than its string.
void Emit(TByteWriter& w, TRecord rec, std::string_view text, bool entry = false) {
  // The records hold Windows-1252.
  const std::string t = StoredFieldBytes(text, entry ? kMaxDropDownText : kMaxText);
  // The stored length is one less than the size of the field, because the length byte isn't
  // counted. "abc" gives length 3 and a field of 4 bytes; as a drop-down entry it gives length 4
  // and a field of 5: the byte 3, the letters and one zero. TSectionReader rejects an entry
  // without that zero.
  const auto textLength = static_cast<int32_t>(t.size()) + (entry ? 1 : 0);
  PutI16(rec.b + 73, static_cast<int16_t>(textLength));
  w.Raw(std::string_view(reinterpret_cast<const char*>(rec.b), kPrefix));
  w.U8(static_cast<uint8_t>(t.size()));
  w.Raw(t);
  for (int32_t k = static_cast<int32_t>(t.size()) + 1; k < textLength + 1; ++k) w.U8(0);
}

// An empty map means that the numbers stay as they are. Otherwise v is a 1-based place in the map,
// and a number outside it becomes 0. With the map {3, 1}, 1 gives 3, 2 gives 1 and 5 gives 0.
int16_t Renumber(int16_t v, const std::vector<int16_t>& renumber) {
  if (renumber.empty()) return v;
  return v >= 1 && v <= static_cast<int32_t>(renumber.size()) ? renumber[v - 1] : 0;
}

// The entries of a drop-down list are records of their own behind the item, so an item with 4
// entries counts as 5. The counts written ahead of the records depend on this, as the reader steps
// over the entries by the same rule.
int64_t RecordCount(const TDiagramTextItem& item) {
  return 1 + (item.DropDown ? static_cast<int64_t>(item.DropDown->Lines.size()) : 0);
}

// Starts from the item's own image and overwrites the fields that differ in the file. The entries
// must follow directly, because TSectionReader::Item reads as many records as offset 65 announces
// before it goes on.
void WriteItemRecord(TByteWriter& w, const TDiagramTextItem& item, const std::vector<int16_t>& renumber) {
  const std::string image = TextItemImage(item);
  TRecord rec;
  std::memcpy(rec.b, image.data(), kPrefix);
  // A plain text has no variable to renumber, so its field keeps what the image holds.
  if (item.Kind != dkText) PutI16(rec.b + 1, Renumber(item.VarIndex, renumber));
  const bool dropDown = item.DropDown.has_value();
  // The record count of the section holds the entries too (RecordCount), so
  // a list that fits it fits these int16 fields.
  PutI16(rec.b + 3, dropDown ? static_cast<int16_t>(item.DropDown->Selected) : item.DropDownIndex);
  PutI16(rec.b + 65, dropDown ? static_cast<int16_t>(item.DropDown->Lines.size()) : 0);
  if (item.Window >= 0) {
    Put32(rec.b + 27, item.BackColor);
    Put32(rec.b + 31, item.TextColor);
  }
  // The string-table number of a strings file means nothing in another run:
  // its name takes the place of the drop-down item's unused text.
  const std::string file = dropDown ? StringsFileName(item) : std::string();
  // The reader takes a nonzero value here as a link to a strings file and the record's text as its
  // name, so the field is cleared when there is no name. The text "1" written below then stands
  // for no file.
  if (file.empty()) PutI16(rec.b + 69, 0);
  Emit(w, rec, !dropDown ? item.Text : file.empty() ? std::string("1") : file);
  if (!dropDown) return;
  for (const std::string& line : item.DropDown->Lines) {
    TRecord s;
    // The reader looks only at the text length in the prefix of an entry; the other bytes set here
    // have no effect on what Item() builds.
    PutI16(s.b + 19, -100);
    PutI16(s.b + 27, -100);
    s.b[67] = 1;
    Emit(w, s, line, true);
  }
}

// Serves both kinds of window: with tools null the tool bar comes from the main window, otherwise
// from the child window. The tool bar has only a position, so its corner is written twice in the
// place of a rectangle.
TRecord CalcRecord(const TWindowCalcButton& calc, int16_t window, const TChildWindowState* tools) {
  TRecord rec;
  rec.b[0] = 3;
  PutI16(rec.b + 1, calc.Action);
  PutI16(rec.b + 3, calc.TableNumber);
  PutButton(rec.b + 19, calc);
  if (tools) {
    PutBounds(rec.b + 27, tools->ToolBarLeft, tools->ToolBarTop, tools->ToolBarLeft, tools->ToolBarTop);
    rec.b[50] = tools->ToolBarShown ? 1 : 0;
  } else {
    const TMainWindowState& m = DiagramMainWindow;
    PutBounds(rec.b + 27, m.ToolBarLeft, m.ToolBarTop, m.ToolBarLeft, m.ToolBarTop);
    rec.b[50] = m.ToolBarShown ? 1 : 0;
  }
  rec.b[51] = calc.GlyphEmpty ? 1 : 0;
  PutI16(rec.b + 61, window);
  // Both flags are stored inverted, so a zero byte means a visible button here and skipped
  // confirmations in the next byte. Calc() turns them back the same way.
  rec.b[67] = calc.Visible ? 0 : 1;
  rec.b[68] = calc.SkipConfirmations ? 0 : 1;
  return rec;
}

// Gathers the main window's button, which is spread over Diagram and DiagramButtonSettings, into
// the type the child windows use, so that one CalcRecord serves both. SetMainCalc is its
// counterpart on reading; a field added to one belongs in the other too.
TWindowCalcButton MainCalc() {
  TWindowCalcButton c;
  c.Caption = Diagram.CalcButton.Caption;
  c.Left = static_cast<int16_t>(Diagram.CalcButton.Left);
  c.Top = static_cast<int16_t>(Diagram.CalcButton.Top);
  c.Visible = Diagram.CalcButton.Visible;
  c.GlyphEmpty = !DiagramButtonSettings.CalcShowBitmap;
  c.Action = static_cast<int16_t>(DiagramButtonSettings.CalcAction);
  c.TableNumber = static_cast<int16_t>(DiagramButtonSettings.CalcTableNumber);
  c.SkipConfirmations = DiagramButtonSettings.CalcSkipConfirmations;
  return c;
}

// Caption and file name share the single text field, joined by kSplit, and the reader cuts them at
// that mark. A second mark in either would make ReadDiagram refuse the file.
void WriteHelpRecord(TByteWriter& w, const TWindowButton& help, const std::string& file, int16_t window) {
  TRecord rec;
  rec.b[0] = 6;
  rec.b[49] = help.GlyphEmpty ? 1 : 0;
  PutButton(rec.b + 19, help);
  PutI16(rec.b + 61, window);
  rec.b[67] = help.Visible ? 0 : 1;
  Emit(w, rec, help.Caption + kSplit + file);
}

// The readers test the leading number only for being above zero; a 0 in its place says that no
// picture follows. The two extents, the mode and the byte count must stay in the order in which
// ReadPicture takes them.
void WritePictureBlock(TByteWriter& w, const TWindowPicture& p) {
  w.I32(16);
  w.I16(p.MapMode);
  w.I16(p.XExt);
  w.I16(p.YExt);
  w.I16(0);
  w.I32(static_cast<int32_t>(p.Bits.size()));
  w.Raw(p.Bits);
}

void WriteObject(TByteWriter& w, const TDrawingObject& o, bool olderLayout,
                 const std::vector<int16_t>& renumber);

void WriteObjectList(TByteWriter& w, const std::vector<TDrawingObject>& objects,
                     const std::vector<TDiagramTextItem>& items, bool olderLayout,
                     const std::vector<int16_t>& renumber) {
  if (olderLayout) {
    // No groups in this layout: their members stand on their own.
    std::vector<const TDrawingObject*> flat;
    // The lambda gets itself as its first argument because it can't call itself by name. Only
    // pointers are gathered, which is enough since the objects stay untouched while they are
    // written.
    auto add = [&](auto&& self, const std::vector<TDrawingObject>& list) -> void {
      for (const auto& o : list) {
        // A marker separates the objects of a group from its text items. With the groups
        // dissolved, and their items written in section 11 by WriteDiagramSections, it has nothing
        // left to separate.
        if (o.Kind == okGroupMarker) continue;
        if (o.IsGroup()) self(self, o.Members);
        else flat.push_back(&o);
      }
    };
    add(add, objects);
    w.Count16(static_cast<int64_t>(flat.size()), kObjectCountWhat);
    for (const TDrawingObject* o : flat) WriteObject(w, *o, true, renumber);
    return;
  }
  // The count covers objects, markers, items and drop-down entries alike. The reader changes from
  // object records to item records when it meets the marker, so a group with MemberItems needs the
  // marker as the last of its Members.
  int64_t count = static_cast<int64_t>(objects.size());
  for (const auto& item : items) count += RecordCount(item);
  w.Count16(count, kObjectCountWhat);
  for (const auto& o : objects) WriteObject(w, o, false, renumber);
  for (const auto& item : items) WriteItemRecord(w, item, renumber);
}

// Writes the fixed record, then what belongs to it: the nested list of a group, or the byte count
// and bytes of a picture or a formatted text. ReadObjectList expects these parts in the same
// order.
void WriteObject(TByteWriter& w, const TDrawingObject& o, bool olderLayout,
                 const std::vector<int16_t>& renumber) {
  auto rec = DrawingObjectRecord(o);
  const bool group = o.IsGroup() && !olderLayout;
  // These four fields replace what the record had there with plain flags and a size. On reading,
  // only the one at offset 103 matters, as it announces a nested list. All four lie beyond the 67
  // bytes of the older layout and are cut off there.
  Put32(rec.data() + 99, o.Kind == okFormattedText ? 1 : 0);
  Put32(rec.data() + 103, group ? 1 : 0);
  Put32(rec.data() + 107, o.Kind == okPicture && !o.IsGroup() ? static_cast<int32_t>(o.Picture.size()) : 0);
  Put32(rec.data() + 111, o.Kind == okPicture && !o.IsGroup() ? 1 : 0);
  w.Raw(std::string_view(reinterpret_cast<const char*>(rec.data()), olderLayout ? kOldObjectSize : kDrawingObjectSize));
  if (group) WriteObjectList(w, o.Members, o.MemberItems, false, renumber);
  if (o.Kind == okPicture && !o.IsGroup()) {
    w.I32(static_cast<int32_t>(o.Picture.size()));
    w.Raw(o.Picture);
  } else if (o.Kind == okFormattedText) {
    w.I32(static_cast<int32_t>(o.RichText.size()));
    w.Raw(o.RichText);
  }
}

}  // namespace

// The path of the model file being saved. It must be set before WriteDiagramSections, since the
// names of child window pictures derive from it; while it is empty, the older layout writes no
// picture files.
std::string DiagramFileBeingWritten;

// Drops the folder, raises the name to capitals and cuts it at the first ".KYV": "pump.kyv" with
// window 2 gives "PUMP_2.WMF". The reader takes the name from the record and doesn't derive it
// again.
std::string PictureFileName(const std::string& modelFile, int32_t window) {
  std::string name = std::filesystem::path(modelFile).filename().string();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (const auto cut = name.find(".KYV"); cut != std::string::npos) name.resize(cut);
  return name + "_" + std::to_string(window) + ".WMF";
}

namespace {

std::filesystem::path BesideModel(const std::string& modelFile, const std::string& name) {
  return std::filesystem::path(modelFile).parent_path() / name;
}

}  // namespace

void WriteDiagramSections(TByteWriter& w, const std::vector<int16_t>& renumber, bool olderLayout) {
  // The hook may be unset. It runs ahead of everything that reads ChildWindows below, so that
  // places it stores still get into the records.
  if (StoreChildWindowPlaces) StoreChildWindowPlaces();
  // Section 11.
  const TWindowPicture& mainPicture = DiagramMainWindow.Picture;
  if (!mainPicture.Bits.empty() && !Diagram.DiagramEmpty) WritePictureBlock(w, mainPicture);
  else w.I32(0);
  // Starts with the Calculate, Save and Load records. Two plain items, one hot area without a
  // picture and one plot button make 3 + 2 + 3 + 1 + 2 = 11, where the last 2 are the Help records
  // of the main and the child window. A record kind added below must be counted here, or the
  // reader stops early or runs on.
  int64_t count = 3;
  // The older layout has no groups: the text items of groups join the others.
  std::vector<const TDiagramTextItem*> items;
  for (const auto& item : Diagram.TextItems) items.push_back(&item);
  if (olderLayout) {
    auto members = [&](auto&& self, const std::vector<TDrawingObject>& list) -> void {
      for (const auto& o : list) {
        for (const auto& item : o.MemberItems) items.push_back(&item);
        self(self, o.Members);
      }
    };
    members(members, Diagram.Objects);
  }
  for (const TDiagramTextItem* item : items) count += RecordCount(*item);
  for (std::size_t n = 0; n < Diagram.HotAreas.size(); ++n)
    count += 3 + (Child(n).Picture.Bits.empty() ? 0 : 1);
  count += static_cast<int64_t>(DiagramButtons.size()) + static_cast<int64_t>(Diagram.HotAreas.size()) + 1;
  w.Count16(count, "the number of the Diagram's items, buttons and drop-down entries");
  // The count field has 16 bits. When the number doesn't fit, nothing more is written, and the
  // caller has to look at Overflow() to learn that the sections are incomplete.
  if (w.Overflow()) return;

  const TWindowCalcButton calc = MainCalc();
  const TRecord calcRec = CalcRecord(calc, 0, nullptr);
  // This record has to stay first: from version 4.81 on, ReadDiagram reads it apart from the
  // others, under its looser rule for the text length.
  Emit(w, calcRec, calc.Caption);
  for (const TDiagramButton* b : {&Diagram.SaveButton, &Diagram.LoadButton}) {
    // Save and Load start as a copy of the Calculate record, so its action, table number and
    // confirmation flag have to be cleared again. The tool bar fields stay in the copy, but the
    // reader takes only position, visibility and caption from these two.
    TRecord rec = calcRec;
    rec.b[0] = b == &Diagram.SaveButton ? 5 : 8;
    std::fill(rec.b + 1, rec.b + 5, uint8_t{0});
    std::fill(rec.b + 5, rec.b + 19, uint8_t{0});
    PutBounds(rec.b + 19, b->Left, b->Top, b->Left + 75, b->Top + 25);
    Put32(rec.b + 35, 0);
    rec.b[67] = b->Visible ? 0 : 1;
    rec.b[68] = 0;
    PutI16(rec.b + 69, 0);
    PutI16(rec.b + 71, 0);
    Emit(w, rec, b->Caption);
  }
  for (const TDiagramTextItem* item : items) WriteItemRecord(w, *item, renumber);
  // Each hot area's own record goes first. The reader adds buttons and pictures to the latest area
  // it has met, and drops Calculate and Help records whose window number is above the number of
  // areas read so far.
  for (std::size_t n = 0; n < Diagram.HotAreas.size(); ++n) {
    const THotArea& area = Diagram.HotAreas[n];
    const TChildWindowState& c = Child(n);
    TRecord rec;
    PutI16(rec.b + 1, static_cast<int16_t>(area.AccessedFrom));
    PutI16(rec.b + 3, -1);
    PutBounds(rec.b + 19, area.Area.Left, area.Area.Top, area.Area.Right, area.Area.Bottom);
    // Unlike the other bounds, the last two values here are a width and a height, not a right and
    // bottom edge. ReadDiagram takes them as such.
    PutBounds(rec.b + 27, c.Left, c.Top, c.Width, c.Height);
    rec.b[50] = c.ToolBarShown ? 1 : 0;
    PutI16(rec.b + 55, c.ToolBarLeft);
    PutI16(rec.b + 57, c.ToolBarTop);
    PutI16(rec.b + 61, kHotAreaRecord);
    rec.b[68] = area.Enabled;
    Emit(w, rec, area.Name);
    TRecord buttons;
    PutI16(buttons.b + 1, static_cast<int16_t>(area.AccessedFrom));
    PutI16(buttons.b + 3, -1);
    PutRect(buttons.b + 19, c.Home);
    PutRect(buttons.b + 27, c.Up);
    buttons.b[50] = rec.b[50];
    PutI16(buttons.b + 55, c.ToolBarLeft);
    PutI16(buttons.b + 57, c.ToolBarTop);
    PutI16(buttons.b + 61, kChildButtonsRecord);
    Emit(w, buttons, c.HomeCaption + kSplit + c.UpCaption);
    if (!c.Picture.Bits.empty()) {
      // Copies the button record, then puts the picture's origin and extents over the place of the
      // Up button. Only the origin is read back from here; the extents come from the picture
      // block.
      TRecord pic = buttons;
      PutI16(pic.b + 27, c.PictureOriginX);
      PutI16(pic.b + 29, c.PictureOriginY);
      PutI16(pic.b + 31, c.Picture.XExt);
      PutI16(pic.b + 33, c.Picture.YExt);
      Put32(pic.b + 35, c.Picture.MapMode);
      PutI16(pic.b + 61, kPictureRecord);
      // The name goes into the record in both layouts. In the older one it is how the reader finds
      // the picture's file, so the record and the file must get the same string.
      const std::string name = PictureFileName(DiagramFileBeingWritten, static_cast<int32_t>(n + 1));
      Emit(w, pic, name);
      if (!olderLayout) {
        WritePictureBlock(w, c.Picture);
      } else if (!DiagramFileBeingWritten.empty()) {
        // This layout keeps the picture in a file of its own beside the model.
        TByteWriter side;
        WritePictureBlock(side, c.Picture);
        WriteFileAtomically(BesideModel(DiagramFileBeingWritten, name), side.Bytes());
      }
    }
    Emit(w, CalcRecord(c.Calc, static_cast<int16_t>(n + 1), &c), c.Calc.Caption);
  }
  for (const TPlotButton& b : DiagramButtons) {
    TRecord rec;
    rec.b[0] = b.Kind == bkLink ? 7 : b.Kind == bkPrint ? 9 : 4;
    PutI16(rec.b + 1, static_cast<int16_t>(b.Kind == bkLink ? b.LinkKind : b.Kind == bkPrint ? 0 : b.Tag));
    // The window of these buttons stands at offset 3, while offset 61 stays 0. The reader
    // therefore handles them as records of window 0, whichever window they belong to.
    PutI16(rec.b + 3, static_cast<int16_t>(b.Window));
    PutBounds(rec.b + 19, b.Left, b.Top, b.Left + 75, b.Top + 25);
    PutI16(rec.b + 47, static_cast<int16_t>(b.Kind == bkLink ? b.ImageNumber : b.ShowGlyph ? 1 : 0));
    rec.b[50] = 1;
    rec.b[51] = 1;
    Emit(w, rec, b.Kind == bkLink ? b.Caption + kSplit + b.Target : b.Caption);
  }
  TWindowButton mainHelp{Diagram.HelpButton.Caption, static_cast<int16_t>(Diagram.HelpButton.Left),
                         static_cast<int16_t>(Diagram.HelpButton.Top), 75, 25, Diagram.HelpButton.Visible,
                         !DiagramButtonSettings.HelpShowBitmap};
  // The Help records come after the hot areas, because the reader accepts one for window n only
  // when it already knows n areas.
  WriteHelpRecord(w, mainHelp, DiagramButtonSettings.HelpFileName, 0);
  for (std::size_t n = 0; n < Diagram.HotAreas.size(); ++n) {
    const TChildWindowState& c = Child(n);
    WriteHelpRecord(w, c.Help, c.HelpFileName, static_cast<int16_t>(n + 1));
  }
  // Section 12: no string values.
  w.I32(1);
  w.U8(0);
  // Section 13.
  WriteObjectList(w, Diagram.Objects, {}, olderLayout, renumber);
}

// ---- Reading ------------------------------------------------------------------

namespace {

// Walks over the records of one section. Next() leaves the current record in rec and its decoded
// text in text; both are replaced by the following call, and rec points into the reader's bytes,
// so those must outlive it.
struct TSectionReader {
  TByteReader& r;
  Extended version;
  const uint8_t* rec = nullptr;
  std::string text;

  // The prefix and the text of one record. A text longer than its field or
  // than the data is a damaged section.
  bool Next(bool firstCalc = false) {
    if (r.Remaining() < static_cast<std::size_t>(kPrefix)) return false;
    rec = reinterpret_cast<const uint8_t*>(r.Raw(kPrefix).data());
    int32_t length = GetI16(rec + 73);
    // Older files may hold any length here; their caption is then taken as empty.
    const bool lengthIgnored = firstCalc && (length < 0 || length > kMaxText);
    if (lengthIgnored) length = 0;
    if (length < 0) return false;
    if (static_cast<uint64_t>(length) + 1 > r.Remaining()) return false;
    std::string_view stored = r.Raw(static_cast<std::size_t>(length) + 1);
    // Texts of these versions end at a zero byte and have no length byte in front. Later ones
    // start with the length, which has to agree with the size of the field: "Calc" is 5 bytes, the
    // first of them 4.
    if (version < 4.202L) {
      const auto end = stored.find('\0');
      text = Cp1252ToUtf8(stored.substr(0, std::min<std::size_t>(end, kMaxText)));
    } else {
      // The writer sizes the field to the string: a length byte that says
      // more or less than the field holds was not written so.
      if (!lengthIgnored && static_cast<uint8_t>(stored[0]) != stored.size() - 1) return false;
      // With an ignored length the field is a single byte, so stored.size() - 1 is 0 and the text
      // comes out empty whatever that byte says.
      const std::size_t n = std::min<std::size_t>({static_cast<uint8_t>(stored[0]), stored.size() - 1,
                                                   static_cast<std::size_t>(kMaxText)});
      text = Cp1252ToUtf8(stored.substr(1, n));
    }
    return true;
  }

  // The caller has already read the leading flag and found it above zero. The byte count is
  // compared with what is left before the bytes are copied, so a damaged count fails instead of
  // asking for a huge string.
  bool ReadPicture(TWindowPicture& p) {
    p.MapMode = r.I16();
    p.XExt = r.I16();
    p.YExt = r.I16();
    r.I16();
    const int32_t n = r.I32();
    if (!r.Ok() || n < 0 || static_cast<uint64_t>(n) > r.Remaining()) return false;
    p.Bits = std::string(r.Raw(static_cast<std::size_t>(n)));
    return true;
  }

  // An item record already read by Next(), with its drop-down strings.
  bool Item(TDiagramTextItem& item, int32_t& used) {
    // The record holds only the first 75 bytes of an image; the rest is zero, so ReadTextItemImage
    // gets a full-sized image with defined contents.
    std::string image(kTextItemImageSize, '\0');
    std::memcpy(image.data(), rec, kPrefix);
    ReadTextItemImage(image, item);
    const bool dropDown = Get32(rec + 5) != 0;
    const int32_t strings = GetI16(rec + 65);
    item.Text = text;
    // Before 5.15 the item had only a colour index, so its text colour is looked up from that and
    // the background is white. Red goes into the lowest byte.
    if (version < Stamped(5.15L)) {
      item.BackColor = 0xFFFFFF;
      const TRGBColor c = ColorIndexToRGB(item.ColorIndex);
      item.TextColor = c.Red | (c.Green << 8) | (c.Blue << 16);
    } else {
      item.BackColor = Get32(rec + 27);
      item.TextColor = Get32(rec + 31);
    }
    item.Pending = 0;
    item.Selected = 0;
    item.StringsFile = 0;
    const bool linked = GetI16(rec + 69) != 0;
    item.SavedRect = {};
    item.Movable = 1;
    item.Rect.Right = item.Rect.Bottom = kUnmeasured;
    if (item.Kind == dkText && version < 6.088L) ReplaceAllStr("\\n", "\\", item.Text);
    if (!dropDown) {
      item.DropDown.reset();
      item.StringCount = 0;
      // An input shows what its variable holds now, not what was typed then.
      if (item.Kind == dkInput && ItemVariableValid(item)) {
        TVariableRecord& v = Model.MainProgramUnit->Variable(item.VarIndex);
        // For a string variable the direction is reversed: the text in the file is stored as a
        // string value, and item and variable both take its number. A numeric variable keeps its
        // value, and the item's text is formatted from it.
        if (v.IsString) {
          item.Value = StoreStringValue(item.Text);
          v.Value = item.Value;
        } else {
          item.Text = FormatVariableText(item.VarIndex, v.Value);
        }
      }
      return true;
    }
    item.DropDown = TDropDown{};
    // In these files the entries aren't records of their own. The text lists string numbers, which
    // stay in item.Text until RenumberOldEntries turns them into a list.
    if (version < 4.815L) return true;
    if (strings < 0) return false;
    for (int32_t k = 0; k < strings; ++k) {
      if (r.Remaining() < static_cast<std::size_t>(kPrefix)) return false;
      // Entries are read directly instead of through Next(), so that rec and text still belong to
      // the item itself; its file name and its selection are taken from them after this loop.
      const uint8_t* s = reinterpret_cast<const uint8_t*>(r.Raw(kPrefix).data());
      const int32_t length = GetI16(s + 73);
      if (length < 0 || static_cast<uint64_t>(length) + 1 > r.Remaining()) return false;
      std::string_view stored = r.Raw(static_cast<std::size_t>(length) + 1);
      // An entry's field is its string and one zero byte more.
      if (stored.size() < 2 || static_cast<uint8_t>(stored[0]) != stored.size() - 2 ||
          stored.back() != '\0')
        return false;
      const std::size_t n = std::min<std::size_t>(static_cast<uint8_t>(stored[0]), kMaxDropDownText);
      std::string line = Cp1252ToUtf8(stored.substr(1, n));
      if (const auto slashes = line.find("//"); slashes != std::string::npos) {
        std::string statements = line.substr(slashes + 2);
        // Written under the file's separators, compiled under today's.
        const char source = Chars.SourceDecimalSeparator;
        // The conversion reads the separator from the shared Chars, so the file's separator is put
        // there for this one call and today's is restored at once. Only the part behind the first
        // "//" is converted; the text in front of it stays as written.
        Chars.SourceDecimalSeparator = ModelFile.FileDecimalSeparator;
        ConvertListSeparators(statements);
        Chars.SourceDecimalSeparator = source;
        line = line.substr(0, slashes + 2) + statements;
      }
      item.DropDown->Lines.push_back(std::move(line));
      ++used;
    }
    if (linked && !text.empty() && text != "1") SetStringsFile(item, text);
    const int32_t selected = GetI16(rec + 3);
    // A stored selection outside the list becomes -1, no selection, while DropDownIndex keeps the
    // number from the file. With 3 entries, 0 to 2 are accepted and 3 is not.
    item.DropDown->Selected = selected >= 0 && selected < strings ? selected : -1;
    item.DropDownIndex = static_cast<int16_t>(selected);
    item.StringCount = static_cast<int16_t>(strings);
    if (item.DropDown->Selected >= 0) item.Text = item.DropDown->Lines[item.DropDown->Selected];
    return true;
  }

  void Calc(TWindowCalcButton& c, TChildWindowState* tools) {
    c.Caption = text;
    c.Action = GetI16(rec + 1);
    c.TableNumber = GetI16(rec + 3);
    GetButton(rec + 19, c);
    c.Visible = rec[67] == 0;
    c.SkipConfirmations = rec[68] == 0;
    c.GlyphEmpty = rec[51] != 0;
    if (version < 4.884L) return;
    // A child window's tool bar was already read from its hot area record. Only the main window
    // has its tool bar values in the Calculate record, and before 4.884 it keeps the defaults set
    // at the start of ReadDiagram.
    if (tools) return;
    DiagramMainWindow.ToolBarLeft = GetI16(rec + 27);
    DiagramMainWindow.ToolBarTop = GetI16(rec + 29);
    DiagramMainWindow.ToolBarShown = rec[50] != 0;
  }
};

void SetMainCalc(const TWindowCalcButton& c) {
  Diagram.CalcButton.Caption = c.Caption;
  Diagram.CalcButton.Left = c.Left;
  Diagram.CalcButton.Top = c.Top;
  Diagram.CalcButton.Visible = c.Visible;
  DiagramButtonSettings.CalcAction = c.Action;
  DiagramButtonSettings.CalcTableNumber = c.TableNumber;
  DiagramButtonSettings.CalcSkipConfirmations = c.SkipConfirmations;
  DiagramButtonSettings.CalcShowBitmap = !c.GlyphEmpty;
}

// The writer joins two texts with one mark, and neither can hold it: a
// second mark is a text that ran on into the bytes after its record.
bool TwoMarks(const std::string& text) {
  const auto first = text.find(kSplit);
  return first != std::string::npos && text.find(kSplit, first + 1) != std::string::npos;
}

// A text without the mark comes back whole as the first part, with an empty second part.
std::pair<std::string, std::string> SplitAtMark(const std::string& text) {
  const auto cut = text.find(kSplit);
  if (cut == std::string::npos) return {text, {}};
  return {text.substr(0, cut), text.substr(cut + 1)};
}

bool ReadObjectList(TSectionReader& s, std::vector<TDrawingObject>& objects,
                    std::vector<TDiagramTextItem>& items, int depth);

}  // namespace

// Reads the main picture, then the counted records, sending each to its place by the window field
// and the kind byte. Hot areas and buttons are appended to Diagram.HotAreas and DiagramButtons,
// which aren't cleared here, so they have to be empty beforehand.
bool ReadDiagram(TByteReader& r, Extended version) {
  const char* bad = "(Diagram items)";
  DiagramMainWindow = TMainWindowState{};
  const int32_t flag = r.I32();
  if (!r.Ok()) return FailRead();
  TSectionReader s{r, version, nullptr, {}};
  if (flag > 0) {
    Diagram.DiagramEmpty = false;
    if (!s.ReadPicture(DiagramMainWindow.Picture)) return FailRead("(Diagram picture)");
  }
  if (version < 4.07L) return true;
  Diagram.TextItems.clear();
  int32_t count = r.I16();
  if (!r.Ok() || count < 0) return FailRead(bad);
  if (version >= 4.81L && count > 0) {
    if (!s.Next(true)) return FailRead(bad);
    TWindowCalcButton c;
    s.Calc(c, nullptr);
    SetMainCalc(c);
    --count;
  }
  THotArea* lastArea = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    if (!s.Next()) return FailRead(bad);
    const uint8_t* rec = s.rec;
    const int16_t window = GetI16(rec + 61);
    // The Home and Up captions, a link's caption and target, a Help caption and file.
    const bool joined = window == kChildButtonsRecord || (window >= 0 && (rec[0] == 6 || rec[0] == 7));
    if (joined && TwoMarks(s.text)) return FailRead(bad);
    if (window == kHotAreaRecord) {
      const std::size_t n = Diagram.HotAreas.size();
      // Drops states left beyond the areas read so far, so that Child(n) below makes a fresh one
      // with its defaults instead of taking over an old window's values.
      Diagram.ChildWindows.resize(n);
      THotArea area;
      area.Name = s.text;
      area.Area = {GetI16(rec + 19), GetI16(rec + 21), GetI16(rec + 23), GetI16(rec + 25)};
      TChildWindowState& c = Child(n);
      c.Left = GetI16(rec + 27);
      c.Top = GetI16(rec + 29);
      c.Width = GetI16(rec + 31);
      c.Height = GetI16(rec + 33);
      area.Enabled = rec[68];
      if (version >= 4.884L) {
        c.ToolBarLeft = GetI16(rec + 55);
        c.ToolBarTop = GetI16(rec + 57);
        c.ToolBarShown = rec[50] != 0;
      }
      area.AccessedFrom = version < 5.032L ? 0 : GetI16(rec + 1);
      if (version < 6.082L) {
        // Files before 6.082 keep only the corners of Home and Up, in the area record. A corner at
        // 10, 20 becomes the rectangle 10, 20, 85, 45; a corner at 0, 0 leaves the rectangle
        // empty.
        c.Home = {GetI16(rec + 39), GetI16(rec + 41), 0, 0};
        c.Up = {GetI16(rec + 43), GetI16(rec + 45), 0, 0};
        if (c.Home.Left || c.Home.Top) c.Home = {c.Home.Left, c.Home.Top, static_cast<int16_t>(c.Home.Left + 75), static_cast<int16_t>(c.Home.Top + 25)};
        if (c.Up.Left || c.Up.Top) c.Up = {c.Up.Left, c.Up.Top, static_cast<int16_t>(c.Up.Left + 75), static_cast<int16_t>(c.Up.Top + 25)};
      }
      Diagram.HotAreas.push_back(std::move(area));
      lastArea = &Diagram.HotAreas.back();

      continue;
    }
    if (window == kChildButtonsRecord || window == kPictureRecord) {
      if (!lastArea) continue;
      TChildWindowState& c = Child(Diagram.HotAreas.size() - 1);
      if (window == kChildButtonsRecord) {
        c.Home = GetRect(rec + 19);
        c.Up = GetRect(rec + 27);
        // Without a mark the two captions keep the defaults of the window state.
        if (s.text.find(kSplit) != std::string::npos) std::tie(c.HomeCaption, c.UpCaption) = SplitAtMark(s.text);
        continue;
      }
      c.PictureOriginX = GetI16(rec + 27);
      c.PictureOriginY = GetI16(rec + 29);
      if (version >= 5.5L) {
        const int32_t flag = r.I32();
        if (!r.Ok() || (flag > 0 && !s.ReadPicture(c.Picture))) return FailRead("(Diagram picture)");
      } else {
        // Older files keep the picture in a file beside the model; without it
        // the window has none.
        std::ifstream in(BesideModel(ModelFileBeingRead, s.text), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TByteReader side(bytes);
        TSectionReader sideReader{side, version, nullptr, {}};
        // A missing, short or damaged picture file isn't a failure of the model file. The whole
        // picture is reset, because ReadPicture may have filled in the mode and extents before it
        // failed.
        if (side.I32() <= 0 || !side.Ok() || !sideReader.ReadPicture(c.Picture)) c.Picture = TWindowPicture{};
      }
      continue;
    }
    // A record the writer cannot have made: skipping it would lose it at the next save.
    if (window < -3 || window > 999) return FailRead(bad);
    const int32_t areas = static_cast<int32_t>(Diagram.HotAreas.size());
    switch (rec[0]) {
      case 0:
      case 1:
      case 2: {
        TDiagramTextItem item;
        if (!s.Item(item, i)) return FailRead(bad);
        Diagram.TextItems.push_back(std::move(item));
        Diagram.DiagramEmpty = false;
        break;
      }
      case 3: {
        if (window == 0) {
          TWindowCalcButton c;
          s.Calc(c, nullptr);
          SetMainCalc(c);
        } else if (window <= areas) {
          s.Calc(Child(window - 1).Calc, &Child(window - 1));
        }
        break;
      }
      case 5:
      case 8: {
        TDiagramButton& b = rec[0] == 5 ? Diagram.SaveButton : Diagram.LoadButton;
        b.Visible = rec[67] == 0;
        b.Left = GetI16(rec + 19);
        b.Top = GetI16(rec + 21);
        b.Caption = s.text;
        break;
      }
      case 6: {
        TWindowButton help;
        GetButton(rec + 19, help);
        help.Visible = rec[67] == 0;
        help.GlyphEmpty = rec[49] != 0;
        std::string file;
        help.Caption = s.text;
        if (s.text.find(kSplit) != std::string::npos) std::tie(help.Caption, file) = SplitAtMark(s.text);
        if (window == 0) {
          Diagram.HelpButton = {help.Left, help.Top, help.Caption, help.Visible};
          DiagramButtonSettings.HelpFileName = file;
          DiagramButtonSettings.HelpShowBitmap = !help.GlyphEmpty;
        } else if (window <= areas) {
          Child(window - 1).Help = help;
          Child(window - 1).HelpFileName = file;
        }
        break;
      }
      case 4:
      case 7:
      case 9: {
        TPlotButton b;
        const int16_t number = GetI16(rec + 3);
        // A print button for a window the file doesn't have is dropped. Plot and link buttons with
        // an unknown window go to the main window instead, as does any button with a negative
        // number.
        if (rec[0] == 9 && number > areas) break;
        b.Window = number;
        if (number <= 0 || number > areas) b.Window = 0;
        b.Left = GetI16(rec + 19);
        b.Top = GetI16(rec + 21);
        b.Caption = s.text;
        if (rec[0] == 7) {
          b.Kind = bkLink;
          b.LinkKind = GetI16(rec + 1);
          b.ImageNumber = GetI16(rec + 47);
          b.ShowGlyph = b.ImageNumber > 0;
          std::tie(b.Caption, b.Target) = SplitAtMark(s.text);
        } else {
          b.Kind = rec[0] == 4 ? bkPlot : bkPrint;
          b.Tag = GetI16(rec + 1);
          b.LinkKind = -1;
          b.ShowGlyph = GetI16(rec + 47) > 0;
        }
        DiagramButtons.push_back(std::move(b));
        break;
      }
      default:
        return FailRead(bad);
    }
  }
  return true;
}

namespace {
// Kept after the read because RemapStringCells and RenumberOldEntries look up old string numbers
// here, counted from 1. The next ReadSection12 replaces it, so both have to run before another
// file is read.
std::vector<std::string> Section12Lines;
}  // namespace

bool ReadSection12(TByteReader& r) {
  Section12Lines.clear();
  const int32_t n = r.I32();
  if (!r.Ok() || n < 0 || static_cast<uint64_t>(n) > r.Remaining()) return FailRead("(Diagram strings)");
  std::string_view bytes = r.Raw(static_cast<std::size_t>(n));
  // A text: it ends at its first zero byte.
  bytes = bytes.substr(0, bytes.find('\0'));
  // Splits at line feeds and drops a carriage return before each. Empty lines are kept, since the
  // old numbers count them as well: leaving one out would shift the strings behind it.
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Section12Lines.emplace_back(line.substr(0, kMaxText));
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
  }
  for (const std::string& line : Section12Lines) StoreStringValue(line);
  RemapStringCells();
  return true;
}

// Replaces the old line numbers in string columns with today's string numbers: with the lines "A"
// and "B", a cell of 2 gets the number of "B". Tables not yet present are passed over. A table
// must go through this once only, as a new number that is also a valid line number would be taken
// for an old one.
void RemapStringCells() {
  const auto lines = static_cast<Extended>(Section12Lines.size());
  if (lines == 0) return;
  const TProgramUnit* main = Model.MainProgramUnit;
  for (const int32_t kind : {tkParametric, tkLookup}) {
    TTableDisplay& d = Tables.Display(kind);
    if (!d.Exists || !d.Shown) continue;
    for (const TableColumnPtr& column : d.Shown->Columns) {
      bool strings = false;
      if (kind == tkParametric) {
        if (!main || column->Variable < 1 || column->Variable > main->VariableCount()) {
          BeepOnce();
          // The break leaves the column loop, so the remaining columns of the Parametric table
          // stay unchanged, while the Lookup table still gets its turn.
          break;
        }
        strings = main->Variable(column->Variable).IsString;
      } else if (column->FormatStyle == 4) {
        strings = true;
        column->IsString = 1;
      }
      if (!strings) continue;
      // A cell holds a line number of the writing run's string values.
      for (Extended& v : column->Values) {
        if (!(v > 0 && v <= lines)) continue;
        const auto line = static_cast<long>(std::nearbyint(v));
        if (line >= 1) v = StoreStringValue(Section12Lines[static_cast<std::size_t>(line - 1)]);
      }
    }
  }
}

namespace {

// "3 4 5 ": string numbers of the writing run, which are lines of section 12.
void RenumberOldEntries(TDiagramTextItem& item) {
  std::string numbers;
  std::string rest = item.Text;
  // Every number ends with a blank, and anything behind the last blank is dropped. A number that
  // isn't wholly digits or lies outside the lines becomes 1, so the list keeps its length and a
  // stored selection still points at the same place.
  for (std::size_t blank; (blank = rest.find(' ')) != std::string::npos; rest.erase(0, blank + 1)) {
    char* end = nullptr;
    const std::string number = rest.substr(0, blank);
    const long k = std::strtol(number.c_str(), &end, 10);
    const bool known = !number.empty() && !*end && k >= 1 && k <= static_cast<long>(Section12Lines.size());
    numbers += std::to_string(known ? StoreStringValue(Section12Lines[static_cast<std::size_t>(k - 1)]) : 1) + ' ';
  }
  // The new numbers must be in the text before LoadItems is called. Afterwards the selected entry
  // replaces them, so the item can't be renumbered a second time.
  item.Text = numbers;
  LoadItems(item);
  const TDropDown& d = *item.DropDown;
  if (d.Selected >= 0) item.Text = d.Lines[static_cast<std::size_t>(d.Selected)];
}

void ReloadItems(std::vector<TDiagramTextItem>& items) {
  for (TDiagramTextItem& item : items)
    if (item.DropDown) RenumberOldEntries(item);
}

void ReloadGroups(std::vector<TDrawingObject>& objects) {
  for (TDrawingObject& o : objects) {
    ReloadItems(o.MemberItems);
    ReloadGroups(o.Members);
  }
}

}  // namespace

// Needs the lines of section 12 and, for items inside groups, the drawing objects, so it comes
// after ReadSection12 and ReadDiagramObjects.
void ReloadDropDowns() {
  ReloadItems(Diagram.TextItems);
  ReloadGroups(Diagram.Objects);
}

namespace {

// Reads object records up to a marker, and item records from there to the end of the count. Groups
// are read by a nested call, which consumes its own count and records before this list goes on.
// After a failure the lists may be partly filled.
bool ReadObjectList(TSectionReader& s, std::vector<TDrawingObject>& objects,
                    std::vector<TDiagramTextItem>& items, int depth) {
  TByteReader& r = s.r;
  if (depth > kMaxGroupDepth) return false;
  const int32_t count = r.I16();
  if (!r.Ok() || count < 0) return false;
  const std::size_t size = s.version < 5.5L ? kOldObjectSize : kDrawingObjectSize;
  bool marker = false;
  for (int32_t i = 0; i < count; ++i) {
    if (marker) {
      if (!s.Next()) return false;
      if (s.rec[0] > dkOutput) continue;
      TDiagramTextItem item;
      if (!s.Item(item, i)) return false;
      items.push_back(std::move(item));
      continue;
    }
    if (r.Remaining() < size) return false;
    std::array<uint8_t, kDrawingObjectSize> rec{};
    std::memcpy(rec.data(), r.Raw(size).data(), size);
    // The bytes at this offset count as a group flag only for files later than 6.12; in earlier
    // ones the object stays a single object.
    const bool group = Get32(rec.data() + 103) != 0 && s.version > Stamped(6.12L);
    if (s.version < 5.014L && rec[0] == okLine) {
      PutI16(rec.data() + 59, 3);
      rec[56] = 1;
    }
    if (s.version < 5.5L) {
      // A record before 5.5 ends at byte 67, so the fields beyond it get defaults: zeros, and 1.0
      // in the float at offset 95. That float is copied in bytewise, as the array needn't be
      // aligned for it.
      std::fill(rec.begin() + 75, rec.end(), uint8_t{0});
      const float one = 1.0F;
      std::memcpy(rec.data() + 95, &one, sizeof one);
    }
    TDrawingObject o;
    ReadDrawingObjectRecord(rec.data(), o);
    o.Locked = 0;
    // References from the writing run mean nothing here. PictureSize is set again below from the
    // bytes actually read.
    o.RichEditRef = o.MembersRef = o.PictureSize = o.GraphicRef = 0;
    if (o.Kind == okGroupMarker && s.version > Stamped(6.12L)) {
      marker = true;
      // The marker stays in the list, so that a later save writes it again between the objects and
      // the items.
      objects.push_back(std::move(o));
      continue;
    }
    if (group && !ReadObjectList(s, o.Members, o.MemberItems, depth + 1)) return false;
    if ((o.Kind == okPicture && !group) || o.Kind == okFormattedText) {
      const int32_t n = r.I32();
      if (!r.Ok() || n < 0 || static_cast<uint64_t>(n) > r.Remaining()) return false;
      std::string bytes(r.Raw(static_cast<std::size_t>(n)));
      if (o.Kind == okPicture) {
        o.PictureSize = n;
        o.Picture = std::move(bytes);
      } else {
        o.RichText = std::move(bytes);
      }
    }
    objects.push_back(std::move(o));
  }
  return true;
}

TDrawingObject PictureObject(const TWindowPicture& p, int16_t window, int16_t x, int16_t y) {
  TDrawingObject o;
  o.Kind = okPicture;
  o.LineType = 0;
  o.FillColor = 0;
  o.Window = window;
  // Turns the picture's extents into the object's size, rounded to the nearest whole number: an
  // extent of 2540 gives 100.
  const auto w = static_cast<int16_t>(std::lround(p.XExt / 25.4));
  const auto h = static_cast<int16_t>(std::lround(p.YExt / 25.4));
  o.Rect = {x, y, static_cast<int16_t>(x + w), static_cast<int16_t>(y + h)};
  o.Picture = p.Bits;
  o.PictureSize = static_cast<int32_t>(p.Bits.size());
  return o;
}

}  // namespace

bool ReadDiagramObjects(TByteReader& r, Extended version) {
  Diagram.Objects.clear();
  TSectionReader s{r, version, nullptr, {}};
  // Takes items found behind a marker in the outermost list and is then dropped.
  // WriteDiagramSections puts none there, as items outside groups belong to section 11.
  std::vector<TDiagramTextItem> loose;
  if (!ReadObjectList(s, Diagram.Objects, loose, 0)) return FailRead("(Diagram drawing objects)");
  if (!Diagram.Objects.empty()) Diagram.DiagramEmpty = false;
  return true;
}

// Turns the window pictures into drawing objects behind those already read, so it has to follow
// ReadDiagramObjects, which clears the list. Each picture is emptied once converted; otherwise a
// save would write it twice and a second call would add it again.
void ConvertPictures() {
  TWindowPicture& main = DiagramMainWindow.Picture;
  if (!main.Bits.empty()) {
    Diagram.Objects.push_back(PictureObject(main, 0, 0, 0));
    main = TWindowPicture{};
  }
  for (std::size_t n = 0; n < Diagram.HotAreas.size(); ++n) {
    TChildWindowState& c = Child(n);
    if (c.Picture.Bits.empty()) continue;
    Diagram.Objects.push_back(PictureObject(c.Picture, static_cast<int16_t>(n + 1), c.PictureOriginX, c.PictureOriginY));
    c.Picture = TWindowPicture{};
  }
}

}  // namespace kyv
