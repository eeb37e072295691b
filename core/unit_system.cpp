#include "core/unit_system.h"

namespace kyv {

TUnitSystem UnitSystem;
TUnitSystem DefaultUnitSystem;

std::string UnitsMacroLine(const TUnitSystem& u) {
  std::string line = "UNITS ";
  if (u.English)
    line += u.AbsTemperature ? "R " : "F ";
  else
    line += u.AbsTemperature ? "K " : "C ";
  if (u.English)
    line += u.PressureBar ? "atm " : "psia ";
  else
    line += u.PressureBar ? "bar " : "kPa ";
  line += u.Molar ? "MOLAR " : "MASS ";
  line += u.Radians ? "RAD " : "DEG ";
  return line;
}

}  // namespace kyv
