// Part of the plots: the plot's text items and drawing objects on the
// clipboard in the program's own formats, and paste back.

#include "plots/plot_clipboard.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/byte_io.h"
#include "diagram/diagram_clipboard.h"
#include "plots/plot_records.h"
#include "platform/user_interface.h"
#include "plots/plot_editing.h"

namespace kyv {

// Packs the selected text items and drawing objects of a plot into byte blocks for the clipboard
// and turns such blocks back into items. The copy and cut functions collect items from the plot; a
// copy goes on to WriteClipboardItems itself, while the cut functions hand their items back to the
// caller. A paste runs the other way: the block readers fill local lists, which are shifted and
// then appended to the plot. Each block starts with its item count, so the writers and readers
// must agree on the record sizes.
std::string PlotTextItemsBlock(const std::vector<TPlotTextItem>& items) {
  TByteWriter w;
  w.I32(static_cast<int32_t>(items.size()));
  std::array<uint8_t, kPlotTextItemSize> image{};
  for (const auto& t : items) {
    EncodePlotTextItem(t, image.data());
    w.Raw(std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
  }
  return w.Bytes();
}

bool ReadPlotTextItemsBlock(std::string_view block, std::vector<TPlotTextItem>& items) {
  TByteReader r(block);
  const int32_t count = r.I32();
  // The product is formed in size_t and checked against the bytes left before anything is read, so
  // a count larger than the block can hold is refused with `items` untouched. Bytes beyond the
  // last item are accepted.
  if (!r.Ok() || count < 0 || static_cast<std::size_t>(count) * kPlotTextItemSize > r.Remaining()) return false;
  for (int32_t i = 0; i < count; ++i)
    items.push_back(DecodePlotTextItem(reinterpret_cast<const uint8_t*>(r.Raw(kPlotTextItemSize).data())));
  return true;
}

std::string DrawingObjectsBlock(const std::vector<TDrawingObject>& objects) {
  TByteWriter w;
  w.I32(static_cast<int32_t>(objects.size()));
  for (const auto& o : objects) {
    // The references and size are changed on a copy, so the plot's own object keeps its values.
    TDrawingObject copy = o;
    const bool picture = o.Kind == okPicture && !o.Picture.empty();
    // The image tells the reader whether picture bytes follow: 1 and the byte count for a picture
    // with data, 0 and 0 otherwise, even for a picture object that is empty.
    copy.GraphicRef = picture ? 1 : 0;
    copy.PictureSize = picture ? static_cast<int32_t>(o.Picture.size()) : 0;
    // No member list or rich text follows: a reader must not look for one.
    copy.MembersRef = 0;
    copy.RichEditRef = 0;
    w.Raw(DiagramObjectImage(copy));
    if (picture) {
      w.I32(static_cast<int32_t>(o.Picture.size()));
      w.Raw(o.Picture);
    }
  }
  return w.Bytes();
}

bool ReadDrawingObjectsBlock(std::string_view block, std::vector<TDrawingObject>& objects) {
  // The Diagram's reader: it takes the Diagram's groups and its pictures
  // that carry their own size as well as this writer's blocks.
  return ReadClipObjects(block, objects);
}

void WriteClipboardItems(const std::vector<TPlotTextItem>& texts, const std::vector<TDrawingObject>& objects) {
  platform::ClipboardContent content;
  if (!objects.empty()) content.Blocks[platform::kClipDrawingObjects] = DrawingObjectsBlock(objects);
  if (!texts.empty()) content.Blocks[platform::kClipPlotTextItems] = PlotTextItemsBlock(texts);
  platform::UI().SetClipboardContent(content);
}

// Text wins over objects: with both selected, only the text items are copied, as the function
// returns before looking at the objects.
bool CopyPlotSelection(const TMPR& plot) {
  std::vector<TPlotTextItem> texts;
  for (const auto& t : plot.TextItems)
    if (t.Selected) texts.push_back(t);
  if (!texts.empty()) {
    WriteClipboardItems(texts, {});
    return true;
  }
  std::vector<TDrawingObject> objects;
  for (const auto& o : plot.Objects)
    if (o.Selected) {
      objects.push_back(o);
      // Only the copy is unlocked; the object in the plot keeps its lock.
      objects.back().Locked = 0;
    }
  if (objects.empty()) return false;
  WriteClipboardItems({}, objects);
  return true;
}

std::vector<TPlotTextItem> CutPlotText(TMPR& plot, uint8_t pickedKind) {
  std::vector<TPlotTextItem> cut;
  if (pickedKind != pkText) return cut;
  for (auto it = plot.TextItems.begin(); it != plot.TextItems.end();)
    if (it->Selected) {
      cut.push_back(*it);
      // erase returns the item after the removed one, so the iterator advances only in the other
      // branch; advancing here too would skip a neighbour.
      it = plot.TextItems.erase(it);
    } else {
      ++it;
    }
  return cut;
}

std::vector<TDrawingObject> CutPlotObjects(TMPR& plot) {
  std::vector<TDrawingObject> cut;
  for (auto it = plot.Objects.begin(); it != plot.Objects.end();)
    if (it->Selected) {
      cut.push_back(*it);
      cut.back().Locked = 0;
      it = plot.Objects.erase(it);
    } else {
      ++it;
    }
  return cut;
}

int32_t PastePlotItems(TMPR& plot, int16_t windowNumber) {
  const platform::ClipboardContent content = platform::UI().GetClipboardContent();
  std::vector<TPlotTextItem> texts;
  std::vector<TDrawingObject> objects;
  if (auto it = content.Blocks.find(platform::kClipPlotTextItems); it != content.Blocks.end())
    ReadPlotTextItemsBlock(it->second, texts);
  if (auto it = content.Blocks.find(platform::kClipDrawingObjects); it != content.Blocks.end())
      ReadDrawingObjectsBlock(it->second, objects);
  // Done before the new items are added, so it touches only what the plot already held.
  UnselectAllItems(plot);
  for (auto& t : texts) {
    OffsetSmallRect(t.Rect, 10, 10);
    plot.TextItems.push_back(std::move(t));
  }
  for (auto& o : objects) {
    OffsetSmallRect(o.Rect, 10, 10);
    // A copied object carries the number of the window it came from and has to take this one's.
    o.Window = windowNumber;
    plot.Objects.push_back(std::move(o));
  }
  // Moving the elements out leaves the lengths of the two lists as they were, so the sum is still
  // the number added.
  return static_cast<int32_t>(texts.size() + objects.size());
}

// The size is settled by FitPastedPicture before the rectangle is built from it. The far corner is
// capped at 32767: a width still at 40000 gives a right edge of 32767, not 40020.
TDrawingObject NewPastedPicture(std::string picture, int32_t width, int32_t height, int32_t clientWidth,
                                int32_t clientHeight, bool ctrl, int16_t windowNumber) {
  TDrawingObject o;
  o.Kind = okPicture;
  o.Window = windowNumber;
  o.AspectRatio = 1.0F;
  o.Selected = 1;
  o.Locked = 0;
  o.Picture = std::move(picture);
  FitPastedPicture(width, height, clientWidth, clientHeight, ctrl);
  // Kept at its own size (Ctrl held) a huge picture would wrap the 16-bit corners.
  o.Rect = {20, 20, static_cast<int16_t>(std::min(width + 20, 32767)),
            static_cast<int16_t>(std::min(height + 20, 32767))};
  return o;
}

}  // namespace kyv
