#pragma once
// The unit system of the current model and its stored default.

#include <cstdint>
#include <string>

#include "core/kyv_types.h"

namespace kyv {

// Radians per degree, the angle factor of a unit system in degrees.
inline constexpr Extended kDegreeAngleFactor = 3.14159265358979323846264338327950288L / 180;

struct TUnitSystem {
  uint8_t English = 0;         // 1 English units, 0 SI
  uint8_t Molar = 0;           // 1 values per mole, 0 per unit mass
  uint8_t AbsTemperature = 0;  // 1 K or R, 0 C or F
  uint8_t PressureBar = 0;     // 1 bar or atm, 0 kPa or psia
  uint8_t Radians = 0;         // 1 radians, 0 degrees
  Extended AngleFactor = kDegreeAngleFactor;

  // Size of the record in files: five flag bytes and a 10-byte extended.
  static constexpr int kStoredSize = 15;
};

extern TUnitSystem UnitSystem;
extern TUnitSystem DefaultUnitSystem;

// The macro line that sets a unit system: "UNITS C kPa MASS DEG " (each
// token followed by a blank; SI or English follows from the units).
std::string UnitsMacroLine(const TUnitSystem& u);

}  // namespace kyv
