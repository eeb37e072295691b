// Plays WMF and EMF pictures from model files and the clipboard onto a
// QPainter, checking every record against the bytes that remain.

#include "platform/qt/metafile_player.h"

#include <QBrush>
#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <vector>

namespace kyv {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr uint32_t kEmfSignature = 0x464D4520u;  // " EMF"
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kWmfHeaderSize = 18;
// Reaches just past the last header field ReadEmfHeader takes, the four bytes at 84.
constexpr std::size_t kEmfMinHeader = 88;
// Bounds on what a file may ask the player to keep.
constexpr std::size_t kMaxObjects = 65536;
constexpr std::size_t kMaxSavedStates = 256;
constexpr int kMaxBitmapSide = 16384;

// Little-endian reads within one block; a read past its end gives zero and
// clears ok.
class TBlock {
 public:
  TBlock(const uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  // Compares by subtraction, after checking `at`, so that a huge offset or count from a file
  // cannot wrap round and pass. A count of zero exactly at the end is allowed.
  bool Has(std::size_t at, std::size_t count) const { return at <= n_ && count <= n_ - at; }
  uint8_t U8(std::size_t at) {
    if (!Has(at, 1)) return Fail();
    return p_[at];
  }
  uint16_t U16(std::size_t at) {
    if (!Has(at, 2)) return Fail();
    return static_cast<uint16_t>(p_[at] | (p_[at + 1] << 8));
  }
  int16_t I16(std::size_t at) { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(std::size_t at) {
    if (!Has(at, 4)) return Fail();
    return static_cast<uint32_t>(p_[at]) | (static_cast<uint32_t>(p_[at + 1]) << 8) |
           (static_cast<uint32_t>(p_[at + 2]) << 16) | (static_cast<uint32_t>(p_[at + 3]) << 24);
  }
  int32_t I32(std::size_t at) { return static_cast<int32_t>(U32(at)); }
  const uint8_t* Data() const { return p_; }
  std::size_t Size() const { return n_; }
  // Once cleared, the flag stays cleared for this block, so a caller may make several reads and
  // check once afterwards. A block that probes past the end should not be reused for an unrelated
  // check.
  bool Ok() const { return ok_; }

 private:
  uint8_t Fail() {
    ok_ = false;
    return 0;
  }
  const uint8_t* p_;
  std::size_t n_;
  bool ok_ = true;
};

TBlock Whole(std::string_view bytes) {
  return TBlock(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

QColor ColorRef(uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// ---- Framing ------------------------------------------------------------

std::size_t WmfRecordsStart(TBlock& b) {
  std::size_t at = b.U32(0) == kPlaceableKey ? kPlaceableSize : 0;
  const uint16_t headerWords = b.U16(at + 2);
  if (!b.Ok() || headerWords < kWmfHeaderSize / 2) return 0;
  at += std::size_t{headerWords} * 2;
  return b.Has(at, 0) ? at : 0;
}

// Walks the records without drawing. A length counts 16-bit words and includes the record's own
// six bytes of length and function, hence the minimum of 3, which also makes each step move
// forward. Ending exactly at the last byte without an end record is accepted; a stray tail too
// short for a record is not.
bool WmfFramingSound(std::string_view bytes) {
  TBlock b = Whole(bytes);
  std::size_t at = WmfRecordsStart(b);
  if (at == 0) return false;
  while (at < b.Size()) {
    const uint32_t words = b.U32(at);
    const uint16_t function = b.U16(at + 4);
    if (!b.Ok() || words < 3 || words > (b.Size() - at) / 2) return false;
    if (function == 0) return true;  // the end record
    at += std::size_t{words} * 2;
  }
  return true;
}

// The EMF counterpart of WmfFramingSound: lengths are in bytes, cover the eight bytes of type and
// size, and must be multiples of 4. The walk begins after the header record, whose stated size may
// exceed the minimum.
bool EmfFramingSound(std::string_view bytes) {
  TBlock b = Whole(bytes);
  const uint32_t headerSize = b.U32(4);
  if (!b.Ok() || headerSize < kEmfMinHeader || headerSize > b.Size()) return false;
  std::size_t at = headerSize;
  while (at < b.Size()) {
    const uint32_t type = b.U32(at);
    const uint32_t size = b.U32(at + 4);
    if (!b.Ok() || size < 8 || size % 4 != 0 || size > b.Size() - at) return false;
    if (type == 14) return true;  // EMR_EOF
    at += size;
  }
  return true;
}

// ---- Device-independent bitmaps -------------------------------------------

// Decodes a DIB (info header, colour table, bits) by giving it the file
// header of a BMP file; the sizes it claims are checked first. Qt takes a
// pixel's colour from the table without looking at the table's length, so a
// table shorter than the bit count needs is completed with black entries
// before Qt sees it.
QImage DecodeDib(const uint8_t* info, std::size_t infoSize, const uint8_t* bits,
                 std::size_t bitsSize) {
  TBlock h(info, infoSize);
  const uint32_t headerSize = h.U32(0);
  if (!h.Ok() || headerSize < 12 || headerSize > infoSize) return {};
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  // The 12-byte header holds 16-bit sizes and no compression or colour count, so those two stay 0.
  // For the longer headers each later field is read only when the stated header size covers it.
  if (headerSize == 12) {
    width = h.U16(4);
    height = h.I16(6);
    bitCount = h.U16(10);
  } else {
    if (headerSize < 16) return {};
    width = h.I32(4);
    height = h.I32(8);
    bitCount = h.U16(14);
    compression = headerSize >= 20 ? h.U32(16) : 0;
    colorsUsed = headerSize >= 36 ? h.U32(32) : 0;
  }
  // The height may be negative, which marks rows stored from the top down, so only its magnitude
  // is limited. It is widened before abs because the smallest 32-bit value has no positive
  // counterpart.
  if (!h.Ok() || width <= 0 || width > kMaxBitmapSide || height == 0 ||
      std::abs(static_cast<int64_t>(height)) > kMaxBitmapSide)
    return {};
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32)
    return {};
  if (compression == 0 || compression == 3) {  // uncompressed rows must all be there
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which round up to 128, or
    // 16 bytes. Other compressions have no fixed row length and are not measured here.
    const uint64_t row = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
    if (row * static_cast<uint64_t>(std::abs(static_cast<int64_t>(height))) > bitsSize) return {};
  }
  // The header, the three colour masks that follow a 40-byte header of a
  // bit-field bitmap, then the colour table.
  const std::size_t masks = headerSize == 40 && compression == 3 ? 12 : 0;
  if (masks > infoSize - headerSize) return {};
  std::string dib(reinterpret_cast<const char*>(info), headerSize + masks);
  // The table is rebuilt at its full length: 16 entries for 4 bits, so a picture that brings 5
  // gets 11 black ones added. Entries take 3 bytes after a 12-byte header and 4 after the others.
  // The count given is limited by the bytes present, by the header's own colour count and by the
  // full length.
  if (bitCount <= 8) {
    const std::size_t entry = headerSize == 12 ? 3 : 4;
    const std::size_t needed = std::size_t{1} << bitCount;
    std::size_t given = (infoSize - headerSize - masks) / entry;
    if (colorsUsed != 0) given = std::min<std::size_t>(given, colorsUsed);
    given = std::min(given, needed);
    dib.append(reinterpret_cast<const char*>(info) + headerSize + masks, given * entry);
    dib.append((needed - given) * entry, '\0');
    if (headerSize >= 36) {  // the table is now whole: its length is the bit count's
      // Clears the colour count at offset 32, where zero means the full table for the bit count.
      // Left at the old number, it would disagree with the entries just added.
      for (int k = 0; k < 4; ++k) dib[32 + k] = '\0';
    }
  }
  std::string file(14, '\0');
  // The pixel offset counts the file header, the info header, the masks and the completed table:
  // for 8 bits and a 40-byte header, 14 + 40 + 1024 = 1078. It has to be worked out after the
  // table is filled up, or the decoder would start reading pixels inside the table.
  const uint32_t offset = static_cast<uint32_t>(14 + dib.size());
  const auto total = static_cast<uint32_t>(14 + dib.size() + bitsSize);
  file[0] = 'B';
  file[1] = 'M';
  for (int k = 0; k < 4; ++k) {
    file[2 + k] = static_cast<char>((total >> (8 * k)) & 0xFF);
    file[10 + k] = static_cast<char>((offset >> (8 * k)) & 0xFF);
  }
  file += dib;
  file.append(reinterpret_cast<const char*>(bits), bitsSize);
  QImage image;
  image.loadFromData(reinterpret_cast<const uchar*>(file.data()), static_cast<int>(file.size()),
                     "BMP");
  return image;
}

// ---- The drawing state ----------------------------------------------------

enum TObjectType { otNone, otPen, otBrush, otFont, otOther };

// One entry of the object table. Type tells which of the other fields count; otNone marks a free
// slot, and otOther holds a slot for an object that is never drawn with.
struct TGdiObject {
  TObjectType Type = otNone;
  QPen Pen;
  QBrush Brush;
  double FontHeight = 0;  // logical units; negative: character height
  QFont Font;
  double Escapement = 0;  // tenths of a degree
};

// Everything a save record keeps and a restore record brings back, including the mapping and the
// current position. Objects are held here by value, so deleting one from the table while it is
// selected does not change what is drawn.
struct TDcState {
  QPen Pen{QColor(Qt::black), 0};
  QBrush Brush{QColor(Qt::white)};
  TGdiObject Font;
  QColor TextColor{Qt::black};
  QColor BackColor{Qt::white};
  bool OpaqueBack = true;
  uint32_t TextAlign = 0;
  Qt::FillRule FillRule = Qt::OddEvenFill;
  int MapMode = 1;
  QPointF WindowOrg{0, 0}, WindowExt{1, 1}, ViewportOrg{0, 0}, ViewportExt{1, 1};
  QPointF Current{0, 0};
};

// Carries out drawing records for both formats. The play loops set plain values directly through
// State(), and go through the methods for objects, saved states and drawing. The painter is
// borrowed and must outlive the player.
class TPlayer {
 public:
  // The painter's transform is read once, here, because later drawing replaces it; a caller must
  // have set its own transform before making the player.
  TPlayer(QPainter& painter, QTransform base, double deviceMm)
      : painter_(painter), base_(base), outer_(painter.transform()) {
    deviceMm_ = deviceMm;
    state_.Font.Type = otFont;
    state_.Font.FontHeight = -12;
  }

  // Logical coordinates to the reference device, then the base transform.
  QTransform Mapping() const {
    const TDcState& s = state_;
    double sx = 1;
    double sy = 1;
    switch (s.MapMode) {
      case 7:  // isotropic
      case 8:  // anisotropic
        // An extent of zero would divide by zero, so that axis keeps a scale of 1.
        sx = s.WindowExt.x() != 0 ? s.ViewportExt.x() / s.WindowExt.x() : 1;
        sy = s.WindowExt.y() != 0 ? s.ViewportExt.y() / s.WindowExt.y() : 1;
        if (s.MapMode == 7) {
          // Both axes take the smaller magnitude but keep their own signs, so a flipped axis stays
          // flipped: scales of 2 and -1 become 1 and -1.
          const double m = std::min(std::abs(sx), std::abs(sy));
          sx = sx < 0 ? -m : m;
          sy = sy < 0 ? -m : m;
        }
        break;
      // The fixed metric modes turn a unit's length into device pixels and let y grow upwards.
      // With 25.4 / 96 mm to a pixel, one unit of 0.1 mm is about 0.38 pixel.
      case 2: sx = 0.1 / deviceMm_; sy = -sx; break;     // 0.1 mm
      case 3: sx = 0.01 / deviceMm_; sy = -sx; break;    // 0.01 mm
      case 4: sx = 0.254 / deviceMm_; sy = -sx; break;   // 0.01 inch
      case 5: sx = 0.0254 / deviceMm_; sy = -sx; break;  // 0.001 inch
      // A unit is 1/1440 inch, so on a device of 96 pixels to the inch 1440 units make 96 pixels.
      case 6: sx = 25.4 / 1440 / deviceMm_; sy = -sx; break;
      default: break;
    }
    // The offsets put the window origin on the viewport origin: a point equal to WindowOrg maps to
    // ViewportOrg whatever the scale. In QTransform products the left factor acts first, so `t`
    // comes before the base.
    QTransform t(sx, 0, 0, sy, s.ViewportOrg.x() - s.WindowOrg.x() * sx,
                 s.ViewportOrg.y() - s.WindowOrg.y() * sy);
    return t * base_;
  }

  void Apply() { painter_.setTransform(Mapping() * outer_); }

  // A width of 0 or 1, and a negative one after clamping, becomes a cosmetic pen that stays one
  // pixel wide however the picture is scaled. Wider pens scale with the drawing. The line style is
  // in the low four bits; values not listed give a solid line.
  QPen MakePen(uint32_t style, double width, uint32_t color) {
    QPen pen(ColorRef(color));
    width = std::clamp(width, 0.0, 4096.0);
    pen.setWidthF(width);
    pen.setCosmetic(width <= 1);
    if (width <= 1) pen.setWidthF(1);
    switch (style & 0x0F) {
      case 1: pen.setStyle(Qt::DashLine); break;
      case 2: pen.setStyle(Qt::DotLine); break;
      case 3: pen.setStyle(Qt::DashDotLine); break;
      case 4: pen.setStyle(Qt::DashDotDotLine); break;
      case 5: pen.setStyle(Qt::NoPen); break;
      default: pen.setStyle(Qt::SolidLine); break;
    }
    return pen;
  }

  // Style 1 paints nothing and style 2 is hatched; the rest are treated as solid, and so is a
  // hatch number outside the six known ones.
  static QBrush MakeBrush(uint32_t style, uint32_t color, uint32_t hatch) {
    if (style == 1) return QBrush(Qt::NoBrush);
    if (style == 2) {
      static const Qt::BrushStyle kHatches[6] = {Qt::HorPattern,   Qt::VerPattern,
                                                 Qt::FDiagPattern, Qt::BDiagPattern,
                                                 Qt::CrossPattern, Qt::DiagCrossPattern};
      return QBrush(ColorRef(color), hatch < 6 ? kHatches[hatch] : Qt::SolidPattern);
    }
    return QBrush(ColorRef(color));
  }

  // Keeps the height apart from the QFont, because the pixel size depends on the mapping in force
  // when text is drawn; Text sets it then. Height 0 takes the default of -12, and weights from 600
  // up count as bold.
  static TGdiObject MakeFont(double height, double escapement, int weight, bool italic,
                             bool underline, bool strikeOut, const QString& face) {
    TGdiObject f;
    f.Type = otFont;
    f.FontHeight = height == 0 ? -12 : height;
    f.Escapement = escapement;
    f.Font = QFont(face.isEmpty() ? QStringLiteral("Sans Serif") : face);
    f.Font.setWeight(weight >= 600 ? QFont::Bold : QFont::Normal);
    f.Font.setItalic(italic);
    f.Font.setUnderline(underline);
    f.Font.setStrikeOut(strikeOut);
    return f;
  }

  // Objects: WMF takes the lowest free slot, EMF names its slot. Freed and
  // skipped slots wait in a min-heap (stale entries dropped when met), so a
  // create costs O(log n) however many objects a picture leaves undeleted.
  void Store(std::size_t slot, TGdiObject object) {
    if (slot >= kMaxObjects) return;
    // Slots jumped over become free ones: storing into slot 3 of an empty table queues 0, 1 and 2.
    // Storing over a freed slot leaves its number in the queue, which is why StoreInFreeSlot
    // checks the type before trusting an entry.
    for (std::size_t k = objects_.size(); k < slot; ++k) freeSlots_.push(k);
    if (slot >= objects_.size()) objects_.resize(slot + 1);
    objects_[slot] = std::move(object);
  }
  void StoreInFreeSlot(TGdiObject object) {
    while (!freeSlots_.empty() && objects_[freeSlots_.top()].Type != otNone) freeSlots_.pop();
    if (!freeSlots_.empty()) {
      const std::size_t k = freeSlots_.top();
      freeSlots_.pop();
      objects_[k] = std::move(object);
      return;
    }
    Store(objects_.size(), std::move(object));  // a full table refuses it at once
  }
  // Copies the object into the matching part of the state. An unknown slot, a freed one or a
  // placeholder changes nothing, so the earlier choice stays in force.
  void Select(std::size_t slot) {
    if (slot >= objects_.size()) return;
    const TGdiObject& o = objects_[slot];
    if (o.Type == otPen) state_.Pen = o.Pen;
    if (o.Type == otBrush) state_.Brush = o.Brush;
    if (o.Type == otFont) state_.Font = o;
  }
  // Stock objects need no slot in the table: 0 to 5 are brushes and 6 to 8 are pens. Other numbers
  // leave the state as it is.
  void SelectStock(uint32_t index) {
    switch (index) {
      case 0: state_.Brush = QBrush(Qt::white); break;
      case 1: state_.Brush = QBrush(QColor(192, 192, 192)); break;
      case 2: state_.Brush = QBrush(QColor(128, 128, 128)); break;
      case 3: state_.Brush = QBrush(QColor(64, 64, 64)); break;
      case 4: state_.Brush = QBrush(Qt::black); break;
      case 5: state_.Brush = QBrush(Qt::NoBrush); break;
      case 6: state_.Pen = QPen(QColor(Qt::white), 0); break;
      case 7: state_.Pen = QPen(QColor(Qt::black), 0); break;
      case 8: state_.Pen = QPen(Qt::NoPen); break;
      default: break;
    }
  }
  void Delete(std::size_t slot) {
    // A second delete of the same slot is ignored, so repeated deletes cannot grow the queue with
    // duplicates.
    if (slot >= objects_.size() || objects_[slot].Type == otNone) return;
    objects_[slot] = TGdiObject{};
    freeSlots_.push(slot);
  }

  void Save() {
    // At the limit a save is ignored, which bounds the memory a picture can claim.
    if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
  }
  void Restore(int32_t which) {
    // Negative: relative to the top; positive: the n-th saved state.
    std::size_t keep = 0;
    if (which < 0) {
      // Widened before negating, since the smallest 32-bit value cannot be negated in its own
      // type. With three states saved, -1 restores the third and leaves two, while 1 restores the
      // first and leaves none.
      const auto back = static_cast<std::size_t>(-static_cast<int64_t>(which));
      if (back > saved_.size()) return;
      keep = saved_.size() - back;
    } else {
      if (which == 0 || static_cast<std::size_t>(which) > saved_.size()) return;
      keep = static_cast<std::size_t>(which) - 1;
    }
    state_ = saved_[keep];
    // The restored state and those saved after it are dropped, so the next -1 goes one level
    // further out.
    saved_.resize(keep);
  }

  // The reference stays good through Save and Restore, which copy into and out of the same member.
  TDcState& State() { return state_; }

  template <typename Draw>
  void Shape(const Draw& draw, bool filled) {
    Apply();
    painter_.setPen(state_.Pen);
    painter_.setBrush(filled ? state_.Brush : QBrush(Qt::NoBrush));
    draw(painter_);
  }

  void Polyline(const QPolygonF& points) {
    if (points.size() < 2) return;
    Shape([&](QPainter& p) { p.drawPolyline(points); }, false);
  }
  void Polygon(const QPolygonF& points) {
    if (points.size() < 2) return;
    Shape([&](QPainter& p) { p.drawPolygon(points, state_.FillRule); }, true);
  }
  void PolyPolygon(const std::vector<QPolygonF>& polygons) {
    // All the polygons go into one path, so that the fill rule works across them: under the
    // odd-even rule an inner polygon cuts a hole in the outer one. Drawn one by one, the inner
    // would be filled too.
    QPainterPath path;
    path.setFillRule(state_.FillRule);
    for (const auto& polygon : polygons) path.addPolygon(polygon), path.closeSubpath();
    Shape([&](QPainter& p) { p.drawPath(path); }, true);
  }
  void Rectangle(const QRectF& r) {
    // Normalized because a record may name the corners in either order, which would give a
    // negative width or height.
    Shape([&](QPainter& p) { p.drawRect(r.normalized()); }, true);
  }
  void Ellipse(const QRectF& r) {
    Shape([&](QPainter& p) { p.drawEllipse(r.normalized()); }, true);
  }
  void RoundRect(const QRectF& r, double w, double h) {
    // The record gives the full width and height of the corner ellipse, while Qt wants radii: 20
    // becomes 10.
    Shape([&](QPainter& p) { p.drawRoundedRect(r.normalized(), w / 2, h / 2); }, true);
  }
  void LineTo(const QPointF& to) {
    const QPointF from = state_.Current;
    // The end point becomes the current position, so a run of line records continues from it.
    state_.Current = to;
    Shape([&](QPainter& p) { p.drawLine(from, to); }, false);
  }

  // Text is placed at its mapped point and drawn upright at the mapped size,
  // so a y axis that grows upwards does not turn it over.
  void Text(QPointF at, const QString& text) {
    if (text.isEmpty()) return;
    const QTransform m = Mapping();
    // With this bit set the text starts at the current position, and the point in the record is
    // ignored.
    const bool updateCp = (state_.TextAlign & 1) != 0;
    if (updateCp) at = state_.Current;
    const QPointF device = m.map(at);
    // The length of one logical y unit after mapping; taken as a length, it is positive even where
    // y grows upwards. The caller's transform is left out, since it stays on the painter while the
    // text is drawn.
    const double scale = std::hypot(m.m21(), m.m22());
    const TGdiObject& f = state_.Font;
    QFont font = f.Font;
    const double cell = std::abs(f.FontHeight) * scale;
    // A size read from the file is kept within what a page can show.
    const double pixels = std::clamp(f.FontHeight < 0 ? cell : cell * 0.8, 1.0, 4096.0);
    // A negative height is the character height and is used whole; a positive one is a cell
    // height, of which 0.8 is taken. At a scale of 2, -12 gives 24 pixels and 20 gives 32.
    font.setPixelSize(static_cast<int>(std::lround(pixels)));
    painter_.setTransform(outer_);
    painter_.setFont(font);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    double x = 0;
    // Two bits hold the horizontal alignment: both set centres the text, 2 alone ends it at the
    // point, and 0 starts it there. The centre case is tested against the full mask, as it
    // contains the bit of the right-aligned one.
    const uint32_t horizontal = state_.TextAlign & 6;
    if (horizontal == 6) x = -width / 2;
    else if (horizontal == 2) x = -width;
    // The offset from the given point down to the base line. With an ascent of 10 and a descent of
    // 3 it is 10 when the point is the top, 0 when it is the base line and -3 when it is the
    // bottom.
    double y = metrics.ascent();
    const uint32_t vertical = state_.TextAlign & 24;
    if (vertical == 24) y = 0;
    else if (vertical == 8) y = -metrics.descent();
    painter_.save();
    painter_.translate(device);
    // Escapement counts tenths of a degree counterclockwise and QPainter turns clockwise, hence
    // the sign: 900 becomes -90. The move to the point comes first, so the text turns about it.
    if (f.Escapement != 0) painter_.rotate(-f.Escapement / 10);
    if (state_.OpaqueBack)
      painter_.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), state_.BackColor);
    painter_.setPen(state_.TextColor);
    painter_.drawText(QPointF(x, y), text);
    painter_.restore();
    if (updateCp) {
      // The advance is measured in mapped pixels but the current position is logical, so the new
      // point goes back through the inverse mapping.
      const QTransform inverse = m.inverted();
      state_.Current = inverse.map(device + QPointF(width, 0));
    }
  }

  void Bitmap(const QRectF& dest, const QImage& image, const QRectF& source) {
    if (image.isNull()) return;
    // The target is in logical units and goes through the mapping; the source rectangle is in the
    // image's own pixels.
    Apply();
    painter_.drawImage(dest.normalized(), image, source);
  }

 private:
  QPainter& painter_;
  QTransform base_;
  QTransform outer_;  // the caller's own transform, kept under the picture's
  double deviceMm_ = 25.4 / 96;  // one reference-device pixel in millimetres
  TDcState state_;
  std::vector<TDcState> saved_;
  std::vector<TGdiObject> objects_;
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> freeSlots_;
};

// ---- WMF ------------------------------------------------------------------

QRectF WmfFrame(std::string_view bytes, double* unitsPerInch) {
  TBlock b = Whole(bytes);
  if (b.U32(0) == kPlaceableKey) {
    const double l = b.I16(6), t = b.I16(8), r = b.I16(10), bo = b.I16(12);
    const double inch = b.U16(14);
    if (b.Ok() && inch > 0 && r != l && bo != t) {
      if (unitsPerInch) *unitsPerInch = inch;
      return QRectF(QPointF(l, t), QPointF(r, bo));
    }
  }
  // No placeable header: the window the records set.
  std::size_t at = WmfRecordsStart(b);
  QPointF org(0, 0), ext(0, 0);
  while (at != 0 && at < b.Size()) {
    const uint32_t words = b.U32(at);
    const uint16_t function = b.U16(at + 4);
    if (!b.Ok() || words < 3 || words > (b.Size() - at) / 2 || function == 0) break;
    // WMF stores parameters last first, so y comes before x here and in the records played below.
    if (function == 0x020B) org = QPointF(b.I16(at + 8), b.I16(at + 6));
    if (function == 0x020C) ext = QPointF(b.I16(at + 8), b.I16(at + 6));
    at += std::size_t{words} * 2;
  }
  if (unitsPerInch) *unitsPerInch = 96;
  if (ext.x() == 0 || ext.y() == 0) return {};
  return QRectF(org, QSizeF(ext.x(), ext.y()));
}

QString AnsiText(TBlock& b, std::size_t at, std::size_t count) {
  if (!b.Has(at, count)) return {};
  return QString::fromLatin1(reinterpret_cast<const char*>(b.Data() + at),
                             static_cast<qsizetype>(count));
}

void PlayWmf(QPainter& painter, std::string_view bytes, const QRectF& target) {
  const QRectF frame = WmfFrame(bytes, nullptr);
  if (frame.isEmpty() && frame.width() == 0) return;
  // The frame's logical units map onto the target; the records' own window
  // and viewport then place the drawing inside it.
  const QTransform base = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                          QTransform::fromScale(target.width() / frame.width(),
                                                target.height() / frame.height()) *
                          QTransform::fromTranslate(target.left(), target.top());
  TPlayer player(painter, base, 25.4 / 96);
  // The window extent equals the frame until a record says otherwise, so
  // records drawn in the frame's units land where the frame says.
  TDcState& s0 = player.State();
  // Window and viewport both start as the frame, which makes the mapping the identity. If a record
  // then sets the window extent to 500 in a frame 1000 wide, units count double and the drawing
  // still fills the frame.
  s0.MapMode = 8;
  s0.WindowOrg = s0.ViewportOrg = frame.topLeft();
  s0.WindowExt = s0.ViewportExt = QPointF(frame.width(), frame.height());
  // Until a record places the viewport itself, each window record sets the matching part of the
  // viewport back to the frame.
  bool viewportSet = false;

  TBlock b = Whole(bytes);
  std::size_t at = WmfRecordsStart(b);
  while (at != 0 && at < b.Size()) {
    const uint32_t words = b.U32(at);
    const uint16_t function = b.U16(at + 4);
    if (!b.Ok() || words < 3 || words > (b.Size() - at) / 2 || function == 0) break;
    // A block over this record alone, so a parameter missing from a short record reads as zero
    // instead of as bytes of the next one.
    TBlock r(b.Data() + at, std::size_t{words} * 2);
    const std::size_t p = 6;  // parameters
    TDcState& s = player.State();
    auto point = [&](std::size_t k) { return QPointF(r.I16(k + 2), r.I16(k)); };  // y, x
    auto points = [&](std::size_t from, std::size_t count) {
      QPolygonF polygon;
      // The count is checked against the record before anything is reserved; a false one gives an
      // empty polygon, which the drawing methods skip.
      if (!r.Has(from, count * 4)) return polygon;
      polygon.reserve(static_cast<qsizetype>(count));
      for (std::size_t k = 0; k < count; ++k)
        polygon << QPointF(r.I16(from + 4 * k), r.I16(from + 4 * k + 2));
      return polygon;
    };
    auto box = [&](std::size_t k) {  // bottom, right, top, left
      return QRectF(QPointF(r.I16(k + 6), r.I16(k + 4)), QPointF(r.I16(k + 2), r.I16(k)));
    };
    switch (function) {
      case 0x0103: s.MapMode = r.I16(p); break;
      case 0x020B: s.WindowOrg = point(p); if (!viewportSet) s.ViewportOrg = frame.topLeft(); break;
      case 0x020C: s.WindowExt = point(p); if (!viewportSet) s.ViewportExt = QPointF(frame.width(), frame.height()); break;
      case 0x020D: s.ViewportOrg = point(p); viewportSet = true; break;
      case 0x020E: s.ViewportExt = point(p); viewportSet = true; break;
      case 0x02FA: {  // CREATEPENINDIRECT
        TGdiObject o;
        o.Type = otPen;
        o.Pen = player.MakePen(r.U16(p), r.I16(p + 2), r.U32(p + 6));
        player.StoreInFreeSlot(o);
        break;
      }
      case 0x02FC: {  // CREATEBRUSHINDIRECT
        TGdiObject o;
        o.Type = otBrush;
        o.Brush = TPlayer::MakeBrush(r.U16(p), r.U32(p + 2), r.U16(p + 6));
        player.StoreInFreeSlot(o);
        break;
      }
      case 0x02FB: {  // CREATEFONTINDIRECT
        std::size_t faceEnd = p + 18;
        while (faceEnd < r.Size() && faceEnd < p + 18 + 32 && r.U8(faceEnd) != 0) ++faceEnd;
        player.StoreInFreeSlot(TPlayer::MakeFont(r.I16(p), r.I16(p + 4), r.I16(p + 8),
                                                 r.U8(p + 10) != 0, r.U8(p + 11) != 0,
                                                 r.U8(p + 12) != 0, AnsiText(r, p + 18, faceEnd - p - 18)));
        break;
      }
      case 0x00F7:   // CREATEPALETTE
      case 0x01F9:   // CREATEPATTERNBRUSH
      case 0x0142:   // DIBCREATEPATTERNBRUSH
      case 0x06FF: { // CREATEREGION: slots must still be taken
        TGdiObject o;
        o.Type = otOther;
        player.StoreInFreeSlot(o);
        break;
      }
      case 0x012D: player.Select(r.U16(p)); break;
      case 0x01F0: player.Delete(r.U16(p)); break;
      case 0x0209: s.TextColor = ColorRef(r.U32(p)); break;
      case 0x0201: s.BackColor = ColorRef(r.U32(p)); break;
      case 0x0102: s.OpaqueBack = r.U16(p) == 2; break;
      case 0x012E: s.TextAlign = r.U16(p); break;
      case 0x0106: s.FillRule = r.U16(p) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
      case 0x001E: player.Save(); break;
      case 0x0127: player.Restore(r.I16(p)); break;
      case 0x0214: s.Current = point(p); break;
      case 0x0213: player.LineTo(point(p)); break;
      case 0x0325:
      case 0x0324: {
        // Both records have the same layout, a count and then the points; only the closing and
        // filling differ.
        const std::size_t count = r.U16(p);
        const QPolygonF polygon = points(p + 2, count);
        if (function == 0x0325) player.Polyline(polygon); else player.Polygon(polygon);
        break;
      }
      case 0x0538: {  // POLYPOLYGON
        const std::size_t polygons = r.U16(p);
        if (!r.Has(p + 2, polygons * 2)) break;
        std::vector<QPolygonF> list;
        // All the point counts come first and the points of every polygon follow them. A polygon
        // whose points run past the record ends the list, and those before it are still drawn.
        std::size_t from = p + 2 + polygons * 2;
        for (std::size_t k = 0; k < polygons; ++k) {
          const std::size_t count = r.U16(p + 2 + 2 * k);
          if (!r.Has(from, count * 4)) break;
          list.push_back(points(from, count));
          from += count * 4;
        }
        player.PolyPolygon(list);
        break;
      }
      case 0x041B: player.Rectangle(box(p)); break;
      case 0x0418: player.Ellipse(box(p)); break;
      case 0x061C: player.RoundRect(box(p + 4), r.I16(p + 2), r.I16(p)); break;
      case 0x0521: {  // TEXTOUT
        const std::size_t length = r.U16(p);
        // The string is padded to an even length and its position follows: 5 characters take 6
        // bytes, so y is at p + 8 and x two bytes later.
        const std::size_t after = p + 2 + ((length + 1) & ~std::size_t{1});
        if (!r.Has(p + 2, length) || !r.Has(after, 4)) break;
        player.Text(QPointF(r.I16(after + 2), r.I16(after)), AnsiText(r, p + 2, length));
        break;
      }
      case 0x0A32: {  // EXTTEXTOUT
        const QPointF at0(r.I16(p + 2), r.I16(p));
        const std::size_t length = r.U16(p + 4);
        const uint16_t options = r.U16(p + 6);
        // When either option bit is set, a rectangle of 8 bytes stands between the options and the
        // string and has to be stepped over.
        const std::size_t text = p + 8 + ((options & 6) != 0 ? 8 : 0);
        if (!r.Has(text, length)) break;
        player.Text(at0, AnsiText(r, text, length));
        break;
      }
      case 0x0F43: {  // STRETCHDIB
        const QRectF source(r.I16(p + 12), r.I16(p + 10), r.I16(p + 8), r.I16(p + 6));
        const QRectF dest(r.I16(p + 20), r.I16(p + 18), r.I16(p + 16), r.I16(p + 14));
        const std::size_t dib = p + 22;
        if (!r.Has(dib, 4)) break;
        const uint32_t infoSize = r.U32(dib);
        if (infoSize > r.Size() - dib) break;
        uint32_t colors = 0;
        // The record does not say where the pixels begin, so the length of the colour table is
        // worked out from the header. An 8-bit picture with no colour count has 256 entries, or
        // 1024 bytes, and after a 40-byte header its pixels start 1064 bytes into the bitmap.
        const uint16_t bitCount = infoSize >= 16 ? r.U16(dib + 14) : 0;
        if (bitCount <= 8 && bitCount > 0) {
          const uint32_t used = infoSize >= 36 ? r.U32(dib + 32) : 0;
          colors = used != 0 && used < (1u << bitCount) ? used : (1u << bitCount);
        }
        const std::size_t table = std::size_t{colors} * 4 + (infoSize == 40 && r.U32(dib + 16) == 3 ? 12 : 0);
        // This check also keeps the pixel byte count passed on below from wrapping under zero.
        if (!r.Has(dib, infoSize + table)) break;
        const QImage image = DecodeDib(r.Data() + dib, infoSize + table, r.Data() + dib + infoSize + table,
                                       r.Size() - dib - infoSize - table);
        player.Bitmap(dest, image, source);
        break;
      }
      default: break;  // records this player does not know
    }
    at += std::size_t{words} * 2;
  }
}

// ---- EMF ------------------------------------------------------------------

struct TEmfHeader {
  QRect Bounds;       // reference-device pixels
  QRectF Frame;       // 0.01 mm
  QSizeF DevicePx;
  QSizeF DeviceMm;
  uint32_t Size = 0;
};

// False unless the first record is an EMF header whose stated size covers the fields read here and
// fits in the data. The fields are filled in before that last check, so `h` is to be used only
// when the result is true.
bool ReadEmfHeader(std::string_view bytes, TEmfHeader& h) {
  TBlock b = Whole(bytes);
  if (b.U32(0) != 1 || b.U32(40) != kEmfSignature) return false;
  h.Size = b.U32(4);
  // Bounds whose width or height does not fit in an int are no picture's:
  // QRect would overflow computing them.
  const int64_t left = b.I32(8), top = b.I32(12), right = b.I32(16), bottom = b.I32(20);
  const auto fits = [](int64_t extent) {
    return extent >= std::numeric_limits<int>::min() && extent <= std::numeric_limits<int>::max();
  };
  // QRect counts its right and bottom edges as inside, hence the 1 added to each extent. The sums
  // are done in 64 bits, where they cannot overflow.
  if (!fits(right - left + 1) || !fits(bottom - top + 1)) return false;
  h.Bounds = QRect(QPoint(static_cast<int>(left), static_cast<int>(top)),
                   QPoint(static_cast<int>(right), static_cast<int>(bottom)));
  h.Frame = QRectF(QPointF(b.I32(24), b.I32(28)), QPointF(b.I32(32), b.I32(36)));
  h.DevicePx = QSizeF(b.I32(72), b.I32(76));
  h.DeviceMm = QSizeF(b.I32(80), b.I32(84));
  return b.Ok() && h.Size >= kEmfMinHeader && h.Size <= bytes.size();
}

// The picture's frame in reference-device pixels.
QRectF EmfDeviceFrame(const TEmfHeader& h) {
  if (h.DevicePx.width() > 0 && h.DevicePx.height() > 0 && h.DeviceMm.width() > 0 &&
      h.DeviceMm.height() > 0 && h.Frame.width() > 0 && h.Frame.height() > 0) {
    // Device pixels per 0.01 mm. With 1920 pixels over 508 mm, a frame 2540 wide becomes 96
    // pixels. Without usable device sizes or frame, the pixel bounds are taken instead.
    const double sx = h.DevicePx.width() / (h.DeviceMm.width() * 100);
    const double sy = h.DevicePx.height() / (h.DeviceMm.height() * 100);
    return QRectF(h.Frame.left() * sx, h.Frame.top() * sy, h.Frame.width() * sx,
                  h.Frame.height() * sy);
  }
  return QRectF(h.Bounds.left(), h.Bounds.top(), h.Bounds.width(), h.Bounds.height());
}

QString WideText(TBlock& b, std::size_t at, std::size_t count) {
  // The first test limits the count before it is doubled, so the product cannot wrap.
  if (count > b.Size() / 2 || !b.Has(at, count * 2)) return {};
  QString text;
  text.reserve(static_cast<qsizetype>(count));
  for (std::size_t k = 0; k < count; ++k) text.append(QChar(b.U16(at + 2 * k)));
  return text;
}

void PlayEmf(QPainter& painter, std::string_view bytes, const QRectF& target) {
  TEmfHeader h;
  if (!ReadEmfHeader(bytes, h)) return;
  const QRectF frame = EmfDeviceFrame(h);
  if (frame.width() <= 0 || frame.height() <= 0) return;
  const QTransform base = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                          QTransform::fromScale(target.width() / frame.width(),
                                                target.height() / frame.height()) *
                          QTransform::fromTranslate(target.left(), target.top());
  // Millimetres per device pixel, which the fixed metric modes need; 96 pixels to the inch are
  // assumed when the header gives no sizes.
  const double deviceMm = h.DevicePx.width() > 0 && h.DeviceMm.width() > 0
                              ? h.DeviceMm.width() / h.DevicePx.width()
                              : 25.4 / 96;
  TPlayer player(painter, base, deviceMm);

  TBlock b = Whole(bytes);
  std::size_t at = h.Size;
  while (at < b.Size()) {
    const uint32_t type = b.U32(at);
    const uint32_t size = b.U32(at + 4);
    // The same tests as in EmfFramingSound, with the end record included; the minimum size
    // guarantees that the loop moves on.
    if (!b.Ok() || size < 8 || size % 4 != 0 || size > b.Size() - at || type == 14) break;
    TBlock r(b.Data() + at, size);
    TDcState& s = player.State();
    auto pointl = [&](std::size_t k) { return QPointF(r.I32(k), r.I32(k + 4)); };
    auto rectl = [&](std::size_t k) { return QRectF(pointl(k), pointl(k + 8)); };
    // Poly records hold the count at 24, after the type, the size and a bounding rectangle, and
    // the points from 28. Each point takes 4 bytes in the short form and 8 in the long one. The
    // count is tested by division first, so that multiplying it cannot wrap.
    auto polygon = [&](bool shortPoints) {
      const std::size_t count = r.U32(24);
      const std::size_t each = shortPoints ? 4 : 8;
      QPolygonF list;
      if (count > r.Size() / each || !r.Has(28, count * each)) return list;
      list.reserve(static_cast<qsizetype>(count));
      for (std::size_t k = 0; k < count; ++k) {
        const std::size_t q = 28 + k * each;
        list << (shortPoints ? QPointF(r.I16(q), r.I16(q + 2)) : pointl(q));
      }
      return list;
    };
    switch (type) {
      case 17: s.MapMode = static_cast<int>(r.U32(8)); break;
      case 9: s.WindowExt = pointl(8); break;
      case 10: s.WindowOrg = pointl(8); break;
      case 11: s.ViewportExt = pointl(8); break;
      case 12: s.ViewportOrg = pointl(8); break;
      case 38: {  // CREATEPEN
        TGdiObject o;
        o.Type = otPen;
        o.Pen = player.MakePen(r.U32(12), r.I32(16), r.U32(24));
        // EMF records name their own slot, and storing into a used one replaces what was there.
        player.Store(r.U32(8), o);
        break;
      }
      case 95: {  // EXTCREATEPEN
        TGdiObject o;
        o.Type = otPen;
        o.Pen = player.MakePen(r.U32(28), r.U32(32), r.U32(40));
        player.Store(r.U32(8), o);
        break;
      }
      case 39: {  // CREATEBRUSHINDIRECT
        TGdiObject o;
        o.Type = otBrush;
        o.Brush = TPlayer::MakeBrush(r.U32(12), r.U32(16), r.U32(20));
        player.Store(r.U32(8), o);
        break;
      }
      case 82: {  // EXTCREATEFONTINDIRECTW
        std::size_t length = 0;
        while (length < 32 && r.Has(40 + 2 * length, 2) && r.U16(40 + 2 * length) != 0) ++length;
        player.Store(r.U32(8), TPlayer::MakeFont(r.I32(12), r.I32(20), r.I32(28), r.U8(32) != 0,
                                                 r.U8(33) != 0, r.U8(34) != 0, WideText(r, 40, length)));
        break;
      }
      case 37: {  // SELECTOBJECT
        const uint32_t index = r.U32(8);
        // The top bit marks a stock object; the remaining bits are its number and not a slot in
        // the table.
        if (index & 0x80000000u) player.SelectStock(index & 0x7FFFFFFFu);
        else player.Select(index);
        break;
      }
      case 40: player.Delete(r.U32(8)); break;
      case 24: s.TextColor = ColorRef(r.U32(8)); break;
      case 25: s.BackColor = ColorRef(r.U32(8)); break;
      case 18: s.OpaqueBack = r.U32(8) == 2; break;
      case 22: s.TextAlign = r.U32(8); break;
      case 19: s.FillRule = r.U32(8) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
      case 33: player.Save(); break;
      case 34: player.Restore(r.I32(8)); break;
      case 27: s.Current = pointl(8); break;
      case 54: player.LineTo(pointl(8)); break;
      case 4: player.Polyline(polygon(false)); break;
      case 3: player.Polygon(polygon(false)); break;
      case 87: player.Polyline(polygon(true)); break;
      case 86: player.Polygon(polygon(true)); break;
      case 43: player.Rectangle(rectl(8)); break;
      case 42: player.Ellipse(rectl(8)); break;
      case 44: player.RoundRect(rectl(8), r.I32(24), r.I32(28)); break;
      case 84: {  // EXTTEXTOUTW
        const std::size_t count = r.U32(44);
        // The offset counts from the start of the record, as do the header and pixel offsets of
        // the bitmap record below.
        const std::size_t offset = r.U32(48);
        player.Text(pointl(36), WideText(r, offset, count));
        break;
      }
      case 81: {  // STRETCHDIBITS
        const QRectF dest(r.I32(8 + 16), r.I32(12 + 16), r.I32(72), r.I32(76));
        const QRectF source(r.I32(32), r.I32(36), r.I32(40), r.I32(44));
        const uint32_t offInfo = r.U32(48), infoSize = r.U32(52);
        const uint32_t offBits = r.U32(56), bitsSize = r.U32(60);
        // Header and pixels may lie anywhere in the record, so each range is checked by itself
        // before DecodeDib gets pointers to them.
        if (!r.Ok() || !r.Has(offInfo, infoSize) || !r.Has(offBits, bitsSize)) break;
        player.Bitmap(dest, DecodeDib(r.Data() + offInfo, infoSize, r.Data() + offBits, bitsSize),
                      source);
        break;
      }
      default: break;  // records this player does not know
    }
    at += size;
  }
}

void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& s, uint32_t v) {
  for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

}  // namespace

TMetafileKind MetafileKindOf(std::string_view bytes) {
  TBlock b = Whole(bytes);
  if (b.U32(0) == 1 && b.U32(40) == kEmfSignature && b.Ok()) return TMetafileKind::Emf;
  // A fresh block, because the EMF test may have read past the end of a short file and cleared the
  // flag of the first one.
  TBlock w = Whole(bytes);
  const uint32_t first = w.U32(0);
  const std::size_t at = first == kPlaceableKey ? kPlaceableSize : 0;
  const uint16_t fileType = w.U16(at);
  const uint16_t headerWords = w.U16(at + 2);
  if (w.Ok() && (fileType == 1 || fileType == 2) && headerWords == 9) return TMetafileKind::Wmf;
  return TMetafileKind::Unknown;
}

// PlayMetafile draws nothing unless this holds: the records must frame correctly up to their end,
// and the picture must have a rectangle of positive width and height, since the players divide by
// both.
bool MetafileValid(std::string_view bytes) {
  switch (MetafileKindOf(bytes)) {
    case TMetafileKind::Wmf: return WmfFramingSound(bytes) && !WmfFrame(bytes, nullptr).isEmpty();
    case TMetafileKind::Emf: {
      TEmfHeader h;
      return ReadEmfHeader(bytes, h) && !EmfDeviceFrame(h).isEmpty() && EmfFramingSound(bytes);
    }
    default: return false;
  }
}

// The natural size in pixels at 96 to the inch, or an invalid QSize when there is none. A WMF
// frame 2880 units wide at 1440 to the inch gives 192, and so does an EMF frame of 5080 hundredths
// of a millimetre. It checks no record framing of an EMF, so a size alone does not mean the
// picture will play.
QSize MetafileSize(std::string_view bytes) {
  switch (MetafileKindOf(bytes)) {
    case TMetafileKind::Wmf: {
      double inch = 96;
      const QRectF frame = WmfFrame(bytes, &inch);
      if (frame.isEmpty()) return {};
      return QSize(static_cast<int>(std::lround(std::abs(frame.width()) * 96 / inch)),
                   static_cast<int>(std::lround(std::abs(frame.height()) * 96 / inch)));
    }
    case TMetafileKind::Emf: {
      TEmfHeader h;
      if (!ReadEmfHeader(bytes, h)) return {};
      if (h.Frame.width() > 0 && h.Frame.height() > 0)
        return QSize(static_cast<int>(std::lround(h.Frame.width() * 96 / 2540)),
                     static_cast<int>(std::lround(h.Frame.height() * 96 / 2540)));
      if (h.Bounds.width() <= 0 || h.Bounds.height() <= 0) return {};
      return QSize(h.Bounds.width(), h.Bounds.height());
    }
    default: return {};
  }
}

bool PlayMetafile(QPainter& painter, std::string_view bytes, const QRectF& target) {
  if (!MetafileValid(bytes) || target.isEmpty()) return false;
  painter.save();
  // Narrows the caller's clip instead of replacing it, so the picture stays inside both. The
  // restore at the end undoes the clip together with the pens, fonts and transforms the player has
  // set.
  painter.setClipRect(target, Qt::IntersectClip);
  if (MetafileKindOf(bytes) == TMetafileKind::Wmf)
    PlayWmf(painter, bytes, target);
  else
    PlayEmf(painter, bytes, target);
  painter.restore();
  return true;
}

// Draws a grey box with a black outline where the picture cannot be played, so its place stays
// visible.
void DrawMetafile(QPainter& painter, std::string_view bytes, const QRectF& target) {
  if (PlayMetafile(painter, bytes, target)) return;
  painter.save();
  painter.setPen(QPen(QColor(Qt::black), 0));
  painter.setBrush(QColor(Qt::lightGray));
  painter.drawRect(target);
  painter.restore();
}

// Builds an EMF of three records: header, one bitmap stretched over the frame, and end. An empty
// `frame` means the image's own size in pixels, and a null image becomes a single white pixel. The
// sizes are computed before anything is written, because the header states the total: for one
// pixel, 88 + 124 + 20 = 232 bytes.
std::string BitmapEmf(const QImage& source, QSize frame) {
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  const int w = std::max(1, image.width());
  const int h = std::max(1, image.height());
  const int fw = frame.isEmpty() ? w : frame.width();
  const int fh = frame.isEmpty() ? h : frame.height();
  // Bytes in a row, padded to four: 5 pixels need 15 and take 16.
  const uint32_t row = static_cast<uint32_t>(((w * 24 + 31) / 32) * 4);
  const uint32_t bitsSize = row * static_cast<uint32_t>(h);
  constexpr uint32_t kInfoSize = 40;
  constexpr uint32_t kStretchFixed = 80;
  const uint32_t stretchSize = kStretchFixed + kInfoSize + bitsSize;
  constexpr uint32_t kEofSize = 20;
  const uint32_t total = static_cast<uint32_t>(kEmfMinHeader) + stretchSize + kEofSize;

  std::string s;
  s.reserve(total);
  // The header: bounds in pixels of a 96-per-inch reference device, frame in 0.01 mm.
  Put32(s, 1);
  Put32(s, static_cast<uint32_t>(kEmfMinHeader));
  // Bounds include their last pixel, hence the 1 taken off. The frame on the next line is a plain
  // length: 96 pixels are 2540 hundredths of a millimetre.
  for (int32_t v : {0, 0, fw - 1, fh - 1}) Put32(s, static_cast<uint32_t>(v));
  for (long v : {0L, 0L, std::lround(fw * 2540.0 / 96), std::lround(fh * 2540.0 / 96)})
    Put32(s, static_cast<uint32_t>(v));
  Put32(s, kEmfSignature);
  Put32(s, 0x10000);
  Put32(s, total);
  Put32(s, 3);        // records
  Put16(s, 1);        // handles: the zero entry
  Put16(s, 0);
  Put32(s, 0);        // no description
  Put32(s, 0);
  Put32(s, 0);        // no palette
  Put32(s, 1920);     // reference device: 1920 x 1080 pixels at 96 per inch
  Put32(s, 1080);
  // The device's size in millimetres, in keeping with 96 pixels to the inch: 1920 * 25.4 / 96 =
  // 508, and 1080 pixels give 285.75, rounded to 286. Readers work out the picture's scale from
  // these pairs, as EmfDeviceFrame does.
  Put32(s, 508);
  Put32(s, 286);

  Put32(s, 81);       // STRETCHDIBITS
  Put32(s, stretchSize);
  for (int32_t v : {0, 0, fw - 1, fh - 1}) Put32(s, static_cast<uint32_t>(v));
  for (int32_t v : {0, 0, 0, 0, w, h}) Put32(s, static_cast<uint32_t>(v));
  // Offsets from the start of this record: the bitmap header follows the 80 fixed bytes, and the
  // pixels come 40 bytes later, at 120.
  Put32(s, kStretchFixed);
  Put32(s, kInfoSize);
  Put32(s, kStretchFixed + kInfoSize);
  Put32(s, bitsSize);
  Put32(s, 0);           // DIB_RGB_COLORS
  Put32(s, 0x00CC0020);  // SRCCOPY
  Put32(s, static_cast<uint32_t>(fw));
  Put32(s, static_cast<uint32_t>(fh));
  Put32(s, kInfoSize);
  Put32(s, static_cast<uint32_t>(w));
  Put32(s, static_cast<uint32_t>(h));  // bottom-up rows
  Put16(s, 1);
  Put16(s, 24);
  // No compression, the size of the pixels, 3780 pixels per metre each way (about 96 to the inch),
  // and no colour table.
  for (uint32_t v : {0u, bitsSize, 3780u, 3780u, 0u, 0u}) Put32(s, v);
  // The positive height above promises rows from the bottom up, each pixel stored as blue, green,
  // red. Writing them in another order would turn the picture over or swap its colours.
  for (int y = h - 1; y >= 0; --y) {
    std::size_t written = 0;
    for (int x = 0; x < w; ++x) {
      const QRgb c = image.isNull() ? qRgb(255, 255, 255) : image.pixel(x, y);
      s.push_back(static_cast<char>(qBlue(c)));
      s.push_back(static_cast<char>(qGreen(c)));
      s.push_back(static_cast<char>(qRed(c)));
      written += 3;
    }
    for (; written < row; ++written) s.push_back('\0');
  }

  Put32(s, 14);  // EOF
  // The end record is 20 bytes long and repeats that size in its last field; between the two stand
  // an empty palette count and its offset.
  Put32(s, kEofSize);
  Put32(s, 0);
  Put32(s, 16);
  Put32(s, kEofSize);
  return s;
}

// Encodes in memory; a null image cannot be saved and gives an empty string.
std::string PngBytes(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png.toStdString();
}

}  // namespace kyv
