#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"

namespace kyv {

const std::vector<const THighAccuracyFluidData*>& HighAccuracyFluidList() {
  static const std::vector<const THighAccuracyFluidData*> list = [] {
    std::vector<const THighAccuracyFluidData*> all;
    for (const auto* group : {&HighAccuracyRefrigerants()})
      all.insert(all.end(), group->begin(), group->end());
    return all;
  }();
  return list;
}

const THighAccuracyFluidData* FindHighAccuracyFluid(std::string_view name) {
  for (const THighAccuracyFluidData* f : HighAccuracyFluidList())
    if (name == f->Name) return f;
  return nullptr;
}

}  // namespace kyv
