// Steps the integration variables of INTEGRAL calls: limits, steps,
// trapezoid sums and a solve of the model at each step.

#include "solver/integration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/stop_criteria.h"
#include "model/equation_record.h"
#include "model/integration_records.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "model/variable_record.h"
#include "model/warnings.h"
#include "solver/block_partition.h"
#include "solver/evaluation.h"
#include "solver/evaluator.h"
#include "solver/integral_table.h"
#include "solver/newton.h"
#include "solver/progress.h"
#include "solver/solve_table.h"
#include "solver/solver_services.h"

namespace kyv {

namespace {

constexpr int32_t kNoBlock = 32766;
constexpr int32_t kHelpIntegral = 107;

// What a slot needs while it steps; rebuilt at every solve.
struct TSlotRun {
  bool LimitsSet = false;
  bool Automatic = false;
  Extended Start = 0;
  Extended End = 0;
  Extended Step = 0;
  Extended StepFraction = 0;
  Extended Current = 0;
  Extended Previous = 0;
  Extended LastMove = 0;
  bool StepRedo = false;
  bool StepWithdrawn = false;
  int32_t IntegralCount = 0;
  // The blocks a step of this variable solves: those of the equations that
  // use it, widened by MergeIntegrationRanges over the slots nested in it.
  int32_t LowestBlock = kNoBlock;
  int32_t HighestBlock = 0;
};

std::array<TSlotRun, kIntegrationSlots> SlotRuns;
int32_t SlotCount = 0;
// The slots in stepping order: a slot whose blocks enclose another's comes
// first, so that the integral that uses another's result steps outside it
// whatever the order in which the equations were written.
std::array<int32_t, kIntegrationSlots> StepOrder{};
// By block number: solved only after the integration, because it reads the
// Integral table or depends on a block that does.
std::vector<uint8_t> DeferredBlocks;
bool AnyDeferred = false;
// The first block of the range being stepped (-1: from the first).
int32_t FirstBlock = -1;

bool IsReference(int32_t code) { return code == op::kVariable || code == op::kImaginaryPart; }

template <typename F>
void ForEachStepIntegral(TProgramUnit& unit, F&& f) {
  for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
    for (auto& integral : e->Extras().Integrals)
      if (!integral->TableIntegral && integral->SlotNumber > 0) f(*integral);
}

TVariableRecord& SlotVariable(TProgramUnit& unit, int32_t slot) {
  return unit.Variable(unit.IntegrationVariables[slot].VariableIndex);
}

TIntegralTableRange TableRange(const TSlotRun& s) {
  return {s.Start, s.End, s.Automatic ? 0 : s.Step};
}

bool ShowsTable(int32_t slot) { return IntegralTableSlot() == slot + 1; }

void ResetIntegralsOf(TProgramUnit& unit, int32_t slot) {
  ForEachStepIntegral(unit, [&](TIntegralState& i) {
    if (i.SlotNumber != slot + 1) return;
    i.RunningSum = 0;
    i.PreviousIntegrand = 0;
    i.StepsTaken = 0;
    i.Dx = 0;
    i.SavedValue = 0;
    i.TestStage = 0;
    i.StepCounter = 100;
  });
}

void HalveStep(TSlotRun& e) {
  e.StepFraction /= 2;
  if (!e.Automatic) e.Step /= 2;
}

// Takes the step just added back out, so that the loop repeats it smaller.
void WithdrawStep(TIntegralState& i, TSlotRun& e, Extended increment) {
  i.SumBeforeTest = i.RunningSum - increment;
  i.FullStepIncrement = increment;
  HalveStep(e);
  e.StepRedo = true;
  i.SavedValue -= i.Dx;
  i.CurrentIntegrand = i.PreviousIntegrand;
  --i.StepsTaken;
  i.RunningSum -= increment;
  e.StepWithdrawn = true;
}

void AdvanceIntegral(TIntegralState& i, TSlotRun& e, Extended x) {
  const TIntegrationSettings& settings = IntegrationSettings;
  ++i.StepsTaken;
  i.SavedValue = x;
  const Extended increment = (i.PreviousIntegrand + i.CurrentIntegrand) * i.Dx / 2;
  i.RunningSum += increment;
  e.StepRedo = false;
  bool due = settings.FixedStep >= 0 || i.TestStage != 0;
  if (!due && (++i.StepCounter >= settings.StepCheckInterval || settings.Extrapolate)) {
    i.StepCounter = 0;
    due = true;
  }
  // A backward range has negative steps; they are tested like forward ones.
  if ((e.Automatic || settings.Extrapolate) && (i.Dx != 0 || e.StepWithdrawn) && due &&
      i.NumberInSlot == e.IntegralCount) {
    switch (++i.TestStage) {
      case 1:
        WithdrawStep(i, e, increment);
        break;
      case 2:
        e.StepRedo = false;
        i.HalfStepIncrement = increment;
        break;
      default: {
        i.HalfStepIncrement += increment;
        i.TestStage = 4;
        const Extended error = i.HalfStepIncrement - i.FullStepIncrement;
        if (std::fabs(i.HalfStepIncrement) <= 1E-12 || !e.Automatic) {
          e.StepFraction *= 2;
          if (!e.Automatic) e.Step *= 2;
        } else {
          const Extended r = std::fabs(error / i.HalfStepIncrement);
          if (r < settings.IncreaseBelow) {
            e.StepFraction = std::min(e.StepFraction * 5, settings.MinStepsReciprocal);
          } else if (r <= settings.ReduceAbove) {
            e.StepFraction *= 2;
          } else {
            --i.StepCounter;
            if (e.StepFraction < settings.MaxStepsReciprocal) {
              e.StepFraction = settings.MaxStepsReciprocal;
            } else {
              i.TestStage = 1;
              WithdrawStep(i, e, increment);
            }
          }
        }
        break;
      }
    }
  }
  if (settings.Extrapolate && !e.Automatic && i.TestStage == 4)
    i.RunningSum =
        i.SumBeforeTest + i.HalfStepIncrement * 4 / 3 - i.FullStepIncrement / 3;
  if (i.TestStage > 3) {
    i.TestStage = 0;
    e.StepWithdrawn = false;
  }
  i.PreviousIntegrand = i.CurrentIntegrand;
}

void AdvanceIntegralsOf(TProgramUnit& unit, int32_t slot) {
  const Extended x = SlotVariable(unit, slot).Value;
  ForEachStepIntegral(unit, [&](TIntegralState& i) {
    if (i.SlotNumber == slot + 1) AdvanceIntegral(i, SlotRuns[slot], x);
  });
}

// Solves blocks first..last, leaving out the deferred ones.
void SolveBlocks(int32_t first, int32_t last) {
  if (!AnyDeferred) {
    SolveBlockRange(first, last);
    return;
  }
  const int32_t end = std::min(last, Blocks.BlockCount);
  int32_t b = std::max(first, 1);
  while (b <= end && Err.CalcErrorCode <= 0 && !Err.CancelRequested) {
    if (DeferredBlocks[b]) {
      ++b;
      continue;
    }
    int32_t runEnd = b;
    while (runEnd < end && !DeferredBlocks[runEnd + 1]) ++runEnd;
    SolveBlockRange(b, runEnd);
    b = runEnd + 1;
  }
}

void IntegrateOver(TProgramUnit& unit, int32_t position) {
  const int32_t slot = StepOrder[position];
  TSlotRun& s = SlotRuns[slot];
  TVariableRecord& variable = SlotVariable(unit, slot);
  ResetIntegralsOf(unit, slot);
  s.StepRedo = s.StepWithdrawn = false;
  s.LastMove = 0;
  s.Current = s.Start;
  variable.Value = s.Current;
  // The first solve lets the INTEGRAL calls fix the limits; stepping then
  // starts at the lower limit whatever the guess was. The point it solved
  // is no point of the integration (the guess, or the lower limit that the
  // first step solves again): what it warned of is not the solution's.
  const auto warningsBefore = static_cast<int32_t>(Warnings.Lines.size());
  const int32_t codeBefore = Err.CalcErrorCode;
  TEquationRecord* const warningEquation = Evaluator.WarningEquation;
  SolveBlocks(FirstBlock, s.HighestBlock);
  if (Err.CalcErrorCode > 0 || !s.LimitsSet) return;
  ClearWarningsAfter(warningsBefore);
  if (Err.CalcErrorCode < 0 && codeBefore == 0) {
    ClearError();
    Evaluator.WarningEquation = warningEquation;
  }
  s.Current = s.Start;
  const bool table = ShowsTable(slot);
  const bool nested =
      position + 1 < SlotCount && SlotRuns[StepOrder[position + 1]].LowestBlock <= s.HighestBlock;
  while (true) {
    AbortIfCancelled();
    if (Err.CalcErrorCode > 0) return;
    variable.Value = s.Current;
    if (nested) {
      IntegrateOver(unit, position + 1);
      if (Err.CalcErrorCode > 0) return;
      variable.Value = s.Current;
    }
    SolveBlocks(FirstBlock, s.HighestBlock);
    if (Err.CalcErrorCode > 0) return;
    AdvanceIntegralsOf(unit, slot);
    // A step the step test withdrew is taken again smaller: it makes no row.
    if (table && !s.StepRedo) RecordIntegralTableRows(TableRange(s), s.Current, false);
    s.Previous = s.Current;
    if (s.Automatic) s.Step = (s.End - s.Start) * s.StepFraction;
    s.Step = std::copysign(std::fabs(s.Step), s.End - s.Start);
    // A withdrawn step is taken again, smaller, from where it started; also
    // when it had reached the upper limit.
    if ((s.Automatic || IntegrationSettings.Extrapolate) && s.StepRedo &&
        std::fabs(s.Step) * 0.01 < std::fabs(s.Current - s.LastMove - s.End))
      s.Current = s.Current - s.LastMove + s.Step;
    else
      s.Current = s.Previous + s.Step;
    // Beyond the upper limit, or short of it by no more than rounding.
    if ((s.Step > 0 && s.Current > s.End) || (s.Step < 0 && s.Current < s.End) ||
        std::fabs(s.End - s.Current) <= std::fabs(s.Step) * 1E-9)
      s.Current = s.End;
    s.LastMove = s.Current - s.Previous;
    if (s.Step == 0 ||
        (std::fabs(s.Step) * 0.01 > std::fabs(s.Previous - s.End) && !s.StepWithdrawn))
      break;
  }
  // The extrapolation of the last step changed the sums after their last
  // solve: the equations take them up.
  if (IntegrationSettings.Extrapolate && !s.Automatic && Err.CalcErrorCode <= 0) {
    variable.Value = s.End;
    SolveBlocks(FirstBlock, s.HighestBlock);
  }
  if (table && Err.CalcErrorCode <= 0) RecordIntegralTableRows(TableRange(s), s.Current, true);
}

void Widen(TSlotRun& s, int32_t block) {
  if (block < 1 || block > Blocks.BlockCount) return;
  s.LowestBlock = std::min(s.LowestBlock, block);
  s.HighestBlock = std::max(s.HighestBlock, block);
}

// Each slot's blocks: those of the equations that use its variable or hold
// one of its integrals.
void FindBlockRanges(TProgramUnit& unit) {
  const int32_t variables = unit.VariableCount();
  for (int32_t k = 0; k < SlotCount; ++k) {
    SlotRuns[k].LowestBlock = kNoBlock;
    SlotRuns[k].HighestBlock = 0;
  }
  for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get()) {
    if (e->Block < 1) continue;
    ForEachCode(*e, [&](int32_t code, int32_t index) {
      int32_t slot = 0;
      if (IsReference(code) && index >= 1 && index <= variables &&
          FindIntegrationVariable(index, slot) && slot <= SlotCount)
        Widen(SlotRuns[slot - 1], e->Block);
    });
    for (auto& integral : e->Extras().Integrals)
      if (!integral->TableIntegral && integral->SlotNumber >= 1 &&
          integral->SlotNumber <= SlotCount)
        Widen(SlotRuns[integral->SlotNumber - 1], e->Block);
  }
}

// The slot of the Integral table also steps the blocks of its columns, so
// that each row shows them at the row's abscissa.
void WidenForTableColumns(TProgramUnit& unit) {
  for (int32_t k = 0; k < SlotCount; ++k) {
    if (!ShowsTable(k) || SlotRuns[k].HighestBlock < 1) continue;
    for (int16_t variable : unit.IntegrationVariables[k].Columns)
      SlotRuns[k].HighestBlock = std::max(SlotRuns[k].HighestBlock, VariableFirstBlock(variable));
  }
}

// Marks the blocks that read the Integral table, and every block that uses
// a variable they solve for.
void FindDeferredBlocks(TProgramUnit& unit) {
  const int32_t count = Blocks.BlockCount;
  DeferredBlocks.assign(static_cast<std::size_t>(count) + 2, 0);
  AnyDeferred = false;
  bool anyReader = false;
  for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
    if (e->ReadsIntegralTable && e->Block >= 1) anyReader = true;
  if (!anyReader) return;
  const int32_t variables = unit.VariableCount();
  std::vector<int32_t> solvedIn(static_cast<std::size_t>(variables) + 1, 0);
  const int32_t positions = std::min<int32_t>(Blocks.BlockEnds.back(), Blocks.Positions());
  for (int32_t b = 1; b <= count; ++b)
    for (int32_t p = Blocks.BlockEnds[b - 1] + 1; p <= Blocks.BlockEnds[b] && p <= positions; ++p) {
      const int32_t v = p < static_cast<int32_t>(Blocks.ColumnVariables.size())
                            ? Blocks.ColumnVariables[p]
                            : 0;
      if (v >= 1 && v <= variables) solvedIn[v] = b;
    }
  for (int32_t b = 1; b <= count; ++b) {
    for (int32_t p = Blocks.BlockEnds[b - 1] + 1; p <= Blocks.BlockEnds[b] && p <= positions; ++p) {
      const TEquationRecord* e =
          p < static_cast<int32_t>(Blocks.RowEquations.size()) ? Blocks.RowEquations[p] : nullptr;
      if (!e) continue;
      bool deferred = e->ReadsIntegralTable != 0;
      ForEachCode(*e, [&](int32_t code, int32_t index) {
        if (IsReference(code) && index >= 1 && index <= variables && solvedIn[index] > 0 &&
            solvedIn[index] < b && DeferredBlocks[solvedIn[index]])
          deferred = true;
      });
      if (deferred) {
        DeferredBlocks[b] = 1;
        AnyDeferred = true;
        break;
      }
    }
  }
}

}  // namespace

int32_t CountIntegrationVariables(int32_t& slotCount) {
  slotCount = 0;
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return 0;
  int32_t integrals = 0;
  bool refused = false;
  std::array<int32_t, kIntegrationSlots> counts{};
  for (TEquationRecord* e = unit->FirstEquation.get(); e && !refused; e = e->Next.get()) {
    for (auto& integral : e->Extras().Integrals) {
      if (integral->TableIntegral) continue;
      int32_t found = 0;
      for (int32_t i = 0; i < slotCount; ++i)
        if (unit->IntegrationVariables[i].VariableIndex == integral->VariableNumber) found = i + 1;
      if (found == 0) {
        if (slotCount >= kIntegrationSlots) {
          SetError(kErrTooManyIntegrationVariables, std::to_string(kIntegrationSlots));
          refused = true;
          break;
        }
        // The compiler gave the slots in the same order; keep what it recorded.
        if (unit->IntegrationVariables[slotCount].VariableIndex != integral->VariableNumber) {
          unit->IntegrationVariables[slotCount] = TIntegrationVariable{};
          unit->IntegrationVariables[slotCount].VariableIndex = integral->VariableNumber;
        }
        found = ++slotCount;
      }
      integral->SlotNumber = found;
      integral->NumberInSlot = ++counts[found - 1];
      ++integrals;
    }
  }
  if (refused) {
    slotCount = 0;
    return kIntegrationSlots;
  }
  return integrals;
}

bool FindIntegrationVariable(int32_t variable, int32_t& slot) {
  slot = 0;
  const TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return false;
  for (int32_t k = 0; k < kIntegrationSlots && k < unit->IntegrationCount; ++k)
    if (unit->IntegrationVariables[k].VariableIndex == variable) {
      slot = k + 1;
      return true;
    }
  return false;
}

Extended GetIntegralValue(TIntegralState& integral, const TEvaluation& ev) {
  if (integral.TableIntegral) {
    if (Solver.CurrentTableRun <= 0) {
      SetError(kErrTableIntegralOutsideRuns);
      Err.CalcErrorContext = kHelpIntegral;
      return kStoppedAtOnce;
    }
    return TableIntegralValue(integral);
  }
  if (integral.StepsTaken == 0) {
    integral.Dx = 0;
    return integral.RunningSum;
  }
  const Extended x =
      ev.Unit->Variable(ev.Unit->IntegrationVariables[integral.SlotNumber - 1].VariableIndex).Value;
  integral.Dx = x - integral.SavedValue;
  return integral.RunningSum +
         (integral.PreviousIntegrand + integral.CurrentIntegrand) * integral.Dx / 2;
}

void RunIntegral(TEvaluation& ev) {
  if (!ev.Need(4)) return;
  // Sub-code, integrand, variable, call number and, between limits, lower,
  // upper and step.
  // upper and step; the table form's call number is on top.
  const Extended top = ev.Re[ev.Depth];
  const bool tableForm = top > 88880 && top < 88890;
  if (!tableForm && !ev.Need(7)) return;
  const int32_t slot = ev.Depth - (tableForm ? 3 : 6);
  const int32_t callNumber = static_cast<int32_t>(std::lround(static_cast<double>(ev.Re[slot + 3])));
  TIntegralState* integral = nullptr;
  for (auto& candidate : ev.Equation.Extras().Integrals)
    if (candidate->CallNumber == callNumber) integral = candidate.get();
  if (!integral || integral->TableIntegral != tableForm) {
    ev.StopWith(kErrNestedIntegrals);
    return;
  }
  integral->CurrentIntegrand = ev.Re[slot + 1];
  if (!integral->TableIntegral) {
    const int32_t index = integral->SlotNumber - 1;
    if (index < 0 || index >= kIntegrationSlots || !ev.Unit) {
      ev.StopWith(kErrNestedIntegrals);
      return;
    }
    TSlotRun& s = SlotRuns[index];
    const TIntegrationVariable& record = ev.Unit->IntegrationVariables[index];
    const Extended lower = ev.Re[slot + 4], upper = ev.Re[slot + 5], step = ev.Re[slot + 6];
    if (!s.LimitsSet) {
      s.LimitsSet = true;
      s.Start = s.Current = lower;
      s.End = upper;
      if (record.NoStepArgument) {
        s.Automatic = integral->AutomaticStep;
        s.StepFraction = record.StepFraction;
        s.Step = (upper - lower) * s.StepFraction;
      } else if (step == 0) {
        s.Automatic = integral->AutomaticStep = true;
        s.StepFraction = IntegrationSettings.MinStepsReciprocal / 2;
        s.Step = (upper - lower) * s.StepFraction;
      } else {
        s.Automatic = false;
        s.Step = step;
      }
      ev.Unit->Variable(record.VariableIndex).Value = lower;
      if (IntegralTableSlot() == index + 1 && ev.Unit == Model.MainProgramUnit)
        SizeIntegralTable({s.Start, s.End, s.Automatic ? 0 : s.Step});
    } else if (std::fabs(lower - s.Start) > 1E-12 || std::fabs(upper - s.End) > 1E-12) {
      SetError(kErrLimitsDiffer);
      Err.CalcErrorContext = kHelpIntegral;
      ev.SetRealResult(slot, kStoppedAtOnce);
      return;
    }
  }
  const Extended value = GetIntegralValue(*integral, ev);
  if (value == kStoppedAtOnce && Err.CalcErrorCode > 0) ev.StopNow = true;
  ev.SetRealResult(slot, value);
}

void OrderSlots() {
  for (int32_t k = 0; k < SlotCount; ++k) StepOrder[k] = k;
  std::stable_sort(StepOrder.begin(), StepOrder.begin() + SlotCount, [](int32_t a, int32_t b) {
    const TSlotRun& x = SlotRuns[a];
    const TSlotRun& y = SlotRuns[b];
    if (x.LowestBlock != y.LowestBlock) return x.LowestBlock < y.LowestBlock;
    return x.HighestBlock > y.HighestBlock;
  });
}

// A slot whose blocks overlap a later one's takes in its range: the later
// one is then stepped inside it.
void MergeIntegrationRanges() {
  for (int32_t i = 0; i < SlotCount; ++i) {
    TSlotRun& a = SlotRuns[StepOrder[i]];
    for (int32_t j = i + 1; j < SlotCount; ++j) {
      const TSlotRun& b = SlotRuns[StepOrder[j]];
      if (b.HighestBlock < 1) continue;
      if (b.LowestBlock < a.LowestBlock && b.HighestBlock >= a.LowestBlock)
        a.LowestBlock = b.LowestBlock;
      if (b.HighestBlock > a.HighestBlock && b.LowestBlock <= a.HighestBlock)
        a.HighestBlock = b.HighestBlock;
    }
  }
}

void RunIntegrationLoop() {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit || unit->IntegrationCount <= 0) return;
  for (auto& s : SlotRuns) s = TSlotRun{};
  SlotCount = 0;
  CountIntegrationVariables(SlotCount);
  if (Err.CalcErrorCode > 0 || SlotCount == 0) return;
  ForEachStepIntegral(*unit, [&](TIntegralState& i) {
    TSlotRun& s = SlotRuns[i.SlotNumber - 1];
    s.IntegralCount = std::max(s.IntegralCount, i.NumberInSlot);
  });
  // Every integration variable starts at its guess until an INTEGRAL call
  // gives its limits: a nested one is used before its own stepping begins.
  for (int32_t k = 0; k < SlotCount; ++k) {
    TVariableRecord& v = SlotVariable(*unit, k);
    v.Value = SlotRuns[k].Start = SlotRuns[k].Current = v.Guess;
  }
  FindBlockRanges(*unit);
  OrderSlots();
  WidenForTableColumns(*unit);
  FindDeferredBlocks(*unit);
  MergeIntegrationRanges();

  if (Progress.Window) Progress.Window->Integrating = true;
  FirstBlock = -1;
  for (int32_t k = 0; k < SlotCount && Err.CalcErrorCode <= 0 && !Err.CancelRequested; ++k) {
    TSlotRun& s = SlotRuns[StepOrder[k]];
    if (s.HighestBlock < 1 || s.LowestBlock < FirstBlock) continue;
    IntegrateOver(*unit, k);
    FirstBlock = s.HighestBlock + 1;
  }
  if (Progress.Window) Progress.Window->Integrating = false;
  if (Err.CalcErrorCode > 0 || Err.CancelRequested) return;
  // What follows the stepped ranges, and what had to wait for the table.
  if (!AnyDeferred) {
    if (FirstBlock <= Blocks.BlockCount) SolveBlockRange(std::max(FirstBlock, 1), kNoBlock);
    return;
  }
  for (int32_t b = 1; b <= Blocks.BlockCount; ++b)
    DeferredBlocks[b] = (b >= FirstBlock || DeferredBlocks[b]) ? 0 : 1;
  SolveBlocks(1, kNoBlock);
  AnyDeferred = false;
}

}  // namespace kyv
