// The list of tabulated high-accuracy fluids and the search by name that the
// substance factory uses.

#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"

#include <algorithm>

namespace kyv {

const std::vector<const THighAccuracyFluidData*>& HighAccuracyFluidList() {
  static const std::vector<const THighAccuracyFluidData*> list = [] {
    std::vector<const THighAccuracyFluidData*> all;
    for (const auto* group : {&HighAccuracyRefrigerants(), &HighAccuracyAlkanes(),
                              &HighAccuracyOwnTransportRefrigerants(), &HighAccuracyNumericFluids(),
                              &HighAccuracyCryogenAndPolar()})
      all.insert(all.end(), group->begin(), group->end());
    all.push_back(&XenonData());
    return all;
  }();
  return list;
}

const THighAccuracyFluidData* FindHighAccuracyFluid(std::string_view name) {
  if (name == "R600") name = "n-Butane";
  for (const THighAccuracyFluidData* f : HighAccuracyFluidList())
    if (name == f->Name) return f;
  return nullptr;
}

THighAccuracyConstants BasicConstants(int number, long double plotMin, long double plotMax,
                                      long double surfMin, long double surfMax,
                                      std::initializer_list<long double> surfCoef,
                                      std::initializer_list<long double> surfExp, long double R,
                                      long double Tc, long double Pc, long double vc,
                                      long double M, long double Tmin, long double Tmax,
                                      long double Pmax) {
  THighAccuracyConstants k;
  k.FluidNumber = number;
  k.PlotTMin = plotMin;
  k.PlotTMax = plotMax;
  k.SurfTensionTMin = surfMin;
  k.SurfTensionTMax = surfMax;
  std::copy(surfCoef.begin(), surfCoef.end(), k.SurfTensionCoef);
  std::copy(surfExp.begin(), surfExp.end(), k.SurfTensionExp);
  k.GasConstant = R;
  k.CriticalTemperature = Tc;
  k.CriticalPressure = Pc;
  k.CriticalVolume = vc;
  k.MolWeight = M;
  k.MinTemperature = Tmin;
  k.MaxTemperature = Tmax;
  k.MaxPressure = Pmax;
  return k;
}

}  // namespace kyv
