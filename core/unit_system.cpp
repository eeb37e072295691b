// The unit system of the model and its default: unit names and factors, and
// the unit words that the $UNITS directive and the macro UNITS command share.

#include "core/unit_system.h"

#include <cmath>

namespace kyv {

// Keeps the current and default unit records and translates between their flags, unit names and
// unit words. The pressure code has no meaning alone: PressureUnit resolves it with the English
// flag, and the factor, the name and the macro line all build on that result. Words travel the
// other way, through one table that ApplyUnitWord searches for both the directive and the macro
// command. Radians and AngleFactor must change together, since a record from a file is refused
// when they disagree.
TUnitSystem UnitSystem;
TUnitSystem DefaultUnitSystem;

TPressureUnit PressureUnit(const TUnitSystem& u) {
  if (u.English)
    return u.PressureCode == kPressureKPa || u.PressureCode == kPressurePa ? TPressureUnit::Psia
                                                                          : TPressureUnit::Atm;
  switch (u.PressureCode) {
    case kPressureBar: return TPressureUnit::Bar;
    case kPressurePa: return TPressureUnit::Pa;
    case kPressureMPa: return TPressureUnit::MPa;
    // In SI, a code outside the four reads as kPa.
    default: return TPressureUnit::KPa;
  }
}

// Multiply a pressure in the record's unit by this to get kPa: 2 bar gives 200.
Extended KPaPerPressureUnit(const TUnitSystem& u) {
  switch (PressureUnit(u)) {
    case TPressureUnit::Bar: return 100;
    case TPressureUnit::Pa: return 0.001L;
    case TPressureUnit::MPa: return 1000;
    case TPressureUnit::Psia: return 6.894758L;
    case TPressureUnit::Atm: return 101.325L;
    default: return 1;
  }
}

const char* PressureUnitName(const TUnitSystem& u) {
  switch (PressureUnit(u)) {
    case TPressureUnit::Bar: return "bar";
    case TPressureUnit::Pa: return "Pa";
    case TPressureUnit::MPa: return "MPa";
    case TPressureUnit::Psia: return "psia";
    case TPressureUnit::Atm: return "atm";
    default: return "kPa";
  }
}

bool TakeUnitSystemFromFile(TUnitSystem& u) {
  if (u.English > 1 || u.Molar > 1 || u.AbsTemperature > 1 || u.PressureCode > kPressureMPa ||
      u.Radians > 1 || u.KJ > 1)
    return false;
  const Extended factor = u.Radians ? 1 : kDegreeAngleFactor;
  // The export file keeps eleven decimals of the factor.
  if (!(std::fabs(u.AngleFactor - factor) <= 1E-9L * factor)) return false;
  u.AngleFactor = factor;
  return true;
}

// Reads Radians, so the flags must be in the record before this call.
void CompleteOldUnitRecord(TUnitSystem& u) {
  u.KJ = 1;
  u.Reserved.fill(0);
  u.AngleFactor = u.Radians ? 1 : kDegreeAngleFactor;
}

namespace {

enum class TUnitField { English, Molar, AbsTemperature, Pressure, Radians, KJ };

// One word, the field it sets and the value stored there. For pressure the value is a code, so KPA
// and PSIA share 0, and BAR and ATM share 1; the English flag tells them apart.
struct TUnitWord {
  const char* Word;
  TUnitField Field;
  uint8_t Value;
  // The English flag that the macro command sets with the word, -1 none.
  int8_t MacroEnglish;
  bool InDirective, InMacro;
  // The directive takes the word only in SI units.
  bool SIOnly;
  // The directive also takes any word that starts with this many of its
  // letters (0: the whole word).
  uint8_t DirectivePrefix;
};

// The first matching entry wins, so a new prefix must not catch a word listed further down.
constexpr TUnitWord kUnitWords[] = {
    {"SI", TUnitField::English, 0, -1, true, false, false, 0},
    {"ENG", TUnitField::English, 1, -1, true, false, false, 0},
    {"MASS", TUnitField::Molar, 0, -1, true, true, false, 0},
    {"MOLAR", TUnitField::Molar, 1, -1, true, true, false, 3},
    {"DEG", TUnitField::Radians, 0, -1, true, true, false, 3},
    {"RAD", TUnitField::Radians, 1, -1, true, true, false, 3},
    {"C", TUnitField::AbsTemperature, 0, 0, true, true, false, 0},
    {"F", TUnitField::AbsTemperature, 0, 1, true, true, false, 0},
    {"K", TUnitField::AbsTemperature, 1, 0, true, true, false, 0},
    {"R", TUnitField::AbsTemperature, 1, 1, true, true, false, 0},
    {"KPA", TUnitField::Pressure, kPressureKPa, 0, true, true, false, 0},
    {"PSIA", TUnitField::Pressure, kPressureKPa, 1, true, true, false, 0},
    {"BAR", TUnitField::Pressure, kPressureBar, 0, true, true, false, 0},
    {"ATM", TUnitField::Pressure, kPressureBar, 1, true, true, false, 0},
    {"PA", TUnitField::Pressure, kPressurePa, 0, true, true, true, 0},
    {"MPA", TUnitField::Pressure, kPressureMPa, 0, true, true, true, 0},
    {"J", TUnitField::KJ, 0, 0, true, true, true, 0},
    {"KJ", TUnitField::KJ, 1, 0, true, true, true, 0},
};

bool Matches(const TUnitWord& entry, const std::string& word, TUnitWordUse use) {
  if (use == TUnitWordUse::Macro) return entry.InMacro && word == entry.Word;
  if (!entry.InDirective) return false;
  if (word == entry.Word) return true;
  // With a prefix of 3, MOLES matches MOLAR through MOL, while MO is too short. The macro command
  // needs the exact word.
  return entry.DirectivePrefix > 0 && word.size() >= entry.DirectivePrefix &&
         std::string(entry.Word).compare(0, entry.DirectivePrefix, word, 0,
                                         entry.DirectivePrefix) == 0;
}

}  // namespace

bool ApplyUnitWord(TUnitSystem& u, const std::string& word, TUnitWordUse use) {
  for (const TUnitWord& entry : kUnitWords) {
    if (!Matches(entry, word, use)) continue;
    // The word is known but has no effect, so the caller gets true and the record stays as it was.
    // Order therefore counts: PA after ENG is ignored, but PA before ENG stores its code, which
    // then reads as psia.
    if (use == TUnitWordUse::Directive && entry.SIOnly && u.English) return true;
    // F sets English to 1 and K sets it to 0, while MASS, with -1, leaves it alone.
    if (use == TUnitWordUse::Macro && entry.MacroEnglish >= 0)
      u.English = static_cast<uint8_t>(entry.MacroEnglish);
    switch (entry.Field) {
      case TUnitField::English: u.English = entry.Value; break;
      case TUnitField::Molar: u.Molar = entry.Value; break;
      case TUnitField::AbsTemperature: u.AbsTemperature = entry.Value; break;
      case TUnitField::Pressure: u.PressureCode = entry.Value; break;
      case TUnitField::KJ: u.KJ = entry.Value; break;
      case TUnitField::Radians:
        u.Radians = entry.Value;
        // Keeps the factor in step with the flag, as TakeUnitSystemFromFile demands.
        u.AngleFactor = entry.Value ? 1 : kDegreeAngleFactor;
        break;
    }
    return true;
  }
  return false;
}

std::string UnitsMacroLine(const TUnitSystem& u) {
  std::string line = "UNITS ";
  if (u.English)
    line += u.AbsTemperature ? "R " : "F ";
  else
    line += u.AbsTemperature ? "K " : "C ";
  // The name follows the resolved unit, not the raw code: an English record with code 3 writes
  // "atm", which ApplyUnitWord, given it in upper case, stores as code 1, the same unit.
  line += PressureUnitName(u);
  line += ' ';
  line += u.Molar ? "MOLAR " : "MASS ";
  line += u.Radians ? "RAD " : "DEG ";
  if (!u.English) line += u.KJ ? "KJ " : "J ";
  return line;
}

}  // namespace kyv
