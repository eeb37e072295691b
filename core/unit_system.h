// The unit system of the current model and its stored default.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/kyv_types.h"

namespace kyv {

// Radians per degree, the angle factor of a unit system in degrees.
inline constexpr Extended kDegreeAngleFactor = 3.14159265358979323846264338327950288L / 180;

// Pressure codes. SI reads all four; English reads 0 as psia and 1 as atm.
inline constexpr uint8_t kPressureKPa = 0;
inline constexpr uint8_t kPressureBar = 1;
inline constexpr uint8_t kPressurePa = 2;
inline constexpr uint8_t kPressureMPa = 3;

struct TUnitSystem {
  uint8_t English = 0;         // 1 English units, 0 SI
  uint8_t Molar = 0;           // 1 values per mole, 0 per unit mass
  uint8_t AbsTemperature = 0;  // 1 K or R, 0 C or F
  uint8_t PressureCode = 0;    // kPressureKPa .. kPressureMPa; English 0 psia, 1 atm
  uint8_t Radians = 0;         // 1 radians, 0 degrees
  uint8_t KJ = 1;              // 1 kJ, 0 J (SI only: English units keep Btu)
  Extended AngleFactor = kDegreeAngleFactor;
  std::array<uint16_t, 8> Reserved{};

  // Size of the record in files: six flag bytes, a 10-byte extended and
  // eight reserved words.
  static constexpr int kStoredSize = 32;
  // The record of older files: five flag bytes and the angle factor.
  static constexpr int kOldStoredSize = 15;
};

extern TUnitSystem UnitSystem;
extern TUnitSystem DefaultUnitSystem;

// The pressure unit a record stands for. In English units a code left from
// SI maps as the dialog maps it: Pa to psia, MPa to atm.
enum class TPressureUnit { KPa, Bar, Pa, MPa, Psia, Atm };
TPressureUnit PressureUnit(const TUnitSystem& u);
// True for atm in English units, bar in SI.
inline bool PressureIsBarOrAtm(const TUnitSystem& u) {
  const TPressureUnit p = PressureUnit(u);
  return p == TPressureUnit::Bar || p == TPressureUnit::Atm;
}
// kPa in one unit of the record's pressure.
Extended KPaPerPressureUnit(const TUnitSystem& u);
// The pressure unit's name as the program shows it: "kPa", "bar", "Pa",
// "MPa", "psia", "atm".
const char* PressureUnitName(const TUnitSystem& u);
// True when energies are in J rather than kJ (SI only).
inline bool EnergyInJoules(const TUnitSystem& u) { return !u.English && !u.KJ; }
// "kJ" or "J".
inline const char* EnergyUnitName(const TUnitSystem& u) { return EnergyInJoules(u) ? "J" : "kJ"; }

// Whether a record read from a file is one the program could have written:
// every choice within its range and the angle factor the one its radians
// flag gives (to the precision a text form keeps). The factor then takes
// that exact value. False leaves the record as it was.
bool TakeUnitSystemFromFile(TUnitSystem& u);

// Completes a record read in the older 15-byte form: kJ, reserved words
// zero, the angle factor from the radians flag.
void CompleteOldUnitRecord(TUnitSystem& u);

// The words that the $UNITS directive and the macro UNITS command share.
// The directive sets only the word's own field and takes the SI-only words
// only while the English flag is off; the macro command also sets the
// English flag where the word belongs to one system. Gives false for a word
// that is not one of them (upper case expected).
enum class TUnitWordUse { Directive, Macro };
bool ApplyUnitWord(TUnitSystem& u, const std::string& upperWord, TUnitWordUse use);

// The macro line that sets a unit system: "UNITS C kPa MASS DEG KJ " (each
// token followed by a blank; SI or English follows from the units; the
// energy word only in SI).
std::string UnitsMacroLine(const TUnitSystem& u);

}  // namespace kyv
