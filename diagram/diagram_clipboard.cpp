// Encodes and decodes the Diagram's own clipboard formats (object lists and
// text-item lists), checking every count against the bytes.

#include "diagram/diagram_clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/byte_io.h"
#include "core/text_codec.h"
#include "core/string_values.h"
#include "diagram/diagram_dropdown.h"
#include "diagram/rich_text.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"

namespace kyv {

namespace {

// Turns a window's selection into two byte blocks, one of drawing objects and one of text items,
// and turns such blocks back into parts of a Diagram. The writers and TClipReader mirror each
// other field by field, so a change to one side needs the same change to the other. Pasting reads
// a block into a local list first, then shifts the entries, binds items to variables by name and
// appends what can be bound. Variable and string numbers mean nothing in another model or run, so
// names and texts stand in for them. The last functions build objects from other programs'
// pictures and text.
constexpr std::size_t kMaxEntry = 255;
// Deeper nesting than any Diagram builds: a block that claims more is damaged.
constexpr int kMaxGroupDepth = 64;
constexpr int16_t kPasteOffset = 10;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
// The size of the smallest enhanced metafile header. Testing it first keeps the reads at offsets
// 0, 40 and 48 inside the bytes.
constexpr std::size_t kEmfHeaderMin = 88;

// Reads the lowest byte first whatever the machine: 20 45 4D 46 gives 0x464D4520. The caller must
// have made sure that four bytes exist at the offset.
uint32_t GetU32(std::string_view bytes, std::size_t at) {
  uint32_t u = 0;
  for (std::size_t k = 0; k < 4; ++k) u |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + k])) << (8 * k);
  return u;
}

// An enhanced metafile carries its own size in its header (nBytes).
std::size_t EmfStreamSize(std::string_view bytes) {
  // The first record has type 1, the signature stands at offset 40 and the total size at 48.
  // Anything else gives 0, which never equals the size of a non-empty picture.
  if (bytes.size() < kEmfHeaderMin || GetU32(bytes, 0) != 1 || GetU32(bytes, 40) != kEmfSignature) return 0;
  return GetU32(bytes, 48);
}

// Variables are numbered from 1. A number out of range gives an empty name, and an input or output
// that carries one is skipped when pasted.
std::string UpperVariableName(int16_t varIndex) {
  const TProgramUnit* main = Model.MainProgramUnit;
  if (!main || varIndex < 1 || varIndex > main->VariableCount()) return {};
  return main->Variable(varIndex).UpperName;
}

// The way back from a name to this model's number, with 0 for not found. The name found through
// the hash slot is compared once more, so a slot that holds no variable or another one also gives
// 0.
int16_t MainVariableIndex(const std::string& upperName) {
  const TProgramUnit* main = Model.MainProgramUnit;
  if (!main || upperName.empty()) return 0;
  const int32_t slot = FindVariableSlot(*main, upperName);
  if (slot <= 0) return 0;
  const int16_t index = main->VariableHash[slot];
  return index > 0 && index <= main->VariableCount() && main->Variable(index).UpperName == upperName ? index : 0;
}

// The copy no longer depends on this model's numbering: it holds the variable's name, and the
// list's lines and choice stand in its own fields, where the writer and BindPastedItem look for
// them.
TDiagramTextItem ItemCopy(const TDiagramTextItem& item) {
  TDiagramTextItem copy = item;
  copy.VarName = UpperVariableName(item.VarIndex);
  copy.DropDownItems.clear();
  if (item.DropDown) {
    copy.DropDownItems = item.DropDown->Lines;
    copy.DropDownIndex = static_cast<int16_t>(item.DropDown->Selected);
  }
  return copy;
}

// Items inside groups need their names as much as those at the top, so this goes down through
// every nested group. It rewrites the group in place and must therefore be given a copy, not the
// Diagram's own object.
void NameGroupMembers(TDrawingObject& group) {
  for (TDrawingObject& member : group.Members) NameGroupMembers(member);
  for (TDiagramTextItem& item : group.MemberItems) item = ItemCopy(item);
}

// ---- Writing ---------------------------------------------------------------------

void WriteItemEntry(TByteWriter& w, const TDiagramTextItem& item) {
  // A strings file's number in this run's string table means nothing to the
  // program that pastes: the name goes by value as the item's text, as the
  // model file keeps it; a name the text cannot hold drops the link.
  const std::string file = item.DropDown ? StringsFileName(item) : std::string();
  if (item.StringsFile != 0) {
    TDiagramTextItem record = item;
    record.StringsFile = file.empty() || file.size() > kMaxEntry ? int16_t{0} : int16_t{1};
    if (record.StringsFile != 0) record.Text = file;
    w.Raw(TextItemImage(record));
  } else {
    w.Raw(TextItemImage(item));
  }
  // Nothing more is written for an item without a list. The reader decides the same way, by
  // whether the image it read has a drop-down.
  if (!item.DropDown) return;
  // Items that went through ItemCopy carry their entries in DropDownItems; for others the live
  // list is taken.
  const std::vector<std::string>& entries = item.DropDownItems.empty() ? item.DropDown->Lines : item.DropDownItems;
  w.I32(static_cast<int32_t>(entries.size()));
  w.I32(item.DropDownWidth);
  for (const std::string& entry : entries) {
    const std::size_t n = std::min(entry.size(), kMaxEntry);
    w.I32(static_cast<int32_t>(n));
    // The length goes out twice, as an int32 and as a byte, so "Air" takes 4 + 1 + 3 = 8 bytes.
    w.U8(static_cast<uint8_t>(n));
    w.Raw(std::string_view(entry).substr(0, n));
  }
}

void WriteObjectEntry(TByteWriter& w, const TDrawingObject& o);

// One count covers objects and items together: two shapes, a marker and three items give 6. Within
// a group the okGroupMarker must be the last object, because the reader takes every entry after it
// for a text item.
void WriteList(TByteWriter& w, const std::vector<TDrawingObject>& objects, const std::vector<TDiagramTextItem>& items) {
  w.I32(static_cast<int32_t>(objects.size() + items.size()));
  for (const TDrawingObject& o : objects) WriteObjectEntry(w, o);
  for (const TDiagramTextItem& item : items) WriteItemEntry(w, item);
}

void WriteObjectEntry(TByteWriter& w, const TDrawingObject& o) {
  TDrawingObject record = o;
  const bool group = o.IsGroup() && o.Kind != okGroupMarker;
  const bool picture = o.Kind == okPicture && !o.Picture.empty();
  const bool richText = o.Kind == okFormattedText && !o.RichText.empty();
  // In the block these references are only flags that tell the reader which parts follow the
  // image. The parts must keep the order members, picture, rich text, since nothing else marks
  // where each begins.
  record.MembersRef = group ? 1 : 0;
  record.GraphicRef = picture ? 1 : 0;
  record.PictureSize = picture ? static_cast<int32_t>(o.Picture.size()) : 0;
  record.RichEditRef = richText ? 1 : 0;
  w.Raw(DiagramObjectImage(record));
  if (group) WriteList(w, o.Members, o.MemberItems);
  if (picture) {
    // An enhanced metafile goes as its own stream; other pictures (the
    // Windows metafiles of older models) with their byte count before them.
    if (EmfStreamSize(o.Picture) != o.Picture.size()) w.I32(static_cast<int32_t>(o.Picture.size()));
    w.Raw(o.Picture);
  }
  if (richText) {
    w.I32(static_cast<int32_t>(o.RichText.size()));
    w.Raw(o.RichText);
  }
}

// ---- Reading ---------------------------------------------------------------------

struct TClipReader {
  // Only a view is held, so the caller's bytes must outlive the reader.
  std::string_view block;
  TByteReader r;

  explicit TClipReader(std::string_view b) : block(b), r(b) {}

  // Looks at the unread bytes without moving the reader, so that Picture can try for a metafile
  // and still read a count from the same place.
  std::string_view Rest() const { return block.substr(r.Position()); }

  // The size comes from the block, so it is checked against the bytes left before anything is
  // taken; on failure the output stays as it was.
  bool Bytes(int32_t n, std::string& out) {
    if (n < 0 || static_cast<std::size_t>(n) > r.Remaining()) return false;
    out = std::string(r.Raw(static_cast<std::size_t>(n)));
    return true;
  }

  bool Picture(std::string& out) {
    const std::size_t emf = EmfStreamSize(Rest());
    if (emf >= kEmfHeaderMin && emf <= r.Remaining()) {
      out = std::string(r.Raw(emf));
      return true;
    }
    const int32_t n = r.I32();
    return r.Ok() && Bytes(n, out);
  }

  bool Item(TDiagramTextItem& item) {
    if (r.Remaining() < kTextItemImageSize || !ReadTextItemImage(r.Raw(kTextItemImageSize), item)) return false;
    if (!item.DropDown) return true;
    const int32_t count = r.I32();
    item.DropDownWidth = r.I32();
    // Each entry takes at least five bytes.
    if (!r.Ok() || count < 0 || static_cast<std::size_t>(count) > r.Remaining() / 5) return false;
    for (int32_t k = 0; k < count; ++k) {
      const int32_t length = r.I32();
      if (!r.Ok() || length < 0 || length > static_cast<int32_t>(kMaxEntry) ||
          static_cast<std::size_t>(length) + 1 > r.Remaining())
        return false;
      // Steps over the byte that repeats the length just read.
      r.U8();
      item.DropDownItems.emplace_back(r.Raw(static_cast<std::size_t>(length)));
    }
    return true;
  }

  // Reads one level and calls itself for the members of a group. On failure the lists keep the
  // entries completed before the fault; the entry being read is dropped.
  bool List(std::vector<TDrawingObject>& objects, std::vector<TDiagramTextItem>& items, int depth) {
    const int32_t count = r.I32();
    if (!r.Ok() || count < 0 || static_cast<std::size_t>(count) > r.Remaining() / kDrawingObjectSize) return false;
    bool marker = false;
    for (int32_t k = 0; k < count; ++k) {
      if (marker) {
        TDiagramTextItem item;
        if (!Item(item)) return false;
        items.push_back(std::move(item));
        continue;
      }
      TDrawingObject o;
      if (r.Remaining() < static_cast<std::size_t>(kDrawingObjectSize) ||
          !ReadDiagramObjectImage(r.Raw(kDrawingObjectSize), o))
        return false;
      if (o.Kind == okGroupMarker) {
        marker = true;
      } else {
        // The top list has depth 0 and lists down to depth 64 are read; one deeper fails, which
        // bounds the recursion on a damaged block.
        if (o.MembersRef != 0 && (depth >= kMaxGroupDepth || !List(o.Members, o.MemberItems, depth + 1)))
          return false;
        if (o.GraphicRef != 0 && !Picture(o.Picture)) return false;
        if (o.Kind == okFormattedText && o.RichEditRef != 0) {
          const int32_t n = r.I32();
          if (!r.Ok() || !Bytes(n, o.RichText)) return false;
        }
      }
      // The marker is kept among the objects too, so a pasted group can be copied again and still
      // show where its items begin.
      objects.push_back(std::move(o));
    }
    return true;
  }
};

// ---- Pasting ---------------------------------------------------------------------

void MoveRect(TSmallRect& rect) {
  // An edge still to be measured stays so.
  const bool right = rect.Right >= kUnmeasured;
  const bool bottom = rect.Bottom >= kUnmeasured;
  // Both edges were tested before this, because the shift may change the value that means
  // unmeasured.
  OffsetSmallRect(rect, kPasteOffset, kPasteOffset);
  if (right) rect.Right = kUnmeasured;
  if (bottom) rect.Bottom = kUnmeasured;
}

// Binds a pasted item to this model's variable of its name and rebuilds its
// drop-down; false when it names a variable this model does not have.
bool BindPastedItem(TDiagramTextItem& item) {
  if (item.Kind != dkText) {
    const int16_t index = MainVariableIndex(item.VarName);
    // Leaves before anything else in the item is touched; the caller counts it as skipped.
    if (index == 0) return false;
    item.VarIndex = index;
  }
  MoveRect(item.Rect);
  const bool linked = item.StringsFile != 0;
  // In a block this number is only a flag that Text holds a file name. It is cleared here and set
  // again by SetStringsFile with this run's own number.
  item.StringsFile = 0;
  if (item.DropDown) {
    item.DropDown->Lines = std::move(item.DropDownItems);
    const int32_t n = static_cast<int32_t>(item.DropDown->Lines.size());
    // With three entries the choices 0 to 2 are kept; 3 or a negative number becomes -1, no
    // choice.
    item.DropDown->Selected = item.DropDownIndex >= 0 && item.DropDownIndex < n ? item.DropDownIndex : -1;
    item.StringCount = static_cast<int16_t>(n);
    // Must run while Text still holds the file's name, as the next step puts the chosen entry
    // there.
    if (linked && !item.Text.empty()) SetStringsFile(item, item.Text);
    // The text carried the file's name; the field shows the chosen entry.
    if (linked)
      item.Text = item.DropDown->Selected >= 0 ? item.DropDown->Lines[static_cast<std::size_t>(item.DropDown->Selected)]
                                               : std::string();
  }
  item.DropDownItems.clear();
  // A string's value is an index into this run's string table.
  if (item.Kind == dkInput) {
    // An input has just been bound to a variable above, so the main program unit exists and the
    // index is in range.
    const TVariableRecord& v = Model.MainProgramUnit->Variable(item.VarIndex);
    if (v.IsString) {
      if (item.DropDown && item.DropDown->Selected >= 0)
        item.Value = StoreStringValue(item.DropDown->Lines[static_cast<std::size_t>(item.DropDown->Selected)]);
      else if (!item.DropDown)
        item.Value = StoreStringValue(item.Text);
    }
  }
  return true;
}

// Members are shifted along with their group, as their rectangles are not relative to it. Items
// that cannot be bound are left out of the group and added to the caller's count, at any depth.
void PlaceObject(TDrawingObject& o, int16_t window, int32_t& skipped) {
  MoveRect(o.Rect);
  o.Window = window;
  for (TDrawingObject& member : o.Members) PlaceObject(member, window, skipped);
  std::vector<TDiagramTextItem> kept;
  for (TDiagramTextItem& item : o.MemberItems) {
    if (BindPastedItem(item)) kept.push_back(std::move(item));
    else ++skipped;
  }
  o.MemberItems = std::move(kept);
}

}  // namespace

TDiagramClipCopies CopyDiagramSelection(const TDiagramModel& d, int16_t window) {
  TDiagramClipCopies copies;
  for (std::size_t k = 0; k < d.Objects.size(); ++k) {
    const TDrawingObject& o = d.Objects[k];
    if (o.Window != window || !o.Selected) continue;
    if (o.Kind == okFormattedText) {
      copies.Objects.clear();
      copies.FormattedText = static_cast<int32_t>(k);
      return copies;
    }
    copies.Objects.push_back(o);
    // Works on the copy just stored, so the Diagram's own items stay unchanged.
    NameGroupMembers(copies.Objects.back());
  }
  for (const TDiagramTextItem& item : d.TextItems)
    if (item.Window == window && item.Selected) copies.Items.push_back(ItemCopy(item));
  return copies;
}

std::string WriteClipObjects(const std::vector<TDrawingObject>& objects) {
  TByteWriter w;
  WriteList(w, objects, {});
  return w.Bytes();
}

std::string WriteClipItems(const std::vector<TDiagramTextItem>& items) {
  TByteWriter w;
  w.I32(static_cast<int32_t>(items.size()));
  for (const TDiagramTextItem& item : items) WriteItemEntry(w, item);
  return w.Bytes();
}

bool ReadClipObjects(std::string_view block, std::vector<TDrawingObject>& objects) {
  TClipReader reader(block);
  std::vector<TDiagramTextItem> stray;  // a marker has no place at the top
  // A marker followed by items at the top level makes the block invalid. A marker with nothing
  // after it passes, and the paste steps over it.
  return reader.List(objects, stray, 0) && stray.empty();
}

bool ReadClipItems(std::string_view block, std::vector<TDiagramTextItem>& items) {
  TClipReader reader(block);
  const int32_t count = reader.r.I32();
  if (!reader.r.Ok() || count < 0 || static_cast<std::size_t>(count) > reader.r.Remaining() / kTextItemImageSize)
    return false;
  for (int32_t k = 0; k < count; ++k) {
    TDiagramTextItem item;
    if (!reader.Item(item)) return false;
    items.push_back(std::move(item));
  }
  return true;
}

void PutDiagramFormats(const TDiagramClipCopies& copies, platform::ClipboardContent& content) {
  if (!copies.Objects.empty()) content.Blocks[platform::kClipDrawingObjects] = WriteClipObjects(copies.Objects);
  if (!copies.Items.empty()) content.Blocks[platform::kClipDiagramItems] = WriteClipItems(copies.Items);
}

TDiagramPasteResult PasteDiagramFormats(TDiagramModel& d, const platform::ClipboardContent& content, int16_t window) {
  TDiagramPasteResult result;
  const auto objectBlock = content.Blocks.find(platform::kClipDrawingObjects);
  const auto itemBlock = content.Blocks.find(platform::kClipDiagramItems);
  if (objectBlock == content.Blocks.end() && itemBlock == content.Blocks.end()) return result;
  result.Handled = true;
  if (objectBlock != content.Blocks.end()) {
    std::vector<TDrawingObject> objects;
    // The objects were read into a local list, so a damaged block leaves the Diagram untouched,
    // though Handled is already true.
    if (!ReadClipObjects(objectBlock->second, objects)) return result;
    for (TDrawingObject& o : objects) {
      if (o.Kind == okGroupMarker) continue;
      PlaceObject(o, window, result.Skipped);
      o.Selected = 1;
      o.Locked = 0;
      d.Objects.push_back(std::move(o));
      ++result.Objects;
    }
  }
  if (itemBlock != content.Blocks.end()) {
    std::vector<TDiagramTextItem> items;
    ReadClipItems(itemBlock->second, items);  // what was read before a fault is pasted
    for (TDiagramTextItem& item : items) {
      if (!BindPastedItem(item)) {
        ++result.Skipped;
        continue;
      }
      item.Window = window;
      item.Selected = 1;
      item.Pending = 0;
      d.TextItems.push_back(std::move(item));
      ++result.Items;
    }
  }
  if (result.Objects + result.Items > 0) d.DiagramEmpty = false;
  return result;
}

namespace {

// What every object pasted from another program starts as: no border, no
// fill, its own proportions.
TDrawingObject PastedObject(uint8_t kind, int16_t window) {
  TDrawingObject o;
  o.Kind = kind;
  o.LineType = 0;
  o.FillColor = 0;
  o.Window = window;
  o.AspectRatio = 1.0F;
  return o;
}

}  // namespace

void FitPastedPicture(int32_t& width, int32_t& height, int32_t clientWidth, int32_t clientHeight, bool keepSize) {
  // The tighter side decides: 800 by 300 in a client area of 400 by 300 gives max(2, 1) = 2, hence
  // 400 by 150. A client side of zero or less sets no limit.
  const double s = std::max(clientWidth > 0 ? double(width) / clientWidth : 0.0,
                            clientHeight > 0 ? double(height) / clientHeight : 0.0);
  if (s > 1 && !keepSize) {
    width = static_cast<int32_t>(std::lround(width / s));
    height = static_cast<int32_t>(std::lround(height / s));
  }
}

// The size is fitted first and then turned into edges, which are 16-bit: a kept width of 40000
// would end at 40020 and is held to 32767.
TDrawingObject PastedPictureObject(std::string picture, int32_t width, int32_t height, int32_t clientWidth,
                                   int32_t clientHeight, bool keepSize, int16_t window) {
  TDrawingObject o = PastedObject(okPicture, window);
  o.Selected = 1;
  o.Picture = std::move(picture);
  FitPastedPicture(width, height, clientWidth, clientHeight, keepSize);
  // A kept size may be as large as a picture's header says: no int sum.
  o.Rect = {20, 20, static_cast<int16_t>(std::min<int64_t>(int64_t{width} + 20, 32767)),
            static_cast<int16_t>(std::min<int64_t>(int64_t{height} + 20, 32767))};
  return o;
}

std::string ClipboardPlainText(std::string_view rtf) {
  const std::string utf8 = ReadRichText(rtf).PlainText();
  std::string lines;
  lines.reserve(utf8.size());
  static constexpr std::string_view kLineBreak = "\xE2\x80\xA8";  // U+2028
  for (std::size_t k = 0; k < utf8.size(); ++k) {
    if (utf8[k] == '\n') {
      lines += "\r\n";
    } else if (utf8.compare(k, kLineBreak.size(), kLineBreak) == 0) {
      lines += "\r\n";
      // The separator takes three bytes: two are skipped here and the third by the loop.
      k += kLineBreak.size() - 1;
    } else {
      lines += utf8[k];
    }
  }
  // Comes last, because U+2028 has no place in Windows-1252 and would be lost as a line break if
  // it were converted first.
  return UnheldAsQuestionMarks(lines);
}

TDrawingObject PastedTextObject(const std::string& rtf, const std::string& text, int16_t window) {
  TDrawingObject o = PastedObject(okFormattedText, window);
  o.Rect = {20, 20, 400, 200};
  // Rich text wins when both are given; the plain text is used only when there is none.
  o.RichText = rtf.empty() ? WriteRichText(PlainRichText(text)) : rtf;
  return o;
}

}  // namespace kyv
