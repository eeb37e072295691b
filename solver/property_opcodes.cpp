// The property opcodes of the interpreter, served by the equation's substance
// objects.

#include "solver/property_opcodes.h"

#include <cmath>

#include "compiler/substance_factory.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/property_units.h"
#include "core/string_values.h"
#include "model/equation_record.h"
#include "solver/evaluation.h"
#include "solver/evaluator.h"
#include "substances/basic/property_methods.h"
#include "substances/basic/substance.h"

namespace kyv {

namespace {

constexpr int32_t kHelpPropertyFunctions = 129;
constexpr int32_t kMoistAirIndex = 2;
constexpr int32_t kFirstMoistAirInput = 11;

int64_t StringIndexOf(Extended identifier) {
  if (!(std::fabs(identifier) < 1e15L)) return -1;
  return std::llround(identifier);
}

// The call record a property call with this opcode uses: the current one of
// the evaluation, else the first of the chain that serves the opcode.
TPropertyCall* CallFor(TEvaluation& ev, int32_t opcode) {
  const std::size_t current = ev.NextSubstance++;
  auto& chain = ev.Equation.Substances;
  if (current < chain.size() && chain[current].Object && chain[current].PropertyOpcode == opcode)
    return &chain[current];
  for (auto& call : chain)
    if (call.Object && call.PropertyOpcode == opcode) return &call;
  return nullptr;
}

// Binds the call anew when the substance's name (a string variable's value)
// differs from the one its object was made for; substance names are found
// without regard to case, so a name differing only in case keeps the object.
bool Rebind(TPropertyCall& call, Extended identifier) {
  const int64_t index = StringIndexOf(identifier);
  if (index == call.FluidNameIndex) return true;
  if (call.FluidNameIndex > 0 && StringCaseClass(index) == StringCaseClass(call.FluidNameIndex)) {
    call.FluidNameIndex = static_cast<int32_t>(index);
    return true;
  }
  ResolveDeferredFluid(static_cast<int32_t>(index), call);
  return Err.CalcErrorCode <= 0;
}

// The moist-air indicators (B, D, W, R) are moist air's alone. A literal
// name is checked when compiled; a name held in a string is known only now,
// and no other family may read such an input.
bool RefuseMoistAirInputs(const TPropertyCall& call, int32_t n) {
  if (call.Object->FluidIndex == kMoistAirIndex) return false;
  for (int32_t i = 0; i < n; ++i)
    if (call.InputCodes[i] >= kFirstMoistAirInput) {
      SetError(kErrPropertyIndicator);
      Err.CalcErrorContext = kHelpPropertyFunctions;
      return true;
    }
  return false;
}

int32_t SubCode(Extended v) {
  return v >= 0 && v < 1000 ? static_cast<int32_t>(std::lround(v)) : -1;
}

}  // namespace

void RunPropertyOpcode(TEvaluation& ev, int32_t opcode) {
  // The successor of the current object serves the next call, whichever
  // object this one takes.
  TPropertyCall* call = CallFor(ev, opcode);
  if (!call) {
    ev.StopWith(kErrNestedProperty);
    return;
  }
  PropertyUnits.PropertyUnitConversion = true;

  if (opcode == op::kSubstanceConstant) {
    if (!ev.Need(2)) return;
    if (!Rebind(*call, ev.Re[ev.Depth])) return;
    const int32_t slot = ev.Depth - 1;
    TPropertyInputs none{0, 0, 0};
    Extended value = 0;
    const bool done =
        CallPropertyMethod(BindCall(*call), opcode, SubCode(ev.Re[slot]), none, value);
    if (Err.CalcErrorCode > 0) return;
    ev.SetRealResult(slot, done ? value : ev.Re[slot]);
    return;
  }

  Evaluator.UnitDependentCall = true;
  const int32_t n = call->InputCount;
  const bool withSubCode = opcode == op::kTransportProperty;
  if (n < 0 || n > 3 || !ev.Need(n + 1 + (withSubCode ? 1 : 0))) {
    if (Err.CalcErrorCode <= 0) SetError(kErrSyntaxOperator);
    return;
  }
  if (!Rebind(*call, ev.Re[ev.Depth])) return;
  if (RefuseMoistAirInputs(*call, n)) return;
  TSubstance& object = BindCall(*call);
  TPropertyInputs inputs{0, 0, 0};
  const int32_t first = ev.Depth - n;  // the first input's slot
  for (int32_t i = 0; i < n; ++i) inputs[i] = ev.Re[first + i];
  const int32_t slot = withSubCode ? first - 1 : first;
  const int32_t sub = withSubCode ? SubCode(ev.Re[slot]) : 0;
  Extended value = 0;
  const bool done = CallPropertyMethod(object, opcode, sub, inputs, value);
  // What the family left of the inputs stays the call's, as it did when
  // each call had an object of its own.
  call->InputCount = object.InputCount;
  call->InputCodes = object.InputCodes;
  if (Err.CalcErrorCode > 0) return;
  // A sub-code outside the table leaves the slot as it was.
  ev.SetRealResult(slot, done ? value : ev.Re[slot]);
}

}  // namespace kyv
