#include <cmath>

#include "core/errors.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"

namespace kyv {

Extended THighAccuracyFluid::SpecHeat(TPropertyInputs&) { return -999; }
Extended THighAccuracyFluid::Cv(TPropertyInputs&) { return -999; }
Extended THighAccuracyFluid::CalcCv(TPropertyInputs&) { return -999; }
Extended THighAccuracyFluid::Viscosity(TPropertyInputs&) { return -999; }
Extended THighAccuracyFluid::Conductivity(TPropertyInputs&) { return -999; }
Extended THighAccuracyFluid::Prandtl(TPropertyInputs&) { return -999; }
Extended THighAccuracyFluid::SoundSpeed(TPropertyInputs&) { return -999; }
Extended THighAccuracyFluid::SurfaceTension(TPropertyInputs&) { return -999; }
Extended THighAccuracyFluid::VolExpCoef(TPropertyInputs&) { return -999; }
Extended THighAccuracyFluid::AcentricFactor() { return -999; }
Extended THighAccuracyFluid::Fugacity(TPropertyInputs&) { return -999; }
void THighAccuracyFluid::PlotCurve(int32_t, int32_t&, TPlotValueList& values, int32_t& pointCount,
                                   std::vector<Extended>&, std::vector<Extended>&) {
  for (int i = 1; i <= 10; ++i) values[i] = 0;
  pointCount = 0;
}

}  // namespace kyv
