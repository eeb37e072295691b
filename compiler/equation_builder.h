// Building equation records while compiling: the record of each statement,
// its code and constant pools, its call records and the names it is bound to.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/equation_record.h"

namespace kyv {

// Creates the record for an equation text and makes it CurrentEquation,
// taking over a record of ReusableEquations with the same text when one is
// still valid. Returns true when a record was taken over. On an allocation
// failure (message 75) CurrentEquation is null and nothing is linked.
bool NewEquationRecord(std::string_view text, int32_t sourceLine);

// Append to CurrentEquation; an allocation failure reports message 75 and
// appends nothing.
void AppendCode(int32_t code);
void AddNumericConstant(Extended value);    // the value and code -1
void StoreNumericConstant(Extended value);  // the value only
void AddStringConstant(int32_t index);      // the index and code -5

// Appends the code of a named constant (-7 and its index) and binds the
// index to the constant's name, so that a record whose constant moved in the
// list is compiled again.
void AddNamedConstant(std::string_view upperName, int32_t index);

// Records on CurrentEquation that `code` came from looking up `key`.
void BindContextCode(TContextKind kind, std::string_view key, int32_t code);

// Records on CurrentEquation that its code took a value another equation
// fixed while compiling: a variable of the current unit (FixedVariable) or a
// local of the routine compiled (FixedLocal), whether it was fixed, the value
// read and, when `readsText`, the text of the string that value indexes. A
// later compile takes the record over only while the same read gives the same.
void BindFixedValue(TContextKind kind, std::string_view name, bool fixed, Extended value,
                    bool readsText = false);

// Whether every bound code and value is still what its name gives today.
bool ContextBindingsHold(const TEquationRecord& equation);

// A new call record with the name (cut to 30) and number, put at the front of `chain`.
TFunctionCallRecord* NewCallRecord(int32_t routineNumber, std::string_view name, CallChain& chain);
// Append a call record to CurrentEquation's chains (message 229 without one).
void AppendToCalls(CallRecordPtr record);
void AppendToArgLists(CallRecordPtr record);
// Moves the first pending call to the end of Calls and appends code 208.
void AttachPendingCall();
// Appends one code to a call record: 0 or more opens an argument, a
// negative code is a further element of the current one.
void AppendCallCode(TFunctionCallRecord& record, int32_t code);

}  // namespace kyv
