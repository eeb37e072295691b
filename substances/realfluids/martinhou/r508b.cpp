// R508B (set 25): its coefficients and its own transport properties.

#include "substances/realfluids/martinhou/r508b.h"

#include <utility>

#include "core/errors.h"
#include "core/message_ids.h"
#include "substances/realfluids/martinhou/martin_hou_equations.h"

namespace kyv {

namespace {

constexpr int32_t kContextR508B = 410;

// English units, by block index; the rest of the 98 values is 0.
constexpr std::pair<int, double> kSet25[] = {
    {1, 36.6},           {2, -6.113393},      {3, 288.622},         {4, -349.5351},
    {5, 172.5264},       {8, -3932.9},        {9, 16.911},          {10, -0.0095473},
    {11, -0.2219},       {12, 7.4016e-06},    {14, 0.1125},         {15, 0.006902818},
    {16, -3.66943},      {17, 0.002748802},   {18, -102.3718},      {19, 0.1158351},
    {20, -0.0001216578}, {21, 4.850357},      {22, -0.00230664},    {23, 3.395114e-06},
    {24, -0.3030296},    {25, 2.664271e-05},  {26, -5.070538e-08},  {27, 0.005842093},
    {31, 6.25},          {34, 0.01705847},    {35, 0.000337821},    {36, -1.49644e-07},
    {37, 2.364786e-11},  {39, 19.232},        {40, -0.0693992},     {41, 569.4},
    {42, 516.86},        {43, 0.0277},        {45, 7},              {48, -6325.9},
    {49, 42.347},        {50, -0.078612},     {51, -7.1101},        {52, 6.3101e-05},
    {55, 1},             {56, 0.5735279},     {57, 55.6971473},     {58, 116.503868},
    {59, -29.7894815},   {60, -291.860363},   {61, -362.590816},    {66, 3},
    {67, 170},           {68, 375},           {70, 49600},          {71, -9.48},
    {73, 170},           {74, 283},           {75, 110},            {76, -2.11},
    {77, 0.00492},       {78, -0.000152},     {82, 3},              {83, 190},
    {84, 375},           {85, 0.0115},        {86, 5.842e-05},      {87, 1.15e-10},
    {89, 170},           {90, 283},           {91, 0.0584},         {92, -0.000547},
    {93, -1.38e-07}};

constexpr TMartinHouTypeRecord kR508BRecord{25,     95.39, false, 339.67,     609.67, 2,
                                            800,    150,   287.144444, 0.04927, 1.235};

}  // namespace

void SetRefrigerantCoefficients25(TMartinHouCoefficients& block) {
  for (const auto& [index, value] : kSet25) block.Values[index] = value;
}

// Set 25's isotherms above Tc turn over below about 1.19 vc (from 1.12 Tc
// up) and its pressure falls with T below about 1.01 vc: from 1.28 vc down
// they run on the equation's continuation. Every isotherm from Tc to 2 Tc
// still falls with v there (its slope at least 0.53 Pc/vc), and the
// continuation's pressure rises with T at every volume up to 4 Pc; with a
// cut at 1.25 vc it would fall with T near 4 Pc.
constexpr Extended kDenseCutOfVc = 1.28L;

// How far the continuation holds: from 1.1 Tc up, Z = Pv/RT stays within
// 4.8 % of R13's and R14's at the same reduced state (their mean) up to
// 2.2 Pc, its worst at 1.175 Tc; above it the continuation is too soft
// where the equation's isotherm flattens towards its turn (1.3 Tc: -16 %
// at 3 Pc, -26 % at 4 Pc; 1.6 Tc: -14 % at 4 Pc), and the volume fell
// short of the blend's by 10 to 25 % at 12 to 15 MPa. The range stops
// there rather than answer such states.
constexpr Extended kPressureTopOfPc = 2.2L;

TR508B::TR508B() : TMartinHouFluid(kR508BRecord) {
  DenseCut = kDenseCutOfVc * Coefficients->Values[mhVc];
  PressureTop = kPressureTopOfPc * Coefficients->Values[mhPc];
}

Extended TR508B::Transport(bool viscosity, TPropertyInputs&) {
  SetError(kErrNoData, viscosity ? "Viscosity" : "Conductivity");
  Err.CalcErrorContext = kContextR508B;
  return -999;
}

TSubstance* CreateRefrigerant76() { return new TR508B; }

TSubstance* MakeR508B(int32_t) { return CreateRefrigerant76(); }

}  // namespace kyv
