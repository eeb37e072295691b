// The operation of a substance object that answers each property opcode and
// sub-code: read by the compiler's check call and by the evaluator, so that
// the two cannot disagree on which operation a function name calls.
#pragma once

#include <array>
#include <cstdint>

#include "core/opcodes.h"
#include "substances/basic/substance.h"

namespace kyv {

using TStateMethod = Extended (TSubstance::*)(TPropertyInputs&);
using TConstantMethod = Extended (TSubstance::*)();

struct TPropertyMethod {
  TStateMethod OfState = nullptr;      // a property of the state the inputs fix
  TConstantMethod Constant = nullptr;  // a constant of the substance
  bool Reciprocal = false;             // the value is one over the operation's
};

struct TPropertyMethodRow {
  int32_t Opcode;
  int32_t SubCode;  // 0 for an opcode without sub-codes
  TPropertyMethod Method;
};

inline constexpr TPropertyMethodRow kPropertyMethodRows[] = {
    {op::kTemperature, 0, {&TSubstance::Temperature}},
    {op::kPressure, 0, {&TSubstance::Pressure}},
    {op::kEnthalpy, 0, {&TSubstance::Enthalpy}},
    {op::kIntEnergy, 0, {&TSubstance::IntEnergy}},
    {op::kEntropy, 0, {&TSubstance::Entropy}},
    {op::kVolume, 0, {&TSubstance::Volume}},
    {op::kQuality, 0, {&TSubstance::Quality}},
    {op::kWetBulb, 0, {&TSubstance::WetBulb}},
    {op::kDewPoint, 0, {&TSubstance::DewPoint}},
    {op::kHumRat, 0, {&TSubstance::HumRat}},
    {op::kRelHum, 0, {&TSubstance::RelHum}},
    {op::kDensity, 0, {&TSubstance::Volume, nullptr, true}},
    {op::kTransportProperty, op::sub::kSpecHeat, {&TSubstance::SpecHeat}},
    {op::kTransportProperty, op::sub::kViscosity, {&TSubstance::Viscosity}},
    {op::kTransportProperty, op::sub::kConductivity, {&TSubstance::Conductivity}},
    {op::kTransportProperty, op::sub::kPrandtl, {&TSubstance::Prandtl}},
    {op::kTransportProperty, op::sub::kSoundSpeed, {&TSubstance::SoundSpeed}},
    {op::kTransportProperty, op::sub::kSurfaceTension, {&TSubstance::SurfaceTension}},
    {op::kTransportProperty, op::sub::kVolExpCoef, {&TSubstance::VolExpCoef}},
    {op::kTransportProperty, op::sub::kCp, {&TSubstance::SpecHeat}},
    {op::kTransportProperty, op::sub::kCv, {&TSubstance::Cv}},
    {op::kTransportProperty, op::sub::kFugacity, {&TSubstance::Fugacity}},
    {op::kSubstanceConstant, op::sub::kMolarMass, {nullptr, &TSubstance::MolarMass}},
    {op::kSubstanceConstant, op::sub::kTCrit, {nullptr, &TSubstance::TCrit}},
    {op::kSubstanceConstant, op::sub::kPCrit, {nullptr, &TSubstance::PCrit}},
    {op::kSubstanceConstant, op::sub::kVCrit, {nullptr, &TSubstance::VCrit}},
    {op::kSubstanceConstant, op::sub::kIsIdealGas, {nullptr, &TSubstance::IsIdealGas}},
    {op::kSubstanceConstant, op::sub::kAcentricFactor, {nullptr, &TSubstance::AcentricFactor}},
};

namespace property_method_index {

inline constexpr int32_t kSubCodes = op::sub::kFugacity + 1;
inline constexpr int32_t kOpcodes = op::kDensity - op::kTemperature + 1;

// The rows spread by opcode and sub-code, so that the evaluator finds its
// operation by an index rather than a search.
inline constexpr auto kByCode = [] {
  std::array<TPropertyMethod, kOpcodes * kSubCodes> index{};
  for (const TPropertyMethodRow& row : kPropertyMethodRows)
    index[(row.Opcode - op::kTemperature) * kSubCodes + row.SubCode] = row.Method;
  return index;
}();

}  // namespace property_method_index

// The operation of a property opcode with its sub-code; none (both members
// null) for a pair outside the table.
constexpr TPropertyMethod PropertyMethod(int32_t opcode, int32_t subCode) {
  using namespace property_method_index;
  if (opcode < op::kTemperature || opcode > op::kDensity || subCode < 0 || subCode >= kSubCodes)
    return {};
  return kByCode[(opcode - op::kTemperature) * kSubCodes + subCode];
}

// Calls the operation of the opcode and sub-code on the object; false, and
// no call, when the table has none.
inline bool CallPropertyMethod(TSubstance& object, int32_t opcode, int32_t subCode,
                               TPropertyInputs& inputs, Extended& value) {
  const TPropertyMethod method = PropertyMethod(opcode, subCode);
  if ((method.OfState || method.Constant) && object.RefusesCall(opcode, subCode)) {
    value = -999;
    return true;
  }
  if (method.OfState) {
    value = (object.*method.OfState)(inputs);
    if (method.Reciprocal) value = 1 / value;
    return true;
  }
  if (method.Constant) {
    value = (object.*method.Constant)();
    return true;
  }
  return false;
}

}  // namespace kyv
