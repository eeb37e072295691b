// Uncertainty propagation: each measured variable is moved a small step up
// and down, the model solved at each step, and the calculated variable's
// partial derivatives combined as a root sum of squares of the partial
// uncertainties. The single form works on the current solution; the table
// form runs after each Parametric run's solve (Solve Table's hook).
#pragma once

#include <cstdint>
#include <vector>

#include "core/kyv_types.h"
#include "core/message_ids.h"

namespace kyv {

struct TVariableRecord;

inline constexpr int32_t kMaxMeasuredVariables = 30;

// The two perturbed values of a measured value x.
void PerturbMeasured(Extended x, Extended& up, Extended& down);

// The absolute uncertainty of a measured variable at its current value; an
// unspecified uncertainty counts as 0 (it adds nothing to the sum).
Extended AbsoluteUncertainty(const TVariableRecord& v);

// A measured variable's uncertainty may be given by another main-program
// variable, whose value is read at each run: 0 clears it.
void SetUncertaintySource(int32_t measured, int32_t source);
int32_t UncertaintySource(int32_t measured);
// The absolute uncertainty of main-program variable `index` now, its source
// variable's value when it has one.
Extended MeasuredUncertainty(int32_t index);

// The derivative from two solves; 0 when the limits left both steps at the
// same value, where no difference can be taken.
Extended PartialDerivative(Extended y1, Extended y2, Extended x1, Extended x2);

// The calculated variable and the measured variables of the last
// propagation (main-program indices), kept in UncertaintySettings.
int32_t UncertaintyCalculatedVariable();
std::vector<int32_t> UncertaintyMeasuredVariables();
// Every main-program variable's MeasuredOrder := -32760, no measured ones.
void ResetMeasuredMarks();
// Records the setup as the dialog's OK does: the calculated variable gets
// MeasuredOrder 0, the measured ones 1 + their list position.
void SetUncertaintySetup(int32_t calculated, const std::vector<int32_t>& measured);
// The partial derivative stored for the k-th measured variable (1-based).
Extended UncertaintyPartial(int32_t k);

// The single form on the compiled main program (Solver.UncertaintyRunning
// set): solves at the base point, then at each perturbation. The values of
// the base point are restored at the end and the calculated variable gets
// its absolute uncertainty. A failing solve is reported once and ends it;
// false then.
bool PropagateUncertainty();

// The table form's step after a run's solve; leaves 579 pending when a
// perturbed value is moved by the limits, 599 when a variable that gives an
// uncertainty has no value in the run's row.
void TableRunUncertainty();

}  // namespace kyv
