// What the Solution window shows, worked out without drawing: its tabs, the
// entries of the tab in view placed on the grid of character columns and
// lines, and the lines above and below them. The window turns the result
// into pixels; the same layout serves the screen, the printer and the
// clipboard picture.
//
// Every text sits at x pixels (left margin and column x character width)
// on line n, whose top is n x line pitch + the top offset.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

struct TVariableRecord;
struct TLocalVariableRecord;

// A tab and its number: 0 the main program (and "Solution" in uncertainty
// mode), a unit's position in ProgramUnitList for a Module or Subprogram,
// minus the routine's number for a Function or Procedure, 999 for
// "Uncertainty Results".
struct TSolutionTab {
  std::string Text;
  int32_t Tag = 0;
};

inline constexpr int32_t kMaxSolutionTabs = 300;
inline constexpr int32_t kUncertaintyResultsTag = 999;

// The tabs a newly activated window offers: none without the preference
// "Show function/procedure/module values" (and outside uncertainty mode).
std::vector<TSolutionTab> BuildSolutionTabs();

// Anything to show: the Solve command shows the window only then.
bool VarinSolution();

// Marks every equation (and every body statement of the user's routines, when
// units are checked automatically in real mode) for a new units check.
void ClearUnitsCheck();

// Forgets every entry rectangle and the selection of routine locals, as a
// newly activated window has drawn nothing yet.
void ForgetSolutionRectangles();

// Makes every variable's attribute word positive and clears every routine
// local's selection.
void UnselectAllVariables();

// The entry under a point of the content: the variable (by unit and index)
// or routine local whose rectangle holds it.
struct TSolutionHit {
  int32_t UnitPosition = -1;
  int32_t Index = 0;
  TLocalVariableRecord* Local = nullptr;
};

// ---- Layout -------------------------------------------------------------------------

enum class TSolutionTextKind : uint8_t {
  Text,         // in the style's font and colour
  Name,         // a variable's name, typeset (subscripts, Greek letters)
  Units,        // bracketed units, typeset (superscripts and subscripts)
  AngleSign,    // the angle of a polar complex value
  PartialSign,  // the partial derivative of uncertainty results
};

// Styles: 0 plain and 1 normal in the window text colour; 2 red, 3 blue,
// 4 green; 5 and 7 the symbol face; 6 bold.
struct TSolutionText {
  TSolutionTextKind Kind = TSolutionTextKind::Text;
  int32_t X = 0;
  int32_t Line = 0;
  std::string Text;
  int32_t Style = 1;
  // A colour index of TextColorOfIndex; 0 keeps the style's colour.
  int32_t TextColor = 0;
  // The bold face in the style's colour (style 6 is bold by itself).
  bool Bold = false;
};

struct TSolutionEntry {
  TRect Rect;
  int32_t HiliteColor = 0;
  int32_t DisplayStyle = 1;
  bool Selected = false;
  // The entry's texts in TSolutionPage::Texts.
  std::size_t FirstText = 0;
  std::size_t TextCount = 0;
};

// Widths in pixels of the target device.
class TSolutionMeasurer {
 public:
  virtual ~TSolutionMeasurer() = default;
  virtual int32_t Width(const TSolutionText& text) = 0;
};

// The widths of the entries of the screen, kept from one drawing to the
// next: a large solution scrolls without measuring every entry again for the
// column width. An entry is measured again when what its texts are made of
// (name, value, format, units, style, uncertainty) changed; every width goes
// when the window's fonts or device do.
class TSolutionWidthCache {
 public:
  // The fonts and device of the drawing; a new key forgets every width.
  void UseFonts(const std::string& key) {
    if (key == fontKey_) return;
    Clear();
    fontKey_ = key;
  }
  void Clear() { blocks_.clear(); }

  struct TKept {
    uint64_t Stamp = 0;
    int32_t Width = -1;
  };
  // The widths of one block (unit position and module call), by variable.
  std::vector<TKept>& Block(int32_t position, int32_t call) { return blocks_[{position, call}]; }

 private:
  std::string fontKey_;
  std::map<std::pair<int32_t, int32_t>, std::vector<TKept>> blocks_;
};

struct TSolutionMetrics {
  int32_t CharWidth = 8;
  int32_t LinePitch = 18;
  int32_t TopOffset = 5;
  int32_t LeftMargin = 0;
  // 1 on the screen; printer pixels per inch / 96 on paper.
  Extended DrawScale = 1;
};

struct TSolutionRequest {
  bool TabsShown = false;
  // The tab in view, -1 for none; its text ("Main" without tabs).
  int32_t SelectedTab = -1;
  std::string TabText = "Main";
  bool Printing = false;
  bool Copying = false;
  // Every entry drawn becomes selected.
  bool SelectAllPass = false;
  // Colours are left out (Shift held, or printing without colour).
  bool BlackAndWhite = false;
  // The usable width in character columns.
  int32_t WidthColumns = 80;
  // The content rows in view on the screen; entries outside keep an empty
  // rectangle.
  int32_t ViewTop = 0;
  int32_t ViewHeight = std::numeric_limits<int32_t>::max() / 2;
  int64_t ElapsedMilliseconds = 0;
  // The main block's column count of the last drawing.
  int32_t PreviousColumnCount = 0;
  // Entry widths kept between drawings of the screen; none measures all.
  TSolutionWidthCache* Widths = nullptr;
};

struct TSolutionPage {
  std::vector<TSolutionText> Texts;
  std::vector<TSolutionEntry> Entries;
  bool ColourAllowed = true;
  // The last line used (-1 for none).
  int32_t LastLine = -1;
  int32_t ColumnCount = 0;
  // The main block's columns changed since the last drawing: draw again.
  bool ColumnsChanged = false;
  bool ArraysSkipped = false;
  int32_t UnitsMessageLine = -1;
  // The Check Units button: its left edge in content pixels, on a line.
  bool ButtonShown = false;
  int32_t ButtonX = 0;
  int32_t ButtonLine = 0;
  // The content's extent in pixels (the scroll ranges).
  int32_t ContentWidth = 0;
  int32_t ContentHeight = 0;
  // The width the drawn texts reach, without the blank margin and minimum
  // that ContentWidth adds.
  int32_t InkWidth = 0;
  // The entry that a select-all pass made selected last.
  int32_t LastSelected = 0;
  int32_t LastSelectedUnit = 0;
};

// Lays out the tab in view. Writes each drawn variable's and local's
// rectangle on the screen, clears those of entries not drawn, and during a
// select-all pass selects what it draws.
TSolutionPage LayoutSolution(const TSolutionRequest& request, const TSolutionMetrics& metrics,
                             TSolutionMeasurer& measurer);

// The variable or local whose rectangle holds the point (content pixels),
// looked for as the window's mouse handling does: the units after the main
// one first when local values are shown, then the main program; on a routine
// tab (selectedTabTag < 0) the routine's locals.
TSolutionHit FindSolutionEntry(int32_t x, int32_t y, bool tabsShown, int32_t selectedTabTag);

}  // namespace kyv
