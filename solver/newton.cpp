// Newton iteration of each block: residuals, Jacobian, the sparse LU step,
// limits, damping and the stop criteria.

#include "solver/newton.h"

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/error_place.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/options.h"
#include "core/stop_criteria.h"
#include "core/unset_vector.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "model/warnings.h"
#include "solver/block_partition.h"
#include "solver/direct_form.h"
#include "solver/evaluation.h"
#include "solver/evaluator.h"
#include "solver/first_pass.h"
#include "solver/integration.h"
#include "solver/limit_holds.h"
#include "solver/progress.h"
#include "solver/solve_sequence.h"
#include "solver/solver_services.h"
#include "solver/sparse_lu.h"
#include "solver/trust_region.h"

namespace kyv {

namespace {
TSolverEnvironment StockSolverEnvironment();
}  // namespace

TSolverEnvironment SolverEnvironment = StockSolverEnvironment();
TUniformKeep* UnkeptUniform = nullptr;
TNewtonState Newton;
TLimitHoldState LimitHolds;

namespace {

constexpr Extended kClampMargin = 1E-100L;
// In the passes that judge each row against one of its sides, the first
// Newton move of an unknown that crosses a limit ends this share of its
// room before the limit. Landed at the limit itself (0 for a pressure, say),
// an unknown took with it the columns of the rows it enters squared: the
// Jacobian went singular there, and whether the pass took that landing
// turned on the units the rows were written in. A limit met again in the
// pass holds the unknown at it, as before: stopped short each time, an
// unknown the steps keep pushing crept toward its limit until its steps
// looked stopped.
constexpr Extended kShortOfLimitShare = 0.1L;
constexpr Extended kSmallValue = kDifferenceSmallValue;
constexpr Extended kRelativeStep = kDifferenceRelativeStep;
constexpr Extended kFirstDampedFraction = 0.2L;
constexpr int32_t kDampingCounterLimit = 16;
constexpr int32_t kRestartAttempts = 9;
constexpr Extended kWeakPivotAfterRestart = 1E-10L;

TProgramUnit& Unit() { return *Model.CurrentProgramUnit; }

bool Failed() { return Err.CalcErrorCode > 0; }

int64_t ElapsedSinceStart() { return SolverNow() - Solver.SolveStartTick; }

bool PlainSolve(const TProgramUnit* unit) {
  return unit == Model.MainProgramUnit && Solver.CurrentTableRun < 1 && !Solver.MinMaxMode &&
         !Solver.UncertaintyRunning;
}

void AddNearlySingularWarning(int32_t block) {
  // Once a block has been nearly singular the user should see every warning.
  Options.DisplayWarnings = 1;
  Err.MessageArgs[0] = std::to_string(block);
  AddWarning(GetMessageText(kErrNearlySingular), kErrNearlySingular);
}

// The stock interpreter; a test that puts another in its place turns the
// direct forms below off.
struct TStockEvaluate {
  Extended operator()(TEquationRecord& equation) const { return EvaluateEquation(equation, 0); }
};

// Storage for steps, left unset until they are written.
struct TFreeSteps {
  void operator()(TDirectOp* steps) const { ::operator delete(steps); }
};
using TStepChunk = std::unique_ptr<TDirectOp, TFreeSteps>;

// The rows of the block being solved in direct form (solver/direct_form.h),
// kept while SolveBlock runs with the stock interpreter installed.
// Measured on the scaled chain of 10,000 (Release): see BM_ScaledChainSolve.
struct TDirectRows {
  const TProgramUnit* Unit = nullptr;
  int32_t First = 0;
  int32_t Last = -1;
  std::vector<TDirectRow> Row;  // by row - First
  // The operations, each row's together inside one chunk. A direct form
  // takes about half as many operations as its equation has code words;
  // one array reserved at the code's size left half of it unused (1.9 of
  // 3.8 MB on the chain of 10,000 with 16-byte operations), and counting
  // first would decode every row twice. A chunk's steps are written once,
  // by WriteDirectForm, and never set before.
  std::vector<TStepChunk> Chunks;
  // Whether every row with operations ends in its "=": the Jacobian's
  // sweep by columns then leaves out the test of each row's last step.
  bool AllEndAtEquals = true;
};

// Operations a chunk holds: a few rows' worth of waste at the end of each.
// A block whose code is shorter takes a chunk of its own size.
constexpr std::size_t kDirectChunk = 4096;

// The rows of the block being solved. Shared: a nested solve that blocks
// its unit drops the kept rows while this block still reads them. The
// look-ups read them through a plain pointer, never null.
std::shared_ptr<const TDirectRows> DirectRows;
const TDirectRows kNoDirectRows;
const TDirectRows* DirectRowsInUse = &kNoDirectRows;

// The rows of each block by its first position, kept while the incidence
// lists they were built on stand, so that the runs of a table, Min/Max,
// uncertainty or an integration that keep the lists build them once. A
// plain solve keeps none: its blocks are each solved once.
std::vector<std::shared_ptr<const TDirectRows>> KeptDirectRows;

std::shared_ptr<const TDirectRows> BuildDirectRows() {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  const int32_t first = Blocks.BlockFirst;
  const int32_t last = Blocks.BlockLast;
  if (!unit || unit->ComplexMode || !StockEvaluatorInstalled() || last < first) return nullptr;
  auto rows = std::make_shared<TDirectRows>();
  rows->Row.resize(static_cast<std::size_t>(last - first + 1));
  // The room left in the last chunk.
  TDirectOp* next = nullptr;
  std::size_t room = 0;
  TEquationRecord* const* const equations = Blocks.RowEquations.data();
  const auto known = static_cast<int32_t>(Blocks.RowEquations.size());
  TDirectRow* row = rows->Row.data();
  bool allEndAtEquals = true;
  for (int32_t r = first; r <= last; ++r, ++row) {
    TEquationRecord* const e = r >= 1 && r < known ? equations[r] : nullptr;
    row->Equation = e;
    if (!e) continue;
    // A direct form never has more operations than its code has words, so
    // a row that fits the chunk's room stays inside it.
    const std::size_t most = e->Code.size();
    if (room < most) {
      const auto rowsLeft = static_cast<std::size_t>(last - r + 1);
      room = std::max(most, std::min(most * rowsLeft, kDirectChunk));
      TStepChunk chunk(static_cast<TDirectOp*>(::operator new(room * sizeof(TDirectOp))));
      next = chunk.get();
      rows->Chunks.push_back(std::move(chunk));
    }
    if (TDirectOp* const end = WriteDirectForm(*e, *unit, next)) {
      row->Ops = next;
      row->Count = static_cast<uint32_t>(end - next);
      allEndAtEquals = allEndAtEquals && DirectFormEndsAtEquals(next, row->Count);
      room -= row->Count;
      next = end;
    }
  }
  rows->Unit = unit;
  rows->First = first;
  rows->Last = last;
  rows->AllEndAtEquals = allEndAtEquals;
  return rows;
}

bool KeepsDirectRows(const TProgramUnit* unit) {
  return !PlainSolve(unit) || unit->IntegrationCount > 0;
}

// The current block's rows: those kept for it, else built (and kept where
// the block is solved again with the same lists).
std::shared_ptr<const TDirectRows> DirectRowsOfBlock() {
  const TProgramUnit* unit = Model.CurrentProgramUnit;
  const int32_t first = Blocks.BlockFirst;
  const bool keep = unit && first >= 1 && KeepsDirectRows(unit);
  const auto slot = static_cast<std::size_t>(first);
  if (keep && slot < KeptDirectRows.size()) {
    const std::shared_ptr<const TDirectRows>& kept = KeptDirectRows[slot];
    // The evaluator a test installed, or $COMPLEX, takes no direct forms.
    if (kept && kept->Unit == unit && kept->Last == Blocks.BlockLast && !unit->ComplexMode &&
        StockEvaluatorInstalled())
      return kept;
  }
  std::shared_ptr<const TDirectRows> rows = BuildDirectRows();
  if (keep && rows) {
    if (KeptDirectRows.size() <= slot)
      KeptDirectRows.resize(static_cast<std::size_t>(std::max(Blocks.Positions(), first)) + 1);
    KeptDirectRows[slot] = rows;
  }
  return rows;
}

// A run of a sweep by columns: the entry it fills, by its node, its row
// and its column, each from the block's first.
struct TSweepEntry {
  int32_t Node;
  int32_t Row;
  int32_t Column;
};

// What FormDirectColumns needs of a block besides its values, made at the
// block's first Jacobian and again where the factorisation has added
// fill-ins since: each column's runs, one for each of its own entries, and
// its fill-ins.
// Each array is written in full, by the plan or by each Jacobian before
// it is read: their growth leaves the items unset.
struct TColumnSweep {
  const TDirectRows* Rows = nullptr;   // the forms it was made for, null before
  std::size_t Nodes = 0;               // the entries there were then
  TUnsetVector<TDirectRun> Runs;       // column after column
  TUnsetVector<TSweepEntry> Entries;   // by run
  TUnsetVector<int32_t> FillIns;
  TUnsetVector<TDirectMove> Moves;  // by column
  TUnsetVector<Extended> Steps;     // by column
  TUnsetVector<Extended> Base;      // the rows' residuals at the base point
};

// The variables of the block's columns whose limits are their own numbers
// and that are no strings (null for others), which the Jacobian's bunched
// runs take, found once for every step of the block: the test of each
// entry's variable at each step waited on the record's second cache line.
// A column keeps its variable while the lists live; the factorisation
// relinks the rows and adds fill-ins, which name none.
struct TBlockColumns {
  const TProgramUnit* Unit = nullptr;
  int32_t First = 0;
  int32_t Last = -1;
  std::vector<TVariableRecord*> Bunched;  // by column - First
  // Set where the block is not one FormDirectColumns sweeps, or where a
  // sweep gave up: the steps after it go by rows at once.
  bool ByRows = false;
  TColumnSweep Sweep;

  bool IsOfBlock() const {
    return Unit == Model.CurrentProgramUnit && First == Blocks.BlockFirst &&
           Last == Blocks.BlockLast;
  }
  // The variable of column c if the bunched runs take it, else null.
  TVariableRecord* BunchedOf(int32_t c) const {
    const auto i = static_cast<std::size_t>(c - First);
    return i < Bunched.size() ? Bunched[i] : nullptr;
  }

  // False, with nothing found, when memory runs out.
  bool Find() {
    Unit = nullptr;
    TProgramUnit* const unit = Model.CurrentProgramUnit;
    if (!unit) return false;
    const int32_t first = Blocks.BlockFirst;
    const int32_t last = Blocks.BlockLast;
    const auto n = static_cast<std::size_t>(std::max(last - first + 1, 0));
    try {
      Bunched.clear();
      Bunched.reserve(n);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const int32_t count = unit->VariableCount();
    for (std::size_t i = 0; i < n; ++i) {
      const int32_t index = Blocks.ColumnVariable(first + static_cast<int32_t>(i));
      TVariableRecord* v = index >= 1 && index <= count ? &unit->Variable(index) : nullptr;
      Bunched.push_back(v && v->LowerSource <= 0 && v->UpperSource <= 0 && !v->IsString ? v
                                                                                        : nullptr);
    }
    ByRows = false;
    Sweep.Rows = nullptr;
    Unit = unit;
    First = first;
    Last = last;
    return true;
  }

  // Makes the sweep's plan for `rows`, the block's direct forms; false
  // where the block is not one to sweep by columns: a column not bunched,
  // or an entry of the block's rows or columns outside the block (a system
  // of more or fewer equations than unknowns keeps some).
  bool PlanSweep(const TDirectRows& rows) {
    TColumnSweep& plan = Sweep;
    plan.Rows = nullptr;
    if (Last >= static_cast<int32_t>(Blocks.RowEquations.size()) ||
        rows.Row.size() != Bunched.size())
      return false;
    // A row in direct form names each variable of its entries in an
    // operation of its own: the forms' operations are room enough for the
    // runs, where a walk of the lists to count them first cost as much as
    // making them. A block whose rows had more entries would go by rows.
    std::size_t room = 0;
    for (const TDirectRow& row : rows.Row) {
      if (row.Count == 0) return false;
      room += row.Count;
    }
    const auto n = Bunched.size();
    const TIncidenceNode* const nodes = Blocks.Nodes.data();
    auto inBlock = [&](int32_t p) { return p >= First && p <= Last; };
    std::size_t runs = 0;
    try {
      plan.Runs.resize(room);
      plan.Entries.resize(room);
      plan.FillIns.clear();
      plan.Moves.resize(n);
      plan.Steps.resize(n);
      plan.Base.resize(n);
      for (int32_t c = First; c <= Last; ++c) {
        const auto i = static_cast<std::size_t>(c - First);
        TVariableRecord* const v = Bunched[i];
        if (!v) return false;
        TDirectMove& move = plan.Moves[i];
        move.Value = &v->Value;
        for (int32_t e = Blocks.ColumnHead[c]; e != kNoEntry; e = nodes[e].NextInColumn) {
          const int32_t r = nodes[e].Row;
          if (!inBlock(r)) return false;
          if (Blocks.IsFillIn(e)) {
            plan.FillIns.push_back(e);
            continue;
          }
          if (runs == room) return false;
          plan.Runs[runs] = {&rows.Row[static_cast<std::size_t>(r - First)], &move};
          plan.Entries[runs] = {e, r - First, c - First};
          ++runs;
        }
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    plan.Runs.resize(runs);
    plan.Entries.resize(runs);
    // Every entry in a row chain is in a column chain: where the block's
    // columns hold all the equations' entries, its rows hold no other.
    if (runs != Blocks.OwnEntries) {
      for (int32_t r = First; r <= Last; ++r)
        for (int32_t e = Blocks.RowHead[r]; e != kNoEntry; e = nodes[e].NextInRow)
          if (!inBlock(nodes[e].Column)) return false;
    }
    plan.Rows = &rows;
    plan.Nodes = Blocks.Nodes.size();
    return true;
  }
};

// The columns of the block SolveBlock works on; null outside it.
TBlockColumns* BlockColumnsInUse = nullptr;

// The columns of the current block, found where they are not yet; null
// outside SolveBlock and without memory for them.
TBlockColumns* ColumnsOfBlock() {
  TBlockColumns* columns = BlockColumnsInUse;
  if (columns && !columns->IsOfBlock() && !columns->Find()) return nullptr;
  return columns;
}

// Keeps the direct rows and the block's columns for the length of one
// SolveBlock, and gives back those of a solve that an evaluation
// interrupted (a subprogram's).
class TDirectRowsScope {
 public:
  TDirectRowsScope() : saved_(std::move(DirectRows)), savedColumns_(BlockColumnsInUse) {
    DirectRows = nullptr;
    // Without memory for them the rows are only interpreted.
    try {
      DirectRows = DirectRowsOfBlock();
    } catch (const std::bad_alloc&) {
      DirectRows = nullptr;
    }
    DirectRowsInUse = DirectRows ? DirectRows.get() : &kNoDirectRows;
    BlockColumnsInUse = &columns_;
  }
  ~TDirectRowsScope() {
    DirectRows = std::move(saved_);
    DirectRowsInUse = DirectRows ? DirectRows.get() : &kNoDirectRows;
    BlockColumnsInUse = savedColumns_;
  }
  TDirectRowsScope(const TDirectRowsScope&) = delete;
  TDirectRowsScope& operator=(const TDirectRowsScope&) = delete;

 private:
  std::shared_ptr<const TDirectRows> saved_;
  TBlockColumns columns_;
  TBlockColumns* savedColumns_;
};

// The direct form of row r while it holds `equation`, else null.
inline const TDirectOp* DirectForm(int32_t r, const TEquationRecord* equation, std::size_t& count) {
  const TDirectRows* rows = DirectRowsInUse;
  if (r < rows->First || r > rows->Last || rows->Unit != Model.CurrentProgramUnit)
    return nullptr;
  const TDirectRow& row = rows->Row[static_cast<std::size_t>(r - rows->First)];
  if (row.Equation != equation || row.Count == 0) return nullptr;
  count = row.Count;
  return row.Ops;
}

// Floating-point faults of an evaluation turned into messages 317 to 319.
template <class F>
Extended EvaluateWithFaults(F&& evaluate) {
  // Only the faults are read afterwards; clearing the flags costs far more
  // than testing them, and they are rarely set.
  constexpr int kFaults = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
  if (std::fetestexcept(kFaults)) std::feclearexcept(kFaults);
  const Extended r = evaluate();
  if (Err.CalcErrorCode > 0 || std::isfinite(r)) return r;
  return ReportEvaluationFault();
}

// EvaluateEquationSafe for the equation of row r. In line: every residual
// pass takes it for every row.
[[gnu::always_inline]] inline Extended EvaluateRowSafe(int32_t r, TEquationRecord& equation) {
  std::size_t count = 0;
  if (const TDirectOp* ops = DirectForm(r, &equation, count))
    return EvaluateDirectFormSafe(equation, ops, count);
  return EvaluateEquationSafe(equation, 0);
}

}  // namespace

bool StockEvaluatorInstalled() {
  return SolverEnvironment.Evaluate.target<TStockEvaluate>() != nullptr;
}

void ForgetKeptDirectRows() {
  std::vector<std::shared_ptr<const TDirectRows>>().swap(KeptDirectRows);
}

namespace {
TSolverEnvironment StockSolverEnvironment() {
  TSolverEnvironment stock;
  stock.NowMs = [] {
    using namespace std::chrono;
    return static_cast<int64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  };
  stock.Uniform = [generator = std::mt19937_64(0x4B7956u)]() mutable {
    return static_cast<Extended>(generator() >> 11) * 0x1.0p-53L;
  };
  stock.Evaluate = TStockEvaluate{};
  return stock;
}
}  // namespace

namespace {

// Kept as a float: a size beyond its range stands at its nearest end.
[[gnu::always_inline]] inline float KeptZeroSideSize(Extended terms, Extended slopes) {
  constexpr Extended least = std::numeric_limits<float>::min();
  constexpr Extended most = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(ZeroSideSize(terms, slopes), least, most));
}

}  // namespace

void NoteZeroSideSize(TEquationRecord& equation, Extended terms, Extended slopes) {
  equation.ZeroSideSize = KeptZeroSideSize(terms, slopes);
}

void ResetSolverEnvironment() { SolverEnvironment = StockSolverEnvironment(); }

void KeepUniformSource() {
  // No draw came between the start of an enclosing pass still waiting and
  // this one's: each of them found the source as it is now.
  for (TUniformKeep* keep = std::exchange(UnkeptUniform, nullptr); keep; keep = keep->Outer) {
    keep->Source = SolverEnvironment.Uniform;
    keep->Kept = true;
  }
}

Extended EvaluateEquationSafe(TEquationRecord& equation, int32_t) {
  return EvaluateWithFaults([&] { return SolverEnvironment.Evaluate(equation); });
}

namespace {

// ClampVariable of a variable whose limits are its own numbers and that is
// no string: a comparison with them alone, without the fields of the
// record's second cache line.
inline void ClampToOwnLimits(const TVariableRecord& v, Extended& value, bool& moved) {
  moved = false;
  if (value < v.Lower) {
    value = v.Lower + kClampMargin;
    moved = true;
  } else if (value > v.Upper) {
    value = v.Upper - kClampMargin;
    moved = true;
  }
}

// ClampToVariableLimits on a variable already at hand: taken in line by the
// Jacobian's entries and the steps, where the call and the look-ups of the
// unit and the record again cost as much as the test itself.
inline void RefreshLimits(const TProgramUnit& unit, TVariableRecord& v) {
  const int32_t count = unit.VariableCount();
  if (v.LowerSource > 0 && v.LowerSource <= count) v.Lower = unit.Variable(v.LowerSource).Value;
  if (v.UpperSource > 0 && v.UpperSource <= count) v.Upper = unit.Variable(v.UpperSource).Value;
}

inline void ClampVariable(TProgramUnit& unit, TVariableRecord& v, Extended& value, bool& moved) {
  moved = false;
  if (v.IsString) return;
  RefreshLimits(unit, v);
  ClampToOwnLimits(v, value, moved);
}

// The passes that judge each row against one of its sides; declared here
// for the moves, set by SolveBlock.
bool RelativeAcceptance = false;

// A Newton move from `old` that the clamp left at a limit, taken to end short
// of it instead (kShortOfLimitShare) where `old` lies inside.
inline void StopShortOfLimit(const TVariableRecord& v, Extended old, Extended& value) {
  if (value <= v.Lower + kClampMargin && old > v.Lower)
    value = v.Lower + std::max(kClampMargin, kShortOfLimitShare * (old - v.Lower));
  else if (value >= v.Upper - kClampMargin && old < v.Upper)
    value = v.Upper - std::max(kClampMargin, kShortOfLimitShare * (v.Upper - old));
}

// Whether the move of position i in this iteration ends short of a limit it
// crosses: in the passes that judge against sides, unless a limit cut the
// unknown's move before in the pass (a move the damping retries keeps the
// choice its Newton move made).
bool StopsShortAt(int32_t i, bool retry) {
  if (!RelativeAcceptance) return false;
  const auto at = static_cast<std::size_t>(i);
  if (at >= LimitHolds.ClampIteration.size()) return false;
  if (retry) return LimitHolds.StoppedShort[at] != 0;
  return LimitHolds.ClampIteration[at] == 0;
}

}  // namespace

void ClampToVariableLimits(int32_t index, Extended& value, bool& moved) {
  TProgramUnit& unit = Unit();
  ClampVariable(unit, unit.Variable(index), value, moved);
}

bool VariableLimits(int32_t index, Extended& lower, Extended& upper) {
  TProgramUnit& unit = Unit();
  TVariableRecord& v = unit.Variable(index);
  if (v.IsString) return false;
  RefreshLimits(unit, v);
  lower = v.Lower;
  upper = v.Upper;
  return true;
}

void ReportBlockInconsistency() {
  Unit().LastEquation = nullptr;
  SetError(kErrInconsistentBlock, std::to_string(Newton.CurrentBlockNumber));
  Err.CalcErrorContext = kHelpInconsistent;
}

namespace {

// The kept direct rows from row r on, up to the block's last, with the
// equations each must still hold; their number in n.
const TDirectRow* DirectRowsFrom(int32_t r, TEquationRecord* const*& equations, std::size_t& n) {
  n = 0;
  const TDirectRows* rows = DirectRowsInUse;
  if (r < rows->First || r > rows->Last || rows->Unit != Model.CurrentProgramUnit) return nullptr;
  const int32_t end = std::min({Blocks.BlockLast, rows->Last,
                                static_cast<int32_t>(Blocks.RowEquations.size()) - 1});
  if (r < 1 || r > end) return nullptr;
  n = static_cast<std::size_t>(end - r + 1);
  equations = Blocks.RowEquations.data() + r;
  return &rows->Row[static_cast<std::size_t>(r - rows->First)];
}

}  // namespace

void ComputeBlockResiduals(bool store) {
  Newton.LargestResidual = 0;
  const int32_t last = Blocks.BlockLast;
  for (int32_t r = Blocks.BlockFirst; r <= last;) {
    // Rows in direct form run in one sweep up to the row it stops at,
    // which is taken alone.
    std::size_t n = 0;
    TEquationRecord* const* equations = nullptr;
    if (const TDirectRow* rows = DirectRowsFrom(r, equations, n)) {
      Extended* const residuals = store ? Newton.Step.data() + r : nullptr;
      const std::size_t made =
          SweepDirectResiduals(rows, equations, n, residuals, Newton.LargestResidual);
      r += static_cast<int32_t>(made);
      if (made > 0 && made == n) continue;
      if (r > last) break;
    }
    TEquationRecord* equation = Blocks.RowEquation(r);
    if (!equation) {
      ReportBlockInconsistency();
      return;
    }
    const Extended residual = EvaluateRowSafe(r, *equation);
    equation->Residual = residual;
    if (Failed()) return;
    if (std::fabs(equation->RelResidual) > std::fabs(Newton.LargestResidual))
      Newton.LargestResidual = equation->RelResidual;
    if (store) Newton.Step[r] = residual;
    ++r;
  }
}

namespace {

// The residual state of a row's base point, which the perturbed
// evaluations must leave as they found it for the next entry of the row.
struct TBaseResidual {
  Extended Residual = 0;
  Extended Scale = 0;
  Extended RelResidual = 0;
  uint8_t SideAtZero = 0;
  TBaseResidual() = default;
  explicit TBaseResidual(const TEquationRecord& equation)
      : Residual(equation.Residual),
        Scale(equation.Scale),
        RelResidual(equation.RelResidual),
        SideAtZero(equation.SideAtZero) {}
  void Restore(TEquationRecord& equation) const {
    equation.Residual = Residual;
    equation.Scale = Scale;
    equation.RelResidual = RelResidual;
    equation.SideAtZero = SideAtZero;
  }
};

// Where the difference of variable v is taken: its value moved by the
// difference step into its limits, x, and the move h; false where the move
// is 0 on both sides of a limit.
// `clamp` is ClampVariable or one that stands in for it.
// The value moved by the difference step, before limits.
[[gnu::always_inline]] inline Extended PerturbedValue(Extended old) {
  return std::fabs(old) <= kSmallValue ? old + kSmallValue : old * kRelativeStep;
}

template <class TClamp>
[[gnu::always_inline]] inline bool DifferenceMoveWith(const TVariableRecord& v, Extended& x,
                                                      Extended& h, TClamp clamp) {
  const Extended old = v.Value;
  const Extended perturbed = PerturbedValue(old);
  const Extended d = perturbed - old;
  x = perturbed;
  clamp(x);
  h = x - old;
  if (h != 0) return true;
  // At a limit the difference is taken on the other side.
  x = old - d;
  clamp(x);
  h = x - old;
  return h != 0;
}

[[gnu::always_inline]] inline bool DifferenceMove(TProgramUnit& unit, TVariableRecord& v,
                                                  Extended& x, Extended& h) {
  return DifferenceMoveWith(v, x, h, [&](Extended& value) {
    bool moved = false;
    ClampVariable(unit, v, value, moved);
  });
}

// DifferenceMove of a variable whose limits are its own numbers and that is
// no string.
[[gnu::always_inline]] inline bool OwnLimitsDifferenceMove(const TVariableRecord& v, Extended& x,
                                                         Extended& h) {
  return DifferenceMoveWith(v, x, h, [&](Extended& value) {
    bool moved = false;
    ClampToOwnLimits(v, value, moved);
  });
}

// The equation of `row` evaluated with the variable `index` moved by the
// difference step, or -999 after a failed evaluation. `ops` is the row's
// direct form (null: it is interpreted), looked up once for the whole row.
// Taken in line by the Jacobian's loop over a row's entries: a call per
// entry moved the row's base values and the variable through memory.
[[gnu::always_inline]] inline Extended RowDifferenceQuotient(int32_t row, int32_t index,
                                                             TEquationRecord& equation,
                                                             const TDirectOp* ops, std::size_t count,
                                                             const TBaseResidual& base) {
  TProgramUnit& unit = Unit();
  TVariableRecord& v = unit.Variable(index);
  const Extended old = v.Value;
  Extended x, h;
  if (!DifferenceMove(unit, v, x, h)) {
    v.Value = x;
    return 1.0L;
  }
  v.Value = x;
  const Extended r = ops ? EvaluateDirectFormSafe(equation, ops, count)
                         : EvaluateRowSafe(row, equation);
  if (Failed()) return -999;
  base.Restore(equation);
  v.Value = old;
  return (r - base.Residual) / h;
}

// The entries of a row in direct form are taken in bunches of this many,
// their runs made by one call of RunDirectMoves.
constexpr std::size_t kMovesAtOnce = 32;

// OwnLimitsDifferenceMove where the step stays inside the limits and is not
// lost to rounding, the common case, with nothing more than that test;
// false where OwnLimitsDifferenceMove must say.
[[gnu::always_inline]] inline bool PlainDifferenceMove(const TVariableRecord& v, Extended& x,
                                                       Extended& h) {
  const Extended old = v.Value;
  x = PerturbedValue(old);
  h = x - old;
  return !(x < v.Lower) && !(x > v.Upper) && h != 0;
}

// The rows of a large block lie in the entry pool and the equation records
// in the order of the equations, not of the block: the Jacobian's sweep
// waited on a cache miss for each. It asks for those of a row further on.
constexpr int32_t kRowsAhead = 4;

[[gnu::always_inline]] inline void PrefetchRow(int32_t r) {
  if (r > Blocks.BlockLast) return;
  const int32_t head = Blocks.RowHead[r];
  if (head != kNoEntry) {
    // A row's own entries lie together, in no set order around its head.
    const char* node = reinterpret_cast<const char*>(&Blocks.Node(head));
    __builtin_prefetch(node - 64);
    __builtin_prefetch(node);
    __builtin_prefetch(node + 64);
  }
  if (const TEquationRecord* equation = Blocks.RowEquation(r))
    __builtin_prefetch(&equation->Residual);
}

// The entries of row r in direct form, each as RowDifferenceQuotient takes
// it, with their runs made in bunches: the moves are found first, all at
// the base point as each would be found in turn, since a run puts its value
// back and changes no other. An entry whose variable's limits follow other
// variables (its clamp refreshes them) or that takes no move, and a run
// RunDirectMoves does not make, is taken alone.
[[gnu::always_inline]] inline void FormDirectRowEntries(int32_t r, TEquationRecord& equation,
                                                        const TDirectOp* ops, std::size_t count,
                                                        const TBlockColumns& columns) {
  TDirectMove moves[kMovesAtOnce];
  int32_t entries[kMovesAtOnce];
  Extended steps[kMovesAtOnce];
  const TBaseResidual base(equation);
  int32_t e = Blocks.RowHead[r];
  while (e != kNoEntry && !Failed()) {
    std::size_t n = 0;
    bool alone = false;
    for (; e != kNoEntry && n < kMovesAtOnce; e = Blocks.Node(e).NextInRow) {
      if (Blocks.IsFillIn(e)) {
        Blocks.Node(e).Value = 0;
        DrawProgress();
        continue;
      }
      TVariableRecord* v = columns.BunchedOf(Blocks.Node(e).Column);
      Extended x, h;
      if (!v || (!PlainDifferenceMove(*v, x, h) && !OwnLimitsDifferenceMove(*v, x, h))) {
        alone = true;
        break;
      }
      moves[n].Value = &v->Value;
      moves[n].To = x;
      entries[n] = e;
      steps[n] = h;
      ++n;
    }
    const std::size_t made = RunDirectMoves(equation, ops, count, moves, n);
    base.Restore(equation);
    if (Progress.Window) {
      for (std::size_t i = 0; i < made; ++i) {
        Blocks.Node(entries[i]).Value = (moves[i].Result - base.Residual) / steps[i];
        DrawProgress();
      }
    } else {
      TIncidenceNode* const nodes = Blocks.Nodes.data();
      for (std::size_t i = 0; i < made; ++i)
        nodes[entries[i]].Value = (moves[i].Result - base.Residual) / steps[i];
    }
    if (made < n) {
      e = entries[made];
      alone = true;
    }
    if (!alone) continue;
    TIncidenceNode& node = Blocks.Node(e);
    node.Value = RowDifferenceQuotient(r, Blocks.ColumnVariable(node.Column), equation, ops, count,
                                       base);
    DrawProgress();
    e = Blocks.Node(e).NextInRow;
  }
}

// FormDirectRowEntries for the rows from r on while each is in direct form;
// r is left at the first row that is not, past the block, or at the row
// whose evaluation failed. One call for the rows: a call for each cost as
// much as a row's entries' moves.
void FormDirectRows(int32_t& r, const TBlockColumns& columns) {
  const TDirectRows& rows = *DirectRowsInUse;
  if (rows.Unit != Model.CurrentProgramUnit) return;
  const int32_t last = std::min(Blocks.BlockLast, rows.Last);
  for (; r <= last && r >= rows.First && !Failed(); ++r) {
    // A row in direct form runs no subprogram, so its form stays the one
    // found here while its entries are taken.
    TEquationRecord* equation = Blocks.RowEquation(r);
    const TDirectRow& row = rows.Row[static_cast<std::size_t>(r - rows.First)];
    if (!equation || row.Equation != equation || row.Count == 0) return;
    PrefetchRow(r + kRowsAhead);
    FormDirectRowEntries(r, *equation, row.Ops, row.Count, columns);
  }
}

// The runs a sweep by columns hands the evaluator at once.
constexpr std::size_t kSweepRuns = 128;

// The Jacobian of a block whose rows are all in direct form and whose
// columns are all bunched, swept a column at a time: each column's value is
// moved once and the rows that name it run with it. These are the runs
// FormDirectRowEntries makes, one an entry, each on the same values with
// the same move, so every entry has the same bits, without the walk of the
// lists, the look-up of the variable and its move for every entry. False
// where the block is not such a block, or where a run is not made: the
// sweep by rows then forms the Jacobian again from the start and meets
// whatever that run reports in its own order, with the poll count as it
// found it.
bool FormDirectColumns(TBlockColumns& columns) {
  const TDirectRows& rows = *DirectRowsInUse;
  const int32_t first = Blocks.BlockFirst;
  const int32_t last = Blocks.BlockLast;
  if (columns.ByRows || rows.Unit != Model.CurrentProgramUnit || rows.First != first ||
      rows.Last != last || Err.CalcErrorCode != 0 || Evaluator.LastErrorEquation)
    return false;
  TColumnSweep& plan = columns.Sweep;
  auto byRows = [&] {
    columns.ByRows = true;
    return false;
  };
  if ((plan.Rows != &rows || plan.Nodes != Blocks.Nodes.size()) && !columns.PlanSweep(rows))
    return byRows();
  // Each row still holds the equation of its form (every form has
  // operations: the plan was made so).
  Extended* const base = plan.Base.data();
  TEquationRecord* const* const equations = Blocks.RowEquations.data() + first;
  for (std::size_t i = 0; i < rows.Row.size(); ++i) {
    const TEquationRecord* equation = rows.Row[i].Equation;
    if (equation != equations[i]) return byRows();
    base[i] = equation->Residual;
  }
  Extended* const steps = plan.Steps.data();
  for (std::size_t i = 0; i < plan.Moves.size(); ++i) {
    const TVariableRecord& v = *columns.Bunched[i];
    TDirectMove& move = plan.Moves[i];
    Extended& h = steps[i];
    if (!PlainDifferenceMove(v, move.To, h) && !OwnLimitsDifferenceMove(v, move.To, h))
      return byRows();
  }
  TIncidenceNode* const nodes = Blocks.Nodes.data();
  for (const int32_t e : plan.FillIns) {
    nodes[e].Value = 0;
    DrawProgress();
  }
  const uint32_t poll = Evaluator.BreakPollCounter;
  Extended results[kSweepRuns];
  const std::size_t runs = plan.Runs.size();
  for (std::size_t k = 0; k < runs; k += kSweepRuns) {
    const std::size_t n = std::min(kSweepRuns, runs - k);
    const std::size_t made = RunDirectSweep(&plan.Runs[k], n, results, rows.AllEndAtEquals);
    const TSweepEntry* const entries = &plan.Entries[k];
    if (made < n) {
      if (Failed()) {
        // A break at the run that polls, left as the guarded run leaves it.
        const TDirectMove& move = *plan.Runs[k + made].Move;
        *move.Value = move.To;
        nodes[entries[made].Node].Value = -999;
        DrawProgress();
        return true;
      }
      Evaluator.BreakPollCounter = poll;
      return byRows();
    }
    for (std::size_t i = 0; i < n; ++i) {
      const TSweepEntry& entry = entries[i];
      nodes[entry.Node].Value = (results[i] - base[entry.Row]) / steps[entry.Column];
    }
    if (Progress.Window)
      for (std::size_t i = 0; i < n; ++i) DrawProgress();
  }
  // The sweep by rows leaves the last row's equation as the last evaluated.
  if (TProgramUnit* unit = Model.CurrentProgramUnit) unit->LastEquation = rows.Row.back().Equation;
  return true;
}

}  // namespace

Extended DifferenceQuotient(int32_t index, TEquationRecord& equation) {
  return RowDifferenceQuotient(0, index, equation, nullptr, 0, TBaseResidual(equation));
}

void FormBlockJacobian() {
  TBlockColumns* columns = ColumnsOfBlock();
  if (columns && FormDirectColumns(*columns)) return;
  for (int32_t r = Blocks.BlockFirst; r <= Blocks.BlockLast && !Failed(); ++r) {
    if (columns) {
      FormDirectRows(r, *columns);
      if (r > Blocks.BlockLast || Failed()) break;
    }
    TEquationRecord* equation = Blocks.RowEquation(r);
    // Any row not in direct form looks its form up again at each entry, as
    // a nested solve may change the rows.
    std::size_t count = 0;
    const TDirectOp* ops = equation ? DirectForm(r, equation, count) : nullptr;
    const TBaseResidual base = equation ? TBaseResidual(*equation) : TBaseResidual();
    for (int32_t e = Blocks.RowHead[r]; e != kNoEntry && !Failed(); e = Blocks.Node(e).NextInRow) {
      TIncidenceNode& node = Blocks.Node(e);
      node.Value = Blocks.IsFillIn(e) ? 0
                                      : RowDifferenceQuotient(r, Blocks.ColumnVariable(node.Column),
                                                              *equation, ops, count, base);
      DrawProgress();
    }
  }
}

namespace {

// The end of a Newton move of an unknown from `old` to x, which its limits
// `moved` to; `step` is its slot of the step.
[[gnu::always_inline]] inline void TakeMove(Extended& step, TVariableRecord& v, Extended x,
                                            bool moved, Extended old) {
  if (moved) Newton.Clamped = true;
  v.Value = x;
  const Extended change = x - old;
  step = change;
  if (std::fabs(change) > Newton.LargestChange) Newton.LargestChange = std::fabs(change);
}

// MoveVariable on a variable already at hand: taken in line by the Newton
// move of every unknown, where the call and the look-ups of the unit and
// the record again cost as much as the move.
// `stopShort`: a limit the move crosses ends it short of the limit.
[[gnu::always_inline]] inline void MoveHeldVariable(int32_t position, TProgramUnit& unit,
                                                    TVariableRecord& v, Extended old,
                                                    bool stopShort = false) {
  Extended x = v.Value;
  bool moved = false;
  ClampVariable(unit, v, x, moved);
  if (moved && stopShort) StopShortOfLimit(v, old, x);
  TakeMove(Newton.Step[position], v, x, moved, old);
}

}  // namespace

void MoveVariable(int32_t position, int32_t index, Extended old) {
  TProgramUnit& unit = Unit();
  MoveHeldVariable(position, unit, unit.Variable(index), old);
}

namespace {

// The size of an equation's sides at its last evaluation, the larger of the
// two: neither writing the equation the other way round nor a factor on
// both sides changes how far a row's residual is from it. The right side
// alone made the side a known value was written on decide whether a step
// was taken. An equation with a side at 0 keeps 1: its residual is its own
// measure. The scale of a side at 0 is 1, as is that of a right side of 1
// (a variable at its default guess, say): read as a side at 0, such a right
// side measured the row against 1 written one way round and against its
// left side written the other.
Extended SideFreeScale(const TEquationRecord& equation) {
  if (equation.SideAtZero) return 1;
  const Extended sides = equation.LargerSideSize();
  return sides > kRelativeScaleFloor ? sides : 1;
}

// Whether a row's residual, relative to its equation's scale at the point
// the step left, exceeds `limit`. A relative residual measured against its
// own point's scale swells where a side passes through 0 on the way to the
// root, although the residual itself shrinks: a trial judged that way cuts
// good steps short. A row with a side at 0 at that point (base scale 0) has
// no size there to be measured against but its own units: it is measured
// against its sides at the trial point, so that neither a factor on the
// equation nor the units it is written in decides.
bool GrewOnBaseScales(int32_t first, int32_t last, Extended limit) {
  for (int32_t r = first; r <= last; ++r) {
    const TEquationRecord* equation = Blocks.RowEquation(r);
    if (!equation) continue;
    const Extended base = Newton.BaseScale[r];
    const Extended scale = base != 0 ? base : SideFreeScale(*equation);
    if (std::fabs(equation->Residual) > limit * scale) return true;
  }
  return false;
}

// The second way of judging a trial, tried on a block the first way leaves
// unsolved: the trial's largest relative residual, each row against one of
// its sides there, no larger than the step start's, with the shorter
// trials fractions of the move the limits left; a trial point the
// equations cannot be evaluated at stops the block. Some blocks (a loop of
// pipes from flows guessed at 1, say) reach their root only this way, and
// others only the first way: the second is tried only where the first
// fails. (RelativeAcceptance, above.)

// The side each row is judged against in the second way. First the side
// written on the right; where that leaves the block unsolved, the one that
// was the smaller where the pass started, whichever side of "=" it is
// written on (a factor on both sides leaves the measure as it is). Judged
// against the right side alone, a loop of pipes from flows guessed at 1
// solved written `P_A^2 - P_B^2 = K*m*abs(m)` and stopped with 55 written
// `K*m*abs(m) = P_A^2 - P_B^2`; judged against the smaller side alone,
// `x + y + z = 6`, `x*y*z = 6`, `x^2 + y^2 - z = 2` from guesses of 1
// (whose smaller sides pass through 0 on the way) took other steps, and
// with some random restarts none reached a root. A row with a side at 0
// where the pass started has no smaller side: it is judged against its
// larger side.
bool JudgeSmallerSides = false;
enum : uint8_t { kJudgedRight, kJudgedLeft, kJudgedLarger };

void ChooseJudgedSides() {
  for (int32_t r = Blocks.BlockFirst; r <= Blocks.BlockLast; ++r) {
    const TEquationRecord* equation = Blocks.RowEquation(r);
    uint8_t side = JudgeSmallerSides ? kJudgedLarger : kJudgedRight;
    if (JudgeSmallerSides && equation && !equation->SideAtZero &&
        equation->Residual != EmptyValue) {
      side = equation->LeftSideSize() < equation->RightSideSize() ? kJudgedLeft : kJudgedRight;
    }
    Newton.JudgedSide[r] = side;
  }
}

// The largest residual of the block's rows, each relative to its judged
// side at the point evaluated last; a row with a side at 0 there is
// measured by its residual alone, as its relative residual is.
Extended LargestOnJudgedSides(int32_t first, int32_t last) {
  Extended largest = 0;
  for (int32_t r = first; r <= last; ++r) {
    const TEquationRecord* equation = Blocks.RowEquation(r);
    if (!equation) continue;
    Extended scale = 1;
    if (!equation->SideAtZero) {
      const uint8_t side = Newton.JudgedSide[r];
      scale = side == kJudgedLeft    ? equation->LeftSideSize()
              : side == kJudgedRight ? equation->RightSideSize()
                                     : equation->LargerSideSize();
      if (!(scale > kRelativeScaleFloor)) scale = 1;
    }
    largest = std::max(largest, std::fabs(equation->Residual) / scale);
  }
  return largest;
}

// The damping of the block's pass gave up with a trial still worse than
// the step's start.
bool DampingRanOut = false;
// The damping of the last step gave up so.
bool StepRanOut = false;

}  // namespace

// A step that makes the largest residual grow is shortened, always from the
// point the step started at: 1/5 of the Newton step, then 1/10, 1/20 and so
// on, each kept within the limits, so that every retry lies closer to that
// point than the one before. A fraction of the move a limit had cut short
// would keep heading for that limit, where the Newton step itself may not
// lead once shortened.
void DampStep() {
  Newton.PreviousLargestResidual = std::fabs(Newton.LargestResidual);
  const int32_t first = Blocks.BlockFirst;
  const int32_t last = Blocks.BlockLast;
  const bool mayDamp = Newton.PreviousLargestResidual > StopCriteria.RelativeResidual;
  StepRanOut = false;
  // The largest residual of the step's start, each against the size of its
  // equation's sides there.
  Extended startLargest = 0;
  if (mayDamp && RelativeAcceptance) {
    startLargest = LargestOnJudgedSides(first, last);
    for (int32_t i = first; i <= last; ++i) Newton.FullMove[i] = Newton.Step[i];
  } else if (mayDamp) {
    // The moves left the equations' residuals and scales those of the
    // step's start.
    for (int32_t i = first; i <= last; ++i) {
      const TEquationRecord* equation = Blocks.RowEquation(i);
      const Extended scale = equation ? SideFreeScale(*equation) : 1;
      Newton.BaseScale[i] = equation && equation->SideAtZero ? 0 : scale;
      if (equation) startLargest = std::max(startLargest, std::fabs(equation->Residual) / scale);
    }
  }
  // The residuals go straight into Newton.Step, where the next step reads
  // them, unless a shorter step moves the variables again. A trial point
  // the equations cannot be evaluated at (a root of a negative number, say)
  // is one more reason to shorten the step, while a shorter one is left to
  // try: only the last trial's failure stands.
  int32_t counter = 1;
  bool evaluationFailed = false;
  auto evaluateTrial = [&](bool store) {
    TErrorProbe probe;
    ComputeBlockResiduals(store);
    evaluationFailed = Failed();
    if (evaluationFailed && (RelativeAcceptance || !mayDamp || counter + 1 >= kDampingCounterLimit))
      probe.Keep();
  };
  evaluateTrial(true);
  bool retried = false;
  if (mayDamp) {
    Extended fraction = kFirstDampedFraction;
    const auto worse = [&] {
      return evaluationFailed ||
             (RelativeAcceptance ? LargestOnJudgedSides(first, last) > startLargest
                                 : GrewOnBaseScales(first, last, startLargest));
    };
    for (; !Failed() && worse() && counter < kDampingCounterLimit && !Err.CancelRequested;
         ++counter) {
      AbortIfCancelled();
      retried = true;
      Newton.Clamped = false;
      Newton.LargestChange = 0;
      ++Newton.DampingRetries;
      for (int32_t i = first; i <= last; ++i) {
        const int32_t index = Blocks.ColumnVariable(i);
        if (!index) {
          ReportBlockInconsistency();
          break;
        }
        TProgramUnit& unit = Unit();
        TVariableRecord& v = unit.Variable(index);
        v.Value = Newton.BaseValue[i] + fraction * Newton.FullMove[i];
        MoveHeldVariable(i, unit, v, Newton.BaseValue[i], StopsShortAt(i, true));
      }
      if (Failed()) break;
      fraction /= 2;
      evaluateTrial(false);
    }
    StepRanOut = counter >= kDampingCounterLimit && (Failed() || worse());
    if (StepRanOut) DampingRanOut = true;
  }
  if (Failed() || !retried) return;
  for (int32_t r = first; r <= last; ++r)
    if (TEquationRecord* equation = Blocks.RowEquation(r)) Newton.Step[r] = equation->Residual;
}

namespace {

// The block's columns in the order of their variables' names. The columns'
// own order follows where each variable first appears in the equations, so
// an equation turned round (`3 - y = x` for `x = 3 - y`) reorders them: each
// variable's random draw then went to another, and the restart reached
// another root.
std::vector<int32_t> ColumnsByName() {
  std::vector<int32_t> columns;
  columns.reserve(static_cast<std::size_t>(std::max(Blocks.BlockLast - Blocks.BlockFirst + 1, 0)));
  for (int32_t i = Blocks.BlockFirst; i <= Blocks.BlockLast; ++i)
    if (Blocks.ColumnVariable(i)) columns.push_back(i);
  const TProgramUnit& unit = Unit();
  std::sort(columns.begin(), columns.end(), [&unit](int32_t a, int32_t b) {
    return unit.Variable(Blocks.ColumnVariable(a)).UpperName <
           unit.Variable(Blocks.ColumnVariable(b)).UpperName;
  });
  return columns;
}

}  // namespace

void RestartBlockFromGuesses() {
  const std::vector<int32_t> columns = ColumnsByName();
  for (int32_t attempt = 1; attempt <= kRestartAttempts; ++attempt) {
    Err.CalcErrorCode = 0;
    Err.CalcErrorContext = 0;
    for (const int32_t i : columns) {
      const int32_t index = Blocks.ColumnVariable(i);
      TVariableRecord& v = Unit().Variable(index);
      const Extended old = v.Value;
      v.Value = v.Guess * ((SolverUniform() - 0.5L) * 0.5L + 0.5L);
      MoveVariable(i, index, old);
    }
    ComputeBlockResiduals(true);
    if (!Failed()) FormBlockJacobian();
    if (!Failed()) NewtonStep();
    if (!Failed() || Err.CancelRequested) break;
  }
  if (!Failed() && SparseLu.LastPivotMagnitude < kWeakPivotAfterRestart)
    AddNearlySingularWarning(SparseLu.LastPivotBlock);
}

namespace {

// What a block of one equation solved at once leaves, shown and counted as
// the one Newton step that would have solved it.
void TakeOneStepSolution(int32_t block, TEquationRecord& e, TVariableRecord& v, Extended x,
                         Extended scale) {
  const Extended old = v.Value;
  v.Value = x;
  e.Residual = 0;
  e.RelResidual = 0;
  e.Scale = scale;
  Newton.CurrentBlockNumber = block;
  Newton.BlockNumber = block;
  Newton.IterationCount = 1;
  ++Newton.TotalIterations;
  Newton.LargestResidual = 0;
  Newton.LargestChange = std::fabs(x - old);
  Newton.Clamped = false;
  Newton.BlockConverged = true;
  Solver.SolutionConverged = true;
  if (Progress.Window) Progress.Window->ForcedRedraw = false;
  DrawProgress();
}

// A block of one equation whose unknown enters linearly: the straight line
// through its residual crosses 0 at the solution, found in one pass over the
// equation's direct form. An equation the direct form cannot hold, or a
// solution outside the limits, is left to Newton iteration.
bool SolveLinearUnknownBlock(int32_t block, TEquationRecord& e, int32_t index) {
  // Room for the longest code met so far, written over by each block.
  static thread_local std::vector<TDirectOp> ops;
  TVariableRecord& v = Unit().Variable(index);
  const std::size_t count = WriteDirectFormOver(ops, e, Unit());
  if (count == 0) return false;
  Extended x = 0, scale = 1;
  if (!SolveLinearDirectForm(ops.data(), count, &v.Value, x, scale) ||
      !VariableCanTake(index, x))
    return false;
  TakeOneStepSolution(block, e, v, x, scale);
  return true;
}

// A block of one equation whose unknown stands alone on one side: one
// evaluation with the unknown at 0 gives the other side's value exactly,
// where Newton iteration took a difference quotient and a step (three
// evaluations or more, each a property call, say) to come near it. A value
// the unknown cannot take (outside its limits, not finite) or an evaluation
// error is left to Newton iteration, which reports it as before.
bool SolveLoneUnknownBlock(int32_t block) {
  const int32_t r = Blocks.BlockFirst;
  TEquationRecord* e = Blocks.RowEquation(r);
  const int32_t index = Blocks.ColumnVariable(r);
  TProgramUnit& unit = Unit();
  if (!e || index < 1 || index > unit.VariableCount() || unit.ComplexMode ||
      Solver.UncertaintyRunning || e->CalledUnit != 0 || e->ReadsIntegralTable ||
      !e->Extras().Integrals.empty())
    return false;
  TVariableRecord& v = unit.Variable(index);
  if (v.IsString) return false;
  const TLoneSide side = LoneSideOf(*e, index, v);
  if (side == kNotAlone) return SolveLinearUnknownBlock(block, *e, index);

  const Extended old = v.Value;
  const int32_t code = Err.CalcErrorCode;
  const int32_t context = Err.CalcErrorContext;
  TEquationRecord* const lastError = Evaluator.LastErrorEquation;
  TEquationRecord* const warning = Evaluator.WarningEquation;
  const auto warningsMark = static_cast<int32_t>(Warnings.Lines.size());
  v.Value = 0;
  const Extended residual = EvaluateEquationSafe(*e, 0);
  v.Value = old;
  Extended x = 0;
  const bool taken = !Failed() && LoneUnknownValue(side, residual, index, x) && !Failed();
  if (!taken) {
    // Newton iteration starts from the state this evaluation found.
    Err.CalcErrorCode = code;
    Err.CalcErrorContext = context;
    Evaluator.LastErrorEquation = lastError;
    Evaluator.WarningEquation = warning;
    ClearWarningsAfter(warningsMark);
    return false;
  }
  // What evaluating the equation at the solution would leave.
  TakeOneStepSolution(block, *e, v, x, x != 0 ? x : 1.0L);
  return true;
}

// A limit cut the Newton move at position i short in this iteration;
// `stoppedShort`: the move ended short of the limit.
[[gnu::noinline]] void NoteClamp(int32_t i, bool lower, bool stoppedShort) {
  const auto at = static_cast<std::size_t>(i);
  if (at >= LimitHolds.ClampIteration.size()) return;
  LimitHolds.ClampIteration[at] = Newton.IterationCount;
  LimitHolds.ClampLower[at] = lower ? 1 : 0;
  LimitHolds.StoppedShort[at] = stoppedShort ? 1 : 0;
}

// The positions of the block start without clamps: an earlier block used them.
void ForgetClamps() {
  const auto size = static_cast<int32_t>(LimitHolds.ClampIteration.size());
  for (int32_t i = std::max(Blocks.BlockFirst, 0); i <= Blocks.BlockLast && i < size; ++i)
    LimitHolds.ClampIteration[static_cast<std::size_t>(i)] = 0;
}

// The block stopped at the iteration limit: the unknowns a limit held in
// its last iterations, which may be what kept it from its root, and the
// equation furthest from zero, which the stop's report names in place of
// the last one evaluated.
// A failure that asks the user to set limits names the variables of the
// equation it stopped at, with the values they had there: the equation
// alone does not say which of them to limit, nor which value a search (or
// Min/Max) tried.
void NameTheTrialValues() {
  const int32_t code = Err.CalcErrorCode;
  if (code != kErrSqrtOfNegative && code != kErrLogOfNonPositive &&
      code != kErrPressureBecameNegative)
    return;
  TProgramUnit& unit = Unit();
  const TEquationRecord* e = unit.LastEquation;
  if (!e) return;
  std::vector<int32_t> named;
  std::string text;
  ForEachCode(*e, [&](int32_t c, int32_t index) {
    if ((c != op::kVariable && c != op::kImaginaryPart) || index < 1 ||
        index > unit.VariableCount())
      return;
    const TVariableRecord& v = unit.Variable(index);
    if (v.IsString || std::find(named.begin(), named.end(), index) != named.end()) return;
    named.push_back(index);
    if (!text.empty()) text += ", ";
    text += ExpandUnitPrefixedName(v.Name) + " = " + TrialValueText(v.Value);
    if (v.Value == v.Lower)
      text += " (its lower limit)";
    else if (v.Value == v.Upper)
      text += " (its upper limit)";
  });
  if (!named.empty())
    SetErrorPlace((named.size() > 1 ? "trial values: " : "trial value: ") + text, e);
}

void NoteWhatHeldTheBlock() {
  TProgramUnit& unit = Unit();
  LimitHolds.Unit = &unit;
  LimitHolds.Held.clear();
  const int32_t recent = std::max(Newton.IterationCount - kHeldInLastIterations, 0);
  const auto size = static_cast<int32_t>(LimitHolds.ClampIteration.size());
  TEquationRecord* furthest = nullptr;
  for (int32_t i = Blocks.BlockFirst; i <= Blocks.BlockLast; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (i >= 0 && i < size && LimitHolds.ClampIteration[at] > recent) {
      const int32_t index = Blocks.ColumnVariable(i);
      // A limit that cut a Newton move short holds the unknown only where
      // the step's damping left it there, not where it drew it back.
      const bool lower = LimitHolds.ClampLower[at] != 0;
      if (index > 0 && index <= unit.VariableCount()) {
        const TVariableRecord& v = unit.Variable(index);
        const Extended limit = lower ? v.Lower : v.Upper;
        if (std::fabs(v.Value - limit) <= kClampMargin + 1E-12L * std::fabs(limit))
          LimitHolds.Held.push_back({index, lower});
      }
    }
    TEquationRecord* e = Blocks.RowEquation(i);
    if (e && e->Residual != EmptyValue &&
        (!furthest || std::fabs(e->Residual) > std::fabs(furthest->Residual)))
      furthest = e;
  }
  // Named in the order of the variables, not of the block's columns.
  std::sort(LimitHolds.Held.begin(), LimitHolds.Held.end(),
            [](const TLimitHold& a, const TLimitHold& b) { return a.Variable < b.Variable; });
  if (furthest) unit.LastEquation = furthest;
}

}  // namespace

bool SolveTimeExceeded() {
  return ElapsedSinceStart() > static_cast<int64_t>(StopCriteria.MaxTimeSeconds) * 1000;
}

void MeasureZeroSideSizes() {
  TProgramUnit& unit = Unit();
  const int32_t first = Blocks.BlockFirst;
  const int32_t last = Blocks.BlockLast;
  // The records of the columns the Jacobian's bunched runs took: the
  // look-up of each entry's variable by its column cost as much as its term.
  const TBlockColumns* const columns = BlockColumnsInUse;
  const bool ofBlock = columns && columns->IsOfBlock();
  TVariableRecord* const* const bunched = ofBlock ? columns->Bunched.data() : nullptr;
  const std::size_t bunchedCount = ofBlock ? columns->Bunched.size() : 0;
  const TIncidenceNode* const nodes = Blocks.Nodes.data();
  // The rows that have lists (RowEquation is null outside them).
  TEquationRecord* const* const equations = Blocks.RowEquations.data();
  const int32_t top = std::min(last, static_cast<int32_t>(Blocks.RowEquations.size()) - 1);
  for (int32_t r = std::max(first, 1); r <= top; ++r) {
    TEquationRecord* const equation = equations[r];
    if (!equation || !equation->SideAtZero) continue;
    Extended terms = 0, slopes = 0;
    for (int32_t e = Blocks.RowHead[r]; e != kNoEntry; e = nodes[e].NextInRow) {
      const TIncidenceNode& node = nodes[e];
      const auto offset = static_cast<std::size_t>(static_cast<int64_t>(node.Column) - first);
      const TVariableRecord* v = offset < bunchedCount ? bunched[offset] : nullptr;
      if (!v) {
        const int32_t index = Blocks.ColumnVariable(node.Column);
        if (!index) continue;
        v = &unit.Variable(index);
      }
      terms += std::fabs(node.Value * v->Value);
      slopes += std::fabs(node.Value);
    }
    equation->ZeroSideSize = KeptZeroSideSize(terms, slopes);
  }
}

bool BlockResidualsHold() {
  const Extended tolerance = StopCriteria.RelativeResidual;
  for (int32_t r = Blocks.BlockFirst; r <= Blocks.BlockLast; ++r) {
    const TEquationRecord* equation = Blocks.RowEquation(r);
    if (equation && !(std::fabs(equation->MeasuredResidual()) < tolerance)) return false;
  }
  return true;
}

bool BlockStepsStopped() {
  return Newton.LargestChange < StopCriteria.ChangeInVariables && Newton.IterationCount > 3;
}

namespace {

void IterateBlock(int32_t block) {
  Newton.CurrentBlockNumber = block;
  Newton.BlockConverged = false;
  Newton.IterationCount = 0;
  ComputeBlockResiduals(true);
  const auto warningsMark = static_cast<int32_t>(Warnings.Lines.size());
  if (Failed()) return;
  if (RelativeAcceptance) ChooseJudgedSides();
  Newton.BlockNumber = block;
  Newton.LargestChange = 0;
  bool restartAvailable = true;
  if (Progress.Window) Progress.Window->ForcedRedraw = false;
  ForgetClamps();

  bool timeExceeded = false;
  do {
    Newton.Clamped = false;
    ++Newton.IterationCount;
    ++Newton.TotalIterations;
    FormBlockJacobian();
    if (!Failed()) MeasureZeroSideSizes();
    if (!Failed()) NewtonStep();
    if (Err.CalcErrorCode == kErrSingular && restartAvailable) {
      restartAvailable = false;
      ++Newton.IterationCount;
      RestartBlockFromGuesses();
    }
    if (!Failed()) {
      Newton.LargestChange = 0;
      // The columns whose variables have their own limits and are no
      // strings, found for the Jacobian, move with a test of those limits
      // alone: the look-ups of each record and its sources cost more than
      // the move.
      const int32_t first = Blocks.BlockFirst;
      const int32_t last = Blocks.BlockLast;
      const TBlockColumns* const columns = ColumnsOfBlock();
      TVariableRecord* const* const bunched =
          columns && columns->First == first &&
                  columns->Bunched.size() == static_cast<std::size_t>(last - first + 1)
              ? columns->Bunched.data()
              : nullptr;
      Extended* const step = Newton.Step.data();
      Extended* const base = Newton.BaseValue.data();
      Extended* const full = Newton.FullMove.data();
      for (int32_t i = first; i <= last; ++i) {
        if (TVariableRecord* const own = bunched ? bunched[i - first] : nullptr) {
          const Extended old = own->Value;
          base[i] = old;
          full[i] = -step[i];
          const Extended wanted = old - step[i];
          Extended x = wanted;
          bool moved = false;
          ClampToOwnLimits(*own, x, moved);
          if (moved) [[unlikely]] {
            const bool stopShort = StopsShortAt(i, false);
            if (stopShort) StopShortOfLimit(*own, old, x);
            NoteClamp(i, x > wanted, stopShort);
          }
          TakeMove(step[i], *own, x, moved, old);
          continue;
        }
        const int32_t index = Blocks.ColumnVariable(i);
        if (!index) {
          ReportBlockInconsistency();
          break;
        }
        TProgramUnit& unit = Unit();
        TVariableRecord& v = unit.Variable(index);
        const Extended old = v.Value;
        Newton.BaseValue[i] = old;
        Newton.FullMove[i] = -Newton.Step[i];
        const Extended wanted = old - Newton.Step[i];
        v.Value = wanted;
        const bool stopShort = StopsShortAt(i, false);
        MoveHeldVariable(i, unit, v, old, stopShort);
        if (v.Value != wanted && !v.IsString) NoteClamp(i, v.Value > wanted, stopShort);
      }
    }
    if (!Failed()) DampStep();
    if (!Failed()) {
      // In the passes that judge against sides, a step the damping gave up
      // on moves the unknowns too little to say they stopped: those passes
      // end their steps short of the limits they meet, where the first way
      // held the unknowns at them.
      Newton.BlockConverged =
          BlockResidualsHold() || (BlockStepsStopped() && !(StepRanOut && RelativeAcceptance));
      if (!Newton.BlockConverged) ClearWarningsAfter(warningsMark);
    }
    timeExceeded = SolveTimeExceeded();
  } while (!Err.CancelRequested && !Failed() &&
           Newton.IterationCount <= StopCriteria.MaxIterations && !Newton.BlockConverged &&
           !timeExceeded);

  if (Newton.BlockConverged) {
    Solver.SolutionConverged = true;
    return;
  }
  Solver.SolutionConverged = false;
  Solver.FirstPassDone = true;
  if (Newton.IterationCount > StopCriteria.MaxIterations) {
    NoteWhatHeldTheBlock();
    SetError(kErrIterationLimit);
  } else if (timeExceeded) {
    SetError(kErrTimeExceeded);
  } else if (!Failed() && !Err.CancelRequested) {
    SetError(kErrDiverged);
  }
}

// Whether the block's pass ended in a failure the other way of judging a
// trial may mend: the Newton iteration, not the user, a clock or an
// inconsistency of the block, stopped it.
bool IterationGaveUp() {
  if (Err.CancelRequested) return false;
  const int32_t code = Err.CalcErrorCode;
  return code == kErrSingular || code == kErrIterationLimit || code == kErrDiverged ||
         (DampingRanOut && code > 0 && code != kErrTimeExceeded && code != kErrInconsistentBlock);
}

// What a block's pass changes besides its own unknowns and the iteration
// counts, put back before the block is solved once more.
class TBlockStart {
 public:
  TBlockStart()
      : place_(ErrorPlace),
        trail_(ErrorTrail),
        heldUnit_(LimitHolds.Unit),
        held_(LimitHolds.Held),
        firstPassDone_(Solver.FirstPassDone),
        warnings_(static_cast<int32_t>(Warnings.Lines.size())) {
    for (int32_t i = Blocks.BlockFirst; i <= Blocks.BlockLast; ++i)
      if (const int32_t index = Blocks.ColumnVariable(i))
        Newton.StartValue[i] = Unit().Variable(index).Value;
    uniform_.Outer = UnkeptUniform;
    UnkeptUniform = &uniform_;
  }
  ~TBlockStart() {
    if (UnkeptUniform == &uniform_) UnkeptUniform = uniform_.Outer;
  }
  TBlockStart(const TBlockStart&) = delete;
  TBlockStart& operator=(const TBlockStart&) = delete;

  void Restore() const {
    TProgramUnit& unit = Unit();
    for (int32_t i = Blocks.BlockFirst; i <= Blocks.BlockLast; ++i)
      if (const int32_t index = Blocks.ColumnVariable(i))
        unit.Variable(index).Value = Newton.StartValue[i];
    // Not kept: nothing was drawn since the start.
    if (uniform_.Kept) SolverEnvironment.Uniform = uniform_.Source;
    Err.CalcErrorCode = 0;
    Err.CalcErrorContext = 0;
    ErrorPlace = place_;
    ErrorTrail = trail_;
    LimitHolds.Unit = heldUnit_;
    LimitHolds.Held = held_;
    Solver.FirstPassDone = firstPassDone_;
    ClearWarningsAfter(warnings_);
  }

 private:
  TUniformKeep uniform_;
  TErrorPlace place_;
  TErrorTrail trail_;
  TProgramUnit* heldUnit_;
  std::vector<TLimitHold> held_;
  bool firstPassDone_;
  int32_t warnings_;
};

}  // namespace

// A block the Newton iteration leaves unsolved is solved once more from
// the values it started from, judging each trial the other way (each row
// against its right side, then, if that fails too, against its smaller
// side), and last by steps within a trust region (solver/trust_region.h);
// an answer is kept only if it converges. Otherwise the block is
// iterated once more exactly as the first time, so that the failure
// reported, its last iterate and its message, are those of the first pass.
void SolveBlock(int32_t block) {
  if (Blocks.BlockFirst == Blocks.BlockLast && SolveLoneUnknownBlock(block)) return;
  const TDirectRowsScope directRows;
  TBlockStart start;
  // A SUBPROGRAM solved within an evaluation of this block has passes of
  // its own.
  const bool outerRelative = std::exchange(RelativeAcceptance, false);
  const bool outerRanOut = std::exchange(DampingRanOut, false);
  const bool outerSmaller = JudgeSmallerSides;
  struct TRestoreOuter {
    bool relative, ranOut, smaller;
    ~TRestoreOuter() {
      RelativeAcceptance = relative;
      DampingRanOut = ranOut;
      JudgeSmallerSides = smaller;
    }
  } restoreOuter{outerRelative, outerRanOut, outerSmaller};
  IterateBlock(block);
  if (!IterationGaveUp()) return;

  const int64_t iterations = Newton.TotalIterations;
  const int64_t retries = Newton.DampingRetries;
  for (const bool smaller : {false, true}) {
    start.Restore();
    RelativeAcceptance = true;
    JudgeSmallerSides = smaller;
    IterateBlock(block);
    RelativeAcceptance = false;
    if (Newton.BlockConverged && !Failed()) return;
  }
  start.Restore();
  IterateBlockInTrustRegion(block);
  if (Newton.BlockConverged && !Failed()) return;

  start.Restore();
  IterateBlock(block);
  Newton.TotalIterations = iterations;
  Newton.DampingRetries = retries;
}

namespace {

void SelectBlock(int32_t b) {
  Blocks.BlockFirst = Blocks.BlockEnds[b - 1] + 1;
  Blocks.BlockLast = Blocks.BlockEnds[b];
  Blocks.ProblemSize = Blocks.BlockEnds[b] - Blocks.BlockEnds[b - 1];
}

// A plain solve whose block did not converge shows its last iteration
// values: the blocks after it are solved from that block's last values, so
// that a value shown does not come from another iterate (a guess, or an
// earlier solve) than the values it depends on. A later block that fails as
// well ends this, so that a failure costs at most one block more. What the
// failed block left for its report stays as it was, unless a Stop meanwhile
// ends the run: then the report is the cancel's, and no question follows.
void CarryLastIterateForward(int32_t failed, int32_t last) {
  const TProgressView* window = Progress.Window.get();
  if ((Err.CalcErrorCode != kErrIterationLimit && Err.CalcErrorCode != kErrDiverged) ||
      Err.CancelRequested || Solver.MinMaxMode || Solver.UncertaintyRunning ||
      Solver.CurrentTableRun >= 1 || Model.CurrentProgramUnit != Model.MainProgramUnit ||
      (window && window->Integrating) || failed >= std::min(last, Blocks.BlockCount))
    return;
  const TErrorPlace place = ErrorPlace;
  const TErrorTrail trail = ErrorTrail;
  TProgramUnit& unit = Unit();
  TEquationRecord* const highlighted = unit.LastEquation;
  TEquationRecord* const errorEquation = Evaluator.LastErrorEquation;
  TProgramUnit* const heldUnit = LimitHolds.Unit;
  const auto held = LimitHolds.Held;
  const TNewtonState shown = Newton;
  const auto warnings = static_cast<int32_t>(Warnings.Lines.size());
  {
    TErrorProbe report;
    Err.CalcErrorCode = 0;
    Err.CalcErrorContext = 0;
    for (int32_t b = failed + 1;
         b <= std::min(last, Blocks.BlockCount) && !Err.CancelRequested && !Failed(); ++b) {
      SelectBlock(b);
      SolveBlock(b);
    }
  }
  ErrorPlace = place;
  ErrorTrail = trail;
  unit.LastEquation = highlighted;
  Evaluator.LastErrorEquation = errorEquation;
  LimitHolds.Unit = heldUnit;
  LimitHolds.Held = held;
  Newton.IterationCount = shown.IterationCount;
  Newton.LargestResidual = shown.LargestResidual;
  Newton.LargestChange = shown.LargestChange;
  Newton.BlockNumber = shown.BlockNumber;
  Newton.CurrentBlockNumber = shown.CurrentBlockNumber;
  Newton.BlockConverged = false;
  Solver.SolutionConverged = false;
  ClearWarningsAfter(warnings);
  SelectBlock(failed);
}

}  // namespace

void SolveBlockRange(int32_t first, int32_t last) {
  TProgressView* window = Progress.Window.get();
  // Within a table's runs the window is redrawn when due, as the run loop
  // does: the run it shows moves on at least twice a second.
  if (window && !window->Integrating && !Solver.MinMaxMode &&
      Model.CurrentProgramUnit == Model.MainProgramUnit && Solver.CurrentTableRun < 1)
    ForceProgressRedraw();
  for (int32_t b = 1; b <= Blocks.BlockCount; ++b) {
    SelectBlock(b);
    if (first <= b && b <= last) SolveBlock(b);
    if (Failed()) NameTheTrialValues();
    if (Err.CancelRequested || Failed()) {
      if (first <= b && b <= last) CarryLastIterateForward(b, last);
      break;
    }
  }
  if (Blocks.BlockCount == 0) {
    Newton.IterationCount = 1;
    Newton.LargestResidual = 0;
    Newton.LargestChange = 0;
    if (window && !window->Integrating) {
      window->ForcedRedraw = false;
      DrawProgress();
    }
  }
}

void FindLargestResidual() {
  Newton.LargestResidual = 0;
  for (const TEquationRecord* e = Unit().FirstEquation.get(); e; e = e->Next.get()) {
    // An equation never evaluated has nothing to show.
    if (e->RelResidual == EmptyValue) continue;
    const Extended measured = e->MeasuredResidual();
    if (std::fabs(measured) > std::fabs(Newton.LargestResidual)) Newton.LargestResidual = measured;
  }
}

void SolveProgramUnit() {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return;
  Evaluator.LastErrorEquation = nullptr;
  if (unit->UnknownCount() > kMaxUnknowns) {
    SetError(kErrTooManyEquations);
    return;
  }
  const auto size =
      static_cast<std::size_t>(std::max(Blocks.Positions(), unit->UnknownCount())) + 1;
  if (!WithMemoryGuard([&] {
        Newton.Step.assign(size, 0);
        Newton.BaseValue.resize(size);
        Newton.FullMove.resize(size);
        Newton.BaseScale.resize(size);
        Newton.JudgedSide.resize(size);
        Newton.StartValue.resize(size);
        LimitHolds.ClampIteration.assign(size, 0);
        LimitHolds.ClampLower.assign(size, 0);
        LimitHolds.StoppedShort.assign(size, 0);
      }))
    return;
  LimitHolds.Unit = nullptr;
  LimitHolds.Held.clear();
  Newton.TotalIterations = 0;
  Newton.DampingRetries = 0;

  const bool plain = PlainSolve(unit);
  if (plain && !Progress.Window) CreateProgressWindow();

  if (unit->IntegrationCount > 0) {
    RunIntegrationLoop();
  } else {
    if (Progress.Window) Progress.Window->Integrating = false;
    SolveBlockRange(-1, 32766);
  }
  // An Abort that a redraw let through between two polls of the keyboard
  // stopped the blocks as well: the solve must not end as if it had succeeded.
  if (!Failed()) AbortIfCancelled();

  if (!Err.CancelRequested && !Failed() && plain && Progress.Window) {
    FindLargestResidual();
    CompleteProgress();
  }
  if (plain) {
    ReleaseProgressWindow();
    FreeIncidenceLists();
  }
}

}  // namespace kyv
