// The list of tabulated high-accuracy fluids and the search by name that the
// substance factory uses.

#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"

#include <algorithm>

#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"

namespace kyv {

// The lambda runs once, on the first call, and later calls return the same vector. It holds
// pointers into the groups' own records, so those must live as long as the list. Xenon is a single
// record and is appended last.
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
  // The alias is swapped before the loop, so both spellings reach the same record. The comparison
  // is by exact characters, so case counts.
  if (name == "R600") name = "n-Butane";
  for (const THighAccuracyFluidData* f : HighAccuracyFluidList())
    if (name == f->Name) return f;
  return nullptr;
}

// Works on its own copy of the constants, so the caller's record stays as it was and the result
// must be taken from the return value.
THighAccuracyConstants WithGenericTransport(THighAccuracyConstants k, const TGenericTransport& t) {
  // A list shorter than four leaves the remaining coefficients as k had them, zero by default; a
  // longer one would write past the array.
  auto range = [](long double& tMin, long double& tMax, long double(&coef)[4], long double from,
                  long double to, std::initializer_list<long double> c) {
    tMin = from;
    tMax = to;
    std::copy(c.begin(), c.end(), coef);
  };
  k.GasCondForm = 2;
  range(k.GasCondTMin, k.GasCondTMax, k.GasCondCoef, t.CondMin, t.CondMax, t.Cond);
  range(k.LiqCondTMin, k.LiqCondTMax, k.LiqCondCoef, t.LiqCondMin, t.LiqCondMax, t.LiqCond);
  k.ViscosityForms = t.Forms;
  range(k.GasViscTMin, k.GasViscTMax, k.GasViscCoef, t.ViscMin, t.ViscMax, t.Visc);
  range(k.LiqViscTMin, k.LiqViscTMax, k.LiqViscCoef, t.LiqViscMin, t.LiqViscMax, t.LiqVisc);
  return k;
}

// Transport values are not copied here. All three surface-tension terms are, so the fluid's two
// arrays need room for three elements each.
void UseConstants(THighAccuracyFluid& f, const THighAccuracyConstants& k) {
  f.FluidNumber = k.FluidNumber;
  f.PlotTLow = k.PlotTMin;
  f.PlotTHigh = k.PlotTMax;
  f.SurfTensionTMin = k.SurfTensionTMin;
  f.SurfTensionTMax = k.SurfTensionTMax;
  std::copy(std::begin(k.SurfTensionCoef), std::end(k.SurfTensionCoef), f.SurfTensionCoef.begin());
  std::copy(std::begin(k.SurfTensionExp), std::end(k.SurfTensionExp), f.SurfTensionExp.begin());
  f.GasConstant = k.GasConstant;
  f.CritTemperature = k.CriticalTemperature;
  f.CritPressure = k.CriticalPressure;
  f.CritVolume = k.CriticalVolume;
  f.MolWeight = k.MolWeight;
  f.MinTemperature = k.MinTemperature;
  f.MaxTemperature = k.MaxTemperature;
  f.MaxPressure = k.MaxPressure;
}

}  // namespace kyv
