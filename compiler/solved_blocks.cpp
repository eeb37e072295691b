// Keeps and gives back the solve's blocks and residuals of the equations
// around a check-only compile; used by the Check Units command.

#include "compiler/solved_blocks.h"

#include "model/equation_record.h"
#include "model/program_units.h"

namespace kyv {

// The result holds copies of the texts and numbers rather than pointers to the equation records,
// so it stays usable once a compile has replaced those records.
TSolvedBlocks KeepSolvedBlocks() {
  TSolvedBlocks kept;
  for (const auto& unit : Model.ProgramUnitList) {
    // A null unit still gets an empty entry, so that index k means the same unit here and in
    // RestoreSolvedBlocks.
    kept.emplace_back();
    if (!unit) continue;
    kept.back().Name = unit->Name;
    for (const TEquationRecord* e = unit->FirstEquation.get(); e; e = e->Next.get())
      kept.back().Equations.push_back({e->Text, e->Block, e->Residual, e->RelResidual, e->Scale,
                                       e->SideAtZero, e->ZeroSideSize});
  }
  return kept;
}

void RestoreSolvedBlocks(const TSolvedBlocks& kept) {
  const auto& units = Model.ProgramUnitList;
  for (std::size_t k = 0; k < units.size() && k < kept.size(); ++k) {
    TProgramUnit* unit = units[k].get();
    if (!unit || unit->Name != kept[k].Name) continue;
    const std::vector<TSolvedEquation>& was = kept[k].Equations;
    std::size_t n = 0;
    bool same = true;
    for (const TEquationRecord* e = unit->FirstEquation.get(); e && same; e = e->Next.get(), ++n)
      same = n < was.size() && e->Text == was[n].Text;
    // With 3 kept equations, a fourth one now clears `same`, while only 2 now leave `same` true
    // but n at 2, so both tests are needed.
    if (!same || n != was.size()) continue;
    // Writing starts only after the whole unit has matched, so no unit mixes kept and new values
    // and was[n] stays in range.
    n = 0;
    for (TEquationRecord* e = unit->FirstEquation.get(); e; e = e->Next.get(), ++n) {
      e->Block = was[n].Block;
      e->Residual = was[n].Residual;
      e->RelResidual = was[n].RelResidual;
      e->Scale = was[n].Scale;
      e->SideAtZero = was[n].SideAtZero;
      e->ZeroSideSize = was[n].ZeroSideSize;
    }
  }
}

}  // namespace kyv
