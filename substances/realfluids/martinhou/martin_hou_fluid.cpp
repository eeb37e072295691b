// The Martin-Hou fluid types: their property functions, range checks and
// transport correlations.

#include "substances/realfluids/martinhou/martin_hou_fluid.h"

#include <cmath>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/derived_properties.h"
#include "substances/basic/core/pair_inputs.h"
#include "substances/realfluids/martinhou/martin_hou_equations.h"
#include "substances/realfluids/martinhou/martin_hou_sets.h"

namespace kyv {

namespace {

// Stands for missing data in the type records and is also what most property functions return
// after a refusal or in the compile-time check. SurfaceTension detects a missing range by its sign
// alone, so a real lower limit must not be negative.
constexpr Extended kNone = -999;
constexpr int32_t kContextSpecHeat = 139;
constexpr int32_t kContextTransport = 144;
constexpr int32_t kContextVolExp = 347;

// Fluid-table indices of the built-in types and their constants.
struct TTypeRow {
  // Two indices may share one set of constants: 3 and 41 both carry set 10, and 32 and 39 both
  // carry set 15.
  int32_t FluidIndex;
  TMartinHouTypeRecord Record;
  // Null for a fluid whose transport properties come from the groups in its coefficient block;
  // otherwise MakeMartinHouFluid builds a TMartinHouBlend, which uses these values instead.
  const TMartinHouBlendRecord* Blend;
};

// In order: the reference density in kg/m3, the dilute viscosity as a quadratic in T [K], six
// density powers for viscosity, the dilute conductivity as a line in T, and four powers of reduced
// density for conductivity. TMartinHouBlend::Transport sums them in uPa s and mW/(m K).
constexpr TMartinHouBlendRecord kR407C{512.7, {-1.507, 0.04894, -9.305e-06},
                                      {-0.003038, 0.0002927, -9.559e-07, 1.739e-09, -1.455e-12, 4.756e-16},
                                      {-9.628, 0.07638}, {13.92, 13.04, -6.62, 1.992}};
constexpr TMartinHouBlendRecord kR410A{551.9, {-2.695, 0.0585, -2.129e-05},
                                      {0.009047, 5.784e-05, 1.309e-07, -2.422e-10, 9.424e-14, 3.933e-17},
                                      {-8.872, 0.0741}, {19.74, -2.755, 7.3, -0.3437}};
constexpr TMartinHouBlendRecord kR404A{488.5, {0.9766, 0.03676, 2.938e-06},
                                      {0.00226, 0.0001786, -4.202e-07, 8.489e-10, -8.67e-13, 3.566e-16},
                                      {-8.624, 0.0736}, {15.74, 6.13, -3.139, 1.143}};
constexpr TMartinHouBlendRecord kR507A{492.5, {-2.53, 0.05626, -2.323e-05},
                                      {0.0005308, 0.0002234, -6.742e-07, 1.411e-09, -1.388e-12, 5.274e-16},
                                      {-8.656, 0.07383}, {13.79, 7.435, -4.356, 1.535}};

// The glide flag and the blend record are independent: index 63 has a blend record for its
// transport properties but no glide. Each index may appear once only, since the search in
// MakeMartinHouFluid stops at the first match.
constexpr TTypeRow kTypes[] = {
    {15, {1, 137.38, false, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}, nullptr},
    {16, {2, 120.91, false, kNone, kNone, kNone, kNone, 173.1, 383.15, 0.0564527, 1.27005}, nullptr},
    {18, {3, 104.47, false, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}, nullptr},
    {20, {4, 88.01, false, kNone, kNone, kNone, kNone, 145.2, 223.15, 0.046313, 1.361}, nullptr},
    {21, {5, 86.476, false, kNone, kNone, kNone, kNone, 123.15, 363.15, 0.061918, 1.2348}, nullptr},
    {22, {6, 170.94, false, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}, nullptr},
    {23, {7, 99.31, false, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}, nullptr},
    {24, {8, 111.64, false, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}, nullptr},
    {19, {9, 102.03, false, kNone, kNone, kNone, kNone, 170.0, 374.1, 0.06015, 1.2596}, nullptr},
    {3, {10, 17.031, false, 360.0, 1260.0, kNone, kNone, kNone, kNone, kNone, kNone}, nullptr},
    {41, {10, 17.031, false, 360.0, 1260.0, kNone, kNone, kNone, kNone, kNone, kNone}, nullptr},
    {32, {15, 44.097, false, kNone, kNone, kNone, kNone, 86.0, 369.8, 0.05326, 1.2453}, nullptr},
    {39, {15, 44.097, false, kNone, kNone, kNone, kNone, 86.0, 369.8, 0.05326, 1.2453}, nullptr},
    {38, {20, 116.95, false, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}, nullptr},
    {44, {21, 86.202, true, kNone, 684.67, 2.0, kNone, 220.0, 359.94444444444446, 0.063375424, 1.2533592}, &kR407C},
    {45, {22, 72.584, true, 359.67, 684.67, 2.0, 600.0, 200.0, 345.0, 0.066245056, 1.2483712}, &kR410A},
    {46, {23, 97.6, true, kNone, kNone, kNone, kNone, 200.0, 345.0, 0.048704521, 1.252844}, &kR404A},
    {63, {24, 98.86, false, 369.67, 684.67, 2.0, 700.0, 220.0, 343.8888888888889, 0.048523774, 1.251764}, &kR507A},
};

int32_t FluidIndices[std::size(kTypes)];

// Layout of a group's 13 values: 0 is the form of the dilute-gas equation, 1 and 2 its range in K,
// 3 to 6 its coefficients; 7 and 8 are the liquid's range in K, 9 to 12 its coefficients. The
// liquid's lower limit for conductivity is thus block value 82 + 7 = 89.
Extended Group(const TMartinHouCoefficients& block, int32_t group, int32_t i) {
  return static_cast<Extended>(block.Values[group + i]);
}

std::string Auto(int32_t digits, Extended x) {
  return FormatValue(PackDisplayFormat(kStyleAutomatic, digits), x);
}

// All temperatures here are in K, whatever unit the user reads. The text in `between` joins the
// limits, giving for instance "200 < T [K] < 400" as the first argument.
void RangeError(Extended tmin, Extended tmax, Extended t, const char* between, int32_t help) {
  SetError(kErrTemperatureRange, Auto(3, tmin) + between + Auto(3, tmax), Auto(3, t) + " K", "");
  Err.CalcErrorContext = help;
}

// The dilute-gas correlation of a transport group (Pa s or W/(m K)).
Extended DiluteGas(const TMartinHouCoefficients& block, int32_t group, Extended t, bool viscosity,
                   int32_t help) {
  // A negative lower limit marks a fluid without this correlation; it has to be tested before the
  // range, or the message would quote the mark as a limit.
  const Extended tmin = Group(block, group, 1), tmax = Group(block, group, 2);
  if (tmin < 0) {
    SetError(kErrNoData, viscosity ? "Viscosity" : "Conductivity");
    Err.CalcErrorContext = help;
    // The 1.0 is only a filler: callers must look at CalcErrorCode before using the result.
    return 1.0;
  }
  if (t < tmin || t > tmax) {
    RangeError(tmin, tmax, t, " < T [K] < ", help);
    return 1.0;
  }
  const Extended a = Group(block, group, 3), b = Group(block, group, 4), c = Group(block, group, 5),
                 d = Group(block, group, 6);
  const Extended scale = viscosity ? 1e-12L : 1;
  // The form number is stored as a floating value like its neighbours, so it is rounded rather
  // than cut off: 1.9999999 still selects form 2.
  switch (static_cast<int32_t>(std::lround(static_cast<double>(Group(block, group, 0))))) {
    case 1: return scale * std::sqrt(t) / (a + b / t + c / (t * t));
    case 2: return scale * (a + t * (b + t * (c + t * d)));
    default: return 1.0;
  }
}

Extended Liquid(const TMartinHouCoefficients& block, int32_t group, Extended t, bool viscosity,
                int32_t help) {
  const Extended tmin = Group(block, group, 7), tmax = Group(block, group, 8);
  // The test on tmin is repeated here so that a missing correlation enters the branch even where t
  // lies between the two marks; the inner test then tells missing data from a temperature out of
  // range.
  if (t < tmin || t > tmax || tmin < 0) {
    if (tmin < 0) {
      SetError(kErrNoData, viscosity ? "Viscosity" : "Conductivity");
      Err.CalcErrorContext = help;
    } else {
      RangeError(tmin, tmax, t, " < T [K] < ", help);
    }
    return 1.0;
  }
  const Extended a = Group(block, group, 9), b = Group(block, group, 10), c = Group(block, group, 11),
                 d = Group(block, group, 12);
  // The liquid's viscosity coefficients give uPa s, hence 1E-6, whereas those of the dilute gas
  // need 1E-12.
  return (viscosity ? 1e-6L : 1) * (a + t * (b + t * (c + t * d)));
}

// Keeps the object's inputs and the last state around a nested evaluation.
class TSavedInputs {
 public:
  // Copies everything when constructed, so it must be created before the inputs are overwritten,
  // and after the solve whose state is to be kept. `in` is held by reference, and the nested calls
  // write to the same values.
  TSavedInputs(TSubstance& object, TPropertyInputs& in, bool keepState)
      : Object(object), In(in), Codes(object.InputCodes), Count(object.InputCount), Values(in),
        KeepState(keepState), State(SubstanceContext.MartinHouLastState) {}
  // Runs on each way out of the enclosing function, early returns included, so a failed nested
  // evaluation cannot leave the object with T and P as its inputs.
  ~TSavedInputs() {
    Object.InputCodes = Codes;
    Object.InputCount = Count;
    In = Values;
    // Without keepState the state of the last nested solve stays in the context, as after
    // Fugacity.
    if (KeepState) SubstanceContext.MartinHouLastState = State;
  }
  TSavedInputs(const TSavedInputs&) = delete;
  TSavedInputs& operator=(const TSavedInputs&) = delete;

 private:
  TSubstance& Object;
  TPropertyInputs& In;
  std::array<int32_t, 3> Codes;
  int32_t Count;
  TPropertyInputs Values;
  bool KeepState;
  TLastState State;
};

}  // namespace

TMartinHouFluid::TMartinHouFluid(const TMartinHouTypeRecord& r)
    : GlideFlag(r.GlideFlag),
      FluidNumber(r.FluidNumber),
      MolWeight(r.MolWeight),
      PlotTMin(r.PlotTMin),
      PlotTMax(r.PlotTMax),
      PlotPMin(r.PlotPMin),
      MaxPressure(r.MaxPressure),
      Coefficients(&GetMartinHouCoefficients(r.FluidNumber)),
      SurfTensionTMin(r.SurfTensionTMin),
      SurfTensionTMax(r.SurfTensionTMax),
      SurfTensionCoef(r.SurfTensionCoef),
      SurfTensionExp(r.SurfTensionExp) {
  // Without the co-volume and the terms of the equation there is no state
  // to solve: the set is waiting for its coefficients.
  bool any = false;
  // Scans block values 15 to 30, from the co-volume to C6. One value other than zero is enough for
  // the equation to count as present.
  for (int32_t i = mhB0; i <= mhA6 + 2; ++i) any = any || Coefficients->Values[i] != 0;
  NoEquation = !any;
}

// True means that an error is pending and the caller must stop. The failure to read the file comes
// first and is raised again from the saved code and arguments, so each later call still names the
// file and line.
bool TMartinHouFluid::Refused(const char* function) const {
  if (FailedCode) {
    SetError(FailedCode, FailedArgs[0], FailedArgs[1]);
    return true;
  }
  if (!NoEquation) return false;
  SetError(kErrNoData, function);
  Err.CalcErrorContext = HelpId;
  return true;
}

// The equation's functions and MH() read the context's current fluid, not this object. This must
// therefore run before any of them, as another fluid may have been used in between.
void TMartinHouFluid::MakeCurrent() const {
  MakeMartinHouFluidCurrent(FluidNumber, *Coefficients, DenseCut);
}

// A snapshot: the solver sees the cv flags as they stand at this moment, so they must be set
// before the record is made.
TMartinHouCall TMartinHouFluid::CallRecord(bool checkOnly) const {
  TMartinHouCall call;
  call.FluidIndex = FluidIndex;
  call.CheckOnly = checkOnly;
  call.GlideFlag = GlideFlag;
  call.MolWeight = MolWeight;
  call.MaxPressure = MaxPressure;
  call.PressureTop = PressureTop;
  call.LiquidCvStep = LiquidCvStep;
  call.FluidCvStep = FluidCvStep;
  call.CvNeighbour = CvNeighbour;
  return call;
}

// Only the first two codes and values go to the solver, with InputCount. The callers here read the
// outcome from MartinHouLastState, in the user's units: 0 is T, 1 P, 2 h, 3 u, 4 s, 5 v and 6 the
// quality.
void TMartinHouFluid::SolveInputs(int32_t outputCode, bool checkOnly, TPropertyInputs& in) const {
  SolveMartinHouState(CallRecord(checkOnly), InputCount, outputCode, InputCodes[0], InputCodes[1],
                      in[0], in[1]);
}

// Asks for u, unless u is itself an input, in which case h is asked for. The choice only keeps the
// call valid, since the derived properties take their values from the last state.
int32_t TMartinHouFluid::DerivedOutputCode() const {
  return (InputCodes[0] == kMhU || InputCodes[1] == kMhU) ? kMhH : kMhU;
}

bool TMartinHouFluid::BeginStateCall(const char* function) {
  // The refusal has to come before MakeCurrent, which dereferences Coefficients: the constructor
  // of a user's fluid returns before setting that pointer when its file cannot be read.
  if (Refused(function)) return false;
  MakeCurrent();
  StateCall = CallRecord(CheckOnly);
  return true;
}

bool TMartinHouFluid::CheckInputsOnly(TPropertyInputs& in) const {
  if (!CheckOnly) return false;
  // The compile-time call has placeholder values: solving them could refuse
  // a valid call (a two-phase trial state, say), so only the inputs'
  // combination is checked.
  SolveInputs(DerivedOutputCode(), true, in);
  return true;
}

// Qualities within 0.001 of an end count as saturated and pass, as do the marks outside 0 to 1 of
// single-phase states: 0.0005 passes, 0.002 is refused. A context of 0 leaves the help context as
// it is.
bool TMartinHouFluid::RefuseTwoPhase(const char* function, Extended x, int32_t context) const {
  if (!(x > 0.001L && x < 0.999L)) return false;
  SetError(kErrTwoPhase, function, Auto(4, x));
  if (context) Err.CalcErrorContext = context;
  return true;
}

// The derived properties of the equation: differences of its states along
// an isobar or an isochore, with the input codes and values put back.
struct TMartinHouFluid::TProperties {
  // How a saturated end's pressure moves into its own phase before a
  // difference along its isobar: up by LiquidFactor for a quality up to
  // LiquidBand, down by VapourFactor for one from VapourBand.
  struct TEndShift {
    // With the values of SpecHeat, a saturated liquid at 100 kPa is evaluated at 100.01 kPa and a
    // saturated vapour at 99.99 kPa. Without the shift, T and P on the saturation curve would not
    // settle the phase.
    Extended LiquidBand, LiquidFactor, VapourBand, VapourFactor;
  };
  // A property at the state and at its neighbour 0.001 K below on the
  // isobar, or above where the one below lies in another phase: cp and the
  // expansion coefficient difference on the state's own side. Size is the
  // step in the user's temperature unit.
  struct TIsobarStep {
    Extended At = 0, Neighbour = 0, Size = 0;
    bool Below = true;
  };

  // The step of `value` from the inputs' single-phase state, a saturated end
  // shifted, with the inputs and the state put back afterwards; false, with
  // the refusal pending, where there is none, and in the compile-time check.
  static bool IsobarStep(TMartinHouFluid& f, TPropertyInputs& in, const char* name, int32_t context,
                         const TEndShift& shift, Extended (TSubstance::*value)(TPropertyInputs&),
                         TIsobarStep& step) {
    f.MakeCurrent();
    if (f.CheckInputsOnly(in)) return false;
    Extended x;
    if (!f.SolveSinglePhase(name, context, in, x)) return false;
    const TLastState& last = SubstanceContext.MartinHouLastState;
    // `last` refers to the live state, which the nested calls below overwrite, so T and P are
    // copied first.
    const Extended t0 = last[0];
    Extended p0 = last[1];
    if (x >= 0 && x <= shift.LiquidBand) p0 *= shift.LiquidFactor;
    if (x >= shift.VapourBand && x <= 1) p0 *= shift.VapourFactor;
    if (f.CheckOnly) return false;
    // Created after the solve, so that the state put back is the one of the caller's inputs,
    // without the shift. SoundSpeed relies on this when it takes cv and the volume from the state
    // after cp.
    TSavedInputs saved(f, in, true);
    f.InputCount = 2;
    f.InputCodes[0] = kMhT;
    f.InputCodes[1] = kMhP;
    in[0] = t0;
    in[1] = p0;
    step.At = (f.*value)(in);
    const Extended x1 = f.Quality(in);
    step.Size = UserTemperatureStep(0.001L);
    in[0] = t0 - step.Size;
    step.Neighbour = (f.*value)(in);
    // An unchanged quality mark means that the neighbour lies in the same phase, so the difference
    // does not run across the latent heat.
    if (f.Quality(in) == x1) return true;
    step.Below = false;
    in[0] = t0 + step.Size;
    step.Neighbour = (f.*value)(in);
    return true;
  }

  // cv of the state the preceding solve left in MartinHouLastState.
  static Extended CalcCv(TMartinHouFluid& f, TPropertyInputs& in) {
    TSavedInputs saved(f, in, true);
    if (f.CheckOnly || Err.CalcErrorCode > 0) return kNone;
    // The reference keeps following the context: u0 and vol0 are copies of the starting state,
    // while last[6] further down is already the neighbour's quality.
    const TLastState& last = SubstanceContext.MartinHouLastState;
    const Extended t0 = last[0], u0 = last[3], vol0 = last[5];
    Extended x0 = last[6];
    // A compressed liquid first tries the solution near Tc, which works in R and psia. Where that
    // returns false without an error, the difference below is used.
    if (x0 == kLiquidQuality) {
      Extended t = t0, p = last[1], cv;
      UserToEnglishUnits(1, t, f.MolWeight);
      UserToEnglishUnits(2, p, f.MolWeight);
      f.MakeCurrent();
      if (Err.CalcErrorCode <= 0 && MartinHouLiquidCvNearTc(t, p, cv)) {
        EnglishToUserUnits(5, cv, f.MolWeight);
        return SpecificHeatFromUserEnergies(cv);
      }
      if (Err.CalcErrorCode > 0) return kNone;
    }
    // A saturated liquid is given the compressed liquid's mark, and x1 is treated likewise below;
    // otherwise the two would compare as different phases.
    if (x0 < 1e-6L) x0 = kLiquidQuality;
    const Extended dT = UserTemperatureStep(0.01L);
    f.InputCount = 2;
    f.InputCodes[0] = kMhT;
    in[0] = t0 - dT;
    // Qualities from 1E-6 up to 0.001 step along the saturated liquid at x = 0; the other branch
    // holds the volume, as cv requires.
    if (std::fabs(x0) < 0.001L) {
      f.InputCodes[1] = kMhX;
      in[1] = 0;
    } else {
      f.InputCodes[1] = kMhV;
      in[1] = vol0;
    }
    // Within dT above Tc the neighbour below is taken as the fluid too: the
    // liquid there has no state at the fluid's volume.
    Extended tc = f.Coefficients->Values[mhTc];
    EnglishToUserUnits(1, tc, f.MolWeight);
    f.FluidCvStep = x0 == kVapourQuality && t0 > tc && t0 - dT <= tc;
    // Set only around the nested call and cleared at once, because CallRecord copies the flag into
    // each record made while it stands.
    f.CvNeighbour = true;
    const Extended u1 = f.IntEnergy(in);
    f.CvNeighbour = false;
    f.FluidCvStep = false;
    Extended x1 = last[6];
    if (x1 < 1e-6L) x1 = kLiquidQuality;
    // Same phase at T - 0.01 K: the backward difference is taken. If the neighbour has changed
    // phase, the step goes to T + 0.01 K instead, and the sign of the difference turns with it.
    if (x1 == x0) return SpecificHeatFromUserEnergies((u0 - u1) / dT);
    in[0] = t0 + dT;
    f.LiquidCvStep = x0 == kLiquidQuality;
    f.CvNeighbour = true;
    const Extended u2 = f.IntEnergy(in);
    f.CvNeighbour = false;
    f.LiquidCvStep = false;
    return SpecificHeatFromUserEnergies((u2 - u0) / dT);
  }

  static Extended SpecHeat(TMartinHouFluid& f, TPropertyInputs& in) {
    TIsobarStep h;
    if (!IsobarStep(f, in, "SpecHeat", kContextSpecHeat, {0.01L, 1.0001L, 0.999L, 0.9999L},
                    &TSubstance::Enthalpy, h))
      return kNone;
    // Both branches give dh/dT: with h = 100.000 at the state and 99.998 at 0.001 K below, the
    // result is 0.002 / 0.001 = 2.
    if (h.Below) return SpecificHeatFromUserEnergies((h.At - h.Neighbour) / h.Size);
    return SpecificHeatFromUserEnergies((h.Neighbour - h.At) / h.Size);
  }

  static Extended Cv(TMartinHouFluid& f, TPropertyInputs& in) {
    return CvOfSpecHeatState<TProperties>(f, in);
  }

  static Extended SoundSpeed(TMartinHouFluid& f, TPropertyInputs& in) {
    // Must come first: it solves the inputs and leaves their state in MartinHouLastState, which
    // CalcCv and the lines below read.
    const Extended cp = f.SpecHeat(in);
    NameDerivedProperty("SoundSpeed");
    if (Err.CalcErrorCode > 0 || f.CheckOnly) return kNone;
    const Extended cv = CalcCv(f, in);
    if (Err.CalcErrorCode > 0) return kNone;
    const TLastState& last = SubstanceContext.MartinHouLastState;
    Extended t = last[0], p = last[1], v = last[5];
    UserToEnglishUnits(1, t, f.MolWeight);
    UserToEnglishUnits(2, p, f.MolWeight);
    UserToEnglishUnits(6, v, f.MolWeight);
    f.MakeCurrent();
    // c2 = -v2 (cp/cv) (dP/dv) at constant T. The factor 144 turns psi into lbf/ft2 and 32.17
    // turns lbf into lbm ft/s2, so c comes out in ft/s.
    const Extended square = -v * v * (cp / cv) * MartinHouDPDV(t, v) * 144 * 32.17L;
    // The liquid (a saturated one included) is modelled as incompressible at
    // the density correlation's volume, which need not lie on an isotherm of
    // the equation: the slope there gave a quarter of the true speed for
    // some fluids and a rising isotherm for others. The model has no liquid
    // compressibility to take the speed from.
    const bool liquid = last[6] < 0.5L;
    // Written as !(square > 0) so that a NaN is refused too, and not only a rising isotherm.
    if (liquid || !(square > 0)) {
      SetError(kErrNotForConditions, "SoundSpeed");
      return kNone;
    }
    Extended c = std::sqrt(square);
    EnglishToUserUnits(18, c, f.MolWeight);
    return c;
  }

  static Extended Prandtl(TMartinHouFluid& f, TPropertyInputs& in) {
    if (f.CheckOnly) return kNone;
    return PrandtlOfState(f, in, f.MolWeight);
  }

  static Extended SurfaceTension(TMartinHouFluid& f, TPropertyInputs& in) {
    if (f.SurfTensionTMin < 0) {
      SetError(kErrNoData, "Surface tension");
      Err.CalcErrorContext = f.HelpId;
      return kNone;
    }
    if (f.InputCount != 1 || f.InputCodes[0] != kMhT) {
      SetError(kErrTemperatureOnly, "SurfaceTension");
      Err.CalcErrorContext = f.HelpId;
      return kNone;
    }
    // The compile-time check knows the argument, not its value.
    if (f.CheckOnly) return kNone;
    Extended t = in[0];
    UserToSIUnits(1, t);
    if (t < f.SurfTensionTMin || t > f.SurfTensionTMax) {
      RefuseTemperatureRange(f.SurfTensionTMin, f.SurfTensionTMax, t);
      Err.CalcErrorContext = f.HelpId;
      return kNone;
    }
    // The block holds Tc in R, the correlation works in K.
    const Extended tcK = f.Coefficients->Values[mhTc] / 1.8L;
    // At and above Tc the tension is zero, which also keeps a negative base out of the power. For
    // index 19 at 0.9 Tc: 0.06015 * 0.1^1.2596 = 0.0033 N/m.
    Extended sigma = t >= tcK ? 0 : f.SurfTensionCoef * RealPower(1 - t / tcK, f.SurfTensionExp);
    SIToUserUnits(16, sigma);
    return sigma;
  }

  static Extended VolExpCoef(TMartinHouFluid& f, TPropertyInputs& in) {
    TIsobarStep v;
    if (!IsobarStep(f, in, "VolExpCoef", kContextVolExp, {0.001L, 1.01L, 0.99L, 0.99L},
                    &TSubstance::Volume, v))
      return kNone;
    const Extended rho1 = 1 / v.At, rho2 = 1 / v.Neighbour;
    // The coefficient is -(1/rho) drho/dT. With rho1 = 1000 and 1000.002 at 0.001 K below, it is
    // 0.002 / (0.001 * 1000) = 0.002 per K; a neighbour above reverses the difference, so the
    // minus sign goes.
    if (v.Below) return -(rho1 - rho2) / (v.Size * rho1);
    return (rho1 - rho2) / (v.Size * rho1);
  }

  static Extended Fugacity(TMartinHouFluid& f, TPropertyInputs& in) {
    f.MakeCurrent();
    if (f.CheckInputsOnly(in)) return 1.0;
    TSavedInputs saved(f, in, false);
    f.SolveInputs(f.DerivedOutputCode(), false, in);
    if (Err.CalcErrorCode > 0) return kNone;
    const TLastState& last = SubstanceContext.MartinHouLastState;
    // Copied before the second solve, which replaces the state that `last` refers to.
    const Extended h1 = last[2], s1 = last[4];
    // The reference is the same temperature at 1 psia, where the fugacity is taken as equal to the
    // pressure.
    Extended pref = 1;
    EnglishToUserUnits(2, pref, f.MolWeight);
    f.InputCount = 2;
    f.InputCodes[0] = kMhT;
    f.InputCodes[1] = kMhP;
    in[0] = last[0];
    in[1] = pref;
    f.SolveInputs(kMhH, false, in);
    if (Err.CalcErrorCode > 0) return kNone;
    const Extended h2 = last[2], s2 = last[4];
    Extended r = 1.9858L / f.MolWeight;
    EnglishToUserUnits(5, r, f.MolWeight);
    // h/T needs the absolute temperature, whatever scale the user reads.
    Extended t = last[0];
    UserToEnglishUnits(1, t, f.MolWeight);
    if (!UnitSystem.English) t /= 1.8L;
    // f = pref exp((g - gref) / (R T)) with g = h - T s. Dividing h by T first gives (h1 - h2)/T -
    // (s1 - s2), which has the units of r.
    return pref * std::exp(((h1 - h2) / t - (s1 - s2)) / r);
  }
};

// A fluid whose equation is not available answers no property of a state;
// its surface tension stands on a correlation of its own, which only a file
// that could not be read refuses.
Extended TMartinHouFluid::DerivedProperty(TDerivedId id, TPropertyInputs& in) {
  switch (id) {
    case TDerivedId::SurfaceTension:
      // The comma expression raises the read error and then returns kNone.
      if (FailedCode) return Refused("Surface tension"), kNone;
      return TProperties::SurfaceTension(*this, in);
    case TDerivedId::WetBulb:
    case TDerivedId::DewPoint:
    case TDerivedId::HumRat:
    case TDerivedId::RelHum:
      return TSubstance::DerivedProperty(id, in);
    default:
      break;
  }
  if (Refused(DerivedPropertyName(id))) return kNone;
  return AnswerDerivedProperty<TProperties>(*this, id, in);
}

// The constants stand on the fluid's record: only a file that could not be
// read refuses them, but for the acentric factor, which the equation's
// vapour pressure gives.
Extended TMartinHouFluid::ConstantProperty(TConstantId id) {
  // Answered before any refusal, so it holds even for a fluid whose file could not be read.
  if (id == TConstantId::IsIdealGas) return 0.0;
  if (id == TConstantId::AcentricFactor) {
    if (Refused("AcentricFactor")) return kNone;
    MakeCurrent();
    // The definition by the vapour pressure at 0.7 Tc: a ratio of 0.05 to Pc gives -1 + 1.301 =
    // 0.301. A negative result is returned as 0.
    const Extended omega = -1 - Log10Real(VaporPressureMH(0.7L * MH(mhTc)) / MH(mhPc));
    return omega < 0 ? 0 : omega;
  }
  if (FailedCode) return Refused("constant"), kNone;  // the read error, naming no function
  if (id == TConstantId::MolarMass) return MolWeight;
  const auto& c = Coefficients->Values;
  return CriticalConstant(id, {c[mhTc], c[mhPc], c[mhVc]}, TSolverUnits::EnglishR, MolWeight);
}

bool TMartinHouFluid::SolveSinglePhase(const char* function, int32_t context, TPropertyInputs& in,
                                       Extended& x) {
  // x is written only when the solve succeeds; a two-phase quality is written and then refused.
  SolveInputs(DerivedOutputCode(), false, in);
  if (Err.CalcErrorCode > 0) return false;
  x = SubstanceContext.MartinHouLastState[6];
  return !RefuseTwoPhase(function, x, context);
}

Extended TMartinHouFluid::Transport(bool viscosity, TPropertyInputs& in) {
  const char* name = viscosity ? "Viscosity" : "Conductivity";
  MakeCurrent();
  if (CheckOnly) return kNone;
  Extended x = 0;
  if (!SolveSinglePhase(name, viscosity ? kContextTransport : 0, in, x)) return kNone;
  const TLastState& last = SubstanceContext.MartinHouLastState;
  Extended t = last[0], p = last[1], v = last[5];
  UserToEnglishUnits(1, t, MolWeight);
  UserToEnglishUnits(2, p, MolWeight);
  // A saturated end is taken 1 Pa into its own phase.
  constexpr Extended kEndShift = 0.001L / 6.894758L;  // psia
  // This also catches a compressed liquid whose mark is below 0; raising its pressure only moves
  // it further from saturation.
  if (x <= 0.001L) p += kEndShift;
  if (x >= 0.999L) p -= kEndShift;
  UserToEnglishUnits(6, v, MolWeight);
  const TMartinHouCoefficients& block = *Coefficients;
  const Extended tc = MH(mhTc), pc = MH(mhPc), vc = MH(mhVc);
  // The -1 marks a temperature at or above Tc, where there is no vapour pressure; such a state
  // then counts as vapour.
  const Extended psat = t < tc ? VaporPressureMH(t) : -1;
  // With a glide, the first curve's pressure lies above the dew pressure, and a state between the
  // two is a mixture that neither correlation covers.
  if (GlideFlag && psat > p && p > DewPressureMH(t)) {
    SetError(kErrTwoPhaseBand);
    Err.CalcErrorContext = HelpId;
    return kNone;
  }
  // The two differ only at p = psat exactly, which is liquid for the viscosity and vapour for the
  // conductivity.
  const bool vapour = viscosity ? (psat > p || psat < 0) : (psat >= p || psat < 0);
  const Extended tk = t / 1.8L;
  const Extended rr = vc / v;
  const Extended pcAtm = pc / 14.697L;
  Extended result;
  if (viscosity) {
    if (vapour) {
      const Extended mu0 = DiluteGas(block, mhViscosityGroup, tk, true, HelpId);
      if (Err.CalcErrorCode > 0) return kNone;
      // xi = Tc^(1/6) / (M^(1/2) Pc^(2/3)) with Tc in K and Pc in atm. The density term d is
      // divided by it and comes out in 1E-7 Pa s.
      const Extended xi = RealPower(tc / 1.8L, 1.0L / 6) /
                          (SqrtChecked(MolWeight) * RealPower(pcAtm, 2.0L / 3));
      Extended d;
      if (rr <= 0.1L) {
        d = 1.656L * RealPower(rr, 1.111L) / xi;
      } else if (rr <= 0.9L) {
        // At a reduced density of 0.5 the bracket is 5.1525, its power about 17.3, and d * xi
        // about 1.05.
        d = 0.0607L * RealPower(9.045L * rr + 0.63L, 1.739L) / xi;
      } else if (rr <= 2.2L) {
        d = std::exp(4 - std::exp(0.6439L - 1.005L * rr)) / xi;
      } else if (rr <= 2.6L) {
        // Close to zero at the band's lower edge (2.2^3 = 10.648), so the added term fades in and
        // the two bands join there.
        const Extended q = rr * rr * rr - 10.65L;
        d = std::exp(4 - std::exp(0.6439L - 1.005L * rr - 0.000475L * q * q)) / xi;
      } else {
        d = 0;
        // The calculation runs on with d = 0, and the error check after both branches turns the
        // result into kNone.
        SetError(kErrPressureRange, "reduced density < 2.6");
        Err.CalcErrorContext = HelpId;
      }
      result = mu0 + d * 1e-7L;
    } else {
      result = Liquid(block, mhViscosityGroup, tk, true, HelpId);
    }
  } else {
    if (vapour) {
      const Extended k0 = DiluteGas(block, mhConductivityGroup, tk, false, HelpId);
      if (Err.CalcErrorCode > 0) return kNone;
      const Extended zc = pc * vc / (MH(mhR) * tc);
      // IntPower takes the exponent first, so this is zc to the fifth power.
      const Extended g = RealPower(tc / 1.8L, 1.0L / 6) * SqrtChecked(MolWeight) *
                         IntPower(5, zc) / RealPower(pcAtm, 2.0L / 3);
      Extended residual;
      if (rr <= 0.5L) {
        // Zero at zero density, leaving the dilute gas alone. At the edge of 0.5 both formulas
        // give about 1.80E-5 / g, so the bands meet closely.
        residual = 5.8576e-05L * (std::exp(0.535L * rr) - 1) / g;
      } else if (rr <= 2.0L) {
        residual = 5.48104e-05L * (std::exp(0.67L * rr) - 1.069L) / g;
      } else if (rr <= 2.8L) {
        residual = 1.2451584e-05L * (std::exp(1.155L * rr) + 2.016L) / g;
      } else {
        SetError(kErrConductivityRange);
        Err.CalcErrorContext = HelpId;
        return kNone;
      }
      result = k0 + residual;
    } else {
      result = Liquid(block, mhConductivityGroup, tk, false, HelpId);
    }
  }
  // Catches the refusals of Liquid and of the viscosity's density limit before their filler values
  // could be converted and returned.
  if (Err.CalcErrorCode > 0) return kNone;
  EnglishToUserUnits(viscosity ? 9 : 10, result, MolWeight);
  return result;
}

void TMartinHouFluid::PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values,
                                int32_t& pointCount, std::vector<Extended>& x,
                                std::vector<Extended>& y) {
  // A refused plot hands back empty arrays and no points, so points of an earlier curve do not
  // remain in them.
  if (Refused("Property plot")) {
    pointCount = 0;
    x.clear();
    y.clear();
    return;
  }
  PlotLines(kind, valueCount, values, pointCount, x, y);
}

TMartinHouBlend::TMartinHouBlend(const TMartinHouTypeRecord& record,
                                 const TMartinHouBlendRecord& blend)
    : TMartinHouFluid(record),
      CondRefDensity(blend.CondRefDensity),
      ViscDilute(blend.ViscDilute),
      ViscDense(blend.ViscDense),
      CondDilute(blend.CondDilute),
      CondDense(blend.CondDense) {}

// One sum in temperature and density serves liquid and vapour alike, so neither the vapour
// pressure nor a shift of the saturated ends is needed.
Extended TMartinHouBlend::Transport(bool viscosity, TPropertyInputs& in) {
  const char* name = viscosity ? "Viscosity" : "Conductivity";
  MakeCurrent();
  if (CheckOnly) return kNone;
  Extended x = 0;
  if (!SolveSinglePhase(name, kContextTransport, in, x)) return kNone;
  const TLastState& last = SubstanceContext.MartinHouLastState;
  Extended t = last[0];
  UserToSIUnits(1, t);
  Extended rho = 1 / last[5];
  UserToSIUnits(15, rho);
  // In molar units the density is per kmol, while the correlation wants kg/m3.
  if (UnitSystem.Molar) rho *= MolWeight;
  Extended result;
  if (viscosity) {
    result = ViscDilute[0] + ViscDilute[1] * t + ViscDilute[2] * t * t;
    for (int32_t i = 1; i <= 6; ++i) result += ViscDense[i - 1] * IntPower(i, rho);
    result /= 1e6L;
  } else {
    const Extended rr = rho / CondRefDensity;
    result = CondDilute[0] + CondDilute[1] * t;
    // Powers of the density over the blend's reference density: for R410A, 1103.8 kg/m3 gives rr =
    // 2 and terms with 2, 4, 8 and 16.
    for (int32_t i = 1; i <= 4; ++i) result += CondDense[i - 1] * IntPower(i, rr);
    result /= 1000;
  }
  SIToUserUnits(viscosity ? 9 : 10, result);
  return result;
}

TSubstance* MakeMartinHouFluid(int32_t fluidIndex) {
  for (const TTypeRow& row : kTypes) {
    if (row.FluidIndex != fluidIndex) continue;
    if (row.Blend) return new TMartinHouBlend(row.Record, *row.Blend);
    return new TMartinHouFluid(row.Record);
  }
  // An index outside the table gives null. Otherwise the caller owns the object and releases it
  // through FreeMartinHouFluid.
  return nullptr;
}

TSubstance* MakeUserMartinHouFluid(int32_t fluidIndex) {
  // Returns an object even if the file cannot be read; the failure is kept in it, and Refused
  // reports it when a property is asked for.
  return new TUserMartinHouFluid(fluidIndex);
}

void FreeMartinHouFluid(TSubstance* object) { delete object; }

// The array is static and refilled with the same values on each call; the caller must not free it.
const int32_t* MartinHouFluidIndices(int32_t& count) {
  count = static_cast<int32_t>(std::size(kTypes));
  for (int32_t i = 0; i < count; ++i) FluidIndices[i] = kTypes[i].FluidIndex;
  return FluidIndices;
}

}  // namespace kyv
