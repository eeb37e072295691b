// The direct form of an equation: its code written once as steps on the
// addresses of its values, which the Newton sweeps and the first pass run in
// place of the interpreter (solver/evaluator.h) while nothing but values changes.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

struct TEquationRecord;
struct TProgramUnit;

// A real-mode equation made only of variables, numbers, the five binary
// operators, unary minus and "=", with each operand resolved to the address
// of its value. The Newton sweeps run a block's equations tens of thousands
// of times with nothing changed but values; decoding each code word and
// checking each index again on every run cost more than the arithmetic.
// Valid only while the unit's variable records and the equation's code and
// numbers stay as they were.

// The kinds of step, dense from 0 so that the evaluator's dispatch is one
// table look-up rather than a chain of range tests. A push takes the value
// of its operand (a variable or a number); an operator with "Operand" takes
// its right operand, the value the code before it pushed, straight from
// its address; kDirectWholePower is the power by a constant whole exponent
// of at most 64 in size. The run holds the top two values of the stack
// apart, in registers: kDirectPushDeep is a push onto two or more values,
// which moves the lower of the two into the stack, and an operator without
// operand that leaves two or more takes the next one back (Reloads).
enum TDirectKind : int32_t {
  kDirectPush,
  kDirectPlus,
  kDirectMinus,
  kDirectTimes,
  kDirectDivide,
  kDirectPower,
  kDirectEquals,
  kDirectUnaryMinus,
  kDirectPlusOperand,
  kDirectMinusOperand,
  kDirectTimesOperand,
  kDirectDivideOperand,
  kDirectPowerOperand,
  kDirectEqualsOperand,
  kDirectWholePower,
  kDirectPushDeep,
  kDirectKinds
};

// One step in 8 bytes: the kind in the low four bits of the operand's
// address, which are free because every Extended lies on a 16-byte
// boundary, or beside the exponent of a whole power. A kind, an exponent
// and an address held apart took 16 bytes a step (chain of 10,000: 1.9 MB
// of steps for the block).
class TDirectOp {
 public:
  TDirectOp() = default;
  static TDirectOp WithOperand(TDirectKind kind, const Extended* operand) {
    assert((reinterpret_cast<std::uintptr_t>(operand) & kKindMask) == 0);
    return TDirectOp(reinterpret_cast<std::uintptr_t>(operand) | static_cast<std::uintptr_t>(kind));
  }
  static TDirectOp Plain(TDirectKind kind) { return TDirectOp(static_cast<std::uintptr_t>(kind)); }
  // An operator without operand, on the two values on top of the stack;
  // `reload` where two or more are left on it after.
  static TDirectOp Popping(TDirectKind kind, bool reload) {
    return TDirectOp(static_cast<std::uintptr_t>(kind) |
                     (static_cast<std::uintptr_t>(reload) << kKindBits));
  }
  bool Reloads() const { return (bits_ >> kKindBits) & 1; }
  static TDirectOp WholePower(int32_t exponent) {
    return TDirectOp(
        (static_cast<std::uintptr_t>(static_cast<std::intptr_t>(exponent)) << kKindBits) |
        kDirectWholePower);
  }
  TDirectKind Kind() const { return static_cast<TDirectKind>(bits_ & kKindMask); }
  const Extended* Operand() const {
    return reinterpret_cast<const Extended*>(bits_ & ~static_cast<std::uintptr_t>(kKindMask));
  }
  // The operand of a step known to be of `kind`: the kind taken off by a
  // constant, which the address arithmetic absorbs, rather than masked.
  template <TDirectKind kind>
  const Extended* OperandOf() const {
    return reinterpret_cast<const Extended*>(bits_ - static_cast<std::uintptr_t>(kind));
  }
  int32_t Whole() const {
    return static_cast<int32_t>(static_cast<std::intptr_t>(bits_) >> kKindBits);
  }

 private:
  static constexpr int kKindBits = 4;
  static constexpr std::uintptr_t kKindMask = (std::uintptr_t{1} << kKindBits) - 1;
  static_assert(kDirectKinds <= (1 << kKindBits) && alignof(Extended) > kKindMask);
  explicit TDirectOp(std::uintptr_t bits) : bits_(bits) {}
  std::uintptr_t bits_ = kDirectPush;
};

// The deepest stack a direct form may need.
inline constexpr int32_t kDirectDepthLimit = 64;

// The direct form of `equation`, whose variables belong to `unit`, written
// straight to `out`, which has room for as many steps as the equation's
// code has words: the end of the steps, or null where any of its code needs
// the interpreter (what was written is then of no use).
TDirectOp* WriteDirectForm(const TEquationRecord& equation, const TProgramUnit& unit,
                           TDirectOp* out);

// WriteDirectForm over the start of `room`, which grows to the code's size
// where it is shorter and is otherwise written over as it stands: the
// number of steps, 0 where the code needs the interpreter (a direct form
// has a step at least).
std::size_t WriteDirectFormOver(std::vector<TDirectOp>& room, const TEquationRecord& equation,
                                const TProgramUnit& unit);

// What EvaluateEquation(equation, 0) returns and leaves, on the current
// (real-mode) unit, run from the direct form of the equation.
Extended EvaluateDirectForm(TEquationRecord& equation, const TDirectOp* ops, std::size_t count);

// EvaluateEquationSafe (solver/newton.h) run from the equation's direct form.
Extended EvaluateDirectFormSafe(TEquationRecord& equation, const TDirectOp* ops, std::size_t count);

// A run of a direct form with one value moved: the value at Value is To
// for the run and is put back after it; Result is what the run gave. No
// initialisers: the Jacobian keeps a bunch of them for each of its rows,
// and clearing them cost more than the entries' own work.
struct TDirectMove {
  Extended* Value;
  Extended To;
  Extended Result;
};

// The runs of a row of the difference Jacobian: the direct form of
// `equation` run once for each of `moves` in turn, each giving what
// EvaluateDirectFormSafe (solver/newton.h) would give for it and leaving
// the same bookkeeping, with none of its work around the steps. Returns
// how many runs were made: none where an error or warning is pending or an
// equation holds one, and it stops before a run that would poll the break
// key, stop at a step or end in no finite value, with its value put back.
// The equation's scale and relative residual are not set: the caller puts
// back the row's own, as each guarded run's caller does.
std::size_t RunDirectMoves(TEquationRecord& equation, const TDirectOp* ops, std::size_t count,
                           TDirectMove* moves, std::size_t n);

// A row's equation with its direct form; a row whose code needs the
// interpreter has no operations.
struct TDirectRow {
  TEquationRecord* Equation = nullptr;
  const TDirectOp* Ops = nullptr;
  uint32_t Count = 0;
};

// A run of a sweep of the difference Jacobian by columns: the direct form
// of Row with the value at Move->Value taken as Move->To.
struct TDirectRun {
  const TDirectRow* Row;
  const TDirectMove* Move;
};

// The runs of a sweep of the difference Jacobian by columns, one after
// another, each giving in results[i] what EvaluateDirectFormSafe would give
// for its row with its value moved. The runs of a column stand together: a
// value is moved where the first run of its column comes and put back where
// another column's comes, and at the end. Returns n where every run was
// made, each counted for the break key; 0, with nothing counted, where an
// error or warning is pending, an equation holds one, or any run would
// stop at a step or end in no finite value (the caller then makes the runs
// in its own way, which finds the one). The run that polls the break key
// does so first, as the guarded run does: a break stops the sweep there
// with the error set, returning that run's place, counted, with its row
// the unit's last equation. Otherwise the unit's last equation is left
// alone: the caller sets it once for the sweep.
// `allEndAtEquals`: the caller knows that every run's row ends in its "="
// (DirectFormEndsAtEquals), as all but odd equations do, and the test of
// each row's last step is left out.
std::size_t RunDirectSweep(const TDirectRun* runs, std::size_t n, Extended* results,
                           bool allEndAtEquals = false);

// Whether a direct form of `count` steps, at least one, ends in its "=".
inline bool DirectFormEndsAtEquals(const TDirectOp* ops, std::size_t count) {
  const TDirectKind last = ops[count - 1].Kind();
  return last == kDirectEquals || last == kDirectEqualsOperand;
}

// A block's residual sweep in one pass over rows in direct form: each run
// gives what EvaluateDirectFormSafe gives for its row and leaves what it
// leaves, with none of its work around the steps, and its residual also in
// its equation (Residual) and, where `residuals` is not null, in
// residuals[i]; `largest` takes each run's relative residual that is larger
// in size than it, the first of equal ones. Returns how many rows were run:
// none where an error or warning is pending or an equation holds one, and
// it stops before a row that has no operations or no longer holds
// equations[i], and before a row whose run would poll the break key, stop
// at a step or end in no finite value, having changed nothing that its run
// by EvaluateDirectFormSafe does not set again in the same way.
std::size_t SweepDirectResiduals(const TDirectRow* rows, TEquationRecord* const* equations,
                                 std::size_t n, Extended* residuals, Extended& largest);

// Where the residual of a direct form is a straight line in the value at
// `unknown`, r = a*x + b with a not 0 (the unknown only added, subtracted,
// multiplied or divided by what does not hold it, however often it
// appears), the x that makes it 0, worked out in one pass over the steps:
// each value is carried as b and a. `scale` is what evaluating the equation
// there leaves as its scale. False where the unknown enters otherwise (a
// product of two terms holding it, a power of it, a division by it), where
// a step the interpreter would stop on is met, or x is not finite; nothing
// is changed then and the caller searches as before.
bool SolveLinearDirectForm(const TDirectOp* ops, std::size_t count, const Extended* unknown,
                           Extended& x, Extended& scale);

}  // namespace kyv
