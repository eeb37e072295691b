// Works out the Solution window's tabs and the places of its entries on a
// grid of character columns and lines, without drawing.

#include "results/solution_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/text_helpers.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "results/display_format.h"
#include "results/solution_text.h"
#include "solver/evaluator.h"
#include "solver/solver_services.h"

namespace kyv {

namespace {

// Blank room to the right of a block of entries, within the scroll range.
constexpr int32_t kBlockMargin = 25;

// Red, blue, green and bold carry the same numbers as TResidualStyle in residual_rows.h, but plain
// text is 1 here and 0 there, so the two sets are not interchangeable.
constexpr int32_t kStylePlain = 1;
constexpr int32_t kStyleRed = 2;
constexpr int32_t kStyleBlue = 3;
constexpr int32_t kStyleGreen = 4;
constexpr int32_t kStyleSymbol = 5;
constexpr int32_t kStyleBold = 6;

int32_t Round(Extended x) { return static_cast<int32_t>(std::lround(static_cast<double>(x))); }

// A Module call's variable is held as "@1\2.x"; the user knows it as "PUMP\2: x", the name
// the solution file, the clipboard and kyv-solve give it.
std::string EntryName(const std::string& name) {
  return SolutionDisplayName(ExpandUnitPrefixedName(name));
}

// Accepts null, so callers can pass the result of Routine(n) straight in.
bool IsLocalRoutine(const TRoutineRecord* r) { return r && !r->IsLibrary; }

// When OutputCount is above 0, slot 0 of Locals does not count as a local, and DrawRoutineBlock
// starts at slot 1 for the same reason. With two outputs and one slot the answer is false; a
// function with one slot gives true.
bool HasLocals(const TRoutineRecord& r) { return r.Locals.size() > (r.OutputCount > 0 ? 1u : 0u); }

// A Module or Subprogram that the window can show.
bool IsShownUnit(const TProgramUnit& unit) { return !unit.FromLibrary && unit.CallCount > 0; }

bool ComplexDisplay() { return Options.ComplexMode != 0; }

// Wider than ComplexDisplay: the main unit's own ComplexMode also counts, and either one turns the
// units check off.
bool MainIsComplex() {
  return ComplexDisplay() || (Model.MainProgramUnit && Model.MainProgramUnit->ComplexMode);
}

// Whether the units check can run and should be summarised.
bool UnitsCheckAvailable() {
  return Options.AutoCheckUnits && !MainIsComplex() && SolutionServices.CheckEquationUnits;
}

// Checks the equations not checked since the last reset and counts those
// with a problem.
int32_t CountUnitProblems(TEquationRecord* first, int32_t routine, int32_t unitPosition,
                          bool skipModuleCalls) {
  // Results are kept on the equations, so a repaint checks nothing again until ClearUnitsCheck
  // puts -9 back. Without a check service the count is 0 and the stored results stay as they are.
  int32_t count = 0;
  if (!SolutionServices.CheckEquationUnits) return 0;
  for (TEquationRecord* e = first; e; e = e->Next.get()) {
    // -9 means not checked yet. A code of zero or less is stored as 0, so a checked equation does
    // not return to the unchecked state by itself.
    if (e->UnitsCheckResult == -9) {
      // The check reports through the error state; a drawing must leave the
      // state as it found it.
      TErrorProbe check;
      Err.CalcErrorCode = 0;
      const int32_t code = SolutionServices.CheckEquationUnits(*e, routine, unitPosition);
      e->UnitsCheckResult = static_cast<int16_t>(code > 0 ? code : 0);
    }
    // An '@' in the text marks an equation copied from a Module call. The 0 replaces whatever the
    // check has just stored and stays until the next ClearUnitsCheck.
    if (skipModuleCalls && e->Text.find('@') != std::string::npos) {
      e->UnitsCheckResult = 0;
      continue;
    }
    if (e->UnitsCheckResult > 0) ++count;
  }
  return count;
}

// What an entry's texts are made of, folded into one number a word at a
// time: equal stamps give equal texts, so a width kept under the same fonts
// still holds. Every layout stamps every entry, so the fold must be cheap:
// words are read whole (a text's last one overlapping the one before), never
// gathered byte by byte through memory.
class TEntryStamp {
 public:
  // Three cases cover every byte. With 11 characters the loop mixes bytes 0-7 and the last word
  // reads bytes 3-10; with 16 the loop takes 0-7 and the last word 8-15, without overlap. The
  // length goes into the top byte, which tells apart texts whose words would otherwise be equal,
  // such as "a" and "aa"; just its low 8 bits survive the shift.
  void Text(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const uint64_t length = static_cast<uint64_t>(n) << 56;
    if (n >= 8) {
      std::size_t i = 0;
      for (; i + 8 < n; i += 8) Mix(Load<uint64_t>(p + i));
      Mix(Load<uint64_t>(p + n - 8) ^ length);
    } else if (n >= 4) {
      Mix((static_cast<uint64_t>(Load<uint32_t>(p)) << 32 | Load<uint32_t>(p + n - 4)) ^ length);
    } else {
      // One to three characters are read by first, middle and last byte, which may coincide: for
      // two characters the indices are 0, 1, 1. An empty text must not touch p, hence the separate
      // 0.
      const uint64_t word =
          n == 0 ? 0 : (uint64_t{p[0]} << 16 | uint64_t{p[n / 2]} << 8 | p[n - 1]);
      Mix(word ^ length);
    }
  }
  void Number(uint64_t n) { Mix(n); }
  // The 10 bytes of the extended real, not its padding.
  void Value(const Extended& v) {
    // Padding bytes can differ between equal values; mixing them in would change the stamp of an
    // unchanged entry and have it measured again for nothing.
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    Mix(Load<uint64_t>(p));
    Mix(Load<uint16_t>(p + 8));
  }
  uint64_t Result() const { return hash_; }

 private:
  template <class T>
  static T Load(const unsigned char* p) {
    // The copy allows a word to start at any address. Reading through a cast pointer would break
    // the alignment and aliasing rules of the language.
    T word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
  void Mix(uint64_t word) {
    // The result depends on the order of the words, so a text moved from one field to another
    // changes the stamp. The multiplication carries differences only towards the high bits; the
    // shift brings them back down for the next word.
    hash_ = (hash_ ^ word) * 0xFF51AFD7ED558CCDULL;
    hash_ ^= hash_ >> 33;
  }
  uint64_t hash_ = 14695981039346656037ULL;
};

// Must take in everything that DrawEntry's texts depend on while measuring. A new option or field
// that changes an entry's text has to be added here, or DrawUnitBlock goes on using the old width.
uint64_t EntryStamp(const TVariableRecord& v, bool uncertainty) {
  TEntryStamp s;
  s.Text(v.Name);
  // The sign of Attributes is dropped because it holds the selection, which does not change a
  // width: 5 and -5 give the same stamp. The display style inside Attributes does count, since
  // bold text is measured in another style.
  s.Number(static_cast<uint64_t>(static_cast<uint16_t>(std::abs(v.Attributes))) |
           static_cast<uint64_t>(v.Format) << 16 |
           static_cast<uint64_t>(static_cast<uint16_t>(v.Digits)) << 24 |
           static_cast<uint64_t>(v.IsString) << 40);
  s.Value(v.Value);
  if (v.IsString) {
    s.Text(StringVariableText(v.Value));
  } else if (!v.Units.empty() && v.Units.back() == '$') {
    // Units that name a string variable show that variable's text.
    s.Text(BracketUnits(v.Units));
  } else {
    s.Text(v.Units);
  }
  s.Number(static_cast<uint64_t>(static_cast<uint32_t>(Options.ShowSubscripts)) |
           static_cast<uint64_t>(static_cast<unsigned char>(Chars.DecimalSeparator)) << 32 |
           static_cast<uint64_t>(uncertainty) << 40);
  // Stamped just when shown, so a changed uncertainty does not discard the width of a plain entry.
  // The partial derivative needs no stamp, as DrawEntry leaves it out while measuring.
  if (uncertainty) {
    s.Value(v.Uncertainty);
    s.Number(v.Relative);
  }
  return s.Result();
}

// Lays out one page, with page_.LastLine as its cursor: texts go on the current line, and
// AdvancePrintLine moves down. The page and the block widths build up in members, so an object
// serves for a single Run. The request, metrics and measurer are held by reference and must
// outlive it.
class TLayout {
 public:
  TLayout(const TSolutionRequest& request, const TSolutionMetrics& metrics,
          TSolutionMeasurer& measurer)
      : q_(request), m_(metrics), measure_(measurer) {
    startColumn_ = q_.Printing ? 0 : 2;
    rectHeight_ = q_.Printing ? m_.LinePitch - 2 : m_.LinePitch;
    // The rectangles kept on the variables serve mouse hits in the window, so a layout for the
    // printer or the clipboard must leave them alone.
    updateRects_ = !q_.Printing && !q_.Copying;
  }

  TSolutionPage Run();

 private:
  void AdvancePrintLine() { ++page_.LastLine; }
  int32_t X(int32_t column) const { return column * m_.CharWidth + m_.LeftMargin; }
  bool OktoPrint(int32_t line) const {
    if (q_.Printing || q_.Copying) return true;
    const int32_t y = line * m_.LinePitch + m_.TopOffset;
    return y >= q_.ViewTop - m_.LinePitch && y <= q_.ViewTop + q_.ViewHeight;
  }
  // Adds a text; returns its width in pixels.
  int32_t Put(TSolutionTextKind kind, int32_t column, const std::string& text, int32_t style,
              int32_t textColor = 0, bool bold = false) {
    return PutAt(kind, X(column), text, style, textColor, bold);
  }
  // At a pixel place: the pieces of one entry follow each other closely.
  int32_t PutAt(TSolutionTextKind kind, int32_t x, const std::string& text, int32_t style,
                int32_t textColor = 0, bool bold = false) {
    // The text is stored first because the measurer works on the finished record, with its kind
    // and style, not on the bare string.
    page_.Texts.push_back({kind, x, page_.LastLine, text, style, textColor, bold});
    return measure_.Width(page_.Texts.back());
  }
  // With round 1 this rounds up; with round 2 a single pixel over is ignored. For CharWidth 8, 17
  // pixels give 24 / 8 = 3 columns with round 1 and 23 / 8 = 2 with round 2.
  int32_t Columns(int32_t pixels, int32_t round) const {
    return (pixels + m_.CharWidth - round) / m_.CharWidth;
  }
  // Columns for the widest entry and a gap of 10 pixels, rounded up so that
  // no entry runs into the next column's.
  int32_t ColumnWidth(int32_t widest) const {
    // At least 1, because the callers divide by the result. An entry of 100 pixels at scale 1 and
    // CharWidth 8 needs (110 + 7) / 8 = 14 columns.
    return std::max<int32_t>(1, Columns(widest + 10 * Round(m_.DrawScale), 1));
  }
  // Takes the current line, so it must be called right after the message is put and before the
  // next AdvancePrintLine.
  void PlaceButton(int32_t textWidth, int32_t gap) {
    page_.ButtonShown = true;
    page_.ButtonX = textWidth + gap;
    page_.ButtonLine = page_.LastLine;
  }

  void DrawUnitBlock(int32_t position, int32_t call, bool uncertainty);
  bool DrawRoutineBlock();
  void DrawUnitTabs();
  void DrawEntry(TProgramUnit& unit, int32_t index, int32_t column, int32_t columnWidth,
                 bool uncertainty, int32_t position);
  void DrawLocal(TLocalVariableRecord& local, int32_t column);
  // The pixels from an entry's first text to the end of its last, as
  // `draw` would place them; nothing is kept.
  template <class Draw>
  int32_t EntryWidth(Draw draw) {
    // Runs the real drawing code and then cuts both lists back to their old length, so measured
    // and drawn texts cannot drift apart. `draw` must not move LastLine or change anything else
    // that is kept; measuring_ tells DrawEntry and DrawLocal to leave selection and rectangles
    // alone. Without texts the width is 0.
    const std::size_t texts = page_.Texts.size();
    const std::size_t entries = page_.Entries.size();
    measuring_ = true;
    draw();
    measuring_ = false;
    int32_t left = 0;
    int32_t right = 0;
    for (std::size_t i = texts; i < page_.Texts.size(); ++i) {
      const TSolutionText& t = page_.Texts[i];
      if (i == texts || t.X < left) left = t.X;
      right = std::max(right, t.X + measure_.Width(t));
    }
    page_.Texts.resize(texts);
    page_.Entries.resize(entries);
    return right - left;
  }
  void UnitsSummary();

  const TSolutionRequest& q_;
  const TSolutionMetrics& m_;
  TSolutionMeasurer& measure_;
  TSolutionPage page_;
  int32_t startColumn_ = 2;
  int32_t rectHeight_ = 18;
  bool updateRects_ = true;
  int32_t minContentWidth_ = 0;
  // Overwritten by each block that is drawn, whereas inkRight_ keeps the maximum over the blocks.
  int32_t lastBlockWidth_ = 0;
  // How far right the texts of the blocks reach: the last column starts
  // where the columns are spread to, and its widest entry ends beyond that.
  int32_t inkRight_ = 0;
  // Once DrawRoutineBlock has found the routine of the selected tab, this keeps Run from also
  // searching the program units for that name.
  bool routineTabShown_ = false;
  // The main program's block showed something (here or in the Arrays window).
  bool mainShown_ = false;
  // Entries are being measured, not laid out: nothing is selected or kept.
  bool measuring_ = false;
};

// Puts one variable on the current line and records its rectangle. `index` refers to `unit`, and
// `position` is used just to report the last selected entry; for a Module call it is 0, because
// those variables are held by the main program.
void TLayout::DrawEntry(TProgramUnit& unit, int32_t index, int32_t column, int32_t columnWidth,
                        bool uncertainty, int32_t position) {
  TVariableRecord& v = unit.Variable(index);
  // A negative Attributes means selected. Taking the magnitude first makes a repeated pass
  // harmless: 5 and -5 both become -5.
  if (q_.SelectAllPass && !measuring_) {
    v.Attributes = static_cast<int16_t>(-std::abs(v.Attributes));
    page_.LastSelected = index;
    page_.LastSelectedUnit = position;
  }
  int32_t textColor = 0;
  int32_t hilite = 0;
  int32_t displayStyle = 0;
  int32_t complexStyle = 0;
  UnpackDisplayFormat(std::abs(v.Attributes), textColor, hilite, displayStyle, complexStyle);
  const int32_t fontStyle = displayStyle == kDisplayBold ? kStyleBold : kStylePlain;
  const std::size_t firstText = page_.Texts.size();
  const int32_t firstColumn = column;
  // Each piece starts where the one before it ends, so the spaces round "="
  // are the same for every name, whatever its width.
  int32_t x = X(column);
  int32_t lastX = x;
  int32_t lastWidth = 0;
  // lastX and lastWidth remember the last piece really written, from which the entry's rectangle
  // gets its right edge. An empty text adds no piece and leaves them unchanged.
  auto write = [&](TSolutionTextKind kind, const std::string& text, int32_t style, int32_t color,
                   int32_t) {
    if (text.empty()) return;
    const int32_t width = PutAt(kind, x, text, style, color);
    lastX = x;
    lastWidth = width;
    x += width;
  };

  TVariableRecord* partner = nullptr;
  // Partner is an index from 1 and 0 means none; the range test protects the call of Variable.
  if (ComplexDisplay() && !v.IsString && v.Partner > 0 && v.Partner <= unit.VariableCount())
    partner = &unit.Variable(v.Partner);
  if (ComplexDisplay() && !v.IsString) {
    const bool partnerInUse = partner && partner->Order != 0;
    std::string name = EntryName(v.Name);
    // One line stands for both parts, so the last two characters of the real part's name are
    // dropped. A name of two characters or fewer stays whole, so that it does not vanish.
    if (partnerInUse && name.size() > 2) name.resize(name.size() - 2);
    write(TSolutionTextKind::Name, name, fontStyle, textColor, 2);
    const std::string value = " = " + FormatComplexValue(v, partner, complexStyle) + " ";
    // The angle character is replaced by a "<" in the symbol style, which needs a piece of its
    // own. If it stands at position 4 of the value, characters 0 to 3 come before the sign and
    // those from 5 on after it.
    const std::size_t angle = value.find(Chars.PolarAngleChar);
    if (angle == std::string::npos) {
      write(TSolutionTextKind::Text, value, fontStyle, textColor, 1);
    } else {
      write(TSolutionTextKind::Text, value.substr(0, angle), fontStyle, textColor, 1);
      write(TSolutionTextKind::AngleSign, "<", kStyleSymbol, textColor, 1);
      write(TSolutionTextKind::Text, value.substr(angle + 1), fontStyle, textColor, 1);
    }
  } else {
    write(TSolutionTextKind::Name, EntryName(v.Name), fontStyle, textColor, 2);
    std::string value = " = " + ValueText(v);
    if (uncertainty && !v.IsString) value += UncertaintyText(v);
    write(TSolutionTextKind::Text, value + " ", fontStyle, textColor, 1);
  }
  if (!v.IsString) {
    const std::string units = BracketUnits(v.Units);
    if (Options.ShowSubscripts)
      write(TSolutionTextKind::Units, units, kStyleBlue, 0, 1);
    else
      write(TSolutionTextKind::Text, units, kStyleBlue, 0, 1);
  }

  TUncertaintyEntry entry;
  // Adds the partial derivative to the right of the entry. There is room because an uncertainty
  // block has a single column, and it is skipped while measuring so that it does not widen that
  // column.
  if (uncertainty && !measuring_ && !v.IsString && IsUncertaintyEntry(index, entry) &&
      entry.Position > 0) {
    TProgramUnit* main = Model.MainProgramUnit;
    const int32_t calculated = entry.CalculatedVariable;
    const std::string calculatedName =
        main && calculated >= 1 && calculated <= main->VariableCount()
            ? main->Variable(calculated).Name
            : std::string();
    // Leaves the run of closely set pieces and starts at a fixed column, so the derivatives line
    // up under each other whatever the length of the entries.
    x = X(firstColumn + columnWidth + 5);
    write(TSolutionTextKind::PartialSign, "d", kStyleSymbol, 0, 1);
    write(TSolutionTextKind::Name, EntryName(calculatedName), kStylePlain, 0, 2);
    write(TSolutionTextKind::Text, "/", kStylePlain, 0, 1);
    write(TSolutionTextKind::PartialSign, "d", kStyleSymbol, 0, 1);
    write(TSolutionTextKind::Name, EntryName(v.Name), kStylePlain, 0, 2);
    write(TSolutionTextKind::Text,
          " = " + FormatVariableValue(v.Format, v.Digits, entry.Partial) + " ", kStylePlain, 0, 1);
  }

  TSolutionEntry e;
  e.Rect.Left = X(firstColumn) - 3;
  // Leaves 3 pixels on both sides of the text. With the entry at 20 and its last piece at 60, 15
  // wide, Left is 17 and Right is 17 + 40 + 15 + 6 = 78, which is 3 past the end at 75. When a
  // partial derivative follows, the last piece is part of it and the rectangle spans both.
  e.Rect.Right = e.Rect.Left + (lastX - X(firstColumn)) + lastWidth + 6;
  e.Rect.Top = page_.LastLine * m_.LinePitch + m_.TopOffset - Round(2 * m_.DrawScale);
  e.Rect.Bottom = e.Rect.Top + rectHeight_;
  e.HiliteColor = hilite;
  e.DisplayStyle = displayStyle;
  e.Selected = v.Attributes < 0;
  e.FirstText = firstText;
  e.TextCount = page_.Texts.size() - firstText;
  if (updateRects_ && !measuring_) v.Rect = e.Rect;
  page_.Entries.push_back(e);
}

// The counterpart of DrawEntry for a routine's local. Selection is a field of its own here, not
// the sign of Attributes, and the units start on a character column instead of right after the
// value.
void TLayout::DrawLocal(TLocalVariableRecord& local, int32_t column) {
  if (q_.SelectAllPass && !measuring_) local.Selected = 1;
  int32_t textColor = 0, hilite = 0, displayStyle = 0, complexStyle = 0;
  UnpackDisplayFormat(std::abs(local.Attributes), textColor, hilite, displayStyle, complexStyle);
  const int32_t fontStyle = displayStyle == kDisplayBold ? kStyleBold : kStylePlain;
  const std::size_t firstText = page_.Texts.size();
  const int32_t nameWidth =
      Put(TSolutionTextKind::Name, column, SolutionDisplayName(local.Name), fontStyle, textColor);
  const int32_t valueWidth = PutAt(TSolutionTextKind::Text, X(column) + nameWidth,
                                   "=" + LocalValueText(local), fontStyle, textColor);
  const int32_t valueColumn = column + Columns(nameWidth, 2);
  int32_t unitsWidth = 0;
  if (!local.Units.empty()) {
    // With column 0, CharWidth 8, a name of 17 pixels and a value of 30, valueColumn is 23 / 8 = 2
    // and the units go to column 2 + 3 + 1 = 6. That is pixel 48, just past the value's end at 47.
    const int32_t unitsColumn = valueColumn + valueWidth / m_.CharWidth + 1;
    // Units that name a string variable are looked up in the local's own routine.
    const std::string units = ResolveStringVariable(local.Units, local.RoutineNumber);
    if (Options.ShowSubscripts)
      unitsWidth = Put(TSolutionTextKind::Units, unitsColumn, PlainBracketUnits(units), kStyleBlue);
    else
      unitsWidth = Put(TSolutionTextKind::Text, unitsColumn, "  [" + units + "]", kStyleBlue);
  }
  TSolutionEntry e;
  e.Rect.Left = X(column) - 3;
  e.Rect.Top = page_.LastLine * m_.LinePitch + m_.TopOffset - Round(2 * m_.DrawScale);
  e.Rect.Bottom = e.Rect.Top + rectHeight_;
  e.Rect.Right = e.Rect.Left + nameWidth + 6 + valueWidth + unitsWidth;
  if (displayStyle == kDisplayBold)
    e.Rect.Right = e.Rect.Left + (e.Rect.Right - e.Rect.Left) * 10 / 9;
  e.HiliteColor = hilite;
  e.DisplayStyle = displayStyle;
  e.Selected = local.Selected != 0;
  e.FirstText = firstText;
  e.TextCount = page_.Texts.size() - firstText;
  if (updateRects_ && !measuring_) local.Rect = e.Rect;
  page_.Entries.push_back(e);
}

// Reads the variables from Model.CurrentProgramUnit, which the caller must set first. (0, 0) is
// the main program and (p, 0) the Subprogram at p. (p, call) is one call of the Module at p, whose
// variables are picked out of the main program by name.
void TLayout::DrawUnitBlock(int32_t position, int32_t call, bool uncertainty) {
  TProgramUnit& unit = *Model.CurrentProgramUnit;
  TProgramUnit* main = Model.MainProgramUnit;
  const bool mainBlock = &unit == main && call == 0;
  if (uncertainty && &unit != main) return;

  // Sorts the variables into blocks: "@1\2.x" belongs to position 1, call 2 and to no other, while
  // a name without '@' belongs just to a block with call 0. With ShowLocalValues off, the '@'
  // variables belong nowhere.
  auto belongs = [&](const TVariableRecord& v) {
    if (!v.Name.empty() && v.Name.front() == '@') {
      int32_t u = 0;
      int32_t c = 0;
      return Options.ShowLocalValues && position > 0 && call > 0 &&
             ParseModuleCallName(v.Name, u, c) && u == position && c == call;
    }
    return call == 0;
  };
  auto arrayHidden = [&](const TVariableRecord& v) {
    return !uncertainty && Options.UseArraysWindow && IsArrayElement(v) && mainBlock;
  };
  // The imaginary part of a complex variable is shown with its real part.
  auto shownWithPartner = [&](const TVariableRecord& v) {
    return ComplexDisplay() && !v.IsString && v.Part == 1 && v.Partner > 0 &&
           v.Partner <= unit.VariableCount() && unit.Variable(v.Partner).Order != 0;
  };

  std::vector<int32_t> block;
  TUncertaintyEntry entry;
  for (int16_t index : unit.ListedOrder) {
    const TVariableRecord& v = unit.Variable(index);
    if (!belongs(v)) continue;
    if (uncertainty && !IsUncertaintyEntry(index, entry)) continue;
    block.push_back(index);
  }

  // A complex entry's text depends on its partner too: those are measured
  // every time.
  std::vector<TSolutionWidthCache::TKept>* kept =
      q_.Widths && !ComplexDisplay() ? &q_.Widths->Block(position, call) : nullptr;
  // Slots are addressed by the variable's index, which starts at 1, hence the extra one. Resizing
  // before the loop also keeps the references taken inside it valid.
  if (kept) kept->resize(static_cast<std::size_t>(unit.VariableCount()) + 1);
  int32_t widest = 0;
  bool any = false;
  for (int32_t index : block) {
    TVariableRecord& v = unit.Variable(index);
    // These conditions must match those of the drawing loop below; an entry measured but not drawn
    // would widen the columns for nothing.
    if (v.Attributes == 0 || arrayHidden(v) || DisplayStyleOf(v.Attributes) == kDisplayHidden ||
        shownWithPartner(v))
      continue;
    any = true;
    auto measure = [&] {
      return EntryWidth([&] { DrawEntry(unit, index, 0, 0, uncertainty, 0); });
    };
    if (!kept) {
      widest = std::max(widest, measure());
      continue;
    }
    TSolutionWidthCache::TKept& entry = (*kept)[static_cast<std::size_t>(index)];
    const uint64_t stamp = EntryStamp(v, uncertainty);
    // A negative Width marks a slot that was never measured. Otherwise an equal stamp saves the
    // drawing and measuring, which is the costly part of a repaint.
    if (entry.Width < 0 || entry.Stamp != stamp) entry = {stamp, measure()};
    widest = std::max(widest, entry.Width);
  }
  // Returns before the first AdvancePrintLine, so a block without entries leaves neither a header
  // nor a blank line.
  if (!any) {
    // Nothing shown; still, arrays that the rule hid are in the Arrays window.
    for (int32_t index : block)
      if (unit.Variable(index).Attributes != 0 && arrayHidden(unit.Variable(index)))
        page_.ArraysSkipped = true;
    // Results that stand just in the Arrays window still count as shown, so that Run goes on to
    // the units summary.
    if (mainBlock) mainShown_ = page_.ArraysSkipped;
    return;
  }
  if (mainBlock) mainShown_ = true;

  AdvancePrintLine();
  const int32_t columnWidth = ColumnWidth(widest);
  // With WidthColumns 80 and entries of 14, five columns fit. If the unit lists three variables,
  // columns becomes 3 and the pitch 80 / 3 = 26, which spreads them over the window.
  int32_t columns = q_.WidthColumns / columnWidth;
  columns = std::min<int32_t>(columns, unit.ListedCount());
  // The unit at hand is the main program here, whose listed count covers far more than this call;
  // the Module's own variable count is the closer limit.
  if (call > 0) columns = std::min(columns, Model.ProgramUnitList[position]->VariableCount());
  if (uncertainty) columns = 1;
  int32_t pitch = 1;
  // A window narrower than one entry gives 0 columns. One is used then, and the pitch no longer
  // matters because the counter stays at 0.
  if (columns < 1)
    columns = 1;
  else
    pitch = q_.WidthColumns / columns;

  std::string header;
  if (mainBlock) {
    if (Model.ProgramUnitList.size() > 1 && Options.ShowLocalValues)
      header = "Variables in Main Program";
  } else {
    const TProgramUnit& shown = *Model.ProgramUnitList[position];
    header = "Local variables in " + std::string(shown.IsSubprogram ? "Subprogram " : "Module ") +
             shown.Name;
    if (call > 0) {
      header += "\\" + std::to_string(call);
      if (const std::string& written = shown.CallText(call); !written.empty())
        header += "  (" + written + ")";
    }
    std::string shownHeader;
    // A byte 0xFF in the header is written as two dots.
    for (char c : header) shownHeader += c == '\xFF' ? std::string("..") : std::string(1, c);
    header = shownHeader;
  }
  if (!header.empty()) {
    const int32_t width = Put(TSolutionTextKind::Text, startColumn_, header, kStyleBold);
    // Keeps a quarter in reserve: a header of 200 pixels asks for 250.
    minContentWidth_ = std::max(minContentWidth_, width * 5 / 4);
    AdvancePrintLine();
  }
  // Blocks of Module calls do not report a column count; without a block of call 0 the page keeps
  // the previous count that Run put in.
  if (call == 0) {
    const int32_t shownColumns = uncertainty ? 1 : columns;
    page_.ColumnsChanged = shownColumns != q_.PreviousColumnCount;
    page_.ColumnCount = shownColumns;
  }
  lastBlockWidth_ = columnWidth * columns * m_.CharWidth + kBlockMargin;
  inkRight_ = std::max(inkRight_, X(startColumn_ + (columns - 1) * pitch) + widest);

  int32_t counter = 0;
  for (int32_t index : block) {
    TVariableRecord& v = unit.Variable(index);
    if (v.Attributes == 0) continue;
    if (arrayHidden(v)) {
      page_.ArraysSkipped = true;
      continue;
    }
    if (updateRects_) v.Rect = TRect{};
    if (DisplayStyleOf(v.Attributes) == kDisplayHidden || shownWithPartner(v)) continue;
    if (counter >= columns) {
      AdvancePrintLine();
      counter = 0;
    }
    // The counter and the line move on even when the line is out of view, so an entry has the same
    // place at every scroll position.
    if (OktoPrint(page_.LastLine))
      DrawEntry(unit, index, counter * pitch + startColumn_, columnWidth, uncertainty,
                call > 0 ? 0 : position);
    ++counter;
  }
}

// Shows the first evaluated local routine named as the selected tab. Run ignores the return value
// and goes by routineTabShown_.
bool TLayout::DrawRoutineBlock() {
  for (int32_t n = 1; n <= RoutineCount(); ++n) {
    TRoutineRecord* r = Routine(n);
    if (!IsLocalRoutine(r) || !r->Evaluated || r->Name != q_.TabText) continue;
    routineTabShown_ = true;
    int32_t problems = 0;
    if (UnitsCheckAvailable()) problems = CountUnitProblems(r->Body.get(), n, 0, false);

    std::vector<TLocalVariableRecord*> listed;
    const bool procedure = r->OutputCount > 0;
    // Slot 0 of a procedure is not a local to show; see HasLocals. Locals still at EmptyValue
    // never received a value and are left out.
    for (std::size_t k = procedure ? 1 : 0; k < r->Locals.size(); ++k) {
      TLocalVariableRecord* local = r->Locals[k].get();
      if (local && local->Value != EmptyValue) listed.push_back(local);
    }
    // Sorts without regard to case on the sort copy of pointers; names that differ just in case
    // keep the order they have in Locals.
    std::stable_sort(listed.begin(), listed.end(), [](const auto* a, const auto* b) {
      return UpperCase(a->Name) < UpperCase(b->Name);
    });
    int32_t widest = 0;
    for (TLocalVariableRecord* local : listed)
      widest = std::max(widest, EntryWidth([&] { DrawLocal(*local, 0); }));
    const int32_t columnWidth = ColumnWidth(widest);
    int32_t columns =
        std::min<int32_t>(q_.WidthColumns / columnWidth, static_cast<int32_t>(listed.size()));
    int32_t pitch = 1;
    if (columns < 1)
      columns = 1;
    else
      pitch = q_.WidthColumns / columns;
    lastBlockWidth_ = columnWidth * columns * m_.CharWidth + kBlockMargin;
    inkRight_ = std::max(inkRight_, X(startColumn_ + (columns - 1) * pitch) + widest);

    AdvancePrintLine();
    const std::string header = std::string("Local variables in ") +
                               (procedure ? "Procedure " : "Function ") + r->Name;
    const int32_t headerWidth = Put(TSolutionTextKind::Text, startColumn_, header, kStyleBold);
    minContentWidth_ = std::max(minContentWidth_, headerWidth * 5 / 4);
    AdvancePrintLine();

    int32_t counter = 0;
    for (TLocalVariableRecord* local : listed) {
      if (local->LocalNumber < 0) continue;
      if (counter >= columns) {
        AdvancePrintLine();
        counter = 0;
      }
      if (updateRects_) local->Rect = TRect{};
      if (!OktoPrint(page_.LastLine)) {
        ++counter;
        continue;
      }
      DrawLocal(*local, counter * pitch + startColumn_);
      ++counter;
    }

    AdvancePrintLine();
    if (problems > 0 && !q_.Printing) {
      AdvancePrintLine();
      const int32_t width = Put(TSolutionTextKind::Text, startColumn_,
                                UnitProblemsText(problems, procedure ? "Procedure" : "Function"),
                                kStyleRed);
      PlaceButton(width, 35);
    } else {
      page_.ButtonShown = false;
    }
    return true;
  }
  return false;
}

void TLayout::DrawUnitTabs() {
  TProgramUnit* main = Model.MainProgramUnit;
  const auto& units = Model.ProgramUnitList;
  for (std::size_t position = 1; position < units.size(); ++position) {
    TProgramUnit* unit = units[position].get();
    if (!unit || !IsShownUnit(*unit) || unit->Name != q_.TabText) continue;
    const int32_t p = static_cast<int32_t>(position);
    if (unit->IsSubprogram) {
      // DrawUnitBlock reads the current unit: a Subprogram has its own variables, so it becomes
      // current for this one call, while a Module's call is drawn with the main program current.
      Model.CurrentProgramUnit = unit;
      DrawUnitBlock(p, 0, false);
      Model.CurrentProgramUnit = main;
      int32_t problems = 0;
      if (UnitsCheckAvailable())
        problems = CountUnitProblems(unit->FirstEquation.get(), 0, p, false);
      AdvancePrintLine();
      if (problems > 0 && !q_.Printing) {
        AdvancePrintLine();
        const int32_t width = Put(TSolutionTextKind::Text, startColumn_,
                                  UnitProblemsText(problems, "Subprogram"), kStyleRed);
        PlaceButton(width, 35);
      } else {
        page_.ButtonShown = false;
      }
      if (!q_.Printing) routineTabShown_ = true;
    } else {
      Model.CurrentProgramUnit = main;
      // Calls are numbered from 1, and the first one without variables ends the loop.
      for (int32_t call = 1; ModuleCallHasVariables(p, call); ++call) {
        DrawUnitBlock(p, call, false);
        AdvancePrintLine();
      }
    }
  }
  Model.CurrentProgramUnit = main;
}

void TLayout::UnitsSummary() {
  // -1 tells the caller that there is no units message; it stays so when the check cannot run or
  // the page goes to the clipboard.
  page_.UnitsMessageLine = -1;
  if (!UnitsCheckAvailable() || q_.Copying) return;
  int32_t problems = 0;
  if (Options.ShowLocalValues) {
    for (int32_t n = 1; n <= RoutineCount(); ++n) {
      TRoutineRecord* r = Routine(n);
      if (IsLocalRoutine(r) && r->Body && r->Evaluated)
        problems += CountUnitProblems(r->Body.get(), n, 0, false);
    }
  }
  const auto& units = Model.ProgramUnitList;
  for (std::size_t position = 0; position < units.size(); ++position) {
    TProgramUnit* unit = units[position].get();
    if (!unit) continue;
    // The main program always counts, Subprograms just with local values shown. Modules are not
    // counted by themselves: the equations of their calls stand in the main program with an '@',
    // and CountUnitProblems skips those when local values are off.
    const bool counted = position == 0 || (Options.ShowLocalValues && unit->IsSubprogram &&
                                           !unit->FromLibrary && unit->CallCount > 0);
    // Each unit's equations are checked on its own variables.
    if (counted)
      problems += CountUnitProblems(unit->FirstEquation.get(), 0, static_cast<int32_t>(position),
                                    !Options.ShowLocalValues);
  }
  AdvancePrintLine();
  page_.UnitsMessageLine = page_.LastLine;
  AdvancePrintLine();
  if (problems == 0) {
    Put(TSolutionTextKind::Text, startColumn_, GetMessageText(kMsgNoUnitProblems), kStyleGreen);
    page_.ButtonShown = false;
  } else {
    const int32_t width =
        Put(TSolutionTextKind::Text, startColumn_, UnitProblemsText(problems, ""), kStyleRed);
    const bool shown = q_.TabText == "Main" || !Options.ShowLocalValues;
    // PlaceButton switches the button on, so the real decision has to be stored after it.
    PlaceButton(width, 25);
    page_.ButtonShown = shown;
  }
  AdvancePrintLine();
}

TSolutionPage TLayout::Run() {
  // Comes first, because entries out of view or on another tab are not drawn and would otherwise
  // keep a rectangle from an earlier layout that the mouse could still hit.
  if (updateRects_) ForgetSolutionRectangles();
  page_.ColourAllowed = !q_.BlackAndWhite && (!q_.Printing || Options.PrintInColor);
  page_.ColumnCount = q_.PreviousColumnCount;
  const bool firstTab = !q_.TabsShown || q_.SelectedTab == 0;

  if (q_.Printing && firstTab) {
    AdvancePrintLine();
    Put(TSolutionTextKind::Text, 0, "SOLUTION", kStyleBold);
  }
  // Counted in characters and turned into pixels by CharWidth below, unlike the headers, which are
  // measured.
  int32_t longest = 0;
  if (firstTab && (Evaluator.UnitDependentCall || ComplexDisplay()) && !q_.Copying) {
    AdvancePrintLine();
    const std::string text = UnitSettingsText();
    longest = static_cast<int32_t>(text.size());
    Put(TSolutionTextKind::Text, startColumn_, text, kStyleRed, 0, true);
  }
  if (Solver.MinMaxMode) {
    AdvancePrintLine();
    const std::string text = MinMaxText();
    longest = std::max<int32_t>(longest, static_cast<int32_t>(text.size()));
    Put(TSolutionTextKind::Text, startColumn_, text, kStyleGreen);
  }
  minContentWidth_ = longest * m_.CharWidth;

  // With local values off, the search for routines and units does not run.
  routineTabShown_ = !Options.ShowLocalValues && !q_.Printing;
  if (Options.ShowLocalValues) {
    if (q_.TabsShown) DrawRoutineBlock();
    if (!routineTabShown_) DrawUnitTabs();
  }

  const bool uncertainty = UncertaintyMode();
  if (!q_.TabsShown || q_.TabText == "Main" || uncertainty) {
    // In uncertainty mode the tabs after the first show the plain solution.
    const bool showUncertainty = uncertainty && (!q_.TabsShown || q_.SelectedTab <= 0);
    Model.CurrentProgramUnit = Model.MainProgramUnit;
    if (Model.MainProgramUnit) DrawUnitBlock(0, 0, showUncertainty);

    // No units to speak of in a window that shows no solution (the equations
    // were dropped, as by the Preferences' OK).
    if (mainShown_ || Compile.SolutionAvailable) UnitsSummary();
    if (!q_.Printing && !q_.Copying) {
      AdvancePrintLine();
      // Makes up for the lines that UnitsSummary would have taken.
      if (!UnitsCheckAvailable()) AdvancePrintLine();
      Put(TSolutionTextKind::Text, startColumn_, CalculationTimeText(q_.ElapsedMilliseconds),
          kStyleGreen);
    }
    if (page_.ArraysSkipped) {
      AdvancePrintLine();
      AdvancePrintLine();
      Put(TSolutionTextKind::Text, startColumn_, "Array variables are in the Arrays window",
          kStyleBlue);
      AdvancePrintLine();
    }
  }

  // Leaves two and a half lines below the text: LastLine 10 and LinePitch 20 give 12 * 20 + 10 =
  // 250.
  page_.ContentHeight = std::max<int32_t>(
      0, (page_.LastLine + 2) * m_.LinePitch + m_.LinePitch / 2);
  // The content is never narrower than 250 pixels; InkWidth has no such floor and tells how far
  // the texts really reach.
  page_.ContentWidth = std::max({minContentWidth_, lastBlockWidth_, 250});
  page_.InkWidth = std::max(minContentWidth_, inkRight_);
  return page_;
}

}  // namespace

// An empty list means a window without tabs. Tags tell what a tab shows: 0 for the main program,
// -n for routine n, a positive number for the unit at that position. FindSolutionEntry relies on
// the negative ones.
std::vector<TSolutionTab> BuildSolutionTabs() {
  std::vector<TSolutionTab> tabs;
  if (UncertaintyMode()) return {{"Uncertainty Results", kUncertaintyResultsTag}, {"Solution", 0}};
  if (!Options.ShowLocalValues) return tabs;
  tabs.push_back({"Main", 0});
  for (int32_t n = 1; n <= RoutineCount(); ++n) {
    const TRoutineRecord* r = Routine(n);
    if (IsLocalRoutine(r) && HasLocals(*r) && r->Evaluated) tabs.push_back({r->Name, -n});
  }
  const auto& units = Model.ProgramUnitList;
  for (std::size_t position = 1; position < units.size(); ++position)
    if (units[position] && IsShownUnit(*units[position]))
      tabs.push_back({units[position]->Name, static_cast<int32_t>(position)});
  // Tabs beyond the limit are dropped from the end, so Main stays and the units go before the
  // routines.
  if (tabs.size() > static_cast<std::size_t>(kMaxSolutionTabs)) tabs.resize(kMaxSolutionTabs);
  return tabs;
}

// Looks at the current unit, not the main program, so the answer depends on which one is set.
// Array elements that the Arrays window takes over do not count, except in uncertainty mode.
bool VarinSolution() {
  if (Options.ShowLocalValues) {
    for (int32_t n = 1; n <= RoutineCount(); ++n) {
      const TRoutineRecord* r = Routine(n);
      if (IsLocalRoutine(r) && HasLocals(*r)) return true;
    }
  }
  const TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return false;
  for (int16_t index : unit->ListedOrder) {
    const TVariableRecord& v = unit->Variable(index);
    if (DisplayStyleOf(v.Attributes) > kDisplayHidden &&
        (UncertaintyMode() || !Options.UseArraysWindow || !IsArrayElement(v)))
      return true;
  }
  return false;
}

// Has to run before a new count can notice changed equations or units, since CountUnitProblems
// skips whatever is not at -9. Routine bodies are reset just when the automatic check is on and
// the main program is not complex.
void ClearUnitsCheck() {
  for (const auto& unit : Model.ProgramUnitList)
    if (unit)
      for (TEquationRecord* e = unit->FirstEquation.get(); e; e = e->Next.get())
        e->UnitsCheckResult = -9;
  if (!Options.AutoCheckUnits || MainIsComplex()) return;
  for (int32_t n = 1; n <= RoutineCount(); ++n) {
    TRoutineRecord* r = Routine(n);
    if (!IsLocalRoutine(r)) continue;
    for (TEquationRecord* e = r->Body.get(); e; e = e->Next.get()) e->UnitsCheckResult = -9;
  }
}

void ForgetSolutionRectangles() {
  for (const auto& unit : Model.ProgramUnitList)
    if (unit)
      for (auto& v : unit->Variables) v->Rect = TRect{};
  for (int32_t n = 1; n <= RoutineCount(); ++n)
    if (TRoutineRecord* r = Routine(n))
      for (auto& local : r->Locals)
        if (local) local->Rect = TRect{};
}

// Undoes both ways of marking: a variable loses the minus sign of its Attributes, so -5 becomes 5,
// and a routine's local has its Selected field cleared.
void UnselectAllVariables() {
  for (const auto& unit : Model.ProgramUnitList)
    if (unit)
      for (auto& v : unit->Variables) v->Attributes = static_cast<int16_t>(std::abs(v->Attributes));
  for (int32_t n = 1; n <= RoutineCount(); ++n)
    if (TRoutineRecord* r = Routine(n))
      for (auto& local : r->Locals)
        if (local) local->Selected = 0;
}

TSolutionPage LayoutSolution(const TSolutionRequest& request, const TSolutionMetrics& metrics,
                             TSolutionMeasurer& measurer) {
  // A repaint can come while a command works on another unit: it gets its
  // unit back.
  TProgramUnit* saved = Model.CurrentProgramUnit;
  TLayout layout(request, metrics, measurer);
  TSolutionPage page = layout.Run();
  Model.CurrentProgramUnit = saved;
  return page;
}

// Works on the rectangles left by the last layout for the window, so x and y must be in the same
// pixel coordinates. A hit that found nothing is returned as constructed.
TSolutionHit FindSolutionEntry(int32_t x, int32_t y, bool tabsShown, int32_t selectedTabTag) {
  auto holds = [x, y](const TRect& r) {
    // Left and top edges belong to the entry, right and bottom ones do not, so a point on a shared
    // edge hits one entry. A cleared rectangle has no width and holds no point.
    return r.Right > r.Left && x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
  };
  TSolutionHit hit;
  if (tabsShown && selectedTabTag < 0) {
    if (TRoutineRecord* r = Routine(-selectedTabTag))
      for (auto& local : r->Locals)
        if (local && holds(local->Rect)) {
          hit.Local = local.get();
          return hit;
        }
    return hit;
  }
  auto search = [&](int32_t position) {
    const TProgramUnit& unit = *Model.ProgramUnitList[position];
    for (int16_t index : unit.ListedOrder) {
      const TVariableRecord& v = unit.Variable(index);
      if (v.Attributes == 0) continue;
      if (!UncertaintyMode() && Options.UseArraysWindow && IsArrayElement(v) && position == 0)
        continue;
      if (holds(v.Rect)) {
        hit.UnitPosition = position;
        hit.Index = index;
        return true;
      }
    }
    return false;
  };
  const int32_t count = static_cast<int32_t>(Model.ProgramUnitList.size());
  // Units are searched before the main program, and the first match wins. Variables of Module
  // calls are found in the search of position 0, where they are held, and reported with that
  // position.
  if (Options.ShowLocalValues && !UncertaintyMode())
    for (int32_t position = 1; position < count; ++position)
      if (Model.ProgramUnitList[position] && search(position)) return hit;
  if (count > 0 && Model.ProgramUnitList[0]) search(0);
  return hit;
}

}  // namespace kyv
