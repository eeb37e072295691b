// The transport-property plumbing the high-accuracy fluids share: the solved
// state of a call, range checks and helium's liquid conductivity.

#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"

#include <cmath>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/realfluids/highaccuracy/alkane_reference_transport.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"

namespace kyv {

namespace {
constexpr int32_t kContextTwoPhase = 144;

// Helium's liquid conductivity, W/(m K), at 2.2, 2.3, ..., 5.1 K.
constexpr Extended kHeliumLiquid[30] = {
    0.0148L, 0.0155L, 0.016L,  0.0165L, 0.0168L, 0.0171L, 0.0174L, 0.0176L, 0.0178L, 0.018L,
    0.0182L, 0.0184L, 0.0186L, 0.0188L, 0.019L,  0.0191L, 0.0192L, 0.0194L, 0.0195L, 0.0196L,
    0.0196L, 0.0197L, 0.0197L, 0.0199L, 0.02L,   0.0202L, 0.0205L, 0.021L,  0.0222L, 0.0263L};
}  // namespace

// The solved state of a transport call in engine units, with the refusal
// of a two-phase state; false with the error pending.
static bool TransportState(THighAccuracyFluid& f, const char* name, TPropertyInputs& in,
                           Extended& T, Extended& v, Extended& P, Extended& x) {
  // In check-only mode the caller gets false without this function having set an error or any of
  // the outputs, so a false result alone does not mean that the state was refused.
  if (f.CheckOnly) return false;
  // The result is read from the state record, so the output code matters little; it asks for u
  // (4), or for h (3) when u is already an input. Inputs T and P give 4, inputs P and u give 3.
  const int32_t output = (f.InputCodes[0] == 4 || f.InputCodes[1] == 4) ? 3 : 4;
  SolveHighAccuracyState(f, f.InputCount, output, f.InputCodes[0], f.InputCodes[1], in[0], in[1]);
  if (Err.CalcErrorCode > 0) return false;
  const TLastState& s = HighAccuracyLastState();
  x = s[6];
  // Both ends of the band are let through: a quality of 0.5 is refused, while 0.001 and 0.999
  // still count as saturated liquid and vapour.
  if (x > 0.001L && x < 0.999L) {
    SetError(kErrTwoPhase, name, FormatValue(PackDisplayFormat(kStyleAutomatic, 4), x));
    Err.CalcErrorContext = kContextTwoPhase;
    return false;
  }
  T = s[0];
  UserToSIUnits(1, T);
  v = s[5];
  UserToSIUnits(6, v);
  // With molar units the volume is still per amount of substance here; dividing by the molar mass
  // makes it per mass, which the callers rely on.
  if (UnitSystem.Molar) v /= f.MolWeight;
  P = s[1];
  UserToSIUnits(2, P);
  return true;
}

// On false, rho is left untouched and T and P may be unset, so the result must be tested before
// they are used.
bool GetTransportState(THighAccuracyFluid& f, const char* name, TPropertyInputs& in, Extended& T,
                       Extended& rho, Extended& P) {
  Extended v, x;
  if (!TransportState(f, name, in, T, v, P, x)) return false;
  rho = 1 / v;
  return true;
}

Extended HeliumLiquidConductivity(Extended T) {
  if (T >= 5.1L) return kHeliumLiquid[29];
  if (T <= 2.2L) return kHeliumLiquid[0];
  const int i = static_cast<int>((T - 2.2L) / 2.9L * 29);
  const Extended t0 = 2.2L + 0.1L * i;
  return kHeliumLiquid[i] + (T - t0) / 0.1L * (kHeliumLiquid[i + 1] - kHeliumLiquid[i]);
}

namespace {

constexpr int32_t kHeliumFluidNumber = 33;

// Offsets into TransportCoef.
constexpr int kGasCond = 0, kLiqCond = 7, kVisc = 13, kGasVisc = 14, kLiqVisc = 20;

std::string Format3(Extended value) {
  return FormatValue(PackDisplayFormat(kStyleAutomatic, 3), value);
}

// T inside [low, high], else 137 with the range; the caller returns 1.
bool InRange(THighAccuracyFluid& f, Extended T, Extended low, Extended high) {
  // Both limits are inclusive, and a T that is not a number fails the test and is reported as out
  // of range.
  if (T >= low && T <= high) return true;
  SetError(kErrTemperatureRange, Format3(low) + " < T [K] < " + Format3(high), Format3(T) + " K", "");
  if (f.HelpId >= 1) Err.CalcErrorContext = f.HelpId;
  return false;
}

// Form digits: the nearest integer, halves to the even neighbour.
int32_t RoundEven(Extended value) { return static_cast<int32_t>(std::nearbyint(value)); }

Extended Poly3(const Extended* c, Extended T) { return c[0] + T * (c[1] + T * (c[2] + T * c[3])); }

// Gives the viscosity before the density correction that DenseGasViscosity adds. The tens digit of
// the form code picks the equation: 52 gives 5.2, rounded to form 5. Failures return a placeholder
// 1, so the caller must look at the error code.
Extended GasViscosity(THighAccuracyFluid& f, Extended T) {
  const auto& c = f.TransportCoef;
  // A negative lower limit marks a fluid without gas data, so it has to be tested before the range
  // check, which would report a temperature error instead.
  if (c[kGasVisc] < 0) {
    SetError(kErrNoData, "Viscosity");
    return 1;
  }
  if (!InRange(f, T, c[kGasVisc], c[kGasVisc + 1])) return 1;
  const Extended* k = &c[kGasVisc + 2];
  switch (RoundEven(c[kVisc] / 10)) {
    // Forms 1 and 2 need the 1e-12 scale of their coefficients; form 5 gives the final unit
    // directly.
    case 1: return std::sqrt(T) * 1e-12L / (k[0] + k[1] / T + k[2] / (T * T));
    case 2: return Poly3(k, T) * 1e-12L;
    case 5: return k[0] + k[1] * std::sqrt(T) + k[2] * T + k[3] * T * std::sqrt(T);
    default: return 1;
  }
}

Extended GasConductivity(THighAccuracyFluid& f, Extended T) {
  const auto& c = f.TransportCoef;
  if (c[kGasCond + 1] < 0) {
    // The same missing-data marker raises a different error for set B than for set A.
    SetError(f.TransportSet == 2 ? kErrNoData : kErrNotForConditions, "Conductivity");
    return 1;
  }
  if (!InRange(f, T, c[kGasCond + 1], c[kGasCond + 2])) return 1;
  const Extended* k = &c[kGasCond + 3];
  switch (RoundEven(c[kGasCond])) {
    case 1: return std::sqrt(T) / (k[0] + k[1] / T + k[2] / (T * T));
    case 2: return Poly3(k, T);
    default: return 1;
  }
}

// The liquid limits of set A: 137 inside known limits, 215 without data.
bool LiquidInRange(THighAccuracyFluid& f, Extended T, int at, const char* name) {
  const auto& c = f.TransportCoef;
  if (T >= c[at] && T <= c[at + 1]) return true;
  if (c[at] < 0) {
    SetError(kErrNoData, name);
    return false;
  }
  // T is already known to be outside, so this call serves to raise the range error.
  return InRange(f, T, c[at], c[at + 1]);
}

Extended LiquidViscosityA(THighAccuracyFluid& f, Extended T) {
  const auto& c = f.TransportCoef;
  if (!LiquidInRange(f, T, kLiqVisc, "Viscosity")) return 1;
  const Extended* k = &c[kLiqVisc + 2];
  // The units digit of the form code is the liquid form: 52 leaves 52 - 50 = 2, a cubic in 1/T;
  // other digits use a cubic in T.
  const int32_t d = RoundEven(c[kVisc]) - 10 * RoundEven(c[kVisc] / 10);
  if (d == 2) {
    const Extended r = 1 / T;
    return Poly3(k, r) * 1e-6L;
  }
  return Poly3(k, T) * 1e-6L;
}

Extended LiquidConductivityA(THighAccuracyFluid& f, Extended T) {
  if (!LiquidInRange(f, T, kLiqCond, "Conductivity")) return 1;
  // The fluid's own limits are checked first, so the clamping in the helium table only acts on
  // temperatures those limits admit.
  if (f.FluidNumber == kHeliumFluidNumber) return HeliumLiquidConductivity(T);
  return Poly3(&f.TransportCoef[kLiqCond + 2], T);
}

// Set B's liquid: a reduced-density polynomial on the characteristic
// volume V* (m3/mol) against the molar volume vm.
constexpr Extended kViscB[8] = {1.0945L, -9.26324L, 71.0385L, -301.9012L,
                                797.69L, -1221.977L, 987.5574L, -319.4636L};
constexpr Extended kCondB[6] = {1.0655L, -3.538L, 12.12L, -12.469L, 4.562L, 0};

// Horner's scheme from the highest power down; n must equal the length of the coefficient array.
Extended ReducedPoly(const Extended* c, int n, Extended r) {
  Extended sum = 0;
  for (int i = n - 1; i >= 0; --i) sum = sum * r + c[i];
  return sum;
}

Extended CharacteristicVolume(THighAccuracyFluid& f, Extended T) {
  const Extended Tr = T / f.CritTemperature;
  const auto& b = f.SetBCoef;
  return (b[0] + b[1] * Tr + b[2] * Tr * Tr) * 1e-6L;
}

Extended LiquidViscosityB(THighAccuracyFluid& f, Extended T, Extended v) {
  // Converts volume per kilogram to m3/mol, the unit of V*: 0.001 m3/kg at a molar mass of 50
  // gives 5e-5.
  const Extended vm = v * f.MolWeight / 1000, Vs = CharacteristicVolume(f, T);
  const Extended p = ReducedPoly(kViscB, 8, Vs / vm);
  return std::pow(10.0L, p) / (6.035e8L * std::cbrt(vm * vm)) *
         std::sqrt(f.MolWeight / 1000 * f.GasConstant * T);
}

Extended LiquidConductivityB(THighAccuracyFluid& f, Extended T, Extended v) {
  // The exact value -999 marks a fluid without set B conductivity coefficients.
  if (f.SetBCoef[3] == -999) {
    SetError(kErrNotForConditions, "Conductivity");
    return 1;
  }
  const Extended vm = v * f.MolWeight / 1000, Vs = CharacteristicVolume(f, T);
  const Extended Tr = T / f.CritTemperature;
  const Extended q = ReducedPoly(kCondB, 6, Vs / vm);
  // The leading factor is linear in reduced temperature and equals SetBCoef[3] at the critical
  // temperature.
  return (f.SetBCoef[3] + f.SetBCoef[4] * (Tr - 1)) * std::pow(10.0L, q) /
         (1.936e7L * std::cbrt(vm * vm)) / std::sqrt(f.MolWeight / 1000 / (T * f.GasConstant));
}

}  // namespace

// Adds a density-dependent excess to the dilute-gas value eta0. The reduced density rhor is
// critical volume over actual volume, so a gas at twice its critical volume has 0.5. The excess
// terms are in micropoise, hence the scaling by 1e7 on the way in and back out.
Extended DenseGasViscosity(THighAccuracyFluid& f, Extended eta0, Extended rhor) {
  const Extended xi = std::pow(f.CritTemperature, 1.0L / 6) /
                      (std::sqrt(f.MolWeight) * std::pow(f.CritPressure / 100, 2.0L / 3));
  const Extended e0 = eta0 * 1e7L;  // micropoise
  Extended eta;
  if (rhor <= 0.1L) {
    eta = e0 + 1.656L * std::pow(rhor, 1.111L) / xi;
  } else if (rhor <= 0.9L) {
    eta = e0 + 0.0607L * std::pow(9.045L * rhor + 0.63L, 1.739L) / xi;
  } else if (rhor < 2.6L) {
    // Stiel and Thodos in decimal logarithms: joins the branch below at 0.9.
    Extended inner = 0.6439L - 0.1005L * rhor;
    if (rhor > 2.2L) {
      // 2.2 cubed is 10.648, so the correction starts near zero and the curve has no visible step
      // where it sets in.
      const Extended r3 = rhor * rhor * rhor - 10.65L;
      inner -= 0.000475L * r3 * r3;
    }
    eta = e0 + std::pow(10.0L, 4 - std::pow(10.0L, inner)) / xi;
  } else if (rhor == 2.6L) {
    eta = e0;
  } else {
    SetError(kErrPressureRange, "reduced density < 2.6");
    if (f.HelpId > 0) Err.CalcErrorContext = f.HelpId;
    return 1;
  }
  return eta / 1e7L;
}

// Adds an excess that depends on reduced density, scaled by J with the fifth power of the critical
// compressibility factor. At zero density the first branch gives exp(0) - 1 = 0 and returns
// lambda0 unchanged.
Extended DenseGasConductivity(THighAccuracyFluid& f, Extended lambda0, Extended rhor) {
  const Extended Zc = f.CritPressure * f.CritVolume / (f.R() * f.CritTemperature);
  const Extended Z5 = Zc * Zc * Zc * Zc * Zc;
  const Extended J = std::pow(f.CritTemperature, 1.0L / 6) * Z5 * std::sqrt(f.MolWeight) /
                     std::pow(f.CritPressure / 100, 2.0L / 3);
  if (rhor <= 0.5L) return lambda0 + 5.8576e-5L * (std::exp(0.535L * rhor) - 1) / J;
  if (rhor <= 2.0L) return lambda0 + 5.48104e-5L * (std::exp(0.67L * rhor) - 1.069L) / J;
  if (rhor <= 2.8L) return lambda0 + 1.2451584e-5L * (std::exp(1.155L * rhor) + 2.016L) / J;
  // Sets the code directly, without message arguments; Transport recognises this code and passes
  // the -1 on without unit conversion.
  Err.CalcErrorCode = kErrConductivityRange;
  return -1;
}

// Alkane reference fluids take their own route. The others are solved once, then go either through
// a dilute-gas value with a density correction or through a liquid equation, and the result is
// converted to user units. A failed state returns -999.
Extended THighAccuracyFluid::Transport(bool viscosity, TPropertyInputs& in) {
  if (AlkaneTransport)
    return viscosity ? AlkaneFluidViscosity(*this, *AlkaneTransport, in)
                     : AlkaneFluidConductivity(*this, *AlkaneTransport, in);
  Extended T, v, P, x;
  if (!TransportState(*this, viscosity ? "Viscosity" : "Conductivity", in, T, v, P, x)) return -999;
  // Set B decides its phase on its own flag and leaves the solved quality
  // in the state record, where a later Quality call reads it.
  if (viscosity) {
    // TransportState has already refused qualities between 0.001 and 0.999, so the differing
    // thresholds here and for conductivity select the same phase.
    const bool gas = TransportSet == 2 ? x >= 0.999L : x > 0.99L;
    Extended eta;
    if (gas) {
      const Extended eta0 = GasViscosity(*this, T);
      // After a failed dilute-gas value the correction is skipped, so it neither works on the
      // placeholder nor replaces the pending error. The placeholder is still converted and
      // returned, so callers must judge by the error code.
      eta = Err.CalcErrorCode > 0 ? eta0 : DenseGasViscosity(*this, eta0, CritVolume / v);
    } else {
      eta = TransportSet == 2 ? LiquidViscosityB(*this, T, v) : LiquidViscosityA(*this, T);
    }
    SIToUserUnits(9, eta);
    return eta;
  }
  const bool gas = TransportSet == 2 ? x >= 0.999L : x >= 0.99L;
  Extended lambda;
  if (gas) {
    const Extended l0 = GasConductivity(*this, T);
    lambda = Err.CalcErrorCode > 0 ? l0 : DenseGasConductivity(*this, l0, CritVolume / v);
    if (Err.CalcErrorCode == kErrConductivityRange) return lambda;
  } else {
    lambda = TransportSet == 2 ? LiquidConductivityB(*this, T, v) : LiquidConductivityA(*this, T);
  }
  SIToUserUnits(10, lambda);
  return lambda;
}

}  // namespace kyv
