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

// What answers a row: a getter of the state the inputs fix (T .. x), or the
// family's hook for a derived property or a constant, with the id it is
// asked for.
enum class TPropertyKind : uint8_t { None, State, Derived, Constant };

struct TPropertyMethod {
  TPropertyKind Kind = TPropertyKind::None;
  TStateMethod OfState = nullptr;
  TDerivedId Derived{};
  TConstantId Constant{};
  bool Reciprocal = false;  // the value is one over the operation's
};

constexpr TPropertyMethod StateRow(TStateMethod method, bool reciprocal = false) {
  return {TPropertyKind::State, method, {}, {}, reciprocal};
}
constexpr TPropertyMethod DerivedRow(TDerivedId id) {
  return {TPropertyKind::Derived, nullptr, id};
}
constexpr TPropertyMethod ConstantRow(TConstantId id) {
  return {TPropertyKind::Constant, nullptr, {}, id};
}

struct TPropertyMethodRow {
  int32_t Opcode;
  int32_t SubCode;  // 0 for an opcode without sub-codes
  TPropertyMethod Method;
};

inline constexpr TPropertyMethodRow kPropertyMethodRows[] = {
    {op::kTemperature, 0, StateRow(&TSubstance::Temperature)},
    {op::kPressure, 0, StateRow(&TSubstance::Pressure)},
    {op::kEnthalpy, 0, StateRow(&TSubstance::Enthalpy)},
    {op::kIntEnergy, 0, StateRow(&TSubstance::IntEnergy)},
    {op::kEntropy, 0, StateRow(&TSubstance::Entropy)},
    {op::kVolume, 0, StateRow(&TSubstance::Volume)},
    {op::kQuality, 0, StateRow(&TSubstance::Quality)},
    {op::kWetBulb, 0, DerivedRow(TDerivedId::WetBulb)},
    {op::kDewPoint, 0, DerivedRow(TDerivedId::DewPoint)},
    {op::kHumRat, 0, DerivedRow(TDerivedId::HumRat)},
    {op::kRelHum, 0, DerivedRow(TDerivedId::RelHum)},
    {op::kDensity, 0, StateRow(&TSubstance::Volume, true)},
    {op::kTransportProperty, op::sub::kSpecHeat, DerivedRow(TDerivedId::SpecHeat)},
    {op::kTransportProperty, op::sub::kViscosity, DerivedRow(TDerivedId::Viscosity)},
    {op::kTransportProperty, op::sub::kConductivity, DerivedRow(TDerivedId::Conductivity)},
    {op::kTransportProperty, op::sub::kPrandtl, DerivedRow(TDerivedId::Prandtl)},
    {op::kTransportProperty, op::sub::kSoundSpeed, DerivedRow(TDerivedId::SoundSpeed)},
    {op::kTransportProperty, op::sub::kSurfaceTension, DerivedRow(TDerivedId::SurfaceTension)},
    {op::kTransportProperty, op::sub::kVolExpCoef, DerivedRow(TDerivedId::VolExpCoef)},
    {op::kTransportProperty, op::sub::kCp, DerivedRow(TDerivedId::SpecHeat)},
    {op::kTransportProperty, op::sub::kCv, DerivedRow(TDerivedId::Cv)},
    {op::kTransportProperty, op::sub::kFugacity, DerivedRow(TDerivedId::Fugacity)},
    {op::kSubstanceConstant, op::sub::kMolarMass, ConstantRow(TConstantId::MolarMass)},
    {op::kSubstanceConstant, op::sub::kTCrit, ConstantRow(TConstantId::TCrit)},
    {op::kSubstanceConstant, op::sub::kPCrit, ConstantRow(TConstantId::PCrit)},
    {op::kSubstanceConstant, op::sub::kVCrit, ConstantRow(TConstantId::VCrit)},
    {op::kSubstanceConstant, op::sub::kIsIdealGas, ConstantRow(TConstantId::IsIdealGas)},
    {op::kSubstanceConstant, op::sub::kAcentricFactor, ConstantRow(TConstantId::AcentricFactor)},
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

// The operation of a property opcode with its sub-code; none for a pair
// outside the table.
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
  if (method.Kind == TPropertyKind::None) return false;
  if (object.RefusesCall(opcode, subCode)) {
    value = -999;
    return true;
  }
  switch (method.Kind) {
    case TPropertyKind::State:
      value = (object.*method.OfState)(inputs);
      if (method.Reciprocal) value = 1 / value;
      break;
    case TPropertyKind::Derived:
      value = object.DerivedProperty(method.Derived, inputs);
      break;
    default:
      value = object.ConstantProperty(method.Constant);
      break;
  }
  return true;
}

}  // namespace kyv
