// Conversion of property-function arguments and results between the user's
// unit system and the units the substance code computes in (SI or English),
// by the quantity kind of the value.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/kyv_types.h"

namespace kyv {

// Quantity kinds of property arguments and results.
enum TQuantityKind : int32_t {
  qkNone = 0,
  qkTemperature = 1,
  qkPressure = 2,
  qkEnthalpy = 3,
  qkEnergy = 4,
  qkEntropy = 5,
  qkVolume = 6,
  qkQuality = 7,
  qkSpecificHeat = 8,
  qkViscosity = 9,
  qkConductivity = 10,
  qkTemperature2 = 11,
  qkTemperature3 = 12,
  qkDimensionless1 = 13,
  qkDimensionless2 = 14,
  qkDensity = 15,
  qkSurfaceTension = 16,
  qkMolarMass = 17,
  qkSpeed = 18,
};

struct TPropertyUnitState {
  // While false the SI conversions leave values alone: a property routine
  // that calls another with SI values clears it and restores it afterwards.
  bool PropertyUnitConversion = false;
};

extern TPropertyUnitState PropertyUnits;

void UserToSIUnits(int32_t kind, Extended& value);
void SIToUserUnits(int32_t kind, Extended& value);
// The sign of `kind` matters for temperatures (+ absolute R, - F) and, on the
// way back, for viscosity and conductivity (+ SI, - English). A negative
// absolute temperature or pressure leaves code 143 or 144.
void UserToEnglishUnits(int32_t kind, Extended& value, Extended molarMass);
void EnglishToUserUnits(int32_t kind, Extended& value, Extended molarMass);
// T, P, h, u, s and v of one state (at kind - 1; the seventh value, the
// quality, is left alone) from English units, T in R where `rankine` else
// in F, each to the bit as EnglishToUserUnits gives it: the unit system is
// read once for the whole state.
void EnglishStateToUserUnits(bool rankine, std::array<Extended, 7>& values, Extended molarMass);

// A specific heat taken as a difference quotient of the user's enthalpies
// or internal energies, in the user's specific-heat unit: specific heats
// stay in kJ/kg-K when energies are in J.
Extended SpecificHeatFromUserEnergies(Extended perDegree);

// A temperature step of `kelvin` K in the user's temperature unit: a
// difference quotient of user values over it stands on the same neighbours,
// and reads the same, in every unit system.
Extended UserTemperatureStep(Extended kelvin);

// The units text of a kind in the current unit system.
std::string GetUnitsLabel(int32_t kind);

}  // namespace kyv
