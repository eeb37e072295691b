// The tabulated high-accuracy fluids beyond water: for each, the constants
// its constructor stores and the Helmholtz model (both parts, ancillaries)
// the state relations work on. Engine units: K, kPa, kg/m3, m3/kg.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "substances/realfluids/highaccuracy/helmholtz_terms.h"

namespace kyv {

// Which derivative slots a fluid leaves to the engine's central differences.
struct TNumericSlots {
  bool ResidualDelta = false, IdealTau = false, ResidualTau = false;
};

struct THighAccuracyConstants {
  int FluidNumber = 0;
  long double PlotTMin = 0, PlotTMax = 0;
  long double SurfTensionTMin = 0, SurfTensionTMax = 0;
  long double SurfTensionCoef[3] = {0, 0, 0}, SurfTensionExp[3] = {1, 1, 1};
  long double GasConstant = 0, CriticalTemperature = 0, CriticalPressure = 0, CriticalVolume = 0;
  long double MolWeight = 0, MinTemperature = 0, MaxTemperature = 0, MaxPressure = 0;
  // Generic transport.
  int GasCondForm = 0;
  long double GasCondTMin = 0, GasCondTMax = 0, GasCondCoef[4] = {0, 0, 0, 0};
  long double LiqCondTMin = 0, LiqCondTMax = 0, LiqCondCoef[4] = {0, 0, 0, 0};
  int ViscosityForms = 0;
  long double GasViscTMin = 0, GasViscTMax = 0, GasViscCoef[4] = {0, 0, 0, 0};
  long double LiqViscTMin = 0, LiqViscTMax = 0, LiqViscCoef[4] = {0, 0, 0, 0};
  // Hard-sphere liquid transport of the refrigerants.
  long double CoreVolumeCoef[3] = {0, 0, 0}, CondRoughness[2] = {0, 0};
};

// The constants every record names: number, plot range, surface-tension
// range and terms (as many as listed), gas constant, critical point, molar
// mass and limits. Transport stays unset.
inline THighAccuracyConstants BasicConstants(int number, long double plotMin, long double plotMax,
                                             long double surfMin, long double surfMax,
                                             std::initializer_list<long double> surfCoef,
                                             std::initializer_list<long double> surfExp,
                                             long double R, long double Tc, long double Pc,
                                             long double vc, long double M, long double Tmin,
                                             long double Tmax, long double Pmax) {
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

// The generic transport of a record: gas conductivity (form 2), liquid
// conductivity, the two-digit viscosity forms, gas and liquid viscosity, each
// with its temperature range and as many of its four coefficients as listed.
struct TGenericTransport {
  long double CondMin, CondMax;
  std::initializer_list<long double> Cond;
  long double LiqCondMin, LiqCondMax;
  std::initializer_list<long double> LiqCond;
  int Forms;
  long double ViscMin, ViscMax;
  std::initializer_list<long double> Visc;
  long double LiqViscMin, LiqViscMax;
  std::initializer_list<long double> LiqVisc;
};
THighAccuracyConstants WithGenericTransport(THighAccuracyConstants k, const TGenericTransport& t);

class THighAccuracyFluid;
// Stores what BasicConstants names in the fluid's fields.
void UseConstants(THighAccuracyFluid& f, const THighAccuracyConstants& k);

// How an ancillary saturated density is sharpened against the equation of
// state: not at all, always, or only where the result stays within 5 % of
// the estimate (inclusive or strict).
enum class TRefine { None, Always, Within5PercentInclusive, Within5PercentStrict };

struct THighAccuracyFluidData {
  const char* Name;
  THighAccuracyConstants Constants;
  // The saturated densities of Model are the ancillary estimates.
  TFluidEquations Model;
  TNumericSlots Numeric;
  TRefine LiquidRefine = TRefine::None, VaporRefine = TRefine::None;
};

// A record whose model takes its gas constant, molar mass and critical
// point from the constants.
inline THighAccuracyFluidData FluidRecord(
    const char* name, const THighAccuracyConstants& k,
    TPhiResult (*ideal)(long double, long double, TPhiSelect),
    TPhiResult (*residual)(long double, long double, TPhiSelect),
    long double (*satPressure)(long double), long double (*satLiquidDensity)(long double),
    long double (*satVaporDensity)(long double), TNumericSlots numeric = {},
    TRefine liquid = TRefine::None, TRefine vapour = TRefine::None) {
  return {name,
          k,
          {k.GasConstant, k.MolWeight, k.CriticalTemperature, k.CriticalVolume, ideal, residual,
           satPressure, satLiquidDensity, satVaporDensity},
          numeric,
          liquid,
          vapour};
}

// Every fluid of the tables, in the order of their definition.
const std::vector<const THighAccuracyFluidData*>& HighAccuracyFluidList();
// The fluid of that name (exact spelling, "R600" included), or nullptr.
const THighAccuracyFluidData* FindHighAccuracyFluid(std::string_view name);

// Each group of fluids adds itself to the list through these.
const std::vector<const THighAccuracyFluidData*>& HighAccuracyRefrigerants();
const std::vector<const THighAccuracyFluidData*>& HighAccuracyAlkanes();
const std::vector<const THighAccuracyFluidData*>& HighAccuracyOwnTransportRefrigerants();
const std::vector<const THighAccuracyFluidData*>& HighAccuracyNumericFluids();
const std::vector<const THighAccuracyFluidData*>& HighAccuracyCryogenAndPolar();
const THighAccuracyFluidData& XenonData();

}  // namespace kyv
