// The tabulated high-accuracy fluid types: constants and equations from
// their records, transport from the generic or hard-sphere sets.

#include "substances/realfluids/highaccuracy/tabulated_fluids.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/property_units.h"
#include "substances/realfluids/highaccuracy/alkane_reference_transport.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"
#include "substances/realfluids/highaccuracy/neon_ethylene_methanol.h"
#include "substances/realfluids/highaccuracy/r23_r125.h"

namespace kyv {

namespace {

// Turns fluid records, looked up by name, into substance objects. TTabulatedFluid answers
// free-energy and saturation calls from the record's Model, except where a Numeric flag sends a
// derivative back to the THighAccuracyFluid base; saturation densities may be refined afterwards.
// The constructors of the concrete types add transport coefficients, and a few types override
// Transport with their own correlations. The factory at the end maps fluid indices to these types,
// and its index list has to agree with its switch. A name passed to this lookup must exist in the
// records, because the result is dereferenced at once.
const THighAccuracyFluidData& Named(const char* name) { return *FindHighAccuracyFluid(name); }

// One group of the layout from `at`: the temperature range, then A..D.
void Group(std::array<Extended, 26>& c, int at, long double tMin, long double tMax,
           const long double (&coef)[4]) {
  // A group fills six slots, two limits and four coefficients: at = 1 covers 1 to 6, and at = 20
  // covers 20 to 25, the end of the array.
  c[at] = tMin;
  c[at + 1] = tMax;
  std::copy(std::begin(coef), std::end(coef), c.begin() + at + 2);
}

// The generic transport fields in the engine's layout (set A).
void UseGenericTransport(THighAccuracyFluid& f, const THighAccuracyConstants& k) {
  f.TransportSet = 1;
  auto& c = f.TransportCoef;
  // Slots 0 and 13 hold the form selectors; the groups at 1, 7, 14 and 20 fill the rest, so all 26
  // entries are written. Moving a group means moving its neighbours too.
  c[0] = k.GasCondForm;
  Group(c, 1, k.GasCondTMin, k.GasCondTMax, k.GasCondCoef);
  Group(c, 7, k.LiqCondTMin, k.LiqCondTMax, k.LiqCondCoef);
  c[13] = k.ViscosityForms;
  Group(c, 14, k.GasViscTMin, k.GasViscTMax, k.GasViscCoef);
  Group(c, 20, k.LiqViscTMin, k.LiqViscTMax, k.LiqViscCoef);
}

// The refrigerants: dilute gas from the generic fields, the liquid from the
// hard-sphere scheme (set B).
void UseHardSphereTransport(THighAccuracyFluid& f, const THighAccuracyConstants& k) {
  UseGenericTransport(f, k);
  // Must follow UseGenericTransport, which sets the selector to 1.
  f.TransportSet = 2;
  // The order is fixed: three core-volume coefficients, then two roughness coefficients.
  f.SetBCoef = {k.CoreVolumeCoef[0], k.CoreVolumeCoef[1], k.CoreVolumeCoef[2], k.CondRoughness[0],
                k.CondRoughness[1]};
}

}  // namespace

TTabulatedFluid::TTabulatedFluid(const THighAccuracyFluidData& data) : data_(data) {
  UseConstants(*this, data.Constants);
}

// The selector and the member read from the result must name the same part, here and in the
// functions below; only that one part is requested.
Extended TTabulatedFluid::PhiIdeal(Extended tau, Extended delta) {
  return data_.Model.Ideal(tau, delta, PhiOnly(&TPhiSelect::Value)).Value;
}
Extended TTabulatedFluid::PhiResidual(Extended tau, Extended delta) {
  return data_.Model.Residual(tau, delta, PhiOnly(&TPhiSelect::Value)).Value;
}
Extended TTabulatedFluid::PhiResidualDelta(Extended tau, Extended delta) {
  // With the flag set, the base class supplies the derivative in place of the model's analytic
  // one. The two tau derivatives follow the same pattern with their own flags.
  if (data_.Numeric.ResidualDelta) return THighAccuracyFluid::PhiResidualDelta(tau, delta);
  return data_.Model.Residual(tau, delta, PhiOnly(&TPhiSelect::D)).D;
}
Extended TTabulatedFluid::PhiIdealTau(Extended tau, Extended delta) {
  if (data_.Numeric.IdealTau) return THighAccuracyFluid::PhiIdealTau(tau, delta);
  return data_.Model.Ideal(tau, delta, PhiOnly(&TPhiSelect::T)).T;
}
Extended TTabulatedFluid::PhiResidualTau(Extended tau, Extended delta) {
  if (data_.Numeric.ResidualTau) return THighAccuracyFluid::PhiResidualTau(tau, delta);
  return data_.Model.Residual(tau, delta, PhiOnly(&TPhiSelect::T)).T;
}
Extended TTabulatedFluid::SatPressure(Extended T, Extended) { return data_.Model.SatPressure(T); }
namespace {
// Applies the record's refinement policy to a saturation density. With an estimate of 1000 the
// limit is 50: a refined value of 1050 is kept by the inclusive policy and rejected by the strict
// one, while 1040 passes both. A refined NaN fails both comparisons, so the estimate survives, but
// Always returns whatever the refinement gave.
Extended Sharpened(THighAccuracyFluid& f, TRefine how, Extended T, Extended estimate, Extended x) {
  // Leaves before RefineSatDensity is called, so this policy costs no iteration.
  if (how == TRefine::None) return estimate;
  const Extended refined = RefineSatDensity(f, T, estimate, x);
  if (how == TRefine::Always) return refined;
  const Extended moved = std::fabs(refined - estimate), limit = 0.05L * estimate;
  const bool keep = how == TRefine::Within5PercentInclusive ? moved <= limit : moved < limit;
  return keep ? refined : estimate;
}
}  // namespace

Extended TTabulatedFluid::SatLiquidDensity(Extended T) {
  // The last argument is the quality of the phase sought, 0 for liquid and 1 for vapour below.
  return Sharpened(*this, data_.LiquidRefine, T, data_.Model.SatLiquidDensity(T), 0);
}
Extended TTabulatedFluid::SatVaporDensity(Extended T) {
  return Sharpened(*this, data_.VaporRefine, T, data_.Model.SatVaporDensity(T), 1);
}

// A part whose derivative slot is the engine's difference quotient goes
// through the slots, so that the solver sees exactly those quotients.
TPhiResult TTabulatedFluid::IdealParts(Extended tau, Extended delta, TPhiSelect sel) {
  // IdealTau is the only flag tested because PhiIdealTau is the only ideal slot here that can
  // defer to the base.
  if (data_.Numeric.IdealTau) return THighAccuracyFluid::IdealParts(tau, delta, sel);
  return data_.Model.Ideal(tau, delta, sel);
}
TPhiResult TTabulatedFluid::ResidualParts(Extended tau, Extended delta, TPhiSelect sel) {
  // One flag is enough to send the whole request to the base, including parts the model could give
  // directly; this keeps the parts consistent with the slots.
  if (data_.Numeric.ResidualDelta || data_.Numeric.ResidualTau)
    return THighAccuracyFluid::ResidualParts(tau, delta, sel);
  return data_.Model.Residual(tau, delta, sel);
}

// The model's derivatives are analytic also where the slots take the
// engine's difference quotients.
void TTabulatedFluid::AllParts(Extended tau, Extended delta, TPhiResult& ideal,
                               TPhiResult& residual) {
  // Selects every part whatever the Numeric flags say, so for a flagged fluid these derivatives
  // may differ slightly from those of IdealParts and ResidualParts.
  ideal = data_.Model.Ideal(tau, delta, TPhiSelect::All());
  residual = data_.Model.Residual(tau, delta, TPhiSelect::All());
}

// The base constructor has already set data_ when the body runs, so the body can read the
// transport fields from it. The other constructors of this kind rely on the same order.
TR134aHA::TR134aHA() : TTabulatedFluid(Named("R134a")) { UseHardSphereTransport(*this, data_.Constants); }
TR22HA::TR22HA() : TTabulatedFluid(Named("R22")) { UseHardSphereTransport(*this, data_.Constants); }
TR32::TR32() : TTabulatedFluid(Named("R32")) { UseHardSphereTransport(*this, data_.Constants); }
TR152a::TR152a() : TTabulatedFluid(Named("R152a")) { UseHardSphereTransport(*this, data_.Constants); }
TR123::TR123() : TTabulatedFluid(Named("R123")) { UseHardSphereTransport(*this, data_.Constants); }

// ---- the alkanes ----------------------------------------------------------------

TAlkaneFluid::TAlkaneFluid(const char* name)
    : TTabulatedFluid(Named(name)), Alkane(*FindAlkaneCoefficients(name)) {
  // The name must be known to both the fluid records and the alkane coefficients, since both
  // lookups are dereferenced in the initialisers.
  AlkaneTransport = &Alkane;
}

// The model's pressure is -999 at 0 K; the call says why.
Extended TAlkaneFluid::SatPressure(Extended T, Extended x) {
  if (T == 0) {
    SetError(kErrDivisionByZero);
    return -999;
  }
  return TTabulatedFluid::SatPressure(T, x);
}

TPropaneHA::TPropaneHA() : TAlkaneFluid("Propane") {}
TIsobutane::TIsobutane() : TAlkaneFluid("Isobutane") {}
TNButane::TNButane() : TAlkaneFluid("n-Butane") {}

// ---- R23 and R125 -----------------------------------------------------------------

// The correlations take the density in mol/L; GetTransportState gives it per
// mass in every unit system, so one division serves both bases.
TR23::TR23() : TTabulatedFluid(Named("R23")) {}
Extended TR23::Transport(bool viscosity, TPropertyInputs& in) {
  // The 9 here and the 10 below are the unit codes for viscosity and conductivity, also used by
  // TMethanol::Transport and TSteamIAPWS::Transport; each has to stay with its own correlation.
  if (viscosity) return CorrelatedTransport(*this, "Viscosity", 9, in, R23Viscosity);
  return CorrelatedTransport(*this, "Conductivity", 10, in, R23Conductivity);
}
TR125::TR125() : TTabulatedFluid(Named("R125")) {}
Extended TR125::Transport(bool viscosity, TPropertyInputs& in) {
  if (viscosity) return CorrelatedTransport(*this, "Viscosity", 9, in, R125Viscosity);
  return CorrelatedTransport(*this, "Conductivity", 10, in, R125Conductivity);
}

// ---- generic transport ------------------------------------------------------------

TNPentane::TNPentane() : TTabulatedFluid(Named("n-pentane")) { UseGenericTransport(*this, data_.Constants); }
THydrogen::THydrogen() : TTabulatedFluid(Named("Hydrogen")) { UseGenericTransport(*this, data_.Constants); }
TCarbonMonoxide::TCarbonMonoxide() : TTabulatedFluid(Named("CarbonMonoxide")) {
  UseGenericTransport(*this, data_.Constants);
}
TNHexane::TNHexane() : TTabulatedFluid(Named("n-Hexane")) { UseGenericTransport(*this, data_.Constants); }
TIsopentane::TIsopentane() : TTabulatedFluid(Named("Isopentane")) { UseGenericTransport(*this, data_.Constants); }
TRC318::TRC318() : TTabulatedFluid(Named("RC318")) { UseGenericTransport(*this, data_.Constants); }
TPropylene::TPropylene() : TTabulatedFluid(Named("Propylene")) { UseGenericTransport(*this, data_.Constants); }
TNeon::TNeon() : TTabulatedFluid(Named("Neon")) { UseGenericTransport(*this, data_.Constants); }
TEthylene::TEthylene() : TTabulatedFluid(Named("Ethylene")) { UseGenericTransport(*this, data_.Constants); }
TXenon::TXenon() : TTabulatedFluid(Named("Xenon")) { UseGenericTransport(*this, data_.Constants); }
// Transport below takes the viscosity from MethanolLiquidViscosity, so it does not use the generic
// viscosity fields loaded here.
TMethanol::TMethanol() : TTabulatedFluid(Named("Methanol")) { UseGenericTransport(*this, data_.Constants); }

// Liquid only: saturated vapour, two-phase states and states the solver
// marks as vapour (quality above 0) have no data, which replaces the
// two-phase message.
// The liquid's viscosity; its conductivity by the generic correlations.
Extended TMethanol::Transport(bool viscosity, TPropertyInputs& in) {
  if (!viscosity) return TTabulatedFluid::Transport(false, in);
  if (CheckOnly) return -999;
  Extended T, rho, P;
  // The result is kept and not acted on yet, because a two-phase refusal must first be replaced by
  // the message below.
  const bool ok = GetTransportState(*this, "Viscosity", in, T, rho, P);
  const int32_t pending = Err.CalcErrorCode;
  // Another error, such as a range error, keeps its own message, and the && then skips reading the
  // last state. Without one, a quality of 0.3 or 1 is refused, while 0 or a negative value goes on
  // as liquid.
  if ((pending <= 0 || pending == kErrTwoPhase) && HighAccuracyLastState()[6] > 0) {
    // Code and context are both cleared so that neither carries over from the two-phase refusal
    // into the new error.
    Err.CalcErrorCode = 0;
    Err.CalcErrorContext = 0;
    SetError(kErrNotForConditions, "Viscosity");
    return -999;
  }
  // Reached with ok false when the failure was not replaced above; its error stays pending for the
  // caller.
  if (!ok) return -999;
  Extended eta = MethanolLiquidViscosity(T, P);
  SIToUserUnits(9, eta);
  return eta;
}

// ---- the factory ----------------------------------------------------------------

namespace {
constexpr int32_t kR600Index = 40;
// Must list exactly the case labels of the factory switch, 22 at present. An index added here
// without a case would be advertised and yet produce a null pointer.
constexpr int32_t kIndices[] = {17, 34, 35, 37, kR600Index, 47, 49, 52, 53, 54, 55,
                                57, 58, 60, 61, 62, 64, 65, 67, 68, 73, 75};
}  // namespace

// Returns a new object that the caller owns, or null for an index without a case, for example 56,
// which belongs to the separate steam type.
TSubstance* MakeTabulatedHighAccuracyFluid(int32_t fluidIndex) {
  switch (fluidIndex) {
    case 47: return new TR134aHA;
    case 57: return new TR22HA;
    case 37: return new TR32;
    case 58: return new TR152a;
    case 17: return new TR123;
    case 52: return new TPropaneHA;
    case 53: return new TIsobutane;
    case 54:
    // Two indices, 54 and 40, create the same type, so there is one type fewer than there are
    // indices.
    case kR600Index: return new TNButane;
    case 49: return new TR23;
    case 73: return new TR125;
    case 35: return new TNPentane;
    case 65: return new THydrogen;
    case 67: return new TCarbonMonoxide;
    case 68: return new TNHexane;
    case 60: return new TIsopentane;
    case 62: return new TRC318;
    case 61: return new TPropylene;
    case 55: return new TNeon;
    case 34: return new TEthylene;
    case 64: return new TMethanol;
    case 75: return new TXenon;
    default: return nullptr;
  }
}

const int32_t* TabulatedHighAccuracyFluidIndices(int32_t& count) {
  // Derived from the array's size, so the count follows the list when an entry is added. The
  // returned pointer refers to static storage and must not be freed.
  count = static_cast<int32_t>(sizeof(kIndices) / sizeof(kIndices[0]));
  return kIndices;
}

}  // namespace kyv
