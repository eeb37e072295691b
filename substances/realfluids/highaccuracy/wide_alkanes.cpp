// Propane, isobutane and n-butane on the wide-range equation: one shared
// implementation over a coefficient record per fluid.

#include "substances/realfluids/highaccuracy/wide_alkanes.h"

#include <cmath>

#include "substances/realfluids/highaccuracy/helmholtz_terms.h"
#include "substances/realfluids/highaccuracy/mbwr_form.h"

namespace kyv {

using L = long double;

// Evaluates the ideal Helmholtz part, the saturation curves and the transport of propane,
// isobutane and n-butane from one coefficient record per fluid. The free functions hold the
// formulas and take the record as an argument. TAlkane binds them to one fluid number, so that
// plain function pointers can go into the fluid's data record, and its residual part comes from a
// term table built out of the same coefficients. Records, constants and tables are function-local
// statics, made on first use and then shared by reference. Densities are mol/L inside the
// formulas, while the saturation densities leave in kg/m3.
TPhiResult AlkanePhiIdeal(const TAlkaneCoefficients& a, L tau, L delta, TPhiSelect sel) {
  // ln(1 - exp(-theta0 tau)) and the five power terms are the only non-trivial parts.
  const L lnTau = std::log(tau);
  TPhiResult r;
  const L* A = a.IdealCoef;
  // The factor e = exp(-theta0 tau) and om = 1 - e serve the value and both tau derivatives. Tau
  // must be positive: then om lies between 0 and 1 and both logarithms are defined.
  const L e = std::exp(-a.IdealEinsteinTemp * tau), om = 1 - e, th = a.IdealEinsteinTemp;
  if (sel.Value) r.Value = std::log(delta) + A[0] + A[1] * tau + A[2] * lnTau + A[3] * (tau * lnTau - tau) + A[4] * std::log(om);
  if (sel.D) r.D = 1 / delta;
  if (sel.DD) r.DD = -1 / (delta * delta);
  // The derivative of tau ln(tau) - tau is just ln(tau), which is why A[3] multiplies lnTau here
  // and 1 / tau in the second derivative.
  if (sel.T) r.T = A[1] + A[2] / tau + A[3] * lnTau + A[4] * th * e / om;
  if (sel.TT) r.TT = -A[2] / (tau * tau) + A[3] / tau - A[4] * th * th * e / (om * om);
  // The sums below add to what the lines above assigned, so this loop has to come after them. For
  // the exponent k = -1 the second derivative factor k (k - 1) is 2.
  for (int i = 0; i < 5; ++i) {
    const L k = a.IdealPowerExp[i], c = a.IdealPowerCoef[i];
    const L pw = std::exp(k * lnTau);
    if (sel.Value) r.Value += c * pw;
    if (sel.T) r.T += c * k * pw / tau;
    if (sel.TT) r.TT += c * k * (k - 1) * pw / (tau * tau);
  }
  return r;
}

// Interpolates ln(p) between the triple and critical points. X is 0 at the triple temperature,
// where the exponent vanishes and the result is the triple pressure, and 1 at the critical
// temperature. The factor 1000 turns MPa into kPa. For propane at X = 1 the first four
// coefficients add up to 23.957, which gives about 4275 kPa beside the tabulated critical pressure
// of 4247.66.
L AlkaneSatPressure(const TAlkaneCoefficients& a, const THighAccuracyConstants& k, L T) {
  if (T == 0) return -999;  // the engine reports the division by zero
  const L Tt = a.TripleTemperature, Tc = k.CriticalTemperature;
  const L X = (1 - Tt / T) / (1 - Tt / Tc);
  const L* c = a.VapPressCoef;
  return 1000 * a.TriplePressure *
         std::exp(c[0] * X + c[1] * X * X + c[2] * X * X * X + c[3] * X * X * X * X +
                  c[4] * X * PositivePower(1 - X, a.VapPressExponent));
}

L AlkaneSatLiquidDensity(const TAlkaneCoefficients& a, const THighAccuracyConstants& k, L T) {
  const L Tc = k.CriticalTemperature, M = k.MolWeight;
  const L rhoc = 1 / (k.CriticalVolume * M);
  const L X = (Tc - T) / (Tc - a.TripleTemperature);
  const L* b = a.LiqDensCoef;
  const L E = b[0] * std::log(X) + b[1] * (1 - 1 / X) + b[2] * (1 - PositivePower(X, -2.0L / 3)) +
              b[3] * (1 - PositivePower(X, -1.0L / 3)) + b[4] * (1 - PositivePower(X, 1.0L / 3)) +
              b[5] * (1 - PositivePower(X, 2.0L / 3)) + b[6] * (1 - X);
  return M * (rhoc + (a.TripleLiquidDensity - rhoc) * std::exp(E));
}

// Computes rhoc times (triple vapour density / rhoc) to the power S, an interpolation in the
// logarithm of density. S is 0 at the critical point, which gives rhoc. At the triple point the
// coefficients add up to about 1 (propane: 0.99995), which gives the triple vapour density.
// Changing one coefficient, or the critical temperature in Tc / T, therefore shifts that end
// point.
L AlkaneSatVaporDensity(const TAlkaneCoefficients& a, const THighAccuracyConstants& k, L T) {
  const L Tc = k.CriticalTemperature, M = k.MolWeight;
  const L rhoc = 1 / (k.CriticalVolume * M);
  const L X = (Tc - T) / (Tc - a.TripleTemperature);
  const L* e = a.VapDensCoef;
  const L S = e[1] * PositivePower(X, a.VapDensExponent) + e[0] * X * Tc / T + e[2] * X +
              e[3] * PositivePower(X, 4.0L / 3) + e[4] * PositivePower(X, 5.0L / 3) + e[5] * X * X;
  return M * rhoc * std::exp(S * std::log(a.TripleVaporDensity / rhoc));
}

// Sums nine powers of the cube root of T*, from T*^-1 up to T*^(5/3), and returns the reciprocal
// of the sum. At T* = 1 the coefficients add up to 0.64456, so the result is 1.551. T* must be
// positive.
long double AlkaneCollisionIntegral(L Tstar) {
  static constexpr L kCollisionTable[9] = {-3.0328138281L, 16.918880086L, -37.189364917L,
                                           41.288861858L,  -24.61592114L, 8.948843096L,
                                           -1.8739245042L, 0.209661014L,  -0.009657044L};
  const L c = std::cbrt(Tstar);
  L s = 0, p = 1 / (c * c * c);  // T*^((i-4)/3) from i = 1
  for (int i = 0; i < 9; ++i) {
    s += kCollisionTable[i] * p;
    p *= c;
  }
  return 1 / s;
}

// The result is in micro Pa s with sigma in nm. Propane at 358.9 K has T* = 1 and a collision
// integral of 1.551, which gives 0.17727 * 18.945 / (1.551 * 0.2209), about 9.80.
L AlkaneDiluteViscosity(const TAlkaneCoefficients& a, L T) {
  const L omega = AlkaneCollisionIntegral(T / a.LJEpsilon);
  return a.DiluteViscFactor * std::sqrt(T) / (omega * a.LJSigma * a.LJSigma);
}

// Adds three parts in micro Pa s, the dilute gas, a term linear in density and a dense-fluid
// excess, and scales the sum to Pa s. At rho = 0 only the dilute part remains.
L AlkaneViscositySI(const TAlkaneCoefficients& a, const THighAccuracyConstants& k, L T, L rho) {
  const L rhoc = 1 / (k.CriticalVolume * k.MolWeight);
  const L eta0 = AlkaneDiluteViscosity(a, T);
  const L* F = a.ViscFirstDensCoef;
  // F[3] divides T, so it must be nonzero even for propane, whose F[0] and F[1] are zero and
  // cancel the linear term.
  const L lf = F[2] - std::log(T / F[3]);
  const L eta1 = F[0] + F[1] * lf * lf;
  // Storage order j1, j4, j2, j3, j5, j6, j7.
  const L* j = a.ViscExcessCoef;
  // The - 1 makes the excess vanish at zero density, where the inner exponent is 0. Here rho and
  // rhoc must both be in mol/L, since they are subtracted and divided.
  const L deta = std::exp(j[0] + j[1] / T) *
                 (std::exp(PositivePower(rho, 0.1L) * (j[2] + j[3] / std::pow(T, 1.5L)) +
                           (rho - rhoc) / rhoc * std::sqrt(rho) * (j[4] + j[5] / T + j[6] / (T * T))) -
                  1);
  return (eta0 + eta1 * rho + deta) * 1e-6L;
}

// Builds the dilute conductivity from the ideal-gas heat capacity and the dilute viscosity, then
// adds a density part that is zero at rho = 0.
L AlkaneConductivitySI(const TAlkaneCoefficients& a, const THighAccuracyConstants& k, L T, L rho) {
  const L R = k.GasConstant;
  const L* G = a.IdealCpCoef;
  // Until the line that multiplies by R, cp holds the dimensionless cp / R. The seven powers run
  // from T^-3 to T^3, so G[3] is the constant term.
  L cp = 0, Tp = 1 / (T * T * T);  // T^(i-4) from i = 1
  for (int i = 0; i < 7; ++i) {
    cp += G[i] * Tp;
    Tp *= T;
  }
  // G[8] is a temperature in K, and G[7] weights the vibrational term that it shapes.
  const L u = G[8] / T, eu = std::exp(u);
  cp = R * (cp + G[7] * u * u * eu / ((eu - 1) * (eu - 1)));
  const L eta0 = AlkaneDiluteViscosity(a, T);
  // Micro Pa s divided by g/mol needs the factor 0.001 to give mol/(m s), which times J/(mol K) is
  // W/(m K). The 3.75 R part is translational. Only the heat capacity above 2.5 R is weighted by
  // the Eucken factor.
  const L lambda0 = eta0 * 0.001L / k.MolWeight *
                    (3.75L * R + (cp - 2.5L * R) * (a.EuckenCoef[0] + a.EuckenCoef[1] * a.LJEpsilon / T));
  const L* Lc = a.CondDensCoef;
  const L l1 = Lc[0] + Lc[1] / T + Lc[2] / (T * T);
  const L l2 = Lc[3] + Lc[4] / T + Lc[5] / (T * T);
  const L l3 = Lc[6] + Lc[7] / T;
  // l3 can be negative, so the denominator shrinks as density rises. Propane at 300 K has l3 =
  // -0.0543, which leaves 0.40 at 11 mol/L.
  return lambda0 + rho * (l1 + l2 * rho) / (1 + l3 * rho);
}

namespace {

// Fixes what the three fluids share, including the gas constant and the three numbers that
// accompany the surface coefficients. Pc is in kPa and vc in m3/kg, as the saturation formulas
// above expect.
THighAccuracyConstants AlkaneConstants(int number, L surfMin, L surfMax,
                                       std::initializer_list<L> surfCoef, L Tc, L Pc, L vc, L M,
                                       L Tmin, L Tmax, L Pmax) {
  return BasicConstants(number, 200, 500, surfMin, surfMax, surfCoef, {1.25L, 2.25L, 3.25L},
                        8.31434L, Tc, Pc, vc, M, Tmin, Tmax, Pmax);
}

// The list may hold at most N values, because the copy runs for the length of the list and not of
// the array. A shorter list leaves the remaining entries at their defaults.
template <size_t N>
void Fill(L (&dst)[N], std::initializer_list<L> v) {
  std::copy(v.begin(), v.end(), dst);
}

// The values are positional, so their order must match the indices used in the formulas above.
TAlkaneCoefficients Propane() {
  TAlkaneCoefficients a;
  a.TripleTemperature = 85.47L;
  a.TriplePressure = 1.685e-10L;
  a.TripleLiquidDensity = 16.636L;
  a.TripleVaporDensity = 2.3775e-10L;
  a.LJSigma = 0.47L;
  a.LJEpsilon = 358.9L;
  a.DiluteViscFactor = 0.177273976L;
  Fill(a.ViscFirstDensCoef, {0, 0, 1.12L, 359.0L});
  Fill(a.EuckenCoef, {1.422605L, -0.179749L});
  // Entry 8 is set separately because the list copied into this array further down has only eight
  // values and ends at entry 7.
  a.IdealCpCoef[8] = 1500.0L;
  Fill(a.VapPressCoef, {15.410153272L, 11.870733615L, -0.874958355L, -2.448971934L, 11.400962259L});
  a.VapPressExponent = 1.2L;
  a.VapDensExponent = 0.39L;
  Fill(a.VapDensCoef, {0.277609660772L, 0.0996316211526L, -0.0935103011479L, -0.393181193381L,
                       0.780393332334L, -0.594672655236L});
  Fill(a.LiqDensCoef, {-17.0353717858L, 0.0850718580945L, -1.69899508271L, 18.4206833899L,
                       -81.5334435591L, 33.0612340278L, -7.37636511031L});
  Fill(a.ViscExcessCoef, {-14.113294896L, 968.22940153L, 13.686545032L, -12511.628378L,
                          0.0168910864L, 43.527109444L, 7659.4543472L});
  Fill(a.CondDensCoef, {0.003113890422L, -0.225755973L, 56.74370999L, -7.840963643e-05L,
                        0.02291785465L, -2.52793989L, -0.06265334654L, 2.518064809L});
  std::initializer_list<L> cp = {3125245.0099L, -114152.53638L, 1497.165072L, -5.4041204338L,
                                 0.039215452897L, -2.1738913926e-05L, 4.8274541303e-09L,
                                 3.1907016349L};
  std::copy(cp.begin(), cp.end(), a.IdealCpCoef);
  Fill(a.ResidualCoef,
       {0.796570884954L, 0.000750795643944L, -0.000150861780077L, -0.16864463863L,
        3.69195593593L, -6.10773043583L, 2.47266459364L, -1.11198258733L, -0.0685172470782L,
        0.621957378166L, -1.18493095237L, 0.659145091712L, 0.0332230919248L, -0.0840004906455L,
        0.24744812118L, 0.0328898075042L, -0.037392633831L, -0.0144516316264L, 0.0116730910017L,
        -0.000985894180101L, 0.00115782138023L, -0.000145027445108L, 1.58251371231L,
        -0.637559643886L, -0.000150861780077L, 0.520091922107L, -0.318779821943L,
        0.146053023303L, 0.194724433218L, -0.0896266098172L, 0.0486843411011L,
        0.0235296026524L, -0.0224066524543L, -0.00150957482137L, 0.00386243823311L,
        0.00247771187669L, -0.000301914964275L});
  // These repeat the heat capacity in reduced form and must change together with it. The third
  // value is the constant cp term less 1 (-5.4041 - 1 = -6.4041), the fourth is minus the 1 / T
  // term over Tc (-1497.165 / 369.85 = -4.0480), and the last equals cp[7].
  Fill(a.IdealCoef, {-8.87133773L, 9.02469987L, -6.4041204338L, -4.0480331810193L, 3.1907016349L});
  Fill(a.IdealPowerCoef, {-0.010295701694256L, 0.417257665468L, -7.2519176269777L,
                          0.4956074643582L, -0.02035231327498L});
  // Entry 8 of the heat capacity array divided by the critical temperature: 1500 / 369.85 =
  // 4.0557.
  a.IdealEinsteinTemp = 4.0556982560497L;
  return a;
}

TAlkaneCoefficients Isobutane() {
  TAlkaneCoefficients a;
  a.TripleTemperature = 113.45L;
  a.TriplePressure = 1.9481e-08L;
  a.TripleLiquidDensity = 12.755L;
  a.TripleVaporDensity = 2.0634e-08L;
  a.LJSigma = 0.509217L;
  a.LJEpsilon = 418.0L;
  a.DiluteViscFactor = 0.203525266L;
  Fill(a.ViscFirstDensCoef, {1.687838652L, 0, 1.4L, 407.85L});
  Fill(a.EuckenCoef, {1.449797353L, -0.1685643887L});
  a.IdealCpCoef[8] = 3000.0L;
  Fill(a.VapPressCoef, {12.64889651L, 10.74641516L, -2.191129109L, -2.155822575L, 8.832766439L});
  a.VapPressExponent = 1.4L;
  a.VapDensExponent = 0.25L;
  Fill(a.VapDensCoef, {0.343251228673L, 0.0482857776261L, 0.548432461053L, -1.88426399834L,
                       2.02812406578L, -0.973482370332L});
  Fill(a.LiqDensCoef, {-9.5872058396L, 0.0391295587075L, -0.848276379865L, 9.88301812135L,
                       -49.3025047411L, 20.9773074305L, -4.92188663343L});
  Fill(a.ViscExcessCoef, {-20.55498053L, 1357.076181L, 18.93774336L, -18222.77344L,
                          -0.004599387773L, 63.05247065L, 12822.53921L});
  Fill(a.CondDensCoef, {0.004307008989L, -1.509010974L, 469.3712392L, -0.0003554280979L,
                        0.1841552874L, -38.92338766L, -0.09354624917L, 7.11433059L});
  std::initializer_list<L> cp = {17027919.006L, -472697.24737L, 4730.1406581L, -17.231723278L,
                                 0.058491344291L, 8.9440351886e-06L, -1.8274599197e-08L,
                                 -19.283021962L};
  std::copy(cp.begin(), cp.end(), a.IdealCpCoef);
  Fill(a.ResidualCoef,
       {-10.0236875969L, 0.0184654873388L, -0.00159580396606L, 0.606936720292L, 0.902940140281L,
        -3.6259913886L, 2.12361702166L, -1.20023937451L, -0.187269574876L, 1.96835283755L,
        -3.67189899962L, -1.46769370718L, 0.0749078807172L, -0.591646942076L, 0.906074247179L,
        0.0609905487957L, 0.105995944853L, 0.0641087290432L, -0.0558553620278L,
        0.00687510833367L, -0.00622473114272L, 0.000834404213075L, -5.49904459379L,
        -1.07396190626L, -0.00159580396606L, -1.58782355057L, -0.53698095313L,
        0.0896838005298L, -0.204424293432L, -0.163601748224L, 0.0298946001766L,
        -0.00860310136558L, -0.040900437056L, -0.0023404067194L, -0.00194456093221L,
        0.00105776979822L, -0.000468081343881L});
  Fill(a.IdealCoef, {-21.38011864L, 16.45012275L, -18.231723278L, -11.59774588231L, -19.283021962L});
  Fill(a.IdealPowerCoef, {-0.041832028572465L, 1.4208628011008L, -11.927847384542L,
                          -0.2479608874948L, 0.10331610252184L});
  // Again tied to the critical temperature in this fluid's constants: 3000 / 407.85 = 7.3556.
  a.IdealEinsteinTemp = 7.3556454578889L;
  return a;
}

TAlkaneCoefficients NButane() {
  TAlkaneCoefficients a;
  a.TripleTemperature = 134.86L;
  a.TriplePressure = 6.7358e-07L;
  a.TripleLiquidDensity = 12.65L;
  a.TripleVaporDensity = 6.0072e-07L;
  a.LJSigma = 0.503103L;
  a.LJEpsilon = 440.0L;
  a.DiluteViscFactor = 0.20352457L;
  Fill(a.ViscFirstDensCoef, {1.630521851L, 0, 1.4L, 425.16L});
  Fill(a.EuckenCoef, {1.530992335L, -0.2114511021L});
  a.IdealCpCoef[8] = 3000.0L;
  Fill(a.VapPressCoef, {-7.645674906L, 24.578459427L, -1.096617182L, -0.289083373L, 25.161929277L});
  a.VapPressExponent = 1.03L;
  a.VapDensExponent = 0.32L;
  Fill(a.VapDensCoef, {0.404162149907L, 0.0960764086732L, 0.340471522665L, -1.72959247223L,
                       2.21450959133L, -1.1956546368L});
  Fill(a.LiqDensCoef, {-5.00738753322L, 0.00959327839487L, -0.299522444054L, 4.45748956849L,
                       -30.4185455099L, 14.2477112265L, -3.60862729356L});
  Fill(a.ViscExcessCoef, {-27.24386845L, 801.2766611L, 25.03978646L, -13097.04275L,
                          -0.08313305258L, 66.36975027L, 9849.317662L});
  Fill(a.CondDensCoef, {0.004024170074L, 1.561435847L, -600.4381127L, -0.0007547260841L,
                        -0.02069676662L, 93.82534978L, -0.1711371457L, 36.47724935L});
  std::initializer_list<L> cp = {388023.10194L, -154442.9689L, 2845.5082239L, -13.491511376L,
                                 0.066142595353L, -2.4307965028e-05L, 1.5044248429e-10L,
                                 -8.3933423467L};
  std::copy(cp.begin(), cp.end(), a.IdealCpCoef);
  Fill(a.ResidualCoef,
       {0.247415799621L, 0.316750383087L, -0.0235073816262L, 0.724845519962L, -0.36809007204L,
        -1.0865145547L, 0.130325277948L, -0.626459814671L, 0.218114991405L, -0.298805150946L,
        -0.463698183627L, 0.463439855231L, -0.00843915225999L, 0.0893828530829L,
        0.136674111973L, 0.0304492006241L, -0.0497773738854L, 5.44611324031e-05L,
        0.0145696010621L, -0.000998795429508L, -0.00069519484597L, 0.00012958060122L,
        1.0973533266L, -0.3039466966L, -0.0235073816262L, 0.380117040733L, -0.1519733483L,
        0.0939341024273L, 0.137282547388L, -0.038219266639L, 0.0313113674758L,
        0.0169150183631L, -0.00955481665975L, -0.00110461403071L, 9.51887007228e-05L,
        0.00497377589128L, -0.000220922806142L});
  Fill(a.IdealCoef, {-12.8019221L, 14.59844255L, -14.491511376L, -6.6927938279706L, -8.3933423467L});
  Fill(a.IdealPowerCoef, {-0.00084149034554658L, 0.42996815376555L, -14.060592920141L,
                          0.73232211478504L, -0.00096348830062678L});
  // Follows from 3000 / 425.16 = 7.0562, so a new critical temperature needs a new value here.
  a.IdealEinsteinTemp = 7.0561670900367L;
  return a;
}

// One record, table and constants per fluid; the model's operations are thin
// forwards to the shared implementation.
template <int Id>
struct TAlkane {
  // Coef and Const have no general definition, only the specializations for 52, 53 and 54, so
  // using another number fails at link time.
  static const TAlkaneCoefficients& Coef();
  static const THighAccuracyConstants& Const();
  static const THelmholtzTermTable& Table() {
    // Calling Coef() inside the initializer makes sure the coefficients exist before the rows are
    // built from them. The table is then reused for each evaluation.
    static const THelmholtzTermTable t(MbwrRows(Coef().ResidualCoef));
    return t;
  }
  // Static members without captured state can be passed as plain function pointers. The fluid is
  // chosen by Id at compile time instead of by an argument.
  static TPhiResult Ideal(L tau, L delta, TPhiSelect sel) { return AlkanePhiIdeal(Coef(), tau, delta, sel); }
  static TPhiResult Residual(L tau, L delta, TPhiSelect sel) { return Table().Evaluate(tau, delta, sel); }
  static L SatP(L T) { return AlkaneSatPressure(Coef(), Const(), T); }
  static L SatL(L T) { return AlkaneSatLiquidDensity(Coef(), Const(), T); }
  static L SatV(L T) { return AlkaneSatVaporDensity(Coef(), Const(), T); }
};

template <>
const TAlkaneCoefficients& TAlkane<52>::Coef() {
  static const TAlkaneCoefficients a = Propane();
  return a;
}
template <>
const THighAccuracyConstants& TAlkane<52>::Const() {
  // The critical volume times the molar mass is 0.2 L/mol, which gives the critical density of 5
  // mol/L used in the formulas.
  static const THighAccuracyConstants k =
      AlkaneConstants(52, 86.0L, 369.8L, {0.0551756L, -0.00786L, 0.0021428L}, 369.85L, 4247.66L,
                      0.004535353077237063L, 44.098L, 85.47L, 600, 100000);
  return k;
}
template <>
const TAlkaneCoefficients& TAlkane<53>::Coef() {
  static const TAlkaneCoefficients a = Isobutane();
  return a;
}
template <>
const THighAccuracyConstants& TAlkane<53>::Const() {
  // Here the critical volume and molar mass give 0.25907 L/mol, a critical density of 3.86 mol/L.
  static const THighAccuracyConstants k =
      AlkaneConstants(53, 113.54L, 408.0L, {0.0500587L, 0.0040246L, -0.00334L}, 407.85L, 3640,
                      0.004457072817427155L, 58.125L, 113.55L, 600, 35000);
  return k;
}
template <>
const TAlkaneCoefficients& TAlkane<54>::Coef() {
  static const TAlkaneCoefficients a = NButane();
  return a;
}
template <>
const THighAccuracyConstants& TAlkane<54>::Const() {
  // For this fluid the critical density works out at 3.92 mol/L.
  static const THighAccuracyConstants k =
      AlkaneConstants(54, 134.9L, 425.16L, {0.0550822L, -0.0025019L, -0.0037758L}, 425.16L, 3796,
                      0.004388852315119597L, 58.125L, 134.86L, 500, 70000);
  return k;
}

template <int Id>
const THighAccuracyFluidData& Data(const char* name) {
  using F = TAlkane<Id>;
  // There is one record per Id. The name counts only in the call that builds it, and later calls
  // return the same record whatever name they pass.
  static const THighAccuracyFluidData d =
      FluidRecord(name, F::Const(), &F::Ideal, &F::Residual, &F::SatP, &F::SatL, &F::SatV);
  return d;
}

}  // namespace

// The match is exact and case-sensitive. The pointer refers to a static record, so the caller must
// not delete it, and both n-butane names yield the same address.
const TAlkaneCoefficients* FindAlkaneCoefficients(std::string_view name) {
  if (name == "Propane") return &TAlkane<52>::Coef();
  if (name == "Isobutane") return &TAlkane<53>::Coef();
  if (name == "n-Butane" || name == "R600") return &TAlkane<54>::Coef();
  return nullptr;
}

const std::vector<const THighAccuracyFluidData*>& HighAccuracyAlkanes() {
  // "R600" is another name of the n-butane object: same number, same cache.
  static const std::vector<const THighAccuracyFluidData*> list{
      &Data<52>("Propane"), &Data<53>("Isobutane"), &Data<54>("n-Butane")};
  // The list holds pointers to the static records and does not own them.
  return list;
}

}  // namespace kyv
