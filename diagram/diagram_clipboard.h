// Diagram items and objects on the clipboard in the program's own formats:
// 768, an object list (groups with their members, pictures, and a member
// formatted text's rich text), and 769, a text-item list with each item's
// drop-down entries. Both start with an int32 count; a text item travels as
// its 382-byte image, named by its variable so that a paste into another
// model binds to that model's variable of the same name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/diagram_model.h"
#include "platform/user_interface.h"

namespace kyv {

// What a copy of one window's selection takes.
struct TDiagramClipCopies {
  std::vector<TDrawingObject> Objects;
  std::vector<TDiagramTextItem> Items;
  // The first selected formatted text of the window met in Objects: it alone
  // is copied (as its text); -1 when there is none.
  int32_t FormattedText = -1;
};

// Copies of the window's selected objects (unless a formatted text comes
// first) and of its selected text items, each item named by its variable's
// upper-case name and carrying its drop-down's entries, width and choice.
TDiagramClipCopies CopyDiagramSelection(const TDiagramModel& diagram, int16_t window);

// The blocks of formats 768 and 769. A drop-down entry is cut to 255 characters.
std::string WriteClipObjects(const std::vector<TDrawingObject>& objects);
std::string WriteClipItems(const std::vector<TDiagramTextItem>& items);
// False on a block that does not hold what its counts and sizes say; the
// lists then hold what was read before the fault.
bool ReadClipObjects(std::string_view block, std::vector<TDrawingObject>& objects);
bool ReadClipItems(std::string_view block, std::vector<TDiagramTextItem>& items);

// The clipboard content of a copy: 768 when there are objects, 769 when
// there are items (the picture is the caller's).
void PutDiagramFormats(const TDiagramClipCopies& copies, platform::ClipboardContent& content);

struct TDiagramPasteResult {
  bool Handled = false;  // the clipboard held 768 or 769
  int32_t Objects = 0;   // pasted at the top level
  int32_t Items = 0;
  int32_t Skipped = 0;   // inputs and outputs whose variable this model lacks
};

// Pastes 768 and then 769 into the window: 10 pixels right and down of where
// they were copied, selected, the window's earlier selection dropped. An
// input or output binds to this model's variable of its stored name and is
// left out when there is none. A 768 block that cannot be read stops the
// paste before 769.
TDiagramPasteResult PasteDiagramFormats(TDiagramModel& diagram, const platform::ClipboardContent& content,
                                        int16_t window);

// Shrinks a pasted picture's size in proportion to fit the client area,
// unless keepSize.
void FitPastedPicture(int32_t& width, int32_t& height, int32_t clientWidth, int32_t clientHeight, bool keepSize);

// A picture from another program as a new selected picture object at
// (20, 20), shrunk in proportion to fit the client area unless keepSize.
TDrawingObject PastedPictureObject(std::string picture, int32_t width, int32_t height, int32_t clientWidth,
                                   int32_t clientHeight, bool keepSize, int16_t window);

// A new formatted-text object at (20, 20, 400, 200) holding the clipboard's
// rich text, or its plain text made into rich text.
TDrawingObject PastedTextObject(const std::string& rtf, const std::string& text, int16_t window);

// The characters of a rich text for programs that take only plain text:
// Windows-1252, each paragraph and line break ending in CR LF.
std::string ClipboardPlainText(std::string_view rtf);

}  // namespace kyv
