// The derived properties of the families with a state solver (Water and NBS
// steam, the high-accuracy and the Martin-Hou fluids): each family writes
// them as the functions of a TProperties of its own (SpecHeat, CalcCv of the
// state SpecHeat leaves, Cv, Prandtl, SoundSpeed, SurfaceTension, VolExpCoef,
// Fugacity) and its transport as Transport, and one dispatch from the
// property table's id serves them all.
#pragma once

#include "core/errors.h"
#include "core/unit_system.h"
#include "substances/basic/core/pair_inputs.h"
#include "substances/basic/substance.h"

namespace kyv {

template <class TProperties, class Family>
Extended AnswerDerivedProperty(Family& f, TDerivedId id, TPropertyInputs& in) {
  switch (id) {
    case TDerivedId::SpecHeat:
      return TProperties::SpecHeat(f, in);
    case TDerivedId::Cv:
      return TProperties::Cv(f, in);
    case TDerivedId::Viscosity:
      return f.Transport(true, in);
    case TDerivedId::Conductivity:
      return f.Transport(false, in);
    case TDerivedId::Prandtl:
      return TProperties::Prandtl(f, in);
    case TDerivedId::SoundSpeed:
      return TProperties::SoundSpeed(f, in);
    case TDerivedId::SurfaceTension:
      return TProperties::SurfaceTension(f, in);
    case TDerivedId::VolExpCoef:
      return TProperties::VolExpCoef(f, in);
    case TDerivedId::Fugacity:
      return TProperties::Fugacity(f, in);
    default:
      return f.TSubstance::DerivedProperty(id, in);
  }
}

// cv of the state a SpecHeat call solves, by the family's CalcCv of the
// state it leaves; the messages of that state name Cv.
template <class TProperties, class Family>
Extended CvOfSpecHeatState(Family& f, TPropertyInputs& in) {
  f.SpecHeat(in);
  NameDerivedProperty("Cv");
  if (Err.CalcErrorCode > 0) return -999;
  return TProperties::CalcCv(f, in);
}

// mu cp / k of the inputs' state, each from the object's own property: -999
// once one fails. The conductivity in kW where the energy unit is the kJ,
// cp per unit mass.
inline Extended PrandtlOfState(TSubstance& f, TPropertyInputs& in, Extended molarMass) {
  const Extended mu = f.Viscosity(in);
  if (Err.CalcErrorCode > 0) return -999;
  Extended cp = f.SpecHeat(in);
  if (Err.CalcErrorCode > 0) return -999;
  Extended k = f.Conductivity(in);
  if (Err.CalcErrorCode > 0) return -999;
  if (!UnitSystem.English) k /= 1000;
  if (UnitSystem.Molar) cp /= molarMass;
  return mu * cp / k;
}

}  // namespace kyv
