#include "compiler/reusable_equations.h"

#include <deque>
#include <string>
#include <unordered_map>

#include "model/compile_state.h"

namespace kyv {

namespace {

struct TReusableIndex {
  bool Active = false;
  // Records by text, in chain order.
  std::unordered_map<std::string, std::deque<TEquationRecord*>> ByText;
  // The link that owns each record: the chain's head or the Next of the
  // record before it.
  std::unordered_map<TEquationRecord*, EquationPtr*> OwnerLink;
};

TReusableIndex Index;

}  // namespace

void IndexReusableEquations() {
  ForgetReusableIndex();
  std::size_t count = 0;
  for (const TEquationRecord* e = Compile.ReusableEquations.get(); e; e = e->Next.get()) ++count;
  Index.ByText.reserve(count);
  Index.OwnerLink.reserve(count);
  for (EquationPtr* link = &Compile.ReusableEquations; *link; link = &(*link)->Next) {
    TEquationRecord* record = link->get();
    Index.ByText[record->Text].push_back(record);
    Index.OwnerLink[record] = link;
  }
  Index.Active = true;
}

void ForgetReusableIndex() {
  Index.ByText.clear();
  Index.OwnerLink.clear();
  Index.Active = false;
}

bool ReusableIndexActive() { return Index.Active; }

EquationPtr TakeIndexedReusable(std::string_view text, bool (*usable)(const TEquationRecord&)) {
  // A first compile has nothing to take: no key is made for the look-up.
  if (Index.ByText.empty()) return nullptr;
  auto found = Index.ByText.find(std::string(text));
  if (found == Index.ByText.end()) return nullptr;
  auto& candidates = found->second;
  for (auto it = candidates.begin(); it != candidates.end(); ++it) {
    TEquationRecord* record = *it;
    if (!usable(*record)) continue;
    candidates.erase(it);
    EquationPtr* link = Index.OwnerLink[record];
    Index.OwnerLink.erase(record);
    EquationPtr taken = std::move(*link);
    *link = std::move(taken->Next);
    // The record after it now hangs on the link the taken one had.
    if (*link) Index.OwnerLink[link->get()] = link;
    return taken;
  }
  return nullptr;
}

}  // namespace kyv
