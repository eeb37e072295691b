// Display-format words and colour tables of variables, and the changes of the
// Format Selected Variables dialog with their undo.

#include "results/display_format.h"

#include <cstdlib>
#include <utility>

#include "core/options.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_record.h"

namespace kyv {

namespace {

// Packs the look of a variable into one decimal word and back, looks up the colours its digits
// select, and carries out format changes so that they can be exchanged back. Both apply functions
// follow the same course: empty the undo list, record each variable about to be overwritten, write
// the choice, then mark equations for a new units check. The undo function swaps each record with
// the live variable, which turns the list into a redo list. Program-unit variables and routine
// locals share one record type, told apart by its routine number.
constexpr TRGBColor kTextColors[10] = {
    {0, 0, 0},     {0, 0, 255},     {255, 0, 0},     {0, 128, 0}, {128, 0, 128},
    {0, 0, 128},   {128, 128, 128}, {192, 192, 192}, {255, 0, 255}, {128, 0, 0},
};
// The same digit picks unrelated colours in the two tables: 1 is blue as text but yellow as a
// highlight.
constexpr TRGBColor kHiliteColors[10] = {
    {255, 255, 255}, {255, 255, 0}, {192, 192, 192}, {0, 128, 128}, {0, 255, 255},
    {255, 0, 255},   {255, 0, 0},   {0, 128, 0},     {128, 128, 0}, {0, 0, 128},
};

void MarkEquationsUnchecked(TEquationRecord* first) {
  for (TEquationRecord* e = first; e; e = e->Next.get()) e->UnitsCheckResult = -9;
}

// The 0 in third place is the routine number, by which UndoFormatChanges knows a program-unit
// record. The attributes are stored without their sign, so undoing brings back a variable's look
// but not its selection.
TFormatUndoRecord UndoRecordOf(TProgramUnit* unit, int32_t index) {
  const TVariableRecord& v = unit->Variable(index);
  return {unit, index, 0, std::abs(v.Attributes), v.Format, v.Digits, v.Units};
}

// A unit pointer kept in an undo record may outlive its unit (a new
// compile purges the Modules): only a unit still listed is touched.
bool UnitStillListed(const TProgramUnit* unit) {
  // The pointer is only compared, never followed, so it may be stale. A null pointer counts as not
  // listed even if the list holds an empty entry that equals it.
  for (const auto& u : Model.ProgramUnitList)
    if (u.get() == unit) return unit != nullptr;
  return false;
}

}  // namespace

int16_t PackDisplayFormat(int32_t textColor, int32_t hiliteColor, int32_t displayStyle,
                          int32_t complexStyle) {
  // Complex style 1, text colour 2, highlight 1 and display style 3 give 1213. A digit above 9
  // spills into its neighbour: text colour 1 with highlight 12 adds 100 and 120, which reads back
  // as text colour 2, highlight 2.
  return static_cast<int16_t>(complexStyle * 1000 + textColor * 100 + hiliteColor * 10 +
                              displayStyle);
}

void UnpackDisplayFormat(int32_t word, int32_t& textColor, int32_t& hiliteColor,
                         int32_t& displayStyle, int32_t& complexStyle) {
  // For 1213 the steps give 1, then 213 / 100 = 2, then 13 / 10 = 1, then 3. A negative word would
  // give negative digits.
  complexStyle = word / 1000;
  textColor = word % 1000 / 100;
  hiliteColor = word % 100 / 10;
  displayStyle = word % 10;
}

// The sign goes before the remainder is taken, because -1213 % 10 is -3 in C++.
int32_t DisplayStyleOf(int32_t word) { return std::abs(word) % 10; }

TRGBColor TextColorOfIndex(int32_t index) {
  return index >= 0 && index <= 9 ? kTextColors[index] : kTextColors[0];
}

TRGBColor HiliteColorOfIndex(int32_t index) {
  return index >= 0 && index <= 9 ? kHiliteColors[index] : kHiliteColors[0];
}

void ApplyVariableFormat(int32_t index, const TVariableRecord& snapshot, const TFormatChoice& choice,
                         TFormatUndoList& undo) {
  TProgramUnit* current = Model.CurrentProgramUnit;
  // Indexes count from 1. A bad index returns before the undo list is cleared, so the previous
  // change can still be undone.
  if (!current || index < 1 || index > current->VariableCount()) return;
  TVariableRecord& start = current->Variable(index);
  const bool complex = Options.ComplexMode != 0;
  // A partner counts only in complex mode and only when its index is valid; 0 matches no variable,
  // as the loops start at 1.
  const int32_t partner = complex && start.Partner > 0 && start.Partner <= current->VariableCount()
                              ? start.Partner
                              : 0;

  undo.clear();
  // This pass must finish before anything is written: it finds group members by their negative
  // attributes, and the writes below can make those positive.
  for (const auto& unit : Model.ProgramUnitList) {
    if (!unit) continue;
    for (int32_t i = 1; i <= unit->VariableCount(); ++i) {
      const bool isStart = unit.get() == current && i == index;
      // The imaginary part takes the real part's format below, so Undo must
      // give it back too.
      const bool isPartner = unit.get() == current && i == partner;
      if (isStart || isPartner || unit->Variable(i).Attributes < 0)
        undo.push_back(UndoRecordOf(unit.get(), i));
    }
  }

  start.Format = choice.Style;
  start.Digits = choice.Digits;
  // The packed word carries no minus sign, so the starting variable is no longer selected from
  // here on.
  start.Attributes = PackDisplayFormat(choice.TextColor, choice.HiliteColor, choice.DisplayStyle,
                                       choice.ComplexStyle);
  start.Units = CutToCharacters(choice.Units, kNameLength);
  start.UnitsTaken = 0;
  const TVariableRecord applied = start;

  // The comparisons use the snapshot because the live variable has just been overwritten. Units
  // are compared after cutting, so text lost in the cut does not count as a change.
  const bool unitsChanged = applied.Units != snapshot.Units;
  const bool formatChanged = applied.Format != snapshot.Format || applied.Digits != snapshot.Digits;
  // The snapshot may come from a selected variable, whose word is negated; without the absolute
  // value that alone would look like a change.
  const bool attributesChanged = std::abs(snapshot.Attributes) != applied.Attributes;
  for (const auto& unit : Model.ProgramUnitList) {
    if (!unit) continue;
    for (int32_t i = 1; i <= unit->VariableCount(); ++i) {
      TVariableRecord& v = unit->Variable(i);
      if (unit.get() == current && i == index) {
        if (partner > 0) {
          TVariableRecord& p = current->Variable(partner);
          p.Format = applied.Format;
          p.Digits = applied.Digits;
          p.Attributes = applied.Attributes;
        }
      } else if (v.Attributes < 0) {
        // A group member keeps whatever the user left as it was.
        if (unitsChanged) {
          v.Units = applied.Units;
          v.UnitsTaken = 0;
        }
        if (formatChanged) {
          v.Format = applied.Format;
          v.Digits = applied.Digits;
        }
        // Writing the word also ends the member's selection. If only units or digits changed, the
        // negative word stays and so does the selection.
        if (attributesChanged) v.Attributes = applied.Attributes;
      }
    }
    MarkEquationsUnchecked(unit->FirstEquation.get());
  }
}

void ApplyRoutineFormat(int32_t routine, const TFormatChoice& choice, TFormatUndoList& undo) {
  TRoutineRecord* r = Routine(routine);
  // Cleared before the routine is tested, so an unknown routine leaves nothing to undo.
  undo.clear();
  if (!r) return;
  for (std::size_t k = 0; k < r->Locals.size(); ++k) {
    const TLocalVariableRecord* local = r->Locals[k].get();
    if (!local || !local->Selected) continue;
    // The index is the position among all locals, not among the selected ones, because undo uses
    // it directly on Locals.
    undo.push_back({nullptr, static_cast<int32_t>(k), routine, local->Attributes,
                    local->FormatStyle, local->Digits, local->Units});
  }
  const int16_t word =
      PackDisplayFormat(choice.TextColor, choice.HiliteColor, choice.DisplayStyle, 0);
  // Every field is set without comparing with a snapshot, and selection is the Selected flag here,
  // not the sign of the word.
  for (const auto& local : r->Locals) {
    if (!local || !local->Selected) continue;
    local->Units = CutToCharacters(choice.Units, kNameLength);
    local->FormatStyle = choice.Style;
    local->Digits = static_cast<uint8_t>(choice.Digits);
    local->Attributes = word;
    local->UserFormat = 1;
  }
  MarkEquationsUnchecked(r->Body.get());
}

void UndoFormatChanges(TFormatUndoList& undo) {
  for (TFormatUndoRecord& record : undo) {
    if (record.Routine == 0) {
      TProgramUnit* unit = record.ProgramUnit;
      // The listing test has to come first, since VariableCount would read through a pointer whose
      // unit may be gone.
      if (!UnitStillListed(unit) || record.Index < 1 || record.Index > unit->VariableCount())
        continue;
      TVariableRecord& v = unit->Variable(record.Index);
      int32_t attributes = v.Attributes;
      v.Attributes = static_cast<int16_t>(record.Attributes);
      record.Attributes = attributes;
      std::swap(v.Format, record.Style);
      std::swap(v.Digits, record.Digits);
      std::swap(v.Units, record.Units);
    } else {
      TRoutineRecord* r = Routine(record.Routine);
      // Locals count from 0 while unit variables count from 1, hence the different bounds.
      if (!r || record.Index < 0 || record.Index >= static_cast<int32_t>(r->Locals.size()))
        continue;
      TLocalVariableRecord* local = r->Locals[record.Index].get();
      if (!local) continue;
      int32_t attributes = local->Attributes;
      local->Attributes = static_cast<int16_t>(record.Attributes);
      record.Attributes = attributes;
      const uint8_t style = local->FormatStyle;
      local->FormatStyle = record.Style;
      record.Style = style;
      const int16_t digits = local->Digits;
      local->Digits = static_cast<uint8_t>(record.Digits);
      record.Digits = digits;
      std::swap(local->Units, record.Units);
      MarkEquationsUnchecked(r->Body.get());
    }
  }
  // Units given back change the units check as units set by the dialog do.
  if (!undo.empty())
    for (const auto& unit : Model.ProgramUnitList)
      if (unit) MarkEquationsUnchecked(unit->FirstEquation.get());
}

}  // namespace kyv
