// The drawing-object record of the Diagram and the plots, and its 115-byte
// image in model files and on the clipboard.

#include "diagram/drawing_object.h"

#include <cstring>

#include "core/byte_io.h"
#include "diagram/diagram_model.h"

namespace kyv {

// Turns the fixed fields of a drawing object into a packed little-endian record and back.
// DrawingObjectRecord and ReadDrawingObjectRecord do the work with the same literal offsets, so a
// change to one needs the same change in the other. The two image functions wrap them for byte
// strings, and the reading one checks the length first. Members, MemberItems, Picture and RichText
// take no part in either direction.
TDrawingObject::TDrawingObject() = default;
// These are defaulted here because the header only forward-declares TDiagramTextItem, and copying
// or destroying the MemberItems vector needs the complete type from diagram_model.h.
TDrawingObject::TDrawingObject(const TDrawingObject&) = default;
TDrawingObject::TDrawingObject(TDrawingObject&&) noexcept = default;
TDrawingObject& TDrawingObject::operator=(const TDrawingObject&) = default;
TDrawingObject& TDrawingObject::operator=(TDrawingObject&&) noexcept = default;
TDrawingObject::~TDrawingObject() = default;

namespace {

// Shifting an unsigned copy fixes the byte order whatever the host's: 0x00FF8000 is stored as 00
// 80 FF 00.
void Put32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(u >> (8 * k));
}

int32_t Get32(const uint8_t* p) {
  // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not
  // overflow a signed int.
  uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= static_cast<uint32_t>(p[k]) << (8 * k);
  return static_cast<int32_t>(u);
}

}  // namespace

std::array<uint8_t, kDrawingObjectSize> DrawingObjectRecord(const TDrawingObject& o) {
  std::array<uint8_t, kDrawingObjectSize> r{};
  uint8_t* p = r.data();
  p[0] = o.Kind;
  PutI16(p + 1, o.LineType);
  PutI16(p + 3, o.ColorIndex);
  PutI16(p + 5, o.Rect.Left);
  PutI16(p + 7, o.Rect.Top);
  PutI16(p + 9, o.Rect.Right);
  PutI16(p + 11, o.Rect.Bottom);
  Put32(p + 13, o.LineColor);
  Put32(p + 17, o.FillColor);
  // The 32 reserved bytes fill offsets 21 to 52, so resizing the array would run into ArrowStyle
  // at 53.
  std::memcpy(p + 21, o.Reserved21.data(), o.Reserved21.size());
  p[53] = o.ArrowStyle;
  p[54] = o.Selected;
  p[55] = o.Locked;
  p[56] = o.SingleArrow;
  PutI16(p + 57, o.Window);
  PutI16(p + 59, o.Size);
  PutI16(p + 61, o.Placed);
  PutI16(p + 63, o.Spare63);
  PutI16(p + 65, o.FillStyle);
  Put32(p + 67, o.SavedRect[0]);
  Put32(p + 71, o.SavedRect[1]);
  p[75] = o.SwappedX;
  p[76] = o.SwappedY;
  p[77] = o.Transparent;
  p[78] = o.FillWindowWidth;
  std::memcpy(p + 79, o.Reserved79.data(), o.Reserved79.size());
  // The float goes through its bit pattern, not a numeric conversion: 1.0F is 0x3F800000 and is
  // stored as 00 00 80 3F.
  uint32_t bits = 0;
  std::memcpy(&bits, &o.AspectRatio, 4);
  Put32(p + 95, static_cast<int32_t>(bits));
  Put32(p + 99, o.RichEditRef);
  Put32(p + 103, o.MembersRef);
  Put32(p + 107, o.PictureSize);
  Put32(p + 111, o.GraphicRef);
  return r;
}

// The caller must supply at least kDrawingObjectSize readable bytes, as no length is passed or
// checked here.
void ReadDrawingObjectRecord(const uint8_t* p, TDrawingObject& o) {
  o.Kind = p[0];
  o.LineType = GetI16(p + 1);
  o.ColorIndex = GetI16(p + 3);
  o.Rect = {GetI16(p + 5), GetI16(p + 7), GetI16(p + 9), GetI16(p + 11)};
  o.LineColor = Get32(p + 13);
  o.FillColor = Get32(p + 17);
  std::memcpy(o.Reserved21.data(), p + 21, o.Reserved21.size());
  o.ArrowStyle = p[53];
  o.Selected = p[54];
  o.Locked = p[55];
  o.SingleArrow = p[56];
  o.Window = GetI16(p + 57);
  o.Size = GetI16(p + 59);
  o.Placed = GetI16(p + 61);
  o.Spare63 = GetI16(p + 63);
  o.FillStyle = GetI16(p + 65);
  o.SavedRect = {Get32(p + 67), Get32(p + 71)};
  o.SwappedX = p[75];
  o.SwappedY = p[76];
  o.Transparent = p[77];
  o.FillWindowWidth = p[78];
  std::memcpy(o.Reserved79.data(), p + 79, o.Reserved79.size());
  const auto bits = static_cast<uint32_t>(Get32(p + 95));
  std::memcpy(&o.AspectRatio, &bits, 4);
  o.RichEditRef = Get32(p + 99);
  o.MembersRef = Get32(p + 103);
  o.PictureSize = Get32(p + 107);
  o.GraphicRef = Get32(p + 111);
}

std::string DiagramObjectImage(const TDrawingObject& object) {
  const auto r = DrawingObjectRecord(object);
  // The explicit length matters because the record holds zero bytes, which would end a plain C
  // string early.
  return std::string(reinterpret_cast<const char*>(r.data()), r.size());
}

bool ReadDiagramObjectImage(std::string_view image, TDrawingObject& object) {
  // The size is checked before any field is written, so a rejected image leaves the object
  // unchanged.
  if (image.size() != static_cast<std::size_t>(kDrawingObjectSize)) return false;
  ReadDrawingObjectRecord(reinterpret_cast<const uint8_t*>(image.data()), object);
  return true;
}

}  // namespace kyv
