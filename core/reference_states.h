// The "$REFERENCE fluid designation" directive: which zero of enthalpy and
// entropy a high-accuracy fluid reports. The option is held in the fluid
// table for the whole run; the directive list remembers which fluids the
// equations name, so that a compile can tell when an option changed after
// a fluid object was already made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyv {

enum TReferenceOption : uint8_t { kReferenceDFT = 0, kReferenceNBP, kReferenceASH, kReferenceIIR };

// Upper-case fluid name (at most 30 characters), the option its directive
// set, and whether the compile in progress has seen the directive yet (a
// flag rather than a sign, so that DFT, option 0, can wait too).
struct TReferenceDirective {
  std::string Name;
  int32_t Option = 0;
  bool Seen = true;
};
using TReferenceDirectiveList = std::vector<TReferenceDirective>;

struct TReferenceStates {
  TReferenceDirectiveList ReferenceDirectiveList;
  // A directive of the compile in progress added a fluid or changed its option.
  bool ReferencesChanged = false;
  // Set by the compile wrapper: a compile that changed an option stops
  // before solving, since it is thrown away and run again.
  bool RecompileOnChange = false;
  // Compiles run by the wrapper, so that a second pass can be seen.
  int64_t CompileRuns = 0;
};

extern TReferenceStates ReferenceStates;

// Whether the substance of a fluid-table index is served by a high-accuracy
// fluid type, and so has a reference state to choose: the substance types
// install the test (the table lists some of those fluids' other names, such
// as "R744", as real fluids); without it, the table's kind decides.
using THighAccuracySubstanceTest = bool (*)(int32_t fluidIndex);
extern THighAccuracySubstanceTest HighAccuracySubstanceHook;
bool IsHighAccuracySubstance(int32_t fluidIndex);

// The directive text without "$", upper-cased: "REFERENCE R134A IIR". Sets
// the fluid's option at once; errors 673, 29, 671 and 672 stop the compile.
void HandleReferenceDirective(const std::string& text);

// Every option back to DFT and the list empty, as at start-up (the
// options otherwise last until the program ends).
void ResetReferenceStates();

}  // namespace kyv
