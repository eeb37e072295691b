// Objects of one built-in gas share the gas's transport record; every
// ideal gas answers a state of its range and refuses one beyond it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/errors.h"
#include "core/unit_system.h"
#include "substances/basic/core/substance_context.h"
#include "substances/basic/idealgas/builtin_gases.h"

namespace kyv {
namespace {

TEST(BuiltInGases, ObjectsOfOneGasShareItsRecord) {
  ResetSubstanceContext();
  TIdealGasN2 first;
  TIdealGasN2 second;
  TIdealGasO2 other;
  EXPECT_EQ(first.TransportData, second.TransportData);
  EXPECT_NE(first.TransportData, other.TransportData);
  EXPECT_EQ(first.TransportData->Name, "N2");
  EXPECT_EQ(SubstanceContext.GasTransportCache[206].get(), first.TransportData);
}

enum TGasOutput { oT, oP, oH, oU, oS, oV };

Extended CallGas(TSubstance& gas, TGasOutput output, int32_t c1, Extended v1, int32_t c2, Extended v2) {
  ClearError();
  gas.CheckOnly = false;
  gas.InputCount = c2 ? 2 : 1;
  gas.InputCodes = {c1, c2, 0};
  TPropertyInputs in{v1, v2, 0};
  switch (output) {
    case oT: return gas.Temperature(in);
    case oP: return gas.Pressure(in);
    case oH: return gas.Enthalpy(in);
    case oU: return gas.IntEnergy(in);
    case oS: return gas.Entropy(in);
    default: return gas.Volume(in);
  }
}

// Every ideal gas by the pairs that find its temperature or pressure (in K,
// kPa, kJ/kg, kJ/kg-K and m3/kg): a state of the range gives back its T and
// P; inputs whose state lies beyond 10 K to 10000 K or 1E-30 to 1E30 kPa
// (a volume times a pressure far above any temperature, an enthalpy beyond
// the correlation's) stop with the message of that range, never a number.
TEST(BuiltInGases, EveryPairAnswersOnlyInItsRange) {
  ResetSubstanceContext();
  UnitSystem = TUnitSystem{};
  UnitSystem.AbsTemperature = 1;
  int32_t count = 0;
  const int32_t* indices = BuiltInGasFluidIndices(count);
  constexpr int32_t T = 1, P = 2, H = 3, S = 5, V = 6;
  for (int32_t g = -1; g < count; ++g) {
    std::unique_ptr<TSubstance> gas(g < 0 ? MakeAir(0) : MakeBuiltInIdealGas(indices[g]));
    const std::string name = g < 0 ? "Air" : static_cast<TIdealGas&>(*gas).TransportData->Name;
    SCOPED_TRACE(name);
    const Extended t = 600, p = 250;
    const Extended h = CallGas(*gas, oH, T, t, 0, 0), s = CallGas(*gas, oS, T, t, P, p),
                   v = CallGas(*gas, oV, T, t, P, p);
    ASSERT_EQ(Err.CalcErrorCode, 0);
    const struct {
      TGasOutput Output;
      int32_t C1;
      Extended V1;
      int32_t C2;
      Extended V2, Expected;
    } inRange[] = {
        {oT, P, p, V, v, t}, {oP, H, h, V, v, p}, {oP, T, t, V, v, p},
        {oT, P, p, S, s, t}, {oP, H, h, S, s, p}, {oV, H, h, S, s, v},
        {oH, P, p, V, v, h}, {oS, H, h, V, v, s}, {oT, H, h, 0, 0, t},
    };
    for (const auto& c : inRange) {
      const Extended r = CallGas(*gas, c.Output, c.C1, c.V1, c.C2, c.V2);
      EXPECT_EQ(Err.CalcErrorCode, 0) << c.Output << " " << c.C1 << c.C2;
      EXPECT_NEAR(r, c.Expected, 1e-6L * std::fabs(c.Expected)) << c.Output << " " << c.C1 << c.C2;
    }
    const struct {
      TGasOutput Output;
      int32_t C1;
      Extended V1;
      int32_t C2;
      Extended V2;
      int32_t Code;
    } beyond[] = {
        {oT, P, 100, V, 1e15L, 137},  {oT, P, 100, V, 1e-40L, 137}, {oH, P, 100, V, 1e15L, 137},
        {oS, P, 100, V, 1e15L, 137},  {oU, P, 1e20L, V, 1e10L, 137}, {oP, H, 1e9L, V, 1, 137},
        {oP, H, -1e9L, V, 1, 137},    {oS, H, 1e9L, V, v, 137},     {oP, T, t, V, 1e-40L, 140},
        {oP, T, t, V, 1e40L, 140},    {oS, T, 1e7L, V, v, 137},     {oP, T, 5, V, v, 137},
        {oT, P, p, S, -1e5L, 137},    {oT, P, p, S, 1e5L, 137},      {oV, P, 1e35L, S, s, 140},
        {oP, H, 1e9L, S, s, 137},     {oV, H, -1e9L, S, s, 137},    {oP, H, h, S, 1000, 140},
        {oV, H, h, S, -1000, 140},    {oT, H, 1e9L, 0, 0, 137},     {oT, H, -1e9L, 0, 0, 137},
    };
    for (const auto& c : beyond) {
      const Extended r = CallGas(*gas, c.Output, c.C1, c.V1, c.C2, c.V2);
      EXPECT_EQ(Err.CalcErrorCode, c.Code)
          << c.Output << " " << c.C1 << "=" << c.V1 << " " << c.C2 << "=" << c.V2 << " -> " << r;
    }
  }
  ClearError();
  UnitSystem = TUnitSystem{};
}

}  // namespace
}  // namespace kyv
