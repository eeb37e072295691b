// Inverse property calls of the high-accuracy fluids through kyv-solve, the
// inputs typed as the program's own forward values at a state (never a
// nested call, which the last-state cache would answer): gases at low
// pressure and a liquid from (h, s), a liquid at 658 MPa from (T, h), and
// liquids just above their saturation pressure from (T, s) and (h, s), and
// from (T, v) and (h, v) near a triple point; Hydrogen's liquid beside its
// triple point from (h, s); vapours at a few Pa; a wet state after an (h, s)
// call; Air_ha's wet states between its bubble and dew lines; wet states
// near the lowest temperature of fluids whose vapour ancillary lies far off;
// (h, s) whose isentrope passes within 1E-7 kPa of the line at a few mPa;
// (P, v) of wet states at 1.5E-6 kPa and near the lowest temperature;
// Air_ha's liquid just above its bubble line from (h, s); saturated ends
// beside the triple point; a state at the highest pressure; Air_ha's bubble
// points from their (h, s); (P, s) beside a vapour end at a few Pa.

#include <gtest/gtest.h>

#include <string>

#include "support/property_rows.h"

namespace kyv {
namespace {

class HighAccuracyInverseSolve : public testing::PropertyRowsTest {};

// Each state's h and s as Enthalpy and Entropy give them from (T, P).
TEST_F(HighAccuracyInverseSolve, EnthalpyAndEntropyGiveTheState) {
  ExpectRows(testing::kSI,
             {{"t1 = Temperature(R134a, h=398.049643336, s=1.60198779026)", 425.54L, 1e-9L},
              {"p1 = Pressure(R134a, h=398.049643336, s=1.60198779026)", 14.2285L, 1e-8L},
              {"t2 = Temperature(R32, h=478.981837978, s=2.78536946761)", 188.43L, 1e-9L},
              {"p2 = Pressure(R32, h=478.981837978, s=2.78536946761)", 4.46739L, 1e-8L},
              {"t3 = Temperature(Ammonia, h=2536.8156719, s=8.76951323988)", 695.05L, 1e-9L},
              {"p3 = Pressure(Ammonia, h=2536.8156719, s=8.76951323988)", 82.0724L, 1e-8L},
              {"t4 = Temperature(Oxygen, h=-30.5860814502, s=0.648960728357)", 264.77L, 1e-9L},
              {"p4 = Pressure(Oxygen, h=-30.5860814502, s=0.648960728357)", 5.48529L, 1e-8L},
              // R32's liquid 0.65 % above its saturation pressure at 250 K.
              {"t5 = Temperature(R32, h=160.711286159, s=0.851335661565)", 250, 1e-9L},
              {"p5 = Pressure(R32, h=160.711286159, s=0.851335661565)", 362, 1e-8L}});
}

// A compressed liquid far above the critical pressure, whose h lies above
// the saturated vapour's at its temperature.
TEST_F(HighAccuracyInverseSolve, TemperatureAndEnthalpyAtHighPressure) {
  ExpectRows("$UNITS SI C kPa MASS",
             {{"p = Pressure(Argon, T=-144.98243161129406, h=94.3317173924)", 657827.5L, 1e-8L}});
}

// Liquids just above their saturation pressure, where s changes by 1E-7
// kJ/kg-K over a per cent of the pressure: the pressure of the state, and
// the liquid's label (water's saturation pressure at 53.72 C is 14.8218 kPa).
TEST_F(HighAccuracyInverseSolve, LiquidBesideTheLineFromEntropy) {
  ExpectRows("$UNITS SI C kPa MASS",
             {{"p1 = Pressure(Steam_IAPWS, T=53.72093321491877, s=0.751690009005)", 14.9126L, 1e-5L},
              {"x1 = Quality(Steam_IAPWS, T=53.72093321491877, s=0.751690009005)", -100, -1e-12L}});
  ExpectRows(testing::kSI, {{"p2 = Pressure(R32, T=250, s=0.851335661565)", 362, 1e-8L}});
}

// Near the triple point a liquid's volume lies within 1E-9 of the saturated
// liquid's up to some 2E-3 kPa above the line (there at 2.5E-5 kPa and
// 9.5E-5 kPa): the liquid, not the saturated state. The typed volume holds
// the pressure to some 1E-5 kPa.
TEST_F(HighAccuracyInverseSolve, LiquidNearTheTriplePointFromItsVolume) {
  ExpectRows(testing::kSI,
             {{"p1 = Pressure(Propane, T=100, v=0.00139227893139)", 0.002L, -1e-5L},
              {"x1 = Quality(Propane, T=100, v=0.00139227893139)", -100, -1e-12L},
              {"p2 = Pressure(Isobutane, T=120, v=0.00136029990813)", 0.001L, -1e-5L},
              {"x2 = Quality(Isobutane, T=120, v=0.00136029990813)", -100, -1e-12L},
              {"t3 = Temperature(Isobutane, h=-103.36667875, v=0.00136029990813)", 120, 1e-9L},
              {"t4 = Temperature(Propane, h=-168.363698855, v=0.00139227893139)", 100, 1e-9L}});
}

// The (h, s) search solves n-Hexane's line at temperatures a few units of
// the last digit apart; the wet state at 233.3 K from (T, s) after it is the
// state alone (its saturation pressure was once found at 4.4 kPa, and the
// call refused).
TEST_F(HighAccuracyInverseSolve, WetStateAfterAnotherCall) {
  ExpectRows(testing::kSI,
             {{"t1 = Temperature(n-Hexane, h=-108.129024833, s=-0.381792675106)", 233.31729435L, 1e-8L},
              {"p2 = Pressure(n-Hexane, T=233.31729435, s=-0.381792675106)", 0.437754472957L, 1e-9L}});
}

// Air_ha's wet states of (T, x) at 61.27 K (x 0.6, 4.96 kPa) and 86.65 K
// (x 0.7, 189.87 kPa), from their typed h and s, v or P: each call answers
// a wet state of those inputs beside it ((P, h) once took its dew vapour at
// the bubble temperature, inside the dome: a negative temperature at 61 K, a
// quality of 0.92 at 86.65 K, and (P, u) a volume a third too large; (h, s)
// at 61 K failed, its isentrope leaving the range).
TEST_F(HighAccuracyInverseSolve, MixtureBetweenItsBubbleAndDewLines) {
  ExpectRows(testing::kSI,
             {{"t1 = Temperature(Air_ha, P=4.96088364793, h=-27.3873324128)", 61.4L, -0.2L},
              {"x1 = Quality(Air_ha, P=4.96088364793, h=-27.3873324128)", 0.6L, -0.01L},
              {"t2 = Temperature(Air_ha, P=189.867151504, h=24.2510371519)", 86.7L, -0.1L},
              {"x2 = Quality(Air_ha, P=189.867151504, h=24.2510371519)", 0.7L, -0.01L},
              {"v3 = Volume(Air_ha, P=189.867151504, u=6.34333524672)", 0.0874L, -0.002L},
              {"t4 = Temperature(Air_ha, h=-27.3873324128, s=4.74234437708)", 61.2717661164L, -0.01L},
              {"x4 = Quality(Air_ha, h=-27.3873324128, s=4.74234437708)", 0.6L, -0.001L},
              {"t5 = Temperature(Air_ha, h=-27.3873324128, v=3.01876581265)", 61.2717661164L, -0.01L}});
}

// Wet states near the lowest temperature of fluids whose vapour ancillary
// lies some 30 % (R22 at 116 K) and 70 % (Isopentane at 200 K) above the
// equation's saturated vapour: from (P, v) and (h, v) the wet state of
// quality 0.91 (a vapour once, the temperature off by 5E-7 from (P, v), and
// (h, v) refused).
TEST_F(HighAccuracyInverseSolve, WetStateWhereTheVapourAncillaryLiesFarOff) {
  ExpectRows(testing::kSI,
             {{"t1 = Temperature(R22, P=0.000422431090751, v=24122.4376465)", 116.317285901L, 1e-10L},
              {"x1 = Quality(R22, P=0.000422431090751, v=24122.4376465)", 0.911116643893L, 1e-9L},
              {"t2 = Temperature(R22, h=306.107395228, v=24122.4376465)", 116.317285901L, 1e-10L},
              {"t3 = Temperature(Isopentane, h=-167.481635178, v=32.887801502)", 207.0168052L, 1e-10L},
              {"x3 = Quality(Isopentane, h=-167.481635178, v=32.887801502)", 0.908972200705L, 1e-9L}});
}

// (h, s) of Propane whose isentrope passes the band within 1E-7 kPa of the
// line, where the (T, P) search tells no phase: a gas at 553.45 K and
// 2.687 kPa (at the lowest pressure its isentrope is a vapour just above the
// line) and liquids near the triple point at 1.3E-3 and 3.5 kPa (whose
// isentrope meets the liquid line at some 1E-5 kPa), and one at 89.51 K
// and 2.3E-5 kPa; each was refused.
TEST_F(HighAccuracyInverseSolve, IsentropeThroughTheBandAboutTheLine) {
  ExpectRows(testing::kSI,
             {{"t1 = Temperature(Propane, h=1203.50979682, s=4.88306000273)", 553.451683935L, 1e-10L},
              {"p1 = Pressure(Propane, h=1203.50979682, s=4.88306000273)", 2.6870361615L, 1e-8L},
              {"t2 = Temperature(Propane, h=-173.472416283, s=-1.14377409008)", 97.3539617344L, 1e-10L},
              {"x2 = Quality(Propane, h=-173.472416283, s=-1.14377409008)", -100, -1e-12L},
              {"t3 = Temperature(Propane, h=-164.345418681, s=-1.05227608715)", 102.075686878L, 1e-10L},
              {"p3 = Pressure(Propane, h=-164.345418681, s=-1.05227608715)", 3.50582531504L, 1e-6L},
              // Its saturated liquid at 89.51 K, 8.1E-7 kPa below the range,
              // has the same h and s to 2E-10: the liquid in the range.
              {"t4 = Temperature(Propane, h=-188.556007712, s=-1.30530289826)", 89.5063776908L, 1e-10L},
              {"x4 = Quality(Propane, h=-188.556007712, s=-1.30530289826)", -100, -1e-12L}});
}

// (h, s) of a Methanol liquid at 177.33 K and 320 MPa, whose isentrope
// cools as it is compressed and lies in the temperature range only from
// about 250 to 350 MPa: both ends of the search's range read as too low a
// pressure, and the call was refused (213).
TEST_F(HighAccuracyInverseSolve, IsentropeInTheRangeOverABandOfPressures) {
  ExpectRows(testing::kSI,
             {{"t1 = Temperature(Methanol, h=-1126.14207915, s=-4.74625714039)", 177.326291465L, 1e-10L},
              {"p1 = Pressure(Methanol, h=-1126.14207915, s=-4.74625714039)", 320263.82357L, 1e-9L}});
}

// (P, v) of wet states: Propane at 91.14 K and 1.46E-6 kPa (quality 0.94),
// where the search met a vapour at 91.72 K within its 1E-7 kPa of P (7 % in
// P), and n-Hexane at 222.46 K, 0.4 K above its lowest temperature
// (quality 0.27), where it met a state at 65 K and refused the call.
TEST_F(HighAccuracyInverseSolve, WetStateFromPressureAndVolume) {
  ExpectRows(testing::kSI,
             {{"t1 = Temperature(Propane, P=1.46072255537e-06, v=11083840.4604)", 91.1392172933L, 1e-9L},
              {"x1 = Quality(Propane, P=1.46072255537e-06, v=11083840.4604)", 0.942201580168L, 1e-8L},
              {"t2 = Temperature(n-Hexane, P=0.16771546956, v=35.1548801484)", 222.458184378L, 1e-10L},
              {"x2 = Quality(n-Hexane, P=0.16771546956, v=35.1548801484)", 0.2747415852L, 1e-8L}});
}

// Air_ha's liquid at 74.796 K and 61.99 kPa, 0.2 % above its bubble line,
// whose volume lies inside the dome its ancillaries draw: its h and s once
// answered a wet state at 73.21 K and 49.84 kPa, which (P, x) itself does
// not give those values.
TEST_F(HighAccuracyInverseSolve, MixtureLiquidBesideItsBubbleLine) {
  ExpectRows("$UNITS SI C kPa MASS",
             {{"t = Temperature(Air_ha, h=-134.026165764, s=2.87621545948)", -198.354L, -0.0005L},
              {"p = Pressure(Air_ha, h=-134.026165764, s=2.87621545948)", 61.99L, -0.0005L},
              {"x = Quality(Air_ha, h=-134.026165764, s=2.87621545948)", -100, -1e-12L}});
}

// Saturated ends within 2 K of the triple point from their typed pressure
// and entropy (Oxygen's liquid at 55.37 K, R123's vapour at 167 K, Air_ha's
// dew end at 61 K), and from h and s (CarbonDioxide's liquid at 217.65 K):
// the line's temperature from a pressure was found only to 1E-3 K there, so
// the value seemed to lie a rounding beyond the end, in the band where (T,
// P) tells no phase, and each call was refused (204, 213). A value within
// its last digit of the end is the end itself, not a quality of 1E-13.
TEST_F(HighAccuracyInverseSolve, SaturatedEndsBesideTheTriplePoint) {
  ExpectRows(testing::kSI,
             {{"t1 = Temperature(Oxygen, P=0.19998197818, s=-4.28494366704)", 55.37L, 1e-6L},
              {"x1 = Quality(Oxygen, P=0.19998197818, s=-4.28494366704)", 0, 0},
              {"t2 = Temperature(R123, P=0.00487368781782, s=1.87340186558)", 167, 1e-6L},
              {"x2 = Quality(R123, P=0.00487368781782, s=1.87340186558)", 1, 0},
              {"t3 = Temperature(Air_ha, P=3.27352571382, s=6.25344676743)", 61, 1e-6L},
              {"t4 = Temperature(CarbonDioxide, h=-424.660463652, s=-2.20817902157)", 217.650650838L, 1e-9L}});
}

// States at exactly the highest pressure: R134a at 454.5 K and 70 MPa from
// (h, s) was refused (213), its h met there only to the typed rounding.
TEST_F(HighAccuracyInverseSolve, StateAtTheHighestPressure) {
  ExpectRows(testing::kSI,
             {{"t = Temperature(R134a, h=315.614958128, s=0.779148430353)", 454.5L, 1e-9L},
              {"p = Pressure(R134a, h=315.614958128, s=0.779148430353)", 70000, 1e-9L}});
}

// A liquid 1.7 % above Hydrogen's line, 1.4 K above its triple point: the
// Newton steps on h and s stalled 2E-13 short of the inputs, a rounding of
// the fluid's difference-quotient derivatives, and the call was refused (213).
TEST_F(HighAccuracyInverseSolve, HydrogenLiquidBesideItsTriplePoint) {
  ExpectRows(testing::kSI,
             {{"t = Temperature(Hydrogen, h=228.604378097, s=14.7751894793)", 15.3455463448L, 1e-9L},
              {"p = Pressure(Hydrogen, h=228.604378097, s=14.7751894793)", 16.1769847562L, 1e-8L}});
}

// Vapours at a few Pa: the density search at (T, P) stopped within 1E-7 kPa
// of P, 1.6E-6 of it at 0.025 kPa, so that their entropy and enthalpy were
// those of another pressure and (T, s) or (h, s) typed from them answered
// it. The forward values are the pressure's own, and the inverse calls typed
// from them give it back.
TEST_F(HighAccuracyInverseSolve, VapourAtAFewPascalGivesBackItsPressure) {
  ExpectRows(testing::kSI,
             {{"s1 = Entropy(R22, T=146.574280549, P=0.0246647906493)", 2.39868248878L, 1e-11L},
              {"h1 = Enthalpy(R22, T=146.574280549, P=0.0246647906493)", 346.444014173L, 1e-11L},
              {"s2 = Entropy(R32, T=160.817958165, P=0.0633497462199)", 3.35937044315L, 1e-11L}});
  ExpectRows(testing::kSI,
             {{"p1 = Pressure(R22, T=146.574280549, s=2.39868248878)", 0.0246647906493L, 1e-8L},
              {"p2 = Pressure(R22, h=346.444014173, s=2.39868248878)", 0.0246647906493L, 1e-8L}});
}

// Air_ha's bubble points from their own h and s: the volume search met
// them at a wet state of another temperature (65.0975 K at 63.00 K, 9.87
// kPa, quality 0.0185), which (T, v) draws with both ends at one
// temperature, but whose (T, x) values are other ones.
TEST_F(HighAccuracyInverseSolve, MixtureBubblePointsFromTheirEnthalpyAndEntropy) {
  ExpectRows(testing::kSI,
             {{"t1 = Temperature(Air_ha, h=-152.577223744, s=2.61134053875)", 65.0975L, 1e-9L},
              {"x1 = Quality(Air_ha, h=-152.577223744, s=2.61134053875)", 0, -1e-9L},
              {"p1 = Pressure(Air_ha, h=-152.577223744, s=2.61134053875)", 14.5642285628L, 1e-9L},
              {"t2 = Temperature(Air_ha, h=-157.9365686, s=2.52727672866)", 62.2820512821L, 1e-9L},
              {"t3 = Temperature(Air_ha, h=-137.527410392, s=2.82902813838)", 72.974358974L, 1e-9L},
              {"t4 = Temperature(Air_ha, h=-120.280034703, s=3.05064114305)", 81.8846153846L, 1e-9L}});
}

// (P, s) a hair from the vapour end at a few Pa. The line's temperature at
// P was found to 1E-6 kPa, some 1E-3 K at 0.008 kPa, so that R123's wet
// state of quality 0.9999987 seemed a vapour; R32's vapour lies 7E-5 K above
// its line, 5E-7 kPa from it, where every trial of the (T, P) searches about
// it lay within the 1E-7 kPa that tells no phase (204); and so n-Butane's
// liquid by (P, u), 2.3E-3 K below its line at 0.0022 kPa (204).
TEST_F(HighAccuracyInverseSolve, PressureAndEntropyBesideTheVapourEnd) {
  ExpectRows(
      testing::kSI,
      {{"t1 = Temperature(R123, P=0.00807401598471, s=1.85591733694)", 170.513127257L, 1e-10L},
       {"x1 = Quality(R123, P=0.00807401598471, s=1.85591733694)", 0.999998696426L, 1e-9L},
       {"t2 = Temperature(R123, P=0.00807401598471, x=1)", 170.513127257L, 1e-10L},
       {"p2 = Pressure(R123, T=170.513127257, x=1)", 0.00807401598471L, 1e-9L},
       {"t3 = Temperature(R32, P=0.050293550646, s=3.28767818948)", 136.64006808L, 1e-10L},
       {"x3 = Quality(R32, P=0.050293550646, s=3.28767818948)", 100, -1e-12L},
       {"t4 = Temperature(n-Butane, P=0.00222547262187, u=-75.3128919649)", 141.484289246L, 1e-8L},
       {"x4 = Quality(n-Butane, P=0.00222547262187, u=-75.3128919649)", -100, -1e-12L}});
}

// Methanol's wet enthalpy of quality 0.55 peaks 5 K below Tc, its two
// temperatures 0.1 K apart within one step of the scan along the line; and
// Helium at 100 MPa, whose equation gives no state below 10 K, from (P, h),
// (P, s), (P, u) of its state at 10.008 K, between a step of the walk along
// the isobar without a state and the next (210 each); and Air_ha's wet
// mixture by (u, v) and by (u, s), whose u the search met only to 1E-9 of
// itself (its h then 1.1E-7 and 5.6E-8 kJ/kg off); Argon's liquid at 295 MPa by (T, u), whose
// energy turns with P above it (its own u 5E-8 kJ/kg off); and Neon's thin gas by (T, u), whose
// energy hardly tells its pressure, once taken beyond the range's lowest pressure (140); and
// Air_ha's wet mixture by (u, v) of its (T, x) state at 60.03 K, whose values name no (T, v)
// state inside the range (213); and thin gases whose energy is the same to the typed digits over
// the range's lowest pressures, so that its rounding lies below them: Steam_IAPWS at 4647 K by
// (T, u) (140) and Nitrogen at 1500 K by (T, h), once answered 9E-8 kJ/kg from the input; and
// Methanol's liquid at 411.8 MPa by (u, s), whose isentrope leaves the range's temperatures near
// 421 MPa, the state between the last step of the scan inside the range and that edge (213).
TEST_F(HighAccuracyInverseSolve, StatesBesideATurnOrTheEdgeOfTheEquation) {
  ExpectRows(
      testing::kSI,
      {{"t1 = Temperature(Methanol, h=-175.773816434, x=0.552571718176)", 508.059843312L, 1e-6L},
       {"t2 = Temperature(Helium, P=100000, h=-1187.8908177)", 10.0076742526L, 1e-8L},
       {"t3 = Temperature(Helium, P=100000, s=-31.276740741)", 10.0076742526L, 1e-8L},
       {"t4 = Temperature(Helium, P=100000, u=-1497.12770121)", 10.0076742526L, 1e-8L},
       {"h5 = Enthalpy(Air_ha, u=-103.231349402, v=1.07883223819)", -98.4100261277L, -3e-9L},
       {"p6 = Pressure(Argon, T=140.070082301, u=-257.127554891)", 295388.535003L, 1e-9L},
       {"u7 = IntEnergy(Neon, T=660.109456471, P=Pressure(Neon, T=660.109456471, u=100.873478423))",
        100.873478423L, -5e-9L},
       {"h8 = Enthalpy(Air_ha, u=-50.9333623739, s=4.24099158796)", -41.4019111139L, -5e-9L},
       {"t9 = Temperature(Air_ha, u=-148.921856438, v=0.472529605385)", 60.0283563497L, 1e-10L},
       {"x9 = Quality(Air_ha, u=-148.921856438, v=0.472529605385)", 0.0713591589923L, 1e-9L},
       {"u10 = IntEnergy(Steam_IAPWS, T=4647.45487032, "
        "P=Pressure(Steam_IAPWS, T=4647.45487032, u=12675.9646455))",
        12675.9646455L, -5e-8L},
       {"h11 = Enthalpy(Nitrogen, T=1500, P=Pressure(Nitrogen, T=1500, h=1370.95118618))",
        1370.95118618L, -5e-9L},
       {"t12 = Temperature(Methanol, u=-1439.53835727, s=-4.73901912607)", 177.274337526L, 1e-9L}});
}

// Propane at a few mPa, where the searches' 1E-7 kPa is much of P: a wet
// state of quality 0.999 by (P, v), once the line's end of another
// temperature 8 % off P; and a liquid 1.8E-5 kPa above its line by (u, s),
// whose values a wet state below the range's pressures met as closely
// (140).
TEST_F(HighAccuracyInverseSolve, StatesAtAFewMilliPascal) {
  ExpectRows(
      testing::kSI,
      {{"t1 = Temperature(Propane, P=1.96153451521e-06, v=8832188.72327)", 91.97654784L, 1e-10L},
       {"x1 = Quality(Propane, P=1.96153451521e-06, v=8832188.72327)", 0.999029502293L, 1e-10L},
       {"t2 = Temperature(Propane, u=-195.641128892, s=-1.38614688958)", 85.795305212L, 1e-9L},
       {"u2 = IntEnergy(Propane, T=Temperature(Propane, u=-195.641128892, s=-1.38614688958), "
        "P=Pressure(Propane, u=-195.641128892, s=-1.38614688958))",
        -195.641128892L, -5e-9L}});
  // Below the triple point's pressure: Ethylene's vapour at 280.6 K, which
  // (P, s) and (P, h) labelled a liquid, so that (u, s) refused it (213).
  ExpectRows(
      testing::kSI,
      {{"x3 = Quality(Ethylene, P=2.08059980832e-05, s=4.47258807946)", 100, -1e-12L},
       {"t4 = Temperature(Ethylene, u=-109.501663199, s=4.47258807946)", 280.560237429L, 1e-10L}});
}

// R134a's liquid 0.05 % above its line at 213 K by (u, s), which a wet
// state of quality 3E-9 meets as closely: its quality was the one of its
// volume, not of s, so that its own s missed the input by 2.6E-10 kJ/kg-K
// (213.236818502 K, x 3.4E-9). And a liquid 0.05 % above its line at 201 K,
// whose u and s tell its pressure only in their tenth digit: a liquid 13 kPa
// off (201.311032241 K) missed s by 4E-10 kJ/kg-K; the saturated end meets
// both. The answers typed back, in a run of their own (a call with the
// inputs of the last state answers it again), give the inputs.
TEST_F(HighAccuracyInverseSolve, WetStateBesideTheLiquidMeetsBothInputs) {
  ExpectRows(
      testing::kSI,
      {{"t1 = Temperature(R134a, u=-24.6843704452, s=-0.110491117119)", 213.236819119L, 1e-11L},
       {"x1 = Quality(R134a, u=-24.6843704452, s=-0.110491117119)", 6.06066597051e-13L, -1e-10L},
       {"t2 = Temperature(R134a, u=-39.1750909986, s=-0.180418277824)", 201.30847368L, 1e-11L},
       {"x2 = Quality(R134a, u=-39.1750909986, s=-0.180418277824)", 0, -1e-12L}});
  ExpectRows(
      testing::kSI,
      {{"s1 = Entropy(R134a, T=213.236819119, x=6.06066597051e-13)", -0.110491117119L, -2e-11L},
       {"u1 = IntEnergy(R134a, T=213.236819119, x=6.06066597051e-13)", -24.6843704452L, -2e-9L},
       {"s2 = Entropy(R134a, T=201.30847368, x=0)", -0.180418277824L, -2e-11L},
       {"u2 = IntEnergy(R134a, T=201.30847368, x=0)", -39.1750909986L, -2e-9L}});
}

// n-Hexane's wet state of quality 0.04 at 0.992 Tc: (P, v) and (h, s) met a
// liquid root 0.45-0.5 K above the line's temperature of the pressure,
// which (T, P) there does not give (210; a liquid whose (T, P) values were
// another state's).
TEST_F(HighAccuracyInverseSolve, WetStateNearTcNotALiquidBeyondTheLine) {
  ExpectRows(
      testing::kSI,
      {{"t1 = Temperature(n-Hexane, P=2860.5760183, v=0.00417147203341)", 503.842459461L, 1e-10L},
       {"x1 = Quality(n-Hexane, P=2860.5760183, v=0.00417147203341)", 0.0383922018492L, 1e-8L},
       {"t2 = Temperature(n-Hexane, h=622.396007203, s=1.51760477584)", 503.842459461L, 1e-10L},
       {"x2 = Quality(n-Hexane, h=622.396007203, s=1.51760477584)", 0.0383922018492L, 1e-7L}});
}

// R123's saturated liquid 5E-7 K above its lowest temperature: (v, x) met a
// liquid 0.13 K away to the search's 1E-7 m3/kg, a step towards its own
// overshooting the lowest temperature; (h, s) a liquid 1.1E-8 kPa above
// the line, which (T, P) calls no liquid.
TEST_F(HighAccuracyInverseSolve, SaturatedLiquidBesideTheLowestTemperature) {
  ExpectRows(testing::kSI,
             {{"t1 = Temperature(R123, v=0.000564669612563, x=0)", 166.000000458L, 1e-11L},
              {"t2 = Temperature(R123, h=98.8071186561, s=0.531080842433)", 166.000000458L, 1e-11L},
              {"x2 = Quality(R123, h=98.8071186561, s=0.531080842433)", 0, -1e-12L}});
}

// Water's densest liquid on the isobar of 0.8145 kPa by (P, v): its volume
// the isobar's least, its two temperatures a rounding apart or none (137).
TEST_F(HighAccuracyInverseSolve, DensestWaterFromItsPressureAndVolume) {
  ExpectRows(testing::kSI, {{"t1 = Temperature(Steam_IAPWS, P=0.814459226471, v=0.00100007487402)",
                             277.148234708L, 1e-6L},
                            {"v1 = Volume(Steam_IAPWS, T=Temperature(Steam_IAPWS, "
                             "P=0.814459226471, v=0.00100007487402), P=0.814459226471)",
                             0.00100007487402L, 1e-11L}});
}

// Hydrogen's saturated liquid at 0.98 Tc, whose line there is no
// coexistence of its equation: a volume a rounding below the end's was
// taken for a compressed liquid at the equation's pressure, 10 kPa above the
// line, its h 0.25 kJ/kg above the end's at some temperatures; (h, x) of a
// wet state 0.02 K above one of them met it.
TEST_F(HighAccuracyInverseSolve, SaturatedLiquidNearTcIsTheLinesEnd) {
  ExpectRows(testing::kSI, {{"h1 = Enthalpy(Hydrogen, T=32.5072, x=0)", 499.009972917L, -1e-8L},
                            {"t2 = Temperature(Hydrogen, h=560.453041211, x=0.439309903039)",
                             32.5271216914L, 1e-10L}});
}

}  // namespace
}  // namespace kyv
