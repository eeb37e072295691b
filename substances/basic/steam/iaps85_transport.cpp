// The IAPS 1985 viscosity and thermal conductivity of water, shared by every
// water substance.

#include "substances/basic/steam/iaps85_transport.h"

#include <cmath>

namespace kyv {

// Each transport property is the product of a dilute-gas factor of reduced temperature, a residual
// factor of reduced temperature and density, and a scale that gives SI units. Both residual
// factors run one template over their own table, where row i goes with the power of 1/tb - 1 and
// column j with that of rb - 1.
const Extended kIaps85Viscosity[kIaps85ViscosityRows][kIaps85ViscosityCols] = {
    {0.5132047L, 0.2151778L, -0.2818107L, 0.1778064L, -0.0417661L, 0.0L, 0.0L},
    {0.3205656L, 0.7317883L, -1.070786L, 0.460504L, 0.0L, -0.01578386L, 0.0L},
    {0.0L, 1.241044L, -1.263184L, 0.2340379L, 0.0L, 0.0L, 0.0L},
    {0.0L, 1.476783L, 0.0L, -0.4924179L, 0.1600435L, 0.0L, -0.003629481L},
    {-0.7782567L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L},
    {0.1885447L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L}};

const Extended kIaps85Conductivity[kIaps85ConductivityRows][kIaps85ConductivityCols] = {
    {1.3293046L, -0.40452437L, 0.2440949L, 0.018660751L, -0.12961068L, 0.044809953L},
    {1.7018363L, -2.2156845L, 1.6511057L, -0.76736002L, 0.37283344L, -0.1120316L},
    {5.2246158L, -10.124111L, 4.9874687L, -0.27297694L, -0.43083393L, 0.13333849L},
    {8.7127675L, -9.5000611L, 4.3786606L, -0.91783782L, 0.0L, 0.0L},
    {-1.8525999L, 0.9340469L, 0.0L, 0.0L, 0.0L, 0.0L}};

namespace {

constexpr Extended kTStar = 647.27L, kRhoStar = 317.763L;

template <int Rows, int Cols>
Extended ResidualFactor(const Extended (&table)[Rows][Cols], Extended tb, Extended rb) {
  const Extended a = 1 / tb - 1, c = rb - 1;
  Extended sum = 0, ai = 1;
  // The powers are running products starting at 1, so a zero offset still leaves the constant term
  // in the sum.
  for (int i = 0; i < Rows; ++i, ai *= a) {
    Extended cj = 1;
    for (int j = 0; j < Cols; ++j, cj *= c) sum += table[i][j] * ai * cj;
  }
  // At rb = 0 the exponent vanishes whatever the sum, leaving the dilute gas alone.
  return std::exp(rb * sum);
}

}  // namespace

Extended Iaps85DiluteViscosity(Extended tb) {
  return std::sqrt(tb) / (1 + 0.978197L / tb + 0.579829L / (tb * tb) - 0.202354L / (tb * tb * tb));
}

Extended Iaps85ResidualViscosity(Extended tb, Extended rb) {
  return ResidualFactor(kIaps85Viscosity, tb, rb);
}

Extended Iaps85DiluteConductivity(Extended tb) {
  return std::sqrt(tb) / (1 + 6.978267L / tb + 2.599096L / (tb * tb) - 0.998254L / (tb * tb * tb));
}

Extended Iaps85ResidualConductivity(Extended tb, Extended rb) {
  return ResidualFactor(kIaps85Conductivity, tb, rb);
}

Extended Iaps85Viscosity(Extended t, Extended rho) {
  const Extended tb = t / kTStar, rb = rho / kRhoStar;
  // At 647.27 K and 317.763 kg/m3 both offsets are zero: 0.4245 * exp(0.5132) * 55.071e-6 gives
  // about 39.1e-6 Pa-s.
  return Iaps85DiluteViscosity(tb) * Iaps85ResidualViscosity(tb, rb) * 55.071e-6L;
}

Extended Iaps85Conductivity(Extended t, Extended rho) {
  const Extended tb = t / kTStar, rb = rho / kRhoStar;
  // At that same state, 0.1044 * exp(1.3293) * 0.4945 gives about 0.195 W/m-K.
  return Iaps85DiluteConductivity(tb) * Iaps85ResidualConductivity(tb, rb) * 0.4945L;
}

}  // namespace kyv
