#pragma once
// A high-accuracy fluid with no residual part (phir = 0) and
// phi0 = ln delta + 2.5 ln tau - tau: an ideal monatomic gas whose every
// property has a closed form, for checking the engine itself. Its
// saturation line is kept far below its temperatures.

#include <cmath>

#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"

namespace kyv::testing {

class TTestIdealFluid : public THighAccuracyFluid {
 public:
  TTestIdealFluid() {
    FluidNumber = 999;
    GasConstant = 8.314462618L;
    MolWeight = 28.0L;
    CritTemperature = 100;
    CritPressure = 3000;
    CritVolume = 0.003L;
    MinTemperature = 1;
    MaxTemperature = 5000;
    MaxPressure = 100000;
    PlotTLow = 20;
    PlotTHigh = 1000;
  }
  Extended PhiIdeal(Extended tau, Extended delta) override {
    return std::log(delta) + 2.5L * std::log(tau) - tau;
  }
  Extended PhiResidual(Extended, Extended) override { return 0; }
  Extended SatPressure(Extended, Extended) override { return 1e-30L; }
  Extended SatLiquidDensity(Extended) override { return 1e30L; }
  Extended SatVaporDensity(Extended) override { return 1e-30L; }
};

}  // namespace kyv::testing
