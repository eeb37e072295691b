#include "solver/subprogram_calls.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "solver/block_partition.h"
#include "solver/evaluation.h"
#include "solver/evaluator.h"
#include "solver/first_pass.h"
#include "solver/newton.h"
#include "solver/ordered_lu.h"

namespace kyv {

namespace {

constexpr int16_t kOrderGiven = -1;

// The working data of the solve that a SUBPROGRAM call interrupts, one frame
// per depth of nested calls. Frames and their vectors are kept, so that the
// solves of a Newton iteration reuse their memory.
struct TSolveFrame {
  TBlockStructure Blocks;
  TNewtonState Newton;
  TFirstPassState FirstPass;
  bool SolutionConverged = false;
  bool FirstPassDone = false;
  TEquationRecord* LastErrorEquation = nullptr;
  // The unit's unknowns and equations as compiled, restored after its solve:
  // the first pass marks what it solved as fixed.
  std::vector<int16_t> UnknownOrder;
  std::vector<int16_t> Orders;
  std::vector<uint8_t> Solved;
  std::vector<int32_t> EquationBlocks;
};

struct TSubprogramWork {
  std::vector<std::unique_ptr<TSolveFrame>> Frames;
  std::size_t Depth = 0;
};

TSubprogramWork Work;

void SwapWorkingData(TSolveFrame& f) {
  std::swap(Blocks, f.Blocks);
  std::swap(Newton, f.Newton);
  std::swap(FirstPass, f.FirstPass);
  std::swap(Solver.SolutionConverged, f.SolutionConverged);
  std::swap(Solver.FirstPassDone, f.FirstPassDone);
  std::swap(Evaluator.LastErrorEquation, f.LastErrorEquation);
}

// Solves the current unit, the SUBPROGRAM, whose inputs hold the call's values.
void SolveWithInputsGiven(TProgramUnit& unit) {
  for (int32_t i = 0; i < unit.InputCount && i < static_cast<int32_t>(unit.Parameters.size());
       ++i) {
    const int32_t index = unit.Parameters[i];
    if (index < 1 || index > unit.VariableCount()) continue;
    RemoveFromVariableOrder(index);
    unit.Variable(index).Order = kOrderGiven;
  }
  RefreshLinkedGuesses(unit);
  if (Err.CalcErrorCode > 0) return;
  SolveSingleUnknownEquations(0);
  if (Err.CalcErrorCode > 0 || unit.UnknownCount() == 0) return;
  BlockProgramUnit();
  if (Err.CalcErrorCode > 0) return;
  SolveProgramUnit();
}

// Solves the unit while the working data of the interrupted solve waits in
// a frame; the unit's unknowns return to their compiled state afterwards.
void SolveUnitInFrame(TProgramUnit& unit) {
  if (Work.Depth >= Work.Frames.size() &&
      !WithMemoryGuard([] { Work.Frames.push_back(std::make_unique<TSolveFrame>()); }))
    return;
  TSolveFrame& f = *Work.Frames[Work.Depth];
  if (!WithMemoryGuard([&] {
        f.UnknownOrder.assign(unit.UnknownOrder.begin(), unit.UnknownOrder.end());
        f.Orders.resize(static_cast<std::size_t>(unit.VariableCount()));
        f.Solved.clear();
        f.EquationBlocks.clear();
        for (const TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get()) {
          f.Solved.push_back(e->SolvedAtCompile);
          f.EquationBlocks.push_back(e->Block);
        }
      }))
    return;
  for (int32_t i = 1; i <= unit.VariableCount(); ++i) f.Orders[i - 1] = unit.Variable(i).Order;

  ++Work.Depth;
  SwapWorkingData(f);
  SolveWithInputsGiven(unit);
  // The interrupted solve factorises its own blocks again.
  ForgetOrderedFactors();
  SwapWorkingData(f);
  --Work.Depth;

  unit.UnknownOrder.assign(f.UnknownOrder.begin(), f.UnknownOrder.end());
  for (int32_t i = 1; i <= unit.VariableCount(); ++i) unit.Variable(i).Order = f.Orders[i - 1];
  std::size_t i = 0;
  for (TEquationRecord* e = unit.FirstEquation.get(); e && i < f.Solved.size(); e = e->Next.get(), ++i) {
    e->SolvedAtCompile = f.Solved[i];
    e->Block = f.EquationBlocks[i];
  }
}

bool SameAsLastSolve(const TProgramUnit& unit, int32_t inputs) {
  const auto& saved = unit.SavedCallValues;
  if (saved.size() != unit.Parameters.size() ||
      unit.SavedCommonValues.size() != unit.CommonVariables.size())
    return false;
  for (int32_t i = 0; i < inputs; ++i)
    if (unit.Variable(unit.Parameters[i]).Value != saved[i]) return false;
  for (std::size_t i = 0; i < unit.CommonVariables.size(); ++i)
    if (unit.Variable(unit.CommonVariables[i]).Value != unit.SavedCommonValues[i]) return false;
  return true;
}

void SaveLastSolve(TProgramUnit& unit) {
  WithMemoryGuard([&] {
    unit.SavedCallValues.resize(unit.Parameters.size());
    unit.SavedCommonValues.resize(unit.CommonVariables.size());
  });
  if (unit.SavedCallValues.size() != unit.Parameters.size()) return;
  for (std::size_t i = 0; i < unit.Parameters.size(); ++i)
    unit.SavedCallValues[i] = unit.Variable(unit.Parameters[i]).Value;
  for (std::size_t i = 0; i < unit.CommonVariables.size(); ++i)
    unit.SavedCommonValues[i] = unit.Variable(unit.CommonVariables[i]).Value;
}

bool ValidParameters(const TProgramUnit& unit) {
  if (unit.InputCount < 0 || unit.OutputCount < 0 ||
      static_cast<std::size_t>(unit.InputCount + unit.OutputCount) != unit.Parameters.size())
    return false;
  for (int16_t index : unit.Parameters)
    if (index < 1 || index > unit.VariableCount()) return false;
  for (int16_t index : unit.CommonVariables)
    if (index < 1 || index > unit.VariableCount()) return false;
  return true;
}

}  // namespace

void RefreshLinkedGuesses(TProgramUnit& unit) {
  for (int16_t index : unit.UnknownOrder) {
    if (index < 1 || index > unit.VariableCount()) continue;
    TVariableRecord& v = unit.Variable(index);
    if (v.IsString) continue;
    auto linked = [&](int16_t source, Extended& field) {
      if (source < 1 || source > unit.VariableCount()) return false;
      field = unit.Variable(source).Value;
      return true;
    };
    linked(v.LowerSource, v.Lower);
    linked(v.UpperSource, v.Upper);
    if (linked(v.GuessSource, v.Guess)) v.Value = v.Guess;
  }
}

void RunSubprogramSolve(TEvaluation& ev, TProgramUnit& unit) {
  const int32_t n = unit.InputCount;
  if (!ValidParameters(unit) || !ev.Need(n + 1)) {
    if (Err.CalcErrorCode <= 0) SetError(kErrSyntaxInEquation);
    return;
  }
  const int32_t k = static_cast<int32_t>(std::lrint(ev.Re[ev.Depth]));
  if (k < 1 || k > unit.OutputCount) {
    SetError(kErrSyntaxInEquation);
    return;
  }
  const int32_t slot = ev.Depth - n;  // the first input's, which takes the value
  TProgramUnit* caller = Model.CurrentProgramUnit;
  Model.CurrentProgramUnit = &unit;
  for (int32_t i = 0; i < n; ++i) unit.Variable(unit.Parameters[i]).Value = ev.Re[slot + i];
  for (int16_t index : unit.CommonVariables) {
    TVariableRecord& v = unit.Variable(index);
    if (const TVariableRecord* source = MainVariable(v.CommonSource)) {
      v.Value = source->Value;
      v.Guess = source->Guess;
      v.Lower = source->Lower;
      v.Upper = source->Upper;
    }
  }
  const int32_t output = unit.Parameters[n + k - 1];
  if (SameAsLastSolve(unit, n)) {
    unit.Variable(output).Value = unit.SavedCallValues[n + k - 1];
  } else {
    SolveUnitInFrame(unit);
    if (Err.CalcErrorCode <= 0) SaveLastSolve(unit);
  }
  Model.CurrentProgramUnit = caller;
  if (Err.CalcErrorCode > 0) {
    ev.StopNow = true;
    return;
  }
  ev.SetRealResult(slot, unit.Variable(output).Value);
}

}  // namespace kyv
