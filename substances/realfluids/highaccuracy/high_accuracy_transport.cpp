#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"

#include <cmath>

#include "core/errors.h"
#include "core/number_format.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"

namespace kyv {

namespace {
constexpr int32_t kErrTwoPhase = 214;
constexpr int32_t kContextTwoPhase = 144;

// Helium's liquid conductivity, W/(m K), at 2.2, 2.3, ..., 5.1 K.
constexpr Extended kHeliumLiquid[30] = {
    0.0148L, 0.0155L, 0.016L,  0.0165L, 0.0168L, 0.0171L, 0.0174L, 0.0176L, 0.0178L, 0.018L,
    0.0182L, 0.0184L, 0.0186L, 0.0188L, 0.019L,  0.0191L, 0.0192L, 0.0194L, 0.0195L, 0.0196L,
    0.0196L, 0.0197L, 0.0197L, 0.0199L, 0.02L,   0.0202L, 0.0205L, 0.021L,  0.0222L, 0.0263L};
}  // namespace

bool GetTransportState(THighAccuracyFluid& f, const char* name, TPropertyInputs& in, Extended& T,
                       Extended& rho, Extended& P) {
  if (f.CheckOnly) return false;
  const int32_t output = (f.InputCodes[0] == 4 || f.InputCodes[1] == 4) ? 3 : 4;
  SolveHighAccuracyState(f, f.InputCount, output, f.InputCodes[0], f.InputCodes[1], in[0], in[1]);
  if (Err.CalcErrorCode > 0) return false;
  const TLastState& s = HighAccuracyLastState();
  if (s[6] > 0.001L && s[6] < 0.999L) {
    SetError(kErrTwoPhase, name, FormatValue(PackDisplayFormat(kStyleAutomatic, 4), s[6]));
    Err.CalcErrorContext = kContextTwoPhase;
    return false;
  }
  T = s[0];
  UserToSIUnits(1, T);
  Extended v = s[5];
  UserToSIUnits(6, v);
  if (UnitSystem.Molar) v /= f.MolWeight;
  rho = 1 / v;
  P = s[1];
  UserToSIUnits(2, P);
  return true;
}

Extended HeliumLiquidConductivity(Extended T) {
  if (T >= 5.1L) return kHeliumLiquid[29];
  if (T <= 2.2L) return kHeliumLiquid[0];
  const int i = static_cast<int>((T - 2.2L) / 2.9L * 29);
  const Extended t0 = 2.2L + 0.1L * i;
  return kHeliumLiquid[i] + (T - t0) / 0.1L * (kHeliumLiquid[i + 1] - kHeliumLiquid[i]);
}

}  // namespace kyv
