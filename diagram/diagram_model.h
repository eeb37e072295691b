#pragma once
// The Diagram of a model as the engine keeps it: its text items and input
// and output fields, drawing objects, hot areas and buttons. The Diagram
// window draws these records and writes the user's edits back into them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

enum TDiagramItemKind : uint8_t { dkText = 0, dkInput = 1, dkOutput = 2 };

// The lines of a drop-down input field: a label, then after "//" statements
// compiled with the equations when the line is selected.
struct TDropDown {
  int32_t Selected = -1;
  std::vector<std::string> Lines;
};

struct TDiagramTextItem {
  TDiagramItemKind Kind = dkText;
  int16_t VariableNumber = 0;        // of the main program
  std::optional<TDropDown> DropDown; // none for a plain field
  Extended Value = 0;                // a drop-down's: the string index of its selected line
  std::string Text;                  // at most 255 characters
};

inline constexpr int32_t kFormattedTextObject = 5;

struct TDiagramObject {
  int32_t Kind = 0;
};

struct TDiagramHotArea {
  TRect Bounds;
};

struct TDiagramButton {
  int32_t Left = 0;
  int32_t Top = 0;
  std::string Caption;
  bool Visible = false;
};

struct TDiagramModel {
  bool Shown = false;
  std::vector<TDiagramTextItem> TextItems;
  std::vector<TDiagramObject> Objects;
  std::vector<TDiagramHotArea> HotAreas;
  bool HasPicture = false;
  TDiagramButton HelpButton{60, 80, "Help", false};
  TDiagramButton CalcButton{140, 80, "Calculate", false};
  TDiagramButton SaveButton{60, 120, "Save", false};
  TDiagramButton LoadButton{140, 120, "Load", false};
  std::array<uint8_t, 6> DisplayFlags{1, 1, 1, 1, 1, 1};
  // Set while the stored line of each drop-down is selected again after a load.
  bool RestoringDropDowns = false;

  // The window is shown and holds an input field (or an input or output field).
  bool HasInput() const;
  bool HasInputorOutput() const;
  int32_t InputFieldCount() const;
};

extern TDiagramModel Diagram;

// Empties the Diagram of a new model and resets its window.
void ResetDiagram();

}  // namespace kyv
