// The IAPS 1985 viscosity and thermal conductivity of water substance,
// without critical enhancement: one copy of the coefficient tables for every
// water type. Source of the tables: shared/data/iaps85_transport.txt.
#pragma once

#include "core/kyv_types.h"

namespace kyv {

inline constexpr int kIaps85ViscosityRows = 6, kIaps85ViscosityCols = 7;
inline constexpr int kIaps85ConductivityRows = 5, kIaps85ConductivityCols = 6;
extern const Extended kIaps85Viscosity[kIaps85ViscosityRows][kIaps85ViscosityCols];
extern const Extended kIaps85Conductivity[kIaps85ConductivityRows][kIaps85ConductivityCols];

// T in K, density in kg/m3; Pa-s and W/m-K.
Extended Iaps85Viscosity(Extended t, Extended rho);
Extended Iaps85Conductivity(Extended t, Extended rho);

// The factors the two correlations multiply, of the reduced temperature tb
// and density rb: the dilute gas's and the residual one. A formulation with
// a critical enhancement reduces by its own reference state and adds to them.
Extended Iaps85DiluteViscosity(Extended tb);
Extended Iaps85ResidualViscosity(Extended tb, Extended rb);
Extended Iaps85DiluteConductivity(Extended tb);
Extended Iaps85ResidualConductivity(Extended tb, Extended rb);

}  // namespace kyv
