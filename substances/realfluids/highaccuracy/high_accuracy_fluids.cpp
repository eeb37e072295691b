#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"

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

}  // namespace kyv
