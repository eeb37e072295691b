// The Martin-Hou fluid types: the built-in refrigerants and real fluids and
// the fluids of ".MHE" files. They share every operation and differ only in
// the constants their constructors store; the blends carry their own
// transport correlations.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "substances/basic/core/substance_context.h"
#include "substances/basic/substance.h"
#include "substances/realfluids/martinhou/martin_hou_state.h"

namespace kyv {

// The constants of one built-in type.
struct TMartinHouTypeRecord {
  int32_t FluidNumber;
  Extended MolWeight;
  bool GlideFlag;
  Extended PlotTMin, PlotTMax, PlotPMin, MaxPressure;  // -999: none
  Extended SurfTensionTMin, SurfTensionTMax, SurfTensionCoef, SurfTensionExp;
};

class TMartinHouFluid : public TMartinHouStateFamily {
 public:
  explicit TMartinHouFluid(const TMartinHouTypeRecord& record);

  Extended DerivedProperty(TDerivedId id, TPropertyInputs& in) override;
  Extended ConstantProperty(TConstantId id) override;
  void PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values, int32_t& pointCount,
                 std::vector<Extended>& x, std::vector<Extended>& y) override;
  // The viscosity or conductivity of the inputs' single-phase state, once
  // the fluid's refusal is past: the corresponding-states correlations, or
  // a type's own.
  virtual Extended Transport(bool viscosity, TPropertyInputs& in);

  bool GlideFlag = false;
  int32_t FluidNumber = 0;
  Extended MolWeight = 0;
  Extended PlotTMin = -999, PlotTMax = -999, PlotPMin = -999, MaxPressure = -999;
  TMartinHouCoefficients* Coefficients = nullptr;
  Extended SurfTensionTMin = -999, SurfTensionTMax = -999, SurfTensionCoef = -999,
           SurfTensionExp = -999;
  // The volume (ft3/lbm) below which the fluid's isotherms run on the
  // equation's continuation; 0 where the equation holds at every volume.
  Extended DenseCut = 0;
  // The highest pressure (psia) the fluid's equation holds to; 0: 4 Pc.
  Extended PressureTop = 0;

 protected:
  TMartinHouFluid() = default;
  // True, with the refusal pending, for a fluid whose equation of state is
  // not available (a set without coefficients, or a file that could not be
  // read): every operation answers with it.
  bool Refused(const char* function) const;
  void MakeCurrent() const;
  TMartinHouCall CallRecord(bool checkOnly) const;
  void SolveInputs(int32_t outputCode, bool checkOnly, TPropertyInputs& in) const;
  int32_t DerivedOutputCode() const;
  // A getter's call: the object's refusal, else its fluid made current.
  bool BeginStateCall(const char* function) override;
  // Solves the state and refuses a two-phase one with message 214.
  bool SolveSinglePhase(const char* function, int32_t context, TPropertyInputs& in, Extended& x);
  bool RefuseTwoPhase(const char* function, Extended x, int32_t context) const;
  // At compile time: checks the input combination and answers true.
  bool CheckInputsOnly(TPropertyInputs& in) const;

  // Set while CalcCv steps a liquid along its volume.
  bool LiquidCvStep = false;
  bool FluidCvStep = false;
  bool CvNeighbour = false;
  // A set without an equation of state: message 215 for every operation.
  bool NoEquation = false;
  // The read error of a file fluid, given again by every operation.
  int32_t FailedCode = 0;
  std::array<std::string, 2> FailedArgs;

 private:
  // The other derived properties, for AnswerDerivedProperty (martin_hou_fluid.cpp).
  struct TProperties;
  // The plot curves of a fluid whose state can be solved.
  void PlotLines(int32_t kind, int32_t& valueCount, TPlotValueList& values, int32_t& pointCount,
                 std::vector<Extended>& x, std::vector<Extended>& y);
};

// A zeotropic blend with its own density-polynomial transport correlations.
struct TMartinHouBlendRecord {
  Extended CondRefDensity;
  std::array<Extended, 3> ViscDilute;
  std::array<Extended, 6> ViscDense;
  std::array<Extended, 2> CondDilute;
  std::array<Extended, 4> CondDense;
};

class TMartinHouBlend : public TMartinHouFluid {
 public:
  TMartinHouBlend(const TMartinHouTypeRecord& record, const TMartinHouBlendRecord& blend);

  Extended CondRefDensity = 0;
  std::array<Extended, 3> ViscDilute{};
  std::array<Extended, 6> ViscDense{};
  std::array<Extended, 2> CondDilute{};
  std::array<Extended, 4> CondDense{};

 protected:
  Extended Transport(bool viscosity, TPropertyInputs& in) override;
};

// The fluid of a ".MHE" file registered in the fluid table.
class TUserMartinHouFluid : public TMartinHouFluid {
 public:
  explicit TUserMartinHouFluid(int32_t fluidIndex);
  bool ReadFailed() const { return FailedCode != 0; }
};

// Reads a ".MHE" file into the block of `fluidNumber` (or reuses the block
// read before from the same path). False, with message 355 or 336 pending
// and no block kept, when it cannot.
bool ReadMartinHouFile(const std::string& fileName, int32_t fluidNumber, Extended& molWeight,
                       bool& glideFlag);

// The factory's constructors: the built-in type of a fluid-table index, and
// the type of a user file.
TSubstance* MakeMartinHouFluid(int32_t fluidIndex);
TSubstance* MakeUserMartinHouFluid(int32_t fluidIndex);
void FreeMartinHouFluid(TSubstance* object);
// The fluid-table indices of the built-in types.
const int32_t* MartinHouFluidIndices(int32_t& count);

}  // namespace kyv
