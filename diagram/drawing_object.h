// A line, rectangle, ellipse, picture, group or formatted text: the record
// that the Diagram and the plots share. Model files and the clipboard keep it
// as a 115-byte packed image; the codec below reads and writes that image
// field by field, keeping every reserved byte, so an object read and written
// back gives the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/display_geometry.h"

namespace kyv {

struct TDiagramTextItem;

inline constexpr int32_t kDrawingObjectSize = 115;

enum TDrawingObjectKind : uint8_t {
  okLine = 0,
  okRectangle = 1,
  okEllipse = 2,
  okPicture = 3,        // also a group
  okGroupMarker = 4,    // only inside a group's member list
  okFormattedText = 5,
};

struct TDrawingObject {
  uint8_t Kind = okLine;
  int16_t LineType = 1;           // 1 normal (0 read as 1), 2 thick, 3 dotted
  int16_t ColorIndex = 0;         // +3; older files' pen colour index
  TSmallRect Rect;                // a line: start (left, top), end (right, bottom)
  int32_t LineColor = 0;          // Windows colour, red in the low byte
  int32_t FillColor = 0xFFFFFF;
  std::array<uint8_t, 32> Reserved21{};
  uint8_t ArrowStyle = 0;         // 0 plain, 1 filled, 2 open, 3 dot, 4 notched
  uint8_t Selected = 0;
  uint8_t Locked = 0;
  uint8_t SingleArrow = 0;        // 1: a head at the end point only
  int16_t Window = 0;
  int16_t Size = 0;               // arrow size 1..10, or a rectangle's corner rounding
  int16_t Placed = 0;             // scratch mark of Space Equally
  int16_t Spare63 = 0;            // older files' fill colour index
  int16_t FillStyle = 0;          // 0 none, 1 solid, 2..7 hatches
  std::array<int32_t, 2> SavedRect{};
  uint8_t SwappedX = 0;
  uint8_t SwappedY = 0;
  uint8_t Transparent = 0;        // filled shapes drawn in not-xor mode on screen
  uint8_t FillWindowWidth = 0;    // +78; a formatted text spans its window
  std::array<uint8_t, 16> Reserved79{};
  float AspectRatio = 1.0F;       // height over width, for proportional resizing
  // The four references as the image stored them; only zero or not matters.
  int32_t RichEditRef = 0;        // +99
  int32_t MembersRef = 0;         // +103
  int32_t PictureSize = 0;        // +107
  int32_t GraphicRef = 0;         // +111

  // A group's member list: its member objects followed by one okGroupMarker
  // record, then (in MemberItems) its member text items. Empty for others.
  std::vector<TDrawingObject> Members;
  std::vector<TDiagramTextItem> MemberItems;
  // The picture of an okPicture object: Windows metafile bytes kept as read.
  std::string Picture;
  // The text of an okFormattedText object as rich text.
  std::string RichText;

  TDrawingObject();
  TDrawingObject(const TDrawingObject&);
  TDrawingObject(TDrawingObject&&) noexcept;
  TDrawingObject& operator=(const TDrawingObject&);
  TDrawingObject& operator=(TDrawingObject&&) noexcept;
  ~TDrawingObject();

  bool IsGroup() const { return !Members.empty(); }
};

// The packed image of the record alone (members and picture travel after it).
std::array<uint8_t, kDrawingObjectSize> DrawingObjectRecord(const TDrawingObject& object);
// Fills the record fields from an image; members and picture are left alone.
void ReadDrawingObjectRecord(const uint8_t* record, TDrawingObject& object);

// The image as a byte string; false when it is not kDrawingObjectSize bytes.
std::string DiagramObjectImage(const TDrawingObject& object);
bool ReadDiagramObjectImage(std::string_view image, TDrawingObject& object);

}  // namespace kyv
