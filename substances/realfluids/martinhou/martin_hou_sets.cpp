// The built-in Martin-Hou coefficient sets 1 to 25 and the per-fluid block cache.

#include "substances/realfluids/martinhou/martin_hou_sets.h"

#include <algorithm>
#include <memory>

#include "core/property_tables.h"
#include "substances/realfluids/martinhou/martin_hou_equations.h"
#include "substances/realfluids/martinhou/r508b.h"

namespace kyv {

namespace {

constexpr const char* kSetNames[kMartinHouBuiltInSets + 1] = {
    "",        "R11",    "R12",      "R13",  "R14",     "R22_mh",        "R114",
    "R500",    "R502",   "R134a_mh", "Ammonia_mh", "R123", "Nitrogen",   "CarbonDioxide",
    "Oxygen",  "Propane_mh", "Helium", "Methane", "Butane", "R32",       "R141b",
    "R407C",   "R410A",  "R404A",    "R507A",   "R508B"};

// Sets 1 to 8: the equation-of-state parts of R. C. Downing, "Refrigerant
// equations", ASHRAE Transactions 80 (2) (1974) 158, block values 1 to 40,
// followed by Pc, Tc and vc (values 41 to 43) of the set table. R11, R12,
// R13, R14, R22 and R114 checked against modern equations between the
// normal boiling point and 0.95 Tc: saturation pressure within 1 %, liquid
// density within 0.6 % (R14: 1.9 % high), vapour density within 3.3 %;
// R500 and R502 by their normal boiling points (within 0.1 K). R14's X and
// Y do not give the -40 F reference, which lies above its critical
// temperature. No transport data come with them; set 5 takes the groups
// fitted to R22 (below).
constexpr double kDowningSets[8][43] = {
    // R11
    {34.57, 57.63811, 43.6322, -42.82356, 36.70663, 0.0, 0.0, 42.14702865, -4344.343807, -12.84596753, 0.0040083725, 0.0313605356, 862.07, 0.078117, 0.0019, -3.126759, 0.001318523, -35.76999, -0.025341, 4.875121e-05, 1.220367, 0.001687277, -1.805062e-06, 0.0, -2.35893e-05, 2.448303e-08, -0.0001478379, 105750400.0, -94721.03, 0.0, 4.5, 580.0, 0.0, 0.023815, 0.0002798823, -2.123734e-07, 5.999018e-11, -336.80703, 50.5418, -0.0918395, 639.5, 848.07, 0.028927},
    // R12
    {34.84, 53.341187, 0.0, 18.69137, 0.0, 21.98396, -3.150994, 39.88381727, -3436.632228, -12.47152228, 0.00473044244, 0.0, 0.0, 0.088734, 0.0065093886, -3.40972713, 0.00159434848, -56.7627671, 0.0602394465, -1.87961843e-05, 1.31139908, -0.00054873701, 0.0, 0.0, 0.0, 3.468834e-09, -2.54390678e-05, 0.0, 0.0, 0.0, 5.475, 0.0, 0.0, 0.0080945, 0.000332662, -2.413896e-07, 6.72363e-11, 0.0, 39.556551, -0.016537936, 596.9, 693.3, 0.0287},
    // R13
    {36.06996, 54.395124, 0.0, 8.512776, 0.0, 25.879906, 9.589006, 25.967975, -2709.538217, -7.17234391, 0.002545154, 0.280301091, 546.0, 0.102728, 0.0048, -3.083417, 0.002341695, -18.212643, 0.058854, -5.671268e-05, 0.571958, -0.001026061, 1.338679e-06, 0.0, 5.290649e-06, -7.395111e-09, -3.874233e-05, 73786010.0, -74355.65, 0.0, 4.0, 625.0, 0.0, 0.01602, 0.0002823, -1.159e-07, 0.0, 0.0, 20.911, -0.05676, 561.3, 543.62, 0.02772},
    // R14
    {39.06, 69.568489, 4.5866114, 36.1716662, -8.058986, 0.0, 0.0, 20.71545389, -2467.505285, -4.69017025, 0.00064798076, 0.770707795, 424.0, 0.1219336, 0.0015, -2.162959, 0.002135114, -18.941131, 0.004404057, 1.282818e-05, 0.539776, 0.0001921072, -3.918263e-07, 0.0, -4.481049e-06, 9.062318e-09, -4.836678e-05, 58388230.0, -92639.23, 0.0, 4.0, 661.199997, 0.0, 0.0300559282, 0.00023704335, -2.85660077e-08, -2.95338805e-11, 0.0, 86.102162, 0.36172528, 543.16, 409.5, 0.0256},
    // R22
    {32.76, 54.634409, 36.74892, -22.2925657, 20.4732886, 0.0, 0.0, 29.35754453, -3845.193152, -7.86103122, 0.002190939, 0.445746703, 686.1, 0.124098, 0.002, -4.353547, 0.002407252, -44.066868, -0.017464, 7.62789e-05, 1.483763, 0.002310142, -3.605723e-06, 0.0, -3.724044e-05, 5.355465e-08, -0.0001845051, 136338700.0, -167261.2, 0.0, 4.2, 548.2, 0.0, 0.02812836, 0.0002255408, -6.509607e-08, 0.0, 257.341, 62.4009, -0.0453335, 721.91, 664.5, 0.030525},
    // R114
    {36.32, 61.146414, 0.0, 16.418015, 0.0, 17.476838, 1.119828, 27.071306, -5113.7021, -6.3086761, 0.0006913003, 0.78142111, 768.35, 0.062780807, 0.005914907, -2.3856704, 0.0010801207, -6.5643648, 0.034055687, -5.3336494e-06, 0.16366057, -0.0003857481, 0.0, 0.0, 1.6017659e-06, 6.2632341e-10, -1.0165314e-05, 0.0, 0.0, 0.0, 3.0, 0.0, 0.0, 0.0175, 0.000349, -1.67e-07, 0.0, 0.0, 25.3396621, -0.11513718, 477.2, 753.97, 0.027531},
    // R500
    {31.0, 43.562, 74.709, -87.583, 56.483, 0.0, 0.0, 17.780935, -3422.69717, -3.63691, 0.00050272207, 0.4629401, 695.57, 0.10805, 0.006034229, -4.549888, 0.002308415, -92.90748, 0.08660634, -3.141665e-05, 2.742282, -0.0008726016, 0.0, 0.0, -1.375958e-06, 9.14957e-09, -0.0002102661, 0.0, 0.0, 0.0, 5.475, 0.0, 0.0, 0.026803537, 0.00028373408, -9.7167893e-08, 0.0, 0.0, 46.4734, -0.09012707564, 646.3, 681.59, 0.032256},
    // R502
    {35.0, 53.48437, 63.86417, -70.08066, 48.47901, 0.0, 0.0, 10.644955, -3671.153813, -0.369835, -0.001746352, 0.8161139, 654.0, 0.096125, 0.00167, -3.2613344, 0.0020576287, -24.24879, 0.034866748, -8.6791313e-06, 0.33274779, -0.00085765677, 7.0240549e-07, 0.022412368, 8.8368967e-06, -7.9168095e-09, -0.00037167231, -38257766.0, 55816.094, 1537837700.0, 4.2, 609.0, 7e-07, 0.020419, 0.0002996802, -1.409043e-07, 2.210861e-11, 0.0, 35.308, -0.07444, 591.0, 639.56, 0.028571},
};

// Set 9, R134a, in full (values 1 to 43).
constexpr double kR134a[43] = {
    31.976, 51.16709, 63.9001, -72.21399, 49.30054, 0, 0,
    -6036.23, 16.4299, -0.00161558, 2.78366, 0, 0,
    0.1051781, 0.005535127,
    -4.447446, 0.002352, -131.4301, 0.08630833, -2.961652e-05, 3.856549,
    -0.001001713, 0, 0, -1.063691e-06, 1.079076e-08, -0.0003137839,
    0, 0, 0, 5.475, 0, 0,
    0.02597217, 0.00033646, -9.37488e-08, 0, 0,
    50.373666, -0.094348,
    589.8, 673.65, 0.03127346};

// R134a's transport groups: form, gas range (K), gas A..D, liquid range,
// liquid A..D.
constexpr double kR134aViscosity[13] = {2,      230,     475,    -746310.0, 43317.0,
                                        0.044895, -0.013643, 230, 375,     3902.0,
                                        -25.827, 0.059549, -4.7095e-05};
constexpr double kR134aConductivity[13] = {2,         230,        475,       -0.024142,
                                           0.00017633, -1.6387e-07, -6.7929e-13, 230,
                                           375,       0.17091,    0.00015035, -2.274e-06,
                                           2.8021e-09};

// Sets 10 and 15, fitted to the high-accuracy equations of ammonia and
// propane (R, Tc, Pc and vc are the set table's), and the transport groups
// of sets 5, 10 and 15, fitted to R22, Ammonia and Propane.
#include "substances/realfluids/martinhou/martin_hou_fitted_sets.inc"

// Sets 20 to 24 (R141b, R407C, R410A, R404A, R507A), fitted to reference
// tables of the fluids (blocks values 0 to 94, the transport groups
// included).
#include "substances/realfluids/martinhou/martin_hou_table_sets.inc"

// The constants the set table fixes for the sets without a coefficient
// set here: R, Tc, Pc, vc, alpha, C' and beta.
struct TSetConstants {
  double R, Tc, Pc, vc, Alpha, CPrime, Beta;
};
constexpr TSetConstants kTableSets[20] = {
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {0.63, 729.77, 1640.0, 0.06816, 0, 0, 0},
    {0.070163, 822.29, 531.1, 0.0291244, 0, 0, 0},
    {0.38323, 227.16, 492.35, 0.05128, 0, 0, 0},
    {0.24381, 547.5, 1069.4, 0.03454, 0, 0, 0},
    {0.3355, 278.246, 731.644, 0.0367259, 0, 0, 0},
    {0.24349, 665.67, 614.41845, 0.08109, 0, 0, 0},
    {2.68209, 9.363, 32.9908, 0.22983, 0, 0, 0},
    {0.6692, 342.97, 666.4, 0.09877, 0, 0, 0},
    {0.184697, 765.3, 550.6, 0.07064, 0, 0, 0},
    {0.20636907813, 632.808, 849.618, 0.037259031, 0, 0, 0},
};

// A transport group that says "no data": both minimum temperatures negative.
void MarkNoTransport(TMartinHouCoefficients& block, int32_t group) {
  auto& b = block.Values;
  b[group] = -1;
  b[group + 1] = -1;
  b[group + 2] = 0;
  b[group + 7] = -1;
  b[group + 8] = 0;
}

// The viscosity group, then the conductivity group, of a fitted set.
void UseFittedTransport(TMartinHouCoefficients& block, const double (&groups)[26]) {
  std::copy(groups, groups + 13, block.Values.begin() + mhViscosityGroup);
  std::copy(groups + 13, groups + 26, block.Values.begin() + mhConductivityGroup);
}

void FillSet(int32_t number, TMartinHouCoefficients& block) {
  auto& b = block.Values;
  if (number <= 8) {
    std::copy(std::begin(kDowningSets[number - 1]), std::end(kDowningSets[number - 1]),
              b.begin() + 1);
    if (number == 5) {
      UseFittedTransport(block, kFittedTransport5);
    } else {
      MarkNoTransport(block, mhViscosityGroup);
      MarkNoTransport(block, mhConductivityGroup);
    }
    return;
  }
  if (number == 9) {
    std::copy(std::begin(kR134a), std::end(kR134a), b.begin() + 1);
    std::copy(std::begin(kR134aViscosity), std::end(kR134aViscosity),
              b.begin() + mhViscosityGroup);
    std::copy(std::begin(kR134aConductivity), std::end(kR134aConductivity),
              b.begin() + mhConductivityGroup);
    return;
  }
  if (number == 25) return SetRefrigerantCoefficients25(block);
  if (number == 10 || number == 15) {
    const double* set = number == 10 ? kFittedSet10 : kFittedSet15;
    std::copy(set, set + 43, b.begin() + 1);
    UseFittedTransport(block, number == 10 ? kFittedTransport10 : kFittedTransport15);
    return;
  }
  if (number >= 20 && number <= 24) {
    constexpr const double* kSets[] = {kTableSet20, kTableSet21, kTableSet22, kTableSet23,
                                       kTableSet24};
    std::copy(kSets[number - 20], kSets[number - 20] + std::size(kTableSet20), b.begin());
    return;
  }
  const TSetConstants& c = kTableSets[number];
  b[mhR] = c.R;
  b[mhTc] = c.Tc;
  b[mhPc] = c.Pc;
  b[mhVc] = c.vc;
  b[mhAlpha] = c.Alpha;
  b[mhCPrime] = c.CPrime;
  b[mhBeta] = c.Beta;
}

}  // namespace

TMartinHouCoefficients& GetMartinHouCoefficients(int32_t number) {
  auto& slot = SubstanceContext.MartinHouCoefficientBlocks[number];
  if (!slot) {
    slot = std::make_unique<TMartinHouCoefficients>();
    if (number >= 1 && number <= kMartinHouBuiltInSets) FillSet(number, *slot);
  }
  return *slot;
}

std::string MartinHouFluidName(int32_t number) {
  if (number >= 1 && number <= kMartinHouBuiltInSets) return kSetNames[number];
  // A fluid of a user's file is numbered by its entry in the fluid table.
  const auto& table = PropertyTables.FluidTable;
  if (number > kMartinHouBuiltInSets && number < static_cast<int32_t>(table.size()))
    return table[number].Name;
  return {};
}

// The lowest temperature a state is answered at. The fitted sets hold to
// the bottom of their saturation fits. The others hold to 0.4 Tc (below the
// -40 F reference of the refrigerant tables for each of them), or to the
// bottom of their surface-tension data where that lies lower. Colder, the
// vapour-pressure and cv0 forms run on unchecked (R134a gave h = -155 kJ/kg
// at 3 K, R12 a vapour pressure of 6.5E-12 kPa at -200 C).
Extended MartinHouLowestTemperature(int32_t number, Extended tc) {
  struct TLowest {
    int32_t Number;
    Extended Kelvin;
  };
  // Sets 20 to 24 from their tables' 200 K, and R410A from the 359.67 R at
  // which its plots start.
  constexpr TLowest kFitted[] = {{10, 200.0L},         {15, 180.0L}, {20, 200.0L}, {21, 200.0L},
                                 {22, 359.67L / 1.8L}, {23, 200.0L}, {24, 200.0L}};
  constexpr TLowest kSurfaceTension[] = {{2, 173.1L},  {4, 145.2L},  {5, 123.15L},
                                         {9, 170.0L}, {25, 150.0L}};
  for (const TLowest& s : kFitted)
    if (s.Number == number) return 1.8L * s.Kelvin;
  Extended lowest = 0.4L * tc;
  for (const TLowest& s : kSurfaceTension)
    if (s.Number == number) lowest = std::min(lowest, 1.8L * s.Kelvin);
  return lowest;
}

}  // namespace kyv
