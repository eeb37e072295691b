// The substance "Steam_IAPWS": IAPWS-95 states and IAPS 1985 transport on the
// high-accuracy family base.

#include "substances/realfluids/highaccuracy/steam_iapws.h"

#include <cmath>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/pair_inputs.h"
#include "substances/basic/steam/iaps85_transport.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"
#include "substances/realfluids/highaccuracy/iapws95.h"

namespace kyv {

namespace {
// Models ordinary water on top of TReferenceFluid, which receives the two free-energy functions
// and constants here. HeatCapacities and TransportValues first obtain a solved state from the
// inputs, evaluate the formulation per unit mass, and the results are then converted to the user's
// units. Failures travel through Err.CalcErrorCode with -999 as the value. cp and cv come from one
// calculation: cp is returned and cv is left in LastCv, where the Cv property picks it up.
constexpr int32_t kContextSpecHeat = 139;
}  // namespace

TSteamIAPWS::TSteamIAPWS() : TReferenceFluid(&IAPWS95Ideal, &IAPWS95Residual) {
  FluidNumber = kSteamIAPWSFluidNumber;
  PlotTLow = 300;
  PlotTHigh = 900;
  GasConstant = iapws95::kGasConstant;
  CritTemperature = iapws95::kTc;
  CritPressure = iapws95::kPc;
  CritVolume = 1 / iapws95::kRhoc;
  MolWeight = iapws95::kMolWeight;
  MinTemperature = 273.15L;
  MaxTemperature = 5000;
  MaxPressure = 1000000;
}

Extended TSteamIAPWS::SatPressure(Extended T, Extended) { return IAPWS95SatPressure(T); }
Extended TSteamIAPWS::SatLiquidDensity(Extended T) { return IAPWS95SatLiquidDensity(T); }
Extended TSteamIAPWS::SatVaporDensity(Extended T) { return IAPWS95SatVaporDensity(T); }

Extended TSteamIAPWS::SatTemperatureStart(Extended P, Extended) {
  int error = 0;
  const Extended T = IAPWS95SatTemperature(P, error);
  // Copied only when nonzero, so a successful start value does not wipe out an error that is
  // already pending.
  if (error) Err.CalcErrorCode = error;
  return T;
}

Extended TSteamIAPWS::HeatCapacities(TPropertyInputs& in) {
  if (CheckOnly) return -999;
  NoRangeCheck = 0;
  SolveHighAccuracyState(*this, InputCount, DerivedOutputCode(), InputCodes[0], InputCodes[1],
                         in[0], in[1]);
  if (Err.CalcErrorCode > 0) return -999;
  const TLastState& s = HighAccuracyLastState();
  // A quality of 0.5 is refused, while 0.0005 or 0.9995 counts as saturated and goes on with the
  // solved T and v.
  if (s[6] > 0.001L && s[6] < 0.999L) {
    SetError(kErrTwoPhase, "SpecHeat", FormatValue(PackDisplayFormat(kStyleAutomatic, 4), s[6]));
    Err.CalcErrorContext = kContextSpecHeat;
    return -999;
  }
  // Copies, because the unit conversions write into their argument and s refers to the solver's
  // stored state.
  Extended T = s[0], v = s[5];
  UserToSIUnits(1, T);
  UserToSIUnits(6, v);
  // The formulation works per mass: with a molar mass of 18, a molar volume of 0.018 becomes 0.001
  // and the density 1000. The heat capacities are multiplied back below.
  if (UnitSystem.Molar) v /= MolWeight;
  const THeatCapacities c = IAPWS95HeatCapacities(T, 1 / v);
  Extended cp = c.cp, cv = c.cv;
  if (UnitSystem.Molar) {
    cp *= MolWeight;
    cv *= MolWeight;
  }
  SIToUserUnits(8, cp);
  SIToUserUnits(8, cv);
  LastCv = cv;
  return cp;
}

Extended TSteamIAPWS::DerivedProperty(TDerivedId id, TPropertyInputs& in) {
  switch (id) {
    case TDerivedId::SpecHeat:
      return HeatCapacities(in);
    case TDerivedId::Cv:
      // HeatCapacities returns early on an error without writing LastCv; this preset keeps the cv
      // of an earlier call from being returned.
      LastCv = -999;
      SpecHeat(in);
      // A two-phase refusal names the function the user called; a range
      // message keeps the range it names.
      if (Err.CalcErrorCode <= 0 || Err.CalcErrorCode == kErrTwoPhase) Err.MessageArgs[0] = "Cv";
      return LastCv;
    case TDerivedId::SurfaceTension:
      return SurfaceTensionOf(in);
    default:
      return TReferenceFluid::DerivedProperty(id, in);
  }
}

void TSteamIAPWS::TransportValues(const char* name, TPropertyInputs& in, Extended& viscosity,
                                  Extended& conductivity) {
  viscosity = conductivity = -999;
  Extended T, rho, P;
  if (!GetTransportState(*this, name, in, T, rho, P)) return;
  // P is in kPa here, so 10000000 is the 10000 MPa of the message.
  if (P > 10000000) {
    SetError(kErrPressureRange, "P <= 10000 MPa");
    if (HelpId > 0) Err.CalcErrorContext = HelpId;
    return;
  }
  const Extended R = iapws95::kRSpecific;
  const Extended delta = rho / iapws95::kRhoc, tau = iapws95::kTc / T;
  TPhiSelect sel;
  sel.D = sel.DD = sel.DT = true;
  const TPhiResult r = IAPWS95Residual(tau, delta, sel);
  // Isothermal compressibility in 1/MPa; the 1000 converts from 1/kPa. For an ideal gas the
  // bracket is 1 and kT = 1000 / P, so 1000 kPa gives 1 per MPa.
  const Extended kT = 1000 / (rho * R * T * (1 + 2 * delta * r.D + delta * delta * r.DD));
  const Extended dPdT = rho * R * (1 + delta * r.D - delta * tau * r.DT) / 1000;
  // The transport equations have their own reducing constants; delta and tau above use those of
  // IAPWS-95, and the two sets must not be mixed.
  constexpr Extended Ts = 647.226L, rhos = 317.763L, Ps = 22.115L;
  const Extended Tb = T / Ts, rb = rho / rhos;
  const Extended chi = rb * rb * kT * Ps;
  const Extended dPdTb = dPdT * Ts / Ps;
  const Extended mu0 = Iaps85DiluteViscosity(Tb);
  const Extended mu1 = Iaps85ResidualViscosity(Tb, rb);
  Extended mu2 = 1;
  // Critical enhancement, limited to about 645.3 to 652.5 K. At chi = 21.93 the factor 0.922 *
  // chi^0.0263 is 1.000, so it joins the value 1 outside without a jump.
  if (Tb >= 0.997L && Tb <= 1.0082L && rb - 1 >= -0.245L && rb - 1 <= 0.29L && chi > 21.93L)
    mu2 = 0.922L * std::pow(chi, 0.0263L);
  viscosity = mu0 * mu1 * mu2 * 5.5071e-05L;
  const Extended l0 = Iaps85DiluteConductivity(Tb);
  const Extended l1 = Iaps85ResidualConductivity(Tb, rb);
  Extended l2 = 0;
  if (rb < 3) {
    // Clamped before squaring, since a negative slope would otherwise add to the conductivity.
    const Extended g = dPdTb < 0 ? 0 : dPdTb;
    const Extended e = -18.66L * (Tb - 1) * (Tb - 1) - std::pow(rb - 1, 4);
    // At 5000 K, Tb is 7.73 and e is below -844, so the term is dropped as negligible.
    if (e >= -600)
      l2 = 0.0013848L / (mu0 * mu1) * (Tb / rb) * (Tb / rb) * g * g * std::pow(chi, 0.4678L) *
           std::sqrt(rb) * std::exp(e);
  }
  conductivity = (l0 * l1 + l2) * 0.4945L;
}

Extended TSteamIAPWS::Transport(bool viscosity, TPropertyInputs& in) {
  Extended mu, k;
  TransportValues(viscosity ? "Viscosity" : "Conductivity", in, mu, k);
  if (Err.CalcErrorCode > 0) return -999;
  Extended value = viscosity ? mu : k;
  SIToUserUnits(viscosity ? 9 : 10, value);
  return value;
}

Extended TSteamIAPWS::SurfaceTensionOf(TPropertyInputs& in) {
  Extended T;
  if (!SurfaceTensionTemperature(*this, in, T)) return -999;
  if (T < MinTemperature || T > CritTemperature) {
    RefuseTemperature(kErrTemperatureRange, "273.15 K < T < 647.09 K", T);
    if (HelpId > 0) Err.CalcErrorContext = HelpId;
    return -999;
  }
  const Extended tau = (0.999686L - T / 647.27L) / 0.999686L;
  // tau reaches zero at 0.999686 * 647.27 = 647.067 K; above that pow would get a negative base,
  // so sigma is 0. At 300 K, tau = 0.536 and sigma is about 0.0717 N/m.
  Extended sigma = tau <= 0 ? 0 : 0.2358L * std::pow(tau, 1.256L) * (1 - 0.625L * tau);
  SIToUserUnits(16, sigma);
  return sigma;
}

TSubstance* MakeSteamIAPWS(int32_t) { return new TSteamIAPWS; }
// Counterpart of the new in the factory functions; a null pointer is allowed, as delete ignores
// it.
void FreeHighAccuracyFluid(TSubstance* object) { delete object; }

}  // namespace kyv
