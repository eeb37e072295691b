#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"

namespace kyv {

void THighAccuracyFluid::PlotCurve(int32_t, int32_t&, TPlotValueList&, int32_t&,
                                   std::vector<Extended>&, std::vector<Extended>&) {}

}  // namespace kyv
