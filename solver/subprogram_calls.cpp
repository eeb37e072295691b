// SUBPROGRAM calls at run time: the unit solved on its own for the call's
// inputs while the calling solve keeps its working data.

#include "solver/subprogram_calls.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compiler/lookup_sources.h"
#include "core/char_conventions.h"
#include "core/error_place.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/text_helpers.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "model/warnings.h"
#include "solver/block_partition.h"
#include "solver/evaluation.h"
#include "solver/evaluator.h"
#include "solver/first_pass.h"
#include "solver/lookup_calls.h"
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

Extended MainValue(int16_t index) {
  const TVariableRecord* v = MainVariable(index);
  return v ? v->Value : EmptyValue;
}

bool SameAsLastSolve(TProgramUnit& unit, int32_t inputs) {
  const std::vector<int16_t>& reads = UnitGlobalReads(unit);
  if (unit.ReadsTableRun || unit.DrawsRandom) return false;
  if (unit.ReadsTables &&
      (unit.SavedTableChanges != Routines.TableChanges || LookupFileChangedOnDisk()))
    return false;
  const auto& saved = unit.SavedCallValues;
  if (saved.size() != unit.Parameters.size()) return false;
  for (int32_t i = 0; i < inputs; ++i)
    if (unit.Variable(unit.Parameters[i]).Value != saved[i]) return false;
  return MainValuesUnchanged(reads, unit.SavedCommonValues);
}

// `tableChanges`: the count before the solve, which may itself have changed cells.
void SaveLastSolve(TProgramUnit& unit, uint64_t tableChanges) {
  WithMemoryGuard([&] { unit.SavedCallValues.resize(unit.Parameters.size()); });
  if (unit.SavedCallValues.size() != unit.Parameters.size()) return;
  for (std::size_t i = 0; i < unit.Parameters.size(); ++i)
    unit.SavedCallValues[i] = unit.Variable(unit.Parameters[i]).Value;
  SaveMainValues(UnitGlobalReads(unit), unit.SavedCommonValues);
  unit.SavedTableChanges = tableChanges;
}

// The opcodes that read cells of a Lookup or Parametric table or of a
// lookup file.
bool ReadsTableCells(int32_t code) {
  switch (code) {
    case op::kInterpolate:
    case op::kInterpolate2D:
    case op::kLookup:
    case op::kLookupCol:
    case op::kLookupRow:
    case op::kTableValue:
      return true;
    default:
      return false;
  }
}

// A statement that draws from RANDOM, a built-in name no routine may take:
// its text names it as a call.
bool DrawsRandom(const TEquationRecord& e) {
  const std::string_view text = e.WrittenText();
  static constexpr std::string_view kName = "RANDOM(";
  for (std::size_t at = 0; at + kName.size() <= text.size(); ++at) {
    bool match = true;
    for (std::size_t i = 0; i < kName.size() && match; ++i)
      match = UpperChar(text[at + i]) == kName[i];
    if (match && (at == 0 || Chars.IsDelimiter(text[at - 1]))) return true;
  }
  return false;
}

// What the unit or routine reads of the main program, added to `reads`,
// and whether it reads TABLERUN# or table cells or draws from RANDOM.
// `open` holds the units and routines whose walk is under way, so that no
// chain of calls is walked twice.
struct TGlobalReadsWalk {
  std::vector<int16_t>& reads;
  std::vector<const void*> open;
  bool tableRun = false;
  bool tables = false;
  bool random = false;

  void Take(int32_t index) {
    const TProgramUnit* main = Model.MainProgramUnit;
    if (!main || index < 1 || index > main->VariableCount()) return;
    if (std::find(reads.begin(), reads.end(), index) == reads.end())
      reads.push_back(static_cast<int16_t>(index));
  }

  bool Enter(const void* owner) {
    if (std::find(open.begin(), open.end(), owner) != open.end()) return false;
    open.push_back(owner);
    return true;
  }

  // What one equation or statement reads itself, and what the routines and
  // units it calls read.
  void Calls(const TEquationRecord& e) {
    ForEachCode(e, [&](int32_t code, int32_t) {
      if (code == op::kTableRun) tableRun = true;
      else if (ReadsTableCells(code)) tables = true;
    });
    if (IsLookupAssignment(e)) tables = true;
    for (const auto& call : e.Extras().Calls)
      if (const TRoutineRecord* routine = call ? Routine(call->RoutineNumber) : nullptr)
        Walk(*routine);
    const auto& units = Model.ProgramUnitList;
    if (e.CalledUnit > 0 && e.CalledUnit < static_cast<int32_t>(units.size()) &&
        units[e.CalledUnit])
      Walk(*units[e.CalledUnit]);
  }

  void Walk(const TProgramUnit& unit) {
    if (!Enter(&unit)) return;
    for (int16_t index : unit.CommonVariables)
      if (index >= 1 && index <= unit.VariableCount()) Take(unit.Variable(index).CommonSource);
    for (const TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get()) Calls(*e);
    open.pop_back();
  }

  // A routine's $COMMON locals, and through the Functions, Procedures and
  // Subprograms its body calls, theirs.
  void Walk(const TRoutineRecord& routine) {
    if (!Enter(&routine)) return;
    for (const auto& local : routine.Locals)
      if (local && local->LocalNumber < 0) Take(-local->LocalNumber);
    for (const TEquationRecord* s = routine.Body.get(); s; s = s->Next.get()) {
      Calls(*s);
      if (!random && DrawsRandom(*s)) random = true;
    }
    open.pop_back();
  }
};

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

bool MainValuesUnchanged(const std::vector<int16_t>& reads, const std::vector<Extended>& saved) {
  if (saved.size() != reads.size()) return false;
  for (std::size_t i = 0; i < reads.size(); ++i)
    if (MainValue(reads[i]) != saved[i]) return false;
  return true;
}

void SaveMainValues(const std::vector<int16_t>& reads, std::vector<Extended>& saved) {
  WithMemoryGuard([&] { saved.resize(reads.size()); });
  if (saved.size() != reads.size()) return;
  for (std::size_t i = 0; i < reads.size(); ++i) saved[i] = MainValue(reads[i]);
}

const std::vector<int16_t>& UnitGlobalReads(TProgramUnit& unit) {
  if (!unit.GlobalReadsKnown) {
    std::vector<int16_t> reads;
    TGlobalReadsWalk walk{reads, {}};
    if (WithMemoryGuard([&] { walk.Walk(unit); })) {
      unit.GlobalReads = std::move(reads);
      unit.GlobalReadsKnown = true;
      unit.ReadsTableRun = walk.tableRun;
      unit.ReadsTables = walk.tables;
      unit.DrawsRandom = walk.random;
    } else {
      // Unknown: no remembered solve is taken.
      unit.ReadsTableRun = true;
    }
  }
  return unit.GlobalReads;
}

const std::vector<int16_t>& RoutineGlobalReads(TRoutineRecord& routine) {
  if (!routine.GlobalReadsKnown) {
    std::vector<int16_t> reads;
    TGlobalReadsWalk walk{reads, {}};
    if (WithMemoryGuard([&] { walk.Walk(routine); })) {
      routine.GlobalReads = std::move(reads);
      routine.GlobalReadsKnown = true;
      routine.ReadsTableRun = walk.tableRun;
      routine.ReadsTables = walk.tables;
      routine.DrawsRandom = walk.random;
      // Saved for other variables, if the compile renumbered them.
      routine.SavedGlobalValues.clear();
    } else {
      routine.ReadsTableRun = true;
    }
  }
  return routine.GlobalReads;
}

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
    if (Err.CalcErrorCode <= 0) SetError(kErrSyntaxOperator);
    return;
  }
  const int32_t k = static_cast<int32_t>(std::lrint(ev.Re[ev.Depth]));
  if (k < 1 || k > unit.OutputCount) {
    SetError(kErrSyntaxOperator);
    return;
  }
  const int32_t slot = ev.Depth - n;  // the first input's, which takes the value
  Extended imaginary = 0;
  if (ev.Complex) {
    std::vector<Extended> reals;
    for (int32_t i = 0; i < n; ++i)
      if (!unit.Variable(unit.Parameters[i]).IsString) reals.push_back(ev.Re[slot + i]);
    if (!ImaginaryOfArguments(
            ev, 1, reals, (unit.IsSubprogram ? "SUBPROGRAM " : "MODULE ") + unit.Name, imaginary))
      return;
  }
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
    RaiseWarningsAgain(unit.SavedWarnings);
  } else {
    std::vector<std::string> raised;
    const uint64_t tableChanges = Routines.TableChanges;
    {
      const TWarningCapture capture(raised);
      SolveUnitInFrame(unit);
    }
    if (Err.CalcErrorCode <= 0) {
      SaveLastSolve(unit, tableChanges);
      unit.SavedWarnings.swap(raised);
    }
  }
  Model.CurrentProgramUnit = caller;
  if (Err.CalcErrorCode > 0) {
    // The report names the unit's equation that failed, then this call.
    NoteFailedCall(unit.LastEquation, caller ? caller->LastEquation : nullptr, true);
    ev.StopNow = true;
    return;
  }
  // Real inputs give a real output; see ImaginaryOfArguments.
  ev.SetRealResult(slot, unit.Variable(output).Value, imaginary);
}

}  // namespace kyv
