// The Diagram of a model as the engine keeps it: its text items and input
// and output fields, drawing objects, hot areas and buttons. All Diagram
// windows share these lists; each entry carries the number of its window
// (0 the main window, n the child window of hot area n).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/display_geometry.h"
#include "core/kyv_types.h"
#include "diagram/diagram_windows.h"
#include "diagram/drawing_object.h"

namespace kyv {

enum TDiagramItemKind : uint8_t { dkText = 0, dkInput = 1, dkOutput = 2 };

// The lines of a drop-down input field: a label, then after "//" statements
// compiled with the equations when the line is selected.
struct TDropDown {
  int32_t Selected = -1;
  std::vector<std::string> Lines;
  // The date of the strings file when its lines were last loaded; 0: never.
  double FileDate = 0;
};

// An item whose right or bottom edge is this is measured by the next paint.
inline constexpr int16_t kUnmeasured = 9999;

struct TDiagramTextItem {
  TDiagramItemKind Kind = dkText;
  int16_t VarIndex = 0;              // of the main program, 1-based
  std::optional<TDropDown> DropDown; // none for a plain field
  Extended Value = 0;                // a string input's: its string-table index
  std::string Text;                  // at most 255 characters
  int16_t DropDownIndex = 0;
  TSmallRect Rect{0, 0, kUnmeasured, kUnmeasured};
  TSmallRect SavedRect;
  int16_t ColorIndex = 0;
  int16_t FontSize = 12;
  int16_t FontIndex = 0;
  int16_t FontStyle = 0;
  int16_t FormatDisplay = 0;
  uint8_t Opaque = 1;
  uint8_t Framed = 0;
  uint8_t Movable = 1;
  uint8_t ShowUnits = 0;
  uint8_t ShowName = 0;
  uint8_t Orientation = 0;
  int16_t ValueOffset = 0;
  int16_t UnitsWidth = 0;
  int16_t Angle = 0;
  int16_t Window = 0;
  int16_t Placed = 0;
  int16_t StringCount = 0;
  uint8_t Pending = 0;
  uint8_t Selected = 0;
  // 0: the drop-down's lines are its own; n: they come from the file whose
  // name is string value n.
  int32_t StringsFile = 0;
  std::string VarName;               // upper case; only in clipboard copies
  int16_t SavedVarIndex = 0;
  int32_t TextColor = 0;             // Windows colour, red in the low byte
  int32_t BackColor = 0xFFFFFF;
  std::vector<std::string> DropDownItems;  // only in clipboard copies
  int32_t DropDownWidth = 0;
  // An output's value at the last solution, and the variable it was of (not
  // stored): shown, grey, where a failed calculation left the guess.
  Extended LastValue = EmptyValue;
  int16_t LastValueVar = 0;
};

// An input or output item of a variable with the defaults of a new item.
inline TDiagramTextItem VariableItem(TDiagramItemKind kind, int16_t varIndex, Extended value = 0,
                                     std::string text = {}) {
  TDiagramTextItem item;
  item.Kind = kind;
  item.VarIndex = varIndex;
  item.Value = value;
  item.Text = std::move(text);
  return item;
}

inline constexpr std::size_t kTextItemImageSize = 382;
inline constexpr std::size_t kTextItemPrefixSize = 75;
inline constexpr std::size_t kHotAreaImageSize = 284;
inline constexpr std::size_t kDiagramObjectImageSize = 115;

// The packed byte image of an item, as the clipboard and the model file keep
// it. Pointers are stored as 1 (present) or 0; reading never trusts them and
// gives an item without drop-down lines (they travel after the record).
std::string TextItemImage(const TDiagramTextItem& item);
// False when the image is not kTextItemImageSize bytes.
bool ReadTextItemImage(std::string_view image, TDiagramTextItem& item);

inline constexpr int32_t kFormattedTextObject = okFormattedText;

// The Diagram's name for the drawing objects it shares with the plots.
using TDiagramObject = TDrawingObject;

// A rectangle of a Diagram window that opens a child window.
struct THotArea {
  std::string Name;          // at most 255 characters; the child window's caption
  TRect Area;
  uint8_t Enabled = 1;
  uint8_t OutputSelected = 0;
  int32_t AccessedFrom = 0;  // the window the area lies in
};

std::string HotAreaImage(const THotArea& area);
bool ReadHotAreaImage(std::string_view image, THotArea& area);

struct TDiagramButton {
  int32_t Left = 0;
  int32_t Top = 0;
  std::string Caption;
  bool Visible = false;
};

// The selection and hit state that the editing commands share.
struct TDiagramEditState {
  int32_t SelectedCount = 0;
  int32_t FirstSelected = -1;     // index in TextItems, -1 none
  int32_t HitItem = -1;
  int32_t HitObject = -1;
  int32_t HitHotArea = -1;
};

struct TDiagramModel {
  bool Shown = false;
  std::vector<TDiagramTextItem> TextItems;
  std::vector<TDiagramObject> Objects;
  std::vector<THotArea> HotAreas;
  // The child window of each hot area as the model file keeps it, in the
  // order of HotAreas (it may be shorter: the rest have the defaults).
  std::vector<TChildWindowState> ChildWindows;
  bool HasPicture = false;
  // The main window's output-selection flag: 1 when the print dialog prints it.
  uint8_t OutputSelected = 0;
  TDiagramButton HelpButton{60, 80, "Help", false};
  TDiagramButton CalcButton{140, 80, "Calculate", false};
  TDiagramButton SaveButton{60, 120, "Save", false};
  TDiagramButton LoadButton{140, 120, "Load", false};
  std::array<uint8_t, 6> DisplayFlags{1, 1, 1, 1, 1, 1};
  // Set while the stored line of each drop-down is selected again after a load.
  bool RestoringDropDowns = false;
  // No item or object was ever added (or the whole Diagram was cleared).
  bool DiagramEmpty = true;
  // The copy in progress is a Cut or a Delete.
  bool CutPending = false;
  // Diagram pixels to output pixels: 1 on screen.
  Extended DrawScale = 1;
  TDiagramEditState Edit;

  // The window is shown and holds an input field (or an input or output field).
  bool HasInput() const;
  bool HasInputorOutput() const;
  int32_t InputFieldCount() const;
};

extern TDiagramModel Diagram;

// True when the item's variable is one of the main program's: an item that
// lost its variable (a purge, a file, the clipboard) is left alone until its
// window removes it.
bool ItemVariableValid(const TDiagramTextItem& item);

// Empties the Diagram of a new model and resets its window.
void ResetDiagram();

}  // namespace kyv
