// Finding a record of the last compile by its text in constant time. Records
// are taken over while the text is read, often in another order than they
// were made, or not at all; a scan of the reusable chain for every statement
// would make a compile of n changed statements cost n squared.
#pragma once

#include <memory>
#include <string_view>

#include "model/equation_record.h"

namespace kyv {

// Indexes Compile.ReusableEquations as it stands; the compile driver calls
// it once the chain is set up.
void IndexReusableEquations();
// Drops the index; the chain is then searched from its head again.
void ForgetReusableIndex();
bool ReusableIndexActive();

// A body compiled inside the main program's compile (a routine, a module,
// a library) sets the main index aside with the main chain and hands both
// back when it ends; the chain set aside must stay as it was meanwhile.
struct TReusableIndex;
struct TReusableIndexDeleter {
  void operator()(TReusableIndex* index) const;
};
using TSetAsideIndex = std::unique_ptr<TReusableIndex, TReusableIndexDeleter>;
TSetAsideIndex SetReusableIndexAside();
// Reinstates an index set aside; an empty one leaves no index.
void RestoreReusableIndex(TSetAsideIndex aside);

// Takes the first record of the chain with this text that `usable` accepts
// off the chain, keeping the rest of the chain and the index intact.
EquationPtr TakeIndexedReusable(std::string_view text, bool (*usable)(const TEquationRecord&));

}  // namespace kyv
