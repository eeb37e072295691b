// Writes and reads the plots section of the model file, repairing fields of
// older versions.

#include "files/plot_section.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/byte_io.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "files/model_file.h"
#include "files/model_sections.h"
#include "files/read_failure.h"
#include "model/program_units.h"
#include "plots/plot_model.h"
#include "plots/plot_records.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Record sizes of the layout before 5.5.
constexpr std::size_t kOldCurveSize = 180;
constexpr std::size_t kOldTextItemSize = 122;
constexpr std::size_t kOldObjectSize = 67;
// The oldest layouts store 77 bytes instead; ReadPlot picks the length by version.
constexpr std::size_t kOldDescriptorSize = 76;

// Offsets in the curve record.
constexpr int kCurvePoints = 0;
constexpr int kCurveXRef = 2, kCurveYRef = 6;
constexpr int kCurveXMin = 16, kCurveYMin = 26, kCurveXMax = 36, kCurveYMax = 46;
constexpr int kCurveValue = 130;
constexpr int kCurveXErrorFlag = 139, kCurveYErrorFlag = 140;
constexpr int kCurveXErrorRef = 141, kCurveYErrorRef = 145;
constexpr int kCurveSource = 149, kCurveYAxis = 151;
// From offset 180 on, the fields lie past the end of an old 180-byte record. An older layout
// cannot carry them, so RepairCurve has to supply those that matter.
constexpr int kCurveNext = 180, kCurveSourceTable = 184, kCurveSourceEntry = 204;
constexpr int kCurveXAxis = 208;
constexpr int kCurveXStep = 212, kCurveYStep = 222;
constexpr int kCurveXIntervals = 64, kCurveYIntervals = 66;

constexpr int kTextTop = 83, kTextBottom = 87;
constexpr int kTextHandle = 89, kTextCaptionMark = 101;
// The plot's title is stored as one more text item, and this value in the field at offset 101 is
// what tells it from a real one.
constexpr int16_t kCaptionMark = -99;

constexpr int kObjectKind = 0;
constexpr uint8_t kPictureObject = 3;
constexpr int kObjectPictureRef = 111;

// Offsets in the descriptor.
constexpr int kDescSubstance = 12;
constexpr int kDescFirstCurve = 70;

// Stores the low byte first, whatever the byte order of the machine, and needs no alignment. The
// unsigned cast gives negative numbers a defined shift: -2 is stored as FE FF FF FF.
void PutI32At(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
int32_t GetI32At(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

// An error-bar block follows a Parametric-table curve that shows error bars.
bool HasErrorBlock(const uint8_t* record) {
  // Must agree with hasBlock in WritePlot, or the reader loses its place in the file. Call it
  // after RepairCurve, which clears both flags in files before 4.64.
  return GetI16(record + kCurveSource) == 1 && (record[kCurveXErrorFlag] || record[kCurveYErrorFlag]);
}

// Writes exactly n values, since the reader takes its number from the curve's point count. A
// shorter vector is filled up with zeros: 3 values with n = 5 give those 3 and two zeros.
void WriteValues(TByteWriter& w, const std::vector<Extended>& values, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) w.Ext(i < values.size() ? values[i] : 0);
}

// A size below the full record writes only its leading bytes, which is how the older layouts are
// produced from the current records.
void RawRecord(TByteWriter& w, const uint8_t* p, std::size_t size) {
  w.Raw(std::string_view(reinterpret_cast<const char*>(p), size));
}

// Reads `size` bytes into a record of `room` bytes: the surplus of a larger
// stored record is skipped, never copied.
bool ReadRecord(TByteReader& r, uint8_t* record, std::size_t room, int64_t size) {
  // The negative size is ruled out first, because the cast to unsigned would turn it into a huge
  // number.
  if (size < 0 || static_cast<uint64_t>(size) > r.Remaining()) return false;
  std::string_view bytes = r.Raw(static_cast<std::size_t>(size));
  // All the stored bytes have been consumed by now, so the reader stands behind the record even
  // when it was larger than the room. When it was shorter, the rest of the record keeps the zeros
  // the callers put there.
  std::memcpy(record, bytes.data(), std::min<std::size_t>(room, bytes.size()));
  return true;
}

// n extended reals, or in the oldest layouts n 6-byte reals followed by
// n x 4 bytes that carry nothing: 10 bytes a value either way.
bool ReadValues(TByteReader& r, std::vector<Extended>& values, int32_t n, bool sixByte) {
  // Tested before the resize, so a damaged count fails here instead of allocating memory for
  // values the file does not hold.
  if (static_cast<uint64_t>(n) * 10 > r.Remaining()) return false;
  values.resize(n);
  if (sixByte) {
    for (auto& v : values) {
      std::string_view b = r.Raw(6);
      v = GetReal48(reinterpret_cast<const uint8_t*>(b.data()));
    }
    // The unused bytes stand together behind all the reals, not after each one. With n = 3, 18
    // bytes of reals are followed by 12 to skip, 30 in all.
    r.Raw(4 * static_cast<std::size_t>(n));
  } else {
    for (auto& v : values) v = r.Ext();
  }
  return r.Ok();
}

// Writes a length byte and then the text. With at most 30 characters a name takes 31 bytes, so the
// name at 68 ends before the one at 99, and that one ends before the value at 130.
void PutName(uint8_t* p, const std::string& name) {
  const std::string stored = StoredTextWithin(name, 30);
  p[0] = static_cast<uint8_t>(stored.size());
  std::memcpy(p + 1, stored.data(), stored.size());
}

// Brings a stored record up to the current form before it is decoded. The tests build on each
// other: a file of version 3.0 passes through every one of them, in order. `first` is true while
// the plot has no curve yet.
void RepairCurve(uint8_t* p, Extended version, bool first) {
  if (version < 3.2L) {
    PutI16(p + kCurveSource, 1);
    // These files give the variables by number only, X at 60 and Y at 62, so the names come from
    // the current program unit. The unit must therefore have been read before the plots; a number
    // outside its range leaves the name bytes as they are.
    const TProgramUnit* unit = Model.CurrentProgramUnit;
    for (int axis = 0; axis < 2; ++axis) {
      const int16_t v = GetI16(p + (axis ? 62 : 60));
      if (unit && v >= 1 && v <= unit->VariableCount())
        PutName(p + (axis ? 99 : 68), unit->Variable(v).Name);
    }
  }
  if (version < 3.41L) PutI16(p + kCurveYAxis, first ? 1 : 2);
  if (version < 4.04L) PutReal48(p + kCurveValue, -999.9L);
  // With both flags cleared HasErrorBlock is false, so no error-bar block is looked for behind
  // these curves.
  if (version < 4.64L) {
    p[kCurveXErrorFlag] = p[kCurveYErrorFlag] = 0;
    PutI32At(p + kCurveXErrorRef, 0);
    PutI32At(p + kCurveYErrorRef, 0);
  }
  if (version < 4.896L) {
    PutI16(p + 165, 6);
    PutI16(p + 167, 1);
  }
  // Read only now, because the step for files before 3.2 may just have set it.
  const int16_t source = GetI16(p + kCurveSource);
  if (version < 5.5L) {
    // The older files had one table per kind: the curve follows the first.
    const bool linked = (source == 1 || source == 2) && Tables.Display(source).Exists;
    // Tables are numbered from 1 and 0 means no table, as in FindSourceTable.
    PutI32At(p + kCurveSourceTable, linked ? 1 : 0);
    PutI16(p + kCurveXAxis, 1);
    PutI16(p + 210, 0);
    p[268] = 0;
    std::fill(p + 236, p + 268, uint8_t{0});
    std::fill(p + 188, p + 204, uint8_t{0});
  }
  if (version < 6.04L) {
    PutI16(p + kCurveXAxis, 1);
    PutI16(p + 210, 0);
    for (int axis = 0; axis < 2; ++axis) {
      const Extended lo = GetExt(p + (axis ? kCurveYMin : kCurveXMin));
      const Extended hi = GetExt(p + (axis ? kCurveYMax : kCurveXMax));
      const int16_t n = GetI16(p + (axis ? kCurveYIntervals : kCurveXIntervals));
      // The step is derived from the axis range: 0 to 10 with 5 intervals gives 2. Zero intervals
      // give a step of 1 and avoid the division by zero.
      PutExt(p + (axis ? kCurveYStep : kCurveXStep), n == 0 ? 1 : (hi - lo) / n);
    }
  }
}

// The handle and the bytes at 120 and 121 are cleared for every version, the current one included;
// the other fields depend on the version. The title item does not come through here.
void RepairTextItem(uint8_t* p, Extended version) {
  PutI32At(p + kTextHandle, 0);
  p[120] = p[121] = 0;
  if (version < 5.5L) {
    std::fill(p + 122, p + 127, uint8_t{0});
    std::fill(p + 132, p + 152, uint8_t{0});
  }
  if (version < 6.005L) {
    PutI16(p + 130, 0);
    p[127] = 1, p[128] = 1, p[129] = 0;
  }
}

void RepairDescriptor(uint8_t* p, Extended version) {
  if (version < 4.04L) PutI16(p + kDescSubstance, -1);
  if (version < 4.882L) {
    p[75] = 1;
    // Both fields are derived from others in the same record: a 300 at offset 4 gives 350 at 65,
    // while 67 takes the value at offset 2 unchanged.
    PutI16(p + 65, static_cast<int16_t>(GetI16(p + 4) + 50));
    PutI16(p + 67, GetI16(p + 2));
  }
  if (version < 5.182L) std::fill(p + 14, p + 18, uint8_t{0});
  if (version < 5.5L) {
    p[76] = p[77] = p[78] = 0;
    std::fill(p + 334, p + 338, uint8_t{0});
    std::fill(p + 338, p + 354, uint8_t{0});
    PutI16(p + 354, 300);
    PutI16(p + 356, 400);
    std::fill(p + 358, p + 366, uint8_t{0});
    std::fill(p + 366, p + 418, uint8_t{0});
  }
  if (version < 6.04L) PutI16(p + 18, GetI16(p + 20));
}

// The source table of a curve: tab `tab` of the tables of its kind.
TTableEntry* FindSourceTable(int16_t kind, int32_t tab) {
  // Kinds run from 1 to 4 and tabs from 1; anything else, such as the 0 of a curve without a
  // table, finds nothing.
  if (kind < 1 || kind > 4 || tab < 1) return nullptr;
  // There is a single Arrays table, so only tab 1 can name it.
  if (kind == tkArrays) return tab == 1 && Tables.Display(kind).Exists ? Tables.Display(kind).Shown : nullptr;
  auto& list = Tables.List(static_cast<TTableKind>(kind));
  return tab <= static_cast<int32_t>(list.size()) ? list[tab - 1].get() : nullptr;
}

// The reverse of FindSourceTable: turns the curve's table pointer into the position from 1 that
// the file holds, or 0 when there is none. The second table of a list gives 2. It is worked out at
// each save, so it follows the present order of the tables.
int32_t SourceTablePosition(const TPlotCurve& c) {
  // Integral curves go by their stored tab, not by the pointer, and may keep a tab without having
  // a table. A tab past the end of the list is written as 0.
  if (c.TableKind == 4) {
    const auto& list = Tables.List(tkIntegral);
    return c.TableTab <= static_cast<int32_t>(list.size()) ? c.TableTab : 0;
  }
  if (!c.SourceTable || c.TableKind < 1 || c.TableKind > 3) return 0;
  if (c.TableKind == tkArrays) return 1;
  const auto& list = Tables.List(static_cast<TTableKind>(c.TableKind));
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == c.SourceTable) return static_cast<int32_t>(i + 1);
  return 0;
}

bool ReadTextItems(TByteReader& r, TMPR& plot, Extended version, bool current, bool oldest) {
  const int32_t texts = r.I16();
  const int64_t textSize = current ? kPlotTextItemSize : static_cast<int64_t>(kOldTextItemSize);
  // The count is checked against the bytes left before any item is read: 10 old items need 1220
  // bytes.
  if (!r.Ok() || texts < 0 || texts * textSize > static_cast<int64_t>(r.Remaining())) return FailRead();
  for (int32_t j = 1; j <= texts; ++j) {
    std::array<uint8_t, kPlotTextItemSize> item{};
    if (!ReadRecord(r, item.data(), item.size(), textSize)) return FailRead();
    // The title is taken out of the list here, so TextItems holds only real items and WritePlot
    // can add the title again without doubling it.
    if (GetI16(item.data() + kTextCaptionMark) == kCaptionMark) {
      plot.Title = DecodePlotTextItem(item.data()).Text;
      continue;
    }
    RepairTextItem(item.data(), version);
    // The oldest files get positions assigned here. The first three items take fixed places; later
    // ones are staggered by 25, so the fourth stands at left 200, top 160.
    if (oldest) {
      PutI16(item.data() + 105, 12);
      PutI16(item.data() + 103, 1);
      PutI16(item.data() + 113, 1);
      static const int16_t kPlaces[3][2] = {{240, 280}, {40, 140}, {440, 140}};
      const int16_t left = j <= 3 ? kPlaces[j - 1][0] : static_cast<int16_t>(25 * j + 100);
      const int16_t top = j <= 3 ? kPlaces[j - 1][1] : static_cast<int16_t>(25 * j + 60);
      PutI16(item.data() + 81, left);
      PutI16(item.data() + kTextTop, top);
      PutI16(item.data() + 85, 999);
      PutI16(item.data() + kTextBottom, 999);
    }
    plot.TextItems.push_back(DecodePlotTextItem(item.data()));
  }
  return true;
}

bool ReadObjects(TByteReader& r, TMPR& plot, Extended version, bool current) {
  const int32_t objects = r.I16();
  const int64_t objectSize = current ? kDrawingObjectSize : static_cast<int64_t>(kOldObjectSize);
  // This covers the fixed records only. The bytes of each picture are checked against what is left
  // when its length is read.
  if (!r.Ok() || objects < 0 || objects * objectSize > static_cast<int64_t>(r.Remaining()))
    return FailRead();
  for (int32_t k = 0; k < objects; ++k) {
    std::array<uint8_t, kDrawingObjectSize> image{};
    uint8_t* p = image.data();
    if (!ReadRecord(r, p, image.size(), objectSize)) return FailRead();
    std::string picture;
    // The length and the bytes of a picture follow its own record directly, so they must be
    // consumed before the next object is read.
    if (p[kObjectKind] == kPictureObject) {
      const int32_t m = r.I32();
      if (!r.Ok() || m < 0 || static_cast<uint64_t>(m) > r.Remaining()) return FailRead();
      picture.assign(r.Raw(m));
    }
    if (p[kObjectKind] == 0) {
      if (version < 5.014L) {
        PutI16(p + 59, 3);
        p[56] = 1;
      } else if (GetI16(p + 59) < 1 || GetI16(p + 59) > 10) {
        PutI16(p + 59, 3);
      }
    }
    // These fields lie past the 67 bytes of an old object record. All start at zero except the
    // float at 95, which starts at 1.
    if (version < 5.5L) {
      std::fill(p + 75, p + 83, uint8_t{0});
      for (int at : {83, 87, 91, 99, 103}) PutI32At(p + at, 0);
      const float one = 1.0f;
      std::memcpy(p + 95, &one, 4);
    }
    TDrawingObject object;
    ReadDrawingObjectRecord(p, object);
    if (object.LineType == 0) object.LineType = 1;
    object.Picture = std::move(picture);
    // The size comes from the bytes actually read, not from the record, and is taken from the
    // object because `picture` has been moved from.
    object.PictureSize = static_cast<int32_t>(object.Picture.size());
    plot.Objects.push_back(std::move(object));
  }
  return true;
}

// Reads one plot in file order: curves with their values and error-bar blocks, text items, drawing
// objects, descriptor. Each part starts where the last one ended, so a wrong size anywhere upsets
// all that follows. The plot joins PlotList only at the very end; a failure before that drops it
// whole.
bool ReadPlot(TByteReader& r, Extended version, bool letterHeader) {
  const bool current = version >= 5.5L;
  const bool oldest = version < 3.9L || !letterHeader;
  const bool sixByte = version < 3.91L || !letterHeader;
  // Counts records, not curves: an error-bar block counts as one too.
  const int32_t count = r.I16();
  if (!r.Ok() || count < 0) return FailRead();
  auto plot = std::make_unique<TMPR>();

  int64_t size = version < 3.0L ? 509 : static_cast<int64_t>(kOldCurveSize);
  int32_t taken = 0;
  // A count of 3 may be one curve with error bars and one without: `taken` goes to 2 after the
  // first and to 3 after the second, leaving two curves.
  while (taken < count) {
    std::array<uint8_t, kPlotCurveSize> image{};
    uint8_t* p = image.data();
    if (current) {
      size = r.I32();
      if (!r.Ok() || size != kPlotCurveSize) return FailRead();
    }
    if (!ReadRecord(r, p, kPlotCurveSize, size)) return FailRead();
    RepairCurve(p, version, plot->Curves.empty());
    const int32_t n = GetI16(p + kCurvePoints);
    // The point count sets how many values are read next, so it is bounded before use.
    if (n < 0 || n > kMaxCurvePoints) return FailRead();
    TPlotCurve curve = DecodePlotCurve(p);
    if (!ReadValues(r, curve.X, n, sixByte) || !ReadValues(r, curve.Y, n, sixByte))
      return FailRead();
    ++taken;
    if (HasErrorBlock(p)) {
      // The block opens with a repeat of the curve record, without a size in front even in the
      // current layout. Its contents are not needed, but its bytes must be passed over to reach
      // the error values.
      std::vector<uint8_t> discarded(std::max<int64_t>(size, 0));
      if (!ReadRecord(r, discarded.data(), discarded.size(), size)) return FailRead();
      std::vector<Extended> xe, ye;
      // Six-byte reals are not expected here: they belong to layouts before 3.91, while blocks are
      // read only from 4.64 on.
      if (!ReadValues(r, xe, n, false) || !ReadValues(r, ye, n, false)) return FailRead();
      // The block holds values for both axes even if only one has error bars. Those of an axis
      // whose reference is 0 are read and dropped.
      if (GetI32At(p + kCurveXErrorRef) != 0) curve.XErrors = std::move(xe);
      if (GetI32At(p + kCurveYErrorRef) != 0) curve.YErrors = std::move(ye);
      ++taken;
    }
    curve.SourceTable = FindSourceTable(curve.TableKind, curve.TableTab);
    // The tab of a table that was not found is cleared, so that it cannot point at some other
    // table later. Integral curves keep theirs, as SourceTablePosition goes by it.
    if (!curve.SourceTable && curve.TableKind != 4) curve.TableTab = 0;
    plot->Curves.push_back(std::move(curve));
  }
  // The curves read so far are discarded with the plot. The result is still true, so the caller
  // does not treat this as a failed read.
  if (version < 3.0L) {
    ShowMessageBox(GetMessageText(kMsgOldPlotNotRead), 0, true);
    return true;
  }
  // A plot without curves says so by its count alone in the older layouts;
  // the current one writes the rest of it too, which is read and dropped.
  if (count == 0 && !current) return true;

  if (!ReadTextItems(r, *plot, version, current, oldest)) return false;
  if (version >= 4.015L && !ReadObjects(r, *plot, version, current)) return false;

  int64_t descriptorSize = oldest ? 77 : static_cast<int64_t>(kOldDescriptorSize);
  if (current) descriptorSize = r.I32();
  std::array<uint8_t, kPlotDescriptorSize> descriptor{};
  if (!ReadRecord(r, descriptor.data(), descriptor.size(), descriptorSize)) return FailRead();
  RepairDescriptor(descriptor.data(), version);
  plot->Descriptor = DecodePlotDescriptor(descriptor.data());
  const TSmallRect& rect = plot->Descriptor.PlotRect;
  plot->Frame = {rect.Left, rect.Right, rect.Bottom, rect.Top};
  plot->SavedRight = rect.Right;
  plot->SavedBottom = rect.Bottom;
  // A plot without curves has now been read to its end and is left out of PlotList.
  if (count == 0) return true;

  if (version < 5.5L && plot->Title.empty() && !plot->Curves.empty()) {
    const TPlotCurve& c = plot->Curves.front();
    if (c.TableKind > 0) plot->Title = c.YName + " vs " + c.XName;
  }
  // Done before the move below, which leaves `plot` empty; after it the plot is reached through
  // the list. Its number is its position from 1.
  ShareAxisScales(*plot);
  Plots.PlotList.push_back(std::move(plot));
  Plots.PlotList.back()->PlotNumber = static_cast<int32_t>(Plots.PlotList.size());
  return true;
}

int16_t Renumbered(int16_t v, const std::vector<int16_t>& renumber) {
  return static_cast<int16_t>(RenumberedVariable(v, renumber));
}

// Parametric and Integral curves name their columns by variable number;
// Lookup and Arrays curves, and property plots, by position.
void RenumberCurve(TPlotCurve& c, const std::vector<int16_t>& renumber) {
  if (renumber.empty() || (c.TableKind != tkParametric && c.TableKind != tkIntegral)) return;
  c.XColumn = Renumbered(c.XColumn, renumber);
  c.YColumn = Renumbered(c.YColumn, renumber);
  // A surface of 2-D block data stores 1 in its z and colour columns: no variable.
  const bool block = c.Kind == kSurfacePlot && c.ZColumn == 1 && c.XName == "X" && c.YName == "Y" && c.ZName == "Z";
  // Without this return the 1 would be taken for variable 1 and replaced by its new number, or by
  // 0 if that variable is dropped.
  if (block) return;
  c.ZColumn = Renumbered(c.ZColumn, renumber);
  c.Reserved232 = Renumbered(c.Reserved232, renumber);
}

}  // namespace

// Writes the parts in the order ReadPlot takes them, so the two must be changed together. Curves
// and linked text items are altered in copies only: a save that renumbers leaves the plot in
// memory as it was.
void WritePlot(TByteWriter& w, const TMPR& plot, bool olderLayout, const std::vector<int16_t>& renumber) {
  const std::size_t curveSize = olderLayout ? kOldCurveSize : kPlotCurveSize;
  const std::size_t textSize = olderLayout ? kOldTextItemSize : kPlotTextItemSize;
  auto hasBlock = [](const TPlotCurve& c) { return c.TableKind == 1 && (c.XErrorBars || c.YErrorBars); };
  int64_t count = 0;
  // Two curves, one of them with error bars, give 3.
  for (const auto& c : plot.Curves) count += hasBlock(c) ? 2 : 1;
  const std::string name = "plot " + plot.Title;
  // Said at the save with the model's names too long for their fields.
  for (std::string& cut : PlotTextsCut(plot)) ModelFile.NamesLeftOut.push_back(std::move(cut));
  w.Count16(count, "the number of curves and error-bar blocks of " + name);
  // The reader of the older layouts stops after a count of 0, so nothing more may be written.
  if (count == 0 && olderLayout) return;
  for (std::size_t i = 0; i < plot.Curves.size(); ++i) {
    TPlotCurve c = plot.Curves[i];
    // The reader takes no curve longer than this.
    if (c.PointCount() > kMaxCurvePoints)
      w.NoteOverflow("the number of points of a curve of " + name, c.PointCount(), kMaxCurvePoints);
    // The table position and the new column numbers must be in place before the record is encoded.
    c.TableTab = SourceTablePosition(c);
    RenumberCurve(c, renumber);
    std::array<uint8_t, kPlotCurveSize> record{};
    uint8_t* p = record.data();
    EncodePlotCurve(c, p);
    const std::size_t n = static_cast<std::size_t>(c.PointCount());
    // 1 for each curve that has another after it, 0 for the last. The older layout cuts the record
    // off before this field.
    PutI32At(p + kCurveNext, i + 1 < plot.Curves.size() ? 1 : 0);
    if (!olderLayout) w.I32(kPlotCurveSize);
    RawRecord(w, p, curveSize);
    WriteValues(w, c.X, n);
    WriteValues(w, c.Y, n);
    if (hasBlock(c)) {
      // The block's record is the curve's own except for three fields; the one at 153 holds the
      // curve number negated, so curve 2 gives -2.
      std::array<uint8_t, kPlotCurveSize> copy = record;
      PutI16(copy.data() + 169, 0);
      PutI16(copy.data() + 171, 0);
      PutI16(copy.data() + 153, static_cast<int16_t>(-c.CurveNumber));
      RawRecord(w, copy.data(), curveSize);
      // An axis without error values still takes n places, filled with zeros by WriteValues.
      WriteValues(w, c.XErrors, n);
      WriteValues(w, c.YErrors, n);
    }
  }
  // The extra one is the title, written after the items even when it is empty.
  w.Count16(static_cast<int64_t>(plot.TextItems.size()) + 1, "the number of text items of " + name);
  std::array<uint8_t, kPlotTextItemSize> image{};
  for (const auto& item : plot.TextItems) {
    TPlotTextItem written = item;
    written.LinkedVariable = Renumbered(item.LinkedVariable, renumber);
    EncodePlotTextItem(written, image.data());
    RawRecord(w, image.data(), textSize);
  }
  TPlotTextItem title;
  title.Text = plot.Title;
  title.LegendCurve = kCaptionMark;
  title.FontSize = title.ShowName = title.ShowUnits = 0;
  EncodePlotTextItem(title, image.data());
  RawRecord(w, image.data(), textSize);
  w.Count16(static_cast<int64_t>(plot.Objects.size()), "the number of drawing objects of " + name);
  for (const auto& object : plot.Objects) {
    std::array<uint8_t, kDrawingObjectSize> record = DrawingObjectRecord(object);
    const bool picture = object.Kind == kPictureObject;
    // Pointers of the writer mean nothing to a reader: only whether they were set.
    for (int at : {99, 103}) PutI32At(record.data() + at, 0);
    PutI32At(record.data() + 107, picture ? static_cast<int32_t>(object.Picture.size()) : 0);
    PutI32At(record.data() + kObjectPictureRef, picture && !object.Picture.empty() ? 1 : 0);
    // The older layout keeps the first 67 bytes of the record, but the picture's length and bytes
    // follow in either layout.
    RawRecord(w, record.data(), olderLayout ? kOldObjectSize : record.size());
    if (picture) {
      w.I32(static_cast<int32_t>(object.Picture.size()));
      w.Raw(object.Picture);
    }
  }
  std::array<uint8_t, kPlotDescriptorSize> descriptor{};
  EncodePlotDescriptor(plot.Descriptor, !plot.Curves.empty(), descriptor.data());
  // The older layout has no size in front of the descriptor; its reader relies on the fixed 76
  // bytes.
  if (olderLayout) {
    RawRecord(w, descriptor.data(), kOldDescriptorSize);
    return;
  }
  w.I32(kPlotDescriptorSize);
  RawRecord(w, descriptor.data(), descriptor.size());
}

void WritePlots(TByteWriter& w, bool olderLayout, const std::vector<int16_t>& renumber) {
  // Runs before the list is counted, so that whatever it changes there is included in both the
  // count and the plots written.
  if (StorePlotWorkingCopy) StorePlotWorkingCopy();
  w.Count16(static_cast<int64_t>(Plots.PlotList.size()), "the number of plots");
  for (const auto& plot : Plots.PlotList) WritePlot(w, *plot, olderLayout, renumber);
}

bool ReadPlots(TByteReader& r, Extended version, bool letterHeader) {
  Plots.PlotList.clear();
  // Clearing the list destroys its plots, so a pointer to one of them must not be kept.
  Plots.CurrentPlot = nullptr;
  // The oldest layouts hold a single plot with no count in front of it.
  if (version < 3.9L || !letterHeader) return ReadPlot(r, version, letterHeader);
  const int32_t count = r.I16();
  if (!r.Ok() || count < 0) return FailRead();
  for (int32_t p = 0; p < count; ++p)
    if (!ReadPlot(r, version, letterHeader)) return false;
  return true;
}

bool ReadPlotsChecked(TByteReader& r, Extended version, bool letterHeader,
                      const std::string& fileName) {
  Plots.PlotList.clear();
  Plots.CurrentPlot = nullptr;
  // The single plot of the oldest layouts is read without the handling of damaged plots below.
  if (version < 3.9L || !letterHeader) return ReadPlot(r, version, letterHeader);
  const int32_t count = r.I16();
  if (!r.Ok() || count < 0) return FailRead();
  for (int32_t p = 1; p <= count; ++p) {
    // Clears what an earlier step may have left, so that an error found after the read belongs to
    // this plot.
    ClearError();
    // A plot passes only if it was read and raised no error. One that was read but raised an error
    // may already be in the list, and stays there.
    if (ReadPlot(r, version, letterHeader) && Err.CalcErrorCode == 0) continue;
    // A damaged plot ends the section: the plots read so far stay, and the
    // first of them is shown.
    SetError(kErrReadFailed, "", "plot " + std::to_string(p) + " in " + TextFromPath(fileName));
    Plots.CurrentPlotNumber = 0;
    Plots.CurrentPlot = Plots.PlotList.empty() ? nullptr : Plots.PlotList.front().get();
    return ShowReadFailure(kErrReadFailed, GetMessageText(kErrReadFailed), 4, false);
  }
  return true;
}

}  // namespace kyv
