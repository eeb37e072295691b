#include "solver/integration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/stop_criteria.h"
#include "model/equation_record.h"
#include "model/integration_records.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "model/variable_record.h"
#include "solver/evaluation.h"
#include "solver/newton.h"
#include "solver/solve_table.h"
#include "solver/solver_services.h"

namespace kyv {

namespace {

constexpr int32_t kErrTableIntegralOutsideRuns = 43;
constexpr int32_t kErrTooManyIntegrationVariables = 316;
constexpr int32_t kErrImproperlyNested = 331;
constexpr int32_t kErrLimitsDiffer = 332;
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
};

std::array<TSlotRun, kIntegrationSlots> SlotRuns;

template <typename F>
void ForEachStepIntegral(TProgramUnit& unit, F&& f) {
  for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
    for (auto& integral : e->Integrals)
      if (!integral->TableIntegral && integral->SlotNumber > 0) f(*integral);
}

TVariableRecord& SlotVariable(TProgramUnit& unit, int32_t slot) {
  return unit.Variable(unit.IntegrationVariables[slot].VariableIndex);
}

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

void IntegrateOver(TProgramUnit& unit, int32_t slot) {
  TSlotRun& s = SlotRuns[slot];
  TVariableRecord& variable = SlotVariable(unit, slot);
  ResetIntegralsOf(unit, slot);
  s.LimitsSet = false;
  variable.Value = variable.Guess;
  // The first solve lets the INTEGRAL calls fix the limits; stepping then
  // starts at the lower limit whatever the guess was.
  SolveBlockRange(-1, 32766);
  if (Err.CalcErrorCode > 0 || !s.LimitsSet) return;
  s.Current = s.Start;
  while (true) {
    AbortIfCancelled();
    if (Err.CalcErrorCode > 0) return;
    variable.Value = s.Current;
    if (slot + 1 < unit.IntegrationCount) {
      IntegrateOver(unit, slot + 1);
      if (Err.CalcErrorCode > 0) return;
      variable.Value = s.Current;
    }
    SolveBlockRange(-1, 32766);
    if (Err.CalcErrorCode > 0) return;
    AdvanceIntegralsOf(unit, slot);
    s.Previous = s.Current;
    if (s.Automatic) s.Step = (s.End - s.Start) * s.StepFraction;
    s.Step = std::copysign(std::fabs(s.Step), s.End - s.Start);
    if ((s.Automatic || IntegrationSettings.Extrapolate) && s.StepRedo &&
        std::fabs(s.Step) * 0.01 < std::fabs(s.Previous - s.End))
      s.Current = s.Current - s.LastMove + s.Step;
    else
      s.Current = s.Previous + s.Step;
    if ((s.Step > 0 && s.Current > s.End) || (s.Step < 0 && s.Current < s.End)) s.Current = s.End;
    s.LastMove = s.Current - s.Previous;
    if (s.Step == 0 ||
        (std::fabs(s.Step) * 0.01 > std::fabs(s.Previous - s.End) && !s.StepWithdrawn))
      break;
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
    for (auto& integral : e->Integrals) {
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
  for (auto& candidate : ev.Equation.Integrals)
    if (candidate->CallNumber == callNumber) integral = candidate.get();
  if (!integral || integral->TableIntegral != tableForm) {
    ev.StopWith(kErrImproperlyNested);
    return;
  }
  integral->CurrentIntegrand = ev.Re[slot + 1];
  if (!integral->TableIntegral) {
    const int32_t index = integral->SlotNumber - 1;
    if (index < 0 || index >= kIntegrationSlots || !ev.Unit) {
      ev.StopWith(kErrImproperlyNested);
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

void RunIntegrationLoop() {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit || unit->IntegrationCount <= 0) return;
  for (auto& s : SlotRuns) s = TSlotRun{};
  int32_t slots = 0;
  CountIntegrationVariables(slots);
  if (Err.CalcErrorCode > 0 || slots == 0) return;
  ForEachStepIntegral(*unit, [&](TIntegralState& i) {
    SlotRuns[i.SlotNumber - 1].IntegralCount =
        std::max(SlotRuns[i.SlotNumber - 1].IntegralCount, i.NumberInSlot);
  });
  IntegrateOver(*unit, 0);
}

}  // namespace kyv
