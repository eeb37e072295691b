// The data of the eighteen built-in ideal gases besides Air: specific-heat
// correlations, reference values and transport records.

#include "substances/basic/idealgas/builtin_gases.h"

#include <cmath>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/property_units.h"
#include "core/unit_system.h"

namespace kyv {

// Computes enthalpy, entropy and, for two gases, specific heat of ideal gases from one constant
// table, and hands out their transport data. A fluid index is matched to a table row, the row's
// gas number picks the class to build, and the shared constructor copies the row's reference
// values and limits into the object. The property methods then integrate the row's specific-heat
// form in closed form, on a mass or molar basis as the unit system asks. Transport records are
// copied from the table on first request and kept in a cache in SubstanceContext, which later
// objects of the same gas share.
enum class TCpForm : uint8_t {
  Powers,      // sum of a (T/100)^n, kJ/kmol-K
  Cubic,       // polynomial in T, kJ/kmol-K
  C2H2,        // per kilogram, with a 1/T term
  C2H5OH,      // per kilogram, integrated from 298.15 K
  Hyperbolic,  // Planck-Einstein terms in the gas constant
};

// Rows of kGases are filled by position, so a field added, removed or moved here shifts the values
// in each row after it. Trailing numbers left out of a row's arrays become zero.
struct TBuiltInGasData {
  int32_t FluidIndex;
  const char* Name;
  // A second key, separate from FluidIndex: CH4 is fluid 4 but gas 202. Constructors and the
  // transport cache use this one.
  int32_t GasNumber;
  // Reference values and StartCp are per kmol in all rows; C2H5OH, whose correlation is per
  // kilogram, therefore has its StartCp written as 1.4 times the molar mass.
  Extended MolarMass, GasConstant, RefTemperature, RefPressure, RefEnthalpy, RefEntropy, StartCp;
  // Limits in kelvin of the specific-heat correlation. Outside them the properties are still
  // computed, with a warning.
  Extended TMin, TMax;
  TCpForm Form;
  // Powers: the coefficients and exponents; Hyperbolic: A0, A1, theta1, A2,
  // theta2, A3, theta3.
  Extended Cp[7];
  // Powers of T/100 in the specific heat, read by the Powers form alone. An exponent of 0
  // integrates to a logarithm in the entropy, and one of -1 does so in the enthalpy.
  Extended Exponent[4];
  // These texts repeat TMin and TMax in words for the warning, so they have to be edited along
  // with the limits.
  const char* EnthalpyRangeText;
  const char* EntropyRangeText;
  // Selects the correlation that the coefficients belong to. It is only copied into the transport
  // record here, so form and coefficients must change together.
  int32_t ViscosityForm;
  Extended Viscosity[6];
  // Independent of TMin and TMax: C2H4 has 169 to 475 K here against 270 to 2000 K for its
  // specific heat.
  Extended ViscosityTMin, ViscosityTMax;
  int32_t ConductivityForm;
  Extended Conductivity[7];
  Extended ConductivityTMin, ConductivityTMax;
  // The critical volume of C2H5OH is -1, a marker for an unknown value and not a number to
  // calculate with.
  Extended CriticalTemperature, CriticalPressure, CriticalVolume, AcentricFactor;
};

namespace {

constexpr Extended R0 = 8.31434L;
// Used by C8H18 and C6H14 only. Their enthalpy, entropy and specific heat are multiples of the gas
// constant, so replacing it with R0 would shift their results.
constexpr Extended R1 = 8.31451L;
constexpr TCpForm PW = TCpForm::Powers;

// SO2 takes the JANAF entropy at 1 atm like the other gases (248.21 at 1 bar
// less R ln 1.01325), not 225.21.
const TBuiltInGasData kGases[] = {
    {4, "CH4", 202, 16.043L, R0, 298.15L, 100, -74870, 186.256L, 36.15L, 250, 3500, PW,
     {-672.87L, 439.74L, -24.875L, 323.88L}, {0, 0.25L, 0.75L, -0.5L},
     "250 K < T < 3500 K.", "250<T<3500",
     0, {-3.860517e-7L, 4.523003e-8L, -2.464228e-11L, 7.534912e-15L}, 100, 1200,
     0, {1.960693e-4L, 7.82853e-5L, 1.296965e-7L, -4.093488e-11L}, 200, 1270,
     190.564L, 4599.2L, 0.0061477929L, 0.007L},
    {5, "C2H6", 203, 30.07L, R0, 298.15L, 100, -84667, 229.602L, 53.1L, 250, 1500, PW,
     {6.895L, 17.26L, -0.6402L, 0.00728L}, {0, 1, 2, 3},
     "250 K < T < 1500 K.", "250<T<1500",
     0, {-5.107728e-7L, 3.76582e-8L, -1.59412113e-11L, 3.906e-15L}, 200, 1000,
     0, {-0.0383815197L, 5.47282126e-4L, -2.80760648e-6L, 8.74854603e-9L, -1.369896e-11L,
         1.05765043e-14L, -3.16347435e-18L}, 200, 1000,
     305.33L, 4871.8L, 0.00484049598L, 0.091L},
    {6, "C3H8", 204, 44.097L, R0, 298.15L, 100, -103847, 270.019L, 74, 250, 1500, PW,
     {-4.042L, 30.46L, -1.571L, 0.03171L}, {0, 1, 2, 3},
     "250<T<1500", "250<T<1500",
     0, {-3.543711e-7L, 3.080096e-8L, -6.99723e-12L}, 270, 600,
     0, {-0.01077433L, 8.389719e-5L, 4.215583e-8L}, 200, 600,
     369.85L, 4247.66L, 0.004533535308L, 0.145L},
    {7, "C4H10", 205, 58.124L, R0, 298.15L, 100, -126148, 310.227L, 99.5L, 250, 1500, PW,
     {3.954L, 37.12L, -1.833L, 0.03498L}, {0, 1, 2, 3},
     "250<T<1500", "250<T<1500 K",
     0, {-1.099487e-8L, 2.634504e-8L, -3.54700854e-12L}, 270, 520,
     0, {0.00379912L, -3.38011396e-5L, 3.15886537e-7L, -2.25600514e-10L}, 270, 520,
     425.16L, 3796, 0.00438885232L, 0.193L},
    {12, "N2", 206, 28.013L, R0, 298.15L, 100, 0, 191.502L, 29, 250, 3500, PW,
     {39.06L, -512.79L, 1072.7L, -820.4L}, {0, -1.5L, -2, -3},
     "250<T<3500 K", "250<T<3500 K",
     0, {5.676721e-7L, 6.887251e-8L, -4.4641e-11L, 1.815652e-14L, -2.826376e-18L}, 80, 2500,
     0, {-4.362383e-5L, 1.020032e-4L, -5.941577e-8L, 2.222783e-11L}, 80, 1400,
     126.193L, 3397.8L, 0.003193809L, 0.04L},
    {14, "O2", 207, 31.999L, R0, 298.15L, 100, 0, 205.033L, 29.5L, 250, 3500, PW,
     {37.432L, 0.020102L, -178.57L, 236.88L}, {0, 1.5L, -1.5L, -2},
     "250<T<3500 K", "250<T<3500 K",
     3, {-4.63744e-6L, 2.37736e-5L, -4.08723e-5L, 2.06408e-5L, 1.0432e-5L, 2.22049e-6L}, 200, 3000,
     3, {0.0417273L, -0.192109L, 0.340515L, -0.298836L, 0.154433L, -0.033999L, 0.00298743L}, 200,
     3000, 154.581L, 5043, 0.0022928228L, 0.021L},
    {9, "CO2", 208, 44.01L, R0, 298.15L, 100, -393520, 213.685L, 37, 250, 3500, PW,
     {-3.7357L, 30.529L, -4.1034L, 0.024198L}, {0, 0.5L, 1, 2},
     "250<T<3500 K", "250<T<3500 K",
     0, {-7.702409e-7L, 5.832266e-8L, -1.99275e-11L, 3.778754e-15L}, 150, 2000,
     0, {-0.007807446L, 8.267169e-5L, -1.594632e-9L, -4.823419e-12L}, 200, 1400,
     304.128L, 7377.3L, 0.00213858L, 0.225L},
    {8, "CO", 209, 28.01L, R0, 298.15L, 100, -110530, 197.543L, 29, 250, 3500, PW,
     {69.145L, -0.70463L, -200.77L, 176.76L}, {0, 0.75L, -0.5L, -0.75L},
     "250<T<3500 K", "250<T<3500 K",
     0, {1.846773e-7L, 7.070708e-8L, -4.715297e-11L, 1.540913e-14L}, 73.15L, 1273.15L,
     0, {2.893076e-4L, 9.133521e-5L, -3.562498e-8L, 9.748054e-12L}, 80, 2200,
     132.8L, 3493.5L, 0.0032915217L, 0.041L},
    {10, "H2", 210, 2.016L, R0, 298.15L, 100, 0, 130.684L, 28.9L, 250, 3500, PW,
     {56.505L, -702.74L, 1165, -560.7L}, {0, -0.75L, -1, -1.5L},
     "250<T<3500 K", "250<T<3500 K",
     5, {-8.332383e-7L, 4.010485e-7L, 1.01991e-8L, -4.215427e-11L}, 10, 2000,
     0, {-4.557117e-4L, 7.702671e-4L, -7.325019e-7L, 5.216581e-10L, -1.327628e-13L}, 20, 1540,
     33.19L, 1315.2L, 0.03321147L, 0},
    {11, "H2O", 211, 18.016L, R0, 298.15L, 100, -241820, 188.72L, 33.7L, 250, 3500, PW,
     {143.05L, -183.54L, 82.751L, -3.6989L}, {0, 0.25L, 0.5L, 1},
     "250<T<3500 K", "250<T<3500 K",
     0, {2.222772e-7L, 2.695684e-8L, 2.245694e-11L, -1.612151e-14L, 4.32049e-18L, -4.193596e-22L},
     245, 3500,
     0, {0.004999909L, 1.476782e-5L, 1.15289e-7L, -4.731084e-11L, 9.897964e-15L, -8.408129e-19L},
     245, 3500, 647.096L, 22064, 0.00310559L, 0.348L},
    {13, "NO2", 212, 46.006L, R0, 298.15L, 100, 33723, 239.953L, 35, 250, 3500, PW,
     {46.045L, 216.1L, -363.66L, 232.55L}, {0, -0.5L, -0.75L, -2},
     "250<T<3500 K", "250<T<3500 K",
     0, {-1.404659e-5L, 1.159655e-7L, -8.763087e-11L, 3.092593e-14L}, 300, 1000,
     0, {11.66989L, -0.08863767L, 2.569e-4L, -3.535321e-7L, 2.330264e-10L, -5.932326e-14L}, 380,
     1000, 430.95L, 10130, 0.001782376L, -1},
    {25, "SO2", 213, 64.063L, R0, 298.15L, 100, -297100, 248.10L, 35, 250, 1500, TCpForm::Cubic,
     {25.78L, 0.05795L, -3.812e-5L, 8.612e-9L}, {},
     "250<T<1500 K", "250<T<1500 K",
     0, {-1.118022e-6L, 5.118213e-8L, -1.381569e-11L, 2.153224e-15L}, 200, 1250,
     0, {-0.0186270694L, 3.19110134e-4L, -1.73644245e-6L, 5.09847985e-9L, -7.53585825e-12L,
         5.48078289e-15L, -1.56355469e-18L}, 250, 900,
     430.8L, 7881.1L, 0.00190437L, 0.273L},
    {27, "NO", 214, 30.006L, R0, 298.15L, 100, 90592, 210.761L, 27, 250, 3500, PW,
     {59.283L, -1.7096L, -70.613L, 74.889L}, {0, 0.5L, -0.5L, -1.5L},
     "250<T<3500 K", "250<T<3500 K",
     2, {0.5629L, 162.432L, -30527, 4.43292e6L, -2.20623e8L}, 121.7L, 1000,
     0, {8.079461e-4L, 8.896378e-5L, -2.135317e-8L}, 121.7L, 750,
     180, 6483.2L, 0.0019329467L, 0.6L},
    {66, "C2H4", 215, 28.043L, R0, 298.15L, 100, 52280, 219.83L, 43.43L, 270, 2000, PW,
     {-95.395L, 123.15L, -35.641L, 182.77L}, {0, 0.5L, 0.75L, -3},
     "270<T<2000", "270<T<2000",
     0, {-1.373599e-6L, 4.507127e-8L, -2.015093e-11L}, 169, 475,
     0, {-9.231946e-4L, 2.687541e-5L, 1.487888e-7L}, 169, 475,
     282.3452L, 5040.1L, 0.0046693137L, 0.086L},
    {69, "C2H2", 216, 26.038L, R0, 298.15L, 100, 226730, 200.85L, 50, 100, 750, TCpForm::C2H2,
     {}, {},
     "100 K < T < 750 K.", "100 K < T < 750 K.",
     0, {1.407e-5L, -1.2046e-7L, 6.4272e-10L, -1.17697e-12L, 7.844e-16L}, 250, 500,
     0, {-0.01312L, 1.121e-4L, 1e-8L}, 250, 600,
     308.3L, 6139, 0.0043398L, 0.184L},
    {70, "C8H18", 217, 114.23L, R1, 298.15L, 100, -208459, 463.67L, 225, 200, 1000,
     TCpForm::Hyperbolic, {4, 15.6865L, 158.922L, 33.8029L, 815.064L, 48.1731L, 1693.07L}, {},
     "200<T<1000 K", "200<T<1000 K",
     0, {-3.884412e-6L, 5.331889e-8L, -9.647358e-11L, 8.32166e-14L}, 250, 550,
     0, {0.02062614L, -1.473196e-4L, 4.723984e-7L, -2.714455e-10L}, 400, 650,
     568.8L, 2487, 0.00431147684496L, 0.394L},
    {71, "C6H14", 218, 86.172L, R1, 298.15L, 100, -167200, 388.82L, 145, 200, 1000,
     TCpForm::Hyperbolic, {4, 11.6977L, 182.326L, 26.8142L, 859.207L, 38.6164L, 1826.59L}, {},
     "200<T<1000 K", "200<T<1000 K",
     0, {-1.021701e-6L, 2.642029e-8L, -5.643371e-12L}, 342, 750,
     0, {-0.01113559L, 5.878511e-5L, 6.898696e-8L}, 342, 1000,
     507.4L, 3032, 0.00429348898198L, 0.296L},
    // No critical volume is known for C2H5OH: v_crit reports 334.
    {72, "C2H5OH", 219, 46.069L, R0, 298.15L, 101.3L, -235310, 282.59L, 1.4L * 46.069L, 270, 1000,
     TCpForm::C2H5OH, {}, {},
     "270 K < T < 1000 K.", "270 K < T < 1000 K.",
     0, {1.286408e-5L, -3.122539e-8L, 7.008167e-11L}, 352, 600,
     0, {-0.007327463L, 4.602076e-5L, 9.139346e-8L}, 352, 1000,
     513.9L, 6140, -1, 0.635L},
};

constexpr int32_t kGasCount = sizeof kGases / sizeof kGases[0];

// Filled from kGases on the first call of BuiltInGasFluidIndices and sized by the table, so a new
// row needs no change here.
int32_t FluidIndices[kGasCount];
bool FluidIndicesFilled = false;

// theta^n, by multiplication for whole n.
Extended PowerOf(Extended theta, Extended n) {
  // The exponents in the table are multiples of 0.25, which binary floating point holds exactly,
  // so these equality tests are reliable. For example 2 goes to IntPower, 0.5 to the square root
  // and 1.25 to pow. An exponent of 0 does not arrive here, because the callers take the logarithm
  // instead.
  if (n == std::nearbyint(n)) return IntPower(static_cast<int32_t>(n), theta);
  if (n == 0.5L) return std::sqrt(theta);
  return std::pow(theta, n);
}

// The pointer returned refers to the constant table and stays valid for the whole run. An unknown
// number gives null.
const TBuiltInGasData* GasOfNumber(int32_t gasNumber) {
  for (const TBuiltInGasData& g : kGases)
    if (g.GasNumber == gasNumber) return &g;
  return nullptr;
}

}  // namespace

// Returns null for a number without a row. Otherwise the record belongs to the cache, so callers
// must not delete it.
const TGasTransportRecord* GetIdealGasCoefficients(int32_t gasNumber) {
  const TBuiltInGasData* gas = GasOfNumber(gasNumber);
  if (!gas) return nullptr;
  const TBuiltInGasData& g = *gas;
  // Has to be a reference: the record created below is stored through it into the cache, and a
  // later call for the same gas finds it there.
  auto& entry = SubstanceContext.GasTransportCache[g.GasNumber];
  if (!entry) {
    entry = std::make_unique<TGasTransportRecord>();
    TGasTransportRecord& r = *entry;
    r.ViscosityForm = g.ViscosityForm;
    for (int k = 0; k < 6; ++k) r.Viscosity[k] = g.Viscosity[k];
    r.ViscosityTMin = g.ViscosityTMin;
    r.ViscosityTMax = g.ViscosityTMax;
    r.ConductivityForm = g.ConductivityForm;
    for (int k = 0; k < 7; ++k) r.Conductivity[k] = g.Conductivity[k];
    r.ConductivityTMin = g.ConductivityTMin;
    r.ConductivityTMax = g.ConductivityTMax;
    r.CriticalTemperature = g.CriticalTemperature;
    r.CriticalPressure = g.CriticalPressure;
    r.CriticalVolume = g.CriticalVolume;
    r.AcentricFactor = g.AcentricFactor;
    r.Name = g.Name;
  }
  return entry.get();
}

namespace {

// The Planck-Einstein sums of C8H18 and C6H14, per unit of the gas constant.
Extended HyperbolicH(const Extended* c, Extended t) {
  const Extended x1 = c[2] / t, x2 = c[4] / t, x3 = c[6] / t;
  // The antiderivative of HyperbolicCp with respect to temperature. It is not zero at any chosen
  // reference, so only the difference between two temperatures is meaningful.
  return c[0] * t + c[1] * c[2] / std::tanh(x1) - c[3] * c[4] * std::tanh(x2) +
         c[5] * c[6] / std::tanh(x3);
}

// The antiderivative of HyperbolicCp divided by T, likewise used only as a difference. The
// logarithm needs a temperature above zero.
Extended HyperbolicS(const Extended* c, Extended t) {
  const Extended x1 = c[2] / t, x2 = c[4] / t, x3 = c[6] / t;
  return c[0] * std::log(t) + c[1] * (x1 / std::tanh(x1) - std::log(std::sinh(x1))) -
         c[3] * (x2 * std::tanh(x2) - std::log(std::cosh(x2))) +
         c[5] * (x3 / std::tanh(x3) - std::log(std::sinh(x3)));
}

// Specific heat over the gas constant. For C8H18 at 298.15 K the terms are 4 + 14.28 + 4.23 +
// 0.07, about 22.58, which times 8.31451 gives about 187.8 kJ/kmol-K. HyperbolicH and HyperbolicS
// are integrals of this expression, so the three must change together.
Extended HyperbolicCp(const Extended* c, Extended t) {
  const Extended x1 = c[2] / t, x2 = c[4] / t, x3 = c[6] / t;
  const Extended a = x1 / std::sinh(x1), b = x2 / std::cosh(x2), d = x3 / std::sinh(x3);
  return c[0] + c[1] * a * a + c[3] * b * b + c[5] * d * d;
}

}  // namespace

TBuiltInIdealGas::TBuiltInIdealGas(const TBuiltInGasData& gas) : TIdealGas(TNoInit{}), Gas(gas) {
  ++SubstanceContext.IdealGasConstructions;
  GasNumber = gas.GasNumber;
  // Points at the record shared through the cache; the object does not own it.
  TransportData = GetIdealGasCoefficients(gas.GasNumber);
  RefTemperature = gas.RefTemperature;
  RefPressure = gas.RefPressure;
  RefEnthalpy = gas.RefEnthalpy;
  RefEntropy = gas.RefEntropy;
  GasMolarMass = gas.MolarMass;
  GasConstant = gas.GasConstant;
  StartCp = gas.StartCp;
  // Comes after the reference values, molar mass, gas constant and StartCp have been assigned, and
  // before the limits are.
  SetReferenceState();
  // The reference temperature, 298.15 K in every row, lies within these limits in every row.
  TMin = gas.TMin;
  TMax = gas.TMax;
}

// Integrates the specific heat over T, with t in kelvin, and adds EnthalpyOffset at the end. The
// offset is added after the change of basis, so it must be in the same mass or molar basis as the
// result.
Extended TBuiltInIdealGas::EnthalpyT(Extended t) {
  const Extended* c = Gas.Cp;
  Extended h = 0;
  switch (Gas.Form) {
    case TCpForm::Powers: {
      const Extended theta = t / 100;
      for (int k = 0; k < 4; ++k) {
        // The exponent after integration. The -1 term of H2 becomes 0 here and turns into 1165
        // ln(theta), where the power rule would divide by zero.
        const Extended n = Gas.Exponent[k] + 1;
        h += n == 0 ? c[k] * std::log(theta) : c[k] * PowerOf(theta, n) / n;
      }
      // Since dT = 100 dtheta, the sum needs this factor. For C2H6 at 300 K theta is 3 and the sum
      // 92.74, giving 9274 kJ/kmol, or 308.4 kJ/kg after division by 30.07.
      h *= 100;
      if (!UnitSystem.Molar) h /= GasMolarMass;
      break;
    }
    case TCpForm::Cubic:
      // The literals are the SO2 coefficients of kGases divided by 1, 2, 3 and 4, for example
      // 0.05795 / 2 = 0.028975. The table's copy is not read for this form, so a changed
      // coefficient must be changed here and in EntropyT.
      h = t * (25.78L + t * (0.028975L + t * (-1.2706667e-5L + t * 2.153e-9L)));
      if (!UnitSystem.Molar) h /= GasMolarMass;
      break;
    case TCpForm::C2H2:
      // The logarithm comes from the 49.2698/T term of the specific heat. This fit is per
      // kilogram, so the molar case multiplies by the molar mass where the forms above divide in
      // the mass case.
      h = 49.2698L * std::log(t) +
          t * (-0.04253L + t * (0.00401025L + t * (-3.8774667e-6L + t * (2.1516575e-9L + t * -4.89408e-13L))));
      if (UnitSystem.Molar) h *= GasMolarMass;
      break;
    case TCpForm::C2H5OH: {
      const Extended t0 = 298.15L;
      // Each power has its value at t0 subtracted, so h is zero at 298.15 K before the offset is
      // added.
      h = 0.2141282L * (t - t0) + 0.002287798L * (t * t - t0 * t0) -
          6.0122367e-7L * (t * t * t - t0 * t0 * t0) + 2.01181e-11L * (t * t * t * t - t0 * t0 * t0 * t0);
      if (UnitSystem.Molar) h *= GasMolarMass;
      break;
    }
    case TCpForm::Hyperbolic:
      // No molar mass appears here: the result is in whatever basis GasConstant has.
      h = GasConstant * (HyperbolicH(c, t) - HyperbolicH(c, RefTemperature));
      break;
  }
  // Only warns; the extrapolated value is still returned.
  if (t < TMin || t > TMax) RangeWarning(Gas.EnthalpyRangeText);
  return h + EnthalpyOffset;
}

// Integrates the specific heat divided by T, so this is the temperature part of the entropy alone;
// no pressure enters. Each form has to stay the counterpart of the same form in EnthalpyT.
Extended TBuiltInIdealGas::EntropyT(Extended t) {
  const Extended* c = Gas.Cp;
  Extended s = 0;
  switch (Gas.Form) {
    case TCpForm::Powers: {
      const Extended theta = t / 100;
      for (int k = 0; k < 4; ++k) {
        const Extended n = Gas.Exponent[k];
        // No factor of 100 is needed, because dT/T equals dtheta/theta. For C2H6 at 300 K the four
        // terms are 7.575 + 51.78 - 2.881 + 0.066, about 56.54 kJ/kmol-K.
        s += n == 0 ? c[k] * std::log(theta) : c[k] * PowerOf(theta, n) / n;
      }
      if (!UnitSystem.Molar) s /= GasMolarMass;
      break;
    }
    case TCpForm::Cubic:
      // Here the SO2 coefficients after the first are divided by 1, 2 and 3, for example -3.812e-5
      // / 2 = -1.906e-5.
      s = 25.78L * std::log(t) + t * (0.05795L + t * (-1.906e-5L + t * 2.8706667e-9L));
      if (!UnitSystem.Molar) s /= GasMolarMass;
      break;
    case TCpForm::C2H2:
      // Dividing the 1/T term by T gives 1/T squared, hence -49.2698/t, and the constant -0.04253
      // now yields the logarithm.
      s = -49.2698L / t - 0.04253L * std::log(t) +
          t * (0.0080205L + t * (-5.8162e-6L + t * (2.8688767e-9L + t * -6.1176e-13L)));
      if (UnitSystem.Molar) s *= GasMolarMass;
      break;
    case TCpForm::C2H5OH: {
      const Extended t0 = 298.15L;
      // Zero at t0, like the enthalpy of this form, before the offset is added.
      s = 0.2141282L * std::log(t / t0) + 0.004575596L * (t - t0) - 9.018355e-7L * (t * t - t0 * t0) +
          2.6824133e-11L * (t * t * t - t0 * t0 * t0);
      if (UnitSystem.Molar) s *= GasMolarMass;
      break;
    }
    case TCpForm::Hyperbolic:
      s = GasConstant * (HyperbolicS(c, t) - HyperbolicS(c, RefTemperature));
      break;
  }
  if (t < TMin || t > TMax) RangeWarning(Gas.EntropyRangeText);
  return s + EntropyOffset;
}

// Handles only the specific heat of the Hyperbolic gases, from the closed formula; every other
// request goes to the base class.
Extended TBuiltInIdealGas::DerivedProperty(TDerivedId id, TPropertyInputs& in) {
  if (id != TDerivedId::SpecHeat || Gas.Form != TCpForm::Hyperbolic)
    return TIdealGas::DerivedProperty(id, in);
  // Exactly one input, the temperature, is accepted. The test precedes the CheckOnly return so
  // that a wrong argument list is also reported during a check.
  if (InputCount != 1 || InputCodes[0] != 1) {
    SetError(kErrTemperatureOnly, "ideal gas SpecHeat");
    Err.CalcErrorContext = 139;
    return -999;
  }
  // When only checking, or when an error is already set, a harmless 1 is returned without reading
  // the input.
  if (CheckOnly || Err.CalcErrorCode > 0) return 1.0L;
  // A local copy, so converting to kelvin leaves the caller's input unchanged.
  Extended t = in[0];
  UserToSIUnits(1, t);
  if (t < 0) {
    SetError(kErrNegativeT);
    return 1.0L;
  }
  // The specific heat has no range text of its own and borrows the entropy's.
  if (t < TMin || t > TMax) RangeWarning(Gas.EntropyRangeText);
  Extended cp = GasConstant * HyperbolicCp(Gas.Cp, t);
  SIToUserUnits(8, cp);
  return cp;
}

// Null means that the fluid is not one of these gases; MakeBuiltInIdealGas passes that on to its
// caller.
const TBuiltInGasData* BuiltInGasForFluid(int32_t fluidIndex) {
  for (const TBuiltInGasData& g : kGases)
    if (g.FluidIndex == fluidIndex) return &g;
  return nullptr;
}

// Returns the static array in table order and its length through count. The caller must not free
// it.
const int32_t* BuiltInGasFluidIndices(int32_t& count) {
  if (!FluidIndicesFilled) {
    for (int32_t k = 0; k < kGasCount; ++k) FluidIndices[k] = kGases[k].FluidIndex;
    FluidIndicesFilled = true;
  }
  count = kGasCount;
  return FluidIndices;
}

// The lookup result is dereferenced at once, so the number must have a row in kGases.
#define KYV_BUILT_IN_GAS(Type, number) \
  Type::Type() : TBuiltInIdealGas(*GasOfNumber(number)) {}
// Each number must agree with the gas's row in kGases and with its case in MakeBuiltInIdealGas.
KYV_BUILT_IN_GAS(TIdealGasCH4, 202)
KYV_BUILT_IN_GAS(TIdealGasC2H6, 203)
KYV_BUILT_IN_GAS(TIdealGasC3H8, 204)
KYV_BUILT_IN_GAS(TIdealGasC4H10, 205)
KYV_BUILT_IN_GAS(TIdealGasN2, 206)
KYV_BUILT_IN_GAS(TIdealGasO2, 207)
KYV_BUILT_IN_GAS(TIdealGasCO2, 208)
KYV_BUILT_IN_GAS(TIdealGasCO, 209)
KYV_BUILT_IN_GAS(TIdealGasH2, 210)
KYV_BUILT_IN_GAS(TIdealGasH2O, 211)
KYV_BUILT_IN_GAS(TIdealGasNO2, 212)
KYV_BUILT_IN_GAS(TIdealGasSO2, 213)
KYV_BUILT_IN_GAS(TIdealGasNO, 214)
KYV_BUILT_IN_GAS(TIdealGasC2H4, 215)
KYV_BUILT_IN_GAS(TIdealGasC2H2, 216)
KYV_BUILT_IN_GAS(TIdealGasC8H18, 217)
KYV_BUILT_IN_GAS(TIdealGasC6H14, 218)
KYV_BUILT_IN_GAS(TIdealGasC2H5OH, 219)
#undef KYV_BUILT_IN_GAS

TSubstance* MakeBuiltInIdealGas(int32_t fluidIndex) {
  // The object is allocated with new and no pointer to it is kept here, so it passes to the
  // caller.
  const TBuiltInGasData* gas = BuiltInGasForFluid(fluidIndex);
  if (!gas) return nullptr;
  switch (gas->GasNumber) {
    case 202: return new TIdealGasCH4;
    case 203: return new TIdealGasC2H6;
    case 204: return new TIdealGasC3H8;
    case 205: return new TIdealGasC4H10;
    case 206: return new TIdealGasN2;
    case 207: return new TIdealGasO2;
    case 208: return new TIdealGasCO2;
    case 209: return new TIdealGasCO;
    case 210: return new TIdealGasH2;
    case 211: return new TIdealGasH2O;
    case 212: return new TIdealGasNO2;
    case 213: return new TIdealGasSO2;
    case 214: return new TIdealGasNO;
    case 215: return new TIdealGasC2H4;
    case 216: return new TIdealGasC2H2;
    case 217: return new TIdealGasC8H18;
    case 218: return new TIdealGasC6H14;
    // Reached for gas 219, the one row without a case above. A new row needs its own case, or it
    // would be built as C2H5OH.
    default: return new TIdealGasC2H5OH;
  }
}

}  // namespace kyv
