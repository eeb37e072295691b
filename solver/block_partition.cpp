// Builds the incidence structure of the main program and partitions it into
// blocks solved one after another, for the Newton solver.

#include "solver/block_partition.h"

#include <algorithm>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/errors.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/unset_vector.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_record.h"
#include "solver/newton.h"
#include "solver/ordered_lu.h"
#include "solver/solver_services.h"
#include "solver/subprogram_calls.h"

namespace kyv {

TBlockStructure Blocks;

namespace {

constexpr int32_t kHelpGuessLimits = 35;

// Work arrays of the blocking, kept between solves so that a repeated
// blocking (table runs) does not allocate again.
struct TBlockingWork {
  std::vector<uint8_t> RowMatched;
  // A column's slice of ColumnRows and where its look for a free row resumes.
  struct Column {
    int32_t Start = 0;
    int32_t End = 0;
    int32_t Ahead = 0;
  };
  std::vector<Column> Columns;
  TUnsetVector<int32_t> ColumnRows;
  // By the position a row started at: the column whose search last reached
  // it, and its position now; together, as a step of the search reads both.
  struct RowMark {
    int32_t Reached;
    int32_t Position;
  };
  TUnsetVector<RowMark> RowMarks;
  TUnsetVector<int32_t> RowAt;
  TUnsetVector<int32_t> Heads;
  TUnsetVector<int32_t> Frames;
  std::vector<int32_t> Label;
  TUnsetVector<int32_t> PathIndex;
  TUnsetVector<int32_t> RunStarts;
  TUnsetVector<int32_t> PathStack;
  TUnsetVector<int32_t> CallStack;
  TUnsetVector<int32_t> NextEdge;
  std::vector<int32_t> BlockOrder;
  std::vector<int32_t> BlockOf;
  // By variable, side by side so that a reference reads one place: its
  // position among the unknowns (0: none), its guess source, the last row
  // that named it and the last row that took it as an entry.
  struct Unknown {
    int16_t Column;
    int16_t GuessSource;
    int32_t NamedRow;
    int32_t LastRow;
  };
  TUnsetVector<Unknown> UnknownOf;
  TUnsetVector<int32_t> Scratch;
  // The equations left to solve, in list order; after the matching, a
  // copy of the rows' equations by the position each row started at.
  std::vector<TEquationRecord*> Equations;
  // The entries found while counting, row after row, for the pool's fill:
  // (variable, column), and where each row's end lies. Entries is written
  // by place, not pushed, into room made ahead and never cleared: the
  // room asked for is a bound, mostly never touched.
  struct Found {
    int32_t Index;
    int32_t Column;
  };
  struct FoundList {
    std::unique_ptr<Found[]> Items;
    std::size_t Room = 0;
  };
  FoundList Entries;
  TUnsetVector<std::size_t> RowEnds;
};

TBlockingWork Work;

TEquationReferences* Recording = nullptr;

// The unknowns from which the work arrays are given back after blocking.
constexpr int32_t kKeepBlockingWorkBelow = 1000;

template <class... Lists>
void GiveBack(Lists&... lists) {
  ((lists = Lists{}), ...);
}

// On a large model each step's arrays go back as soon as the step is done:
// the next step's arrays, mostly of the same sizes, then take their room
// instead of adding to the heap's top. Where every equation is solved by
// the first pass the blocking is the run's peak.
void GiveBackStepWork(int32_t n, int32_t step) {
  if (n < kKeepBlockingWorkBelow) return;
  switch (step) {
    case 2:
      GiveBack(Work.Entries, Work.RowEnds, Work.UnknownOf);
      break;
    case 3:
      GiveBack(Work.RowMatched, Work.Columns, Work.ColumnRows, Work.RowMarks, Work.RowAt,
               Work.Frames, Work.Equations);
      break;
    case 4:
      GiveBack(Work.Label, Work.PathIndex, Work.PathStack, Work.RunStarts, Work.CallStack,
               Work.NextEdge);
      break;
    default:
      break;
  }
}

bool IsSolvedAlready(const TEquationRecord& e) {
  return e.SolvedAtCompile != 0 || e.Block == kExcludedBlock;
}

// The main-program variables that the called routines read: their $COMMON
// locals' and those of the routines and units their bodies call.
template <class F>
void ForEachGlobalOfCalls(const TEquationRecord& equation, F&& f) {
  for (const auto& call : equation.Extras().Calls) {
    if (!call) continue;
    TRoutineRecord* routine = Routine(call->RoutineNumber);
    if (!routine) continue;
    for (int16_t index : RoutineGlobalReads(*routine)) f(index);
  }
}

// Room for `more` entries past the `used` ones of Work.Entries.
[[gnu::noinline]] void GrowEntries(std::size_t used, std::size_t wanted) {
  auto& found = Work.Entries;
  const std::size_t room = std::max(found.Room * 2, wanted);
  auto items = std::make_unique_for_overwrite<TBlockingWork::Found[]>(room);
  if (used > 0) std::copy(found.Items.get(), found.Items.get() + used, items.get());
  found.Items = std::move(items);
  found.Room = room;
}
inline void MakeEntryRoom(std::size_t used, std::size_t more) {
  if (Work.Entries.Room < used + more) [[unlikely]]
    GrowEntries(used, used + more);
}

// The first word from `at` on that is below op::kConstant (an operand
// other than a number), else `end`: the operators and numbers that make up
// most of a code are passed over four words at a time. A word that is the
// index word of the operand before it is found like any other; the walk
// steps over it itself.
[[gnu::always_inline]] inline const int32_t* NextOperandWord(const int32_t* at,
                                                             const int32_t* end) {
#if defined(__SSE2__)
  const __m128i number = _mm_set1_epi32(op::kConstant);
  for (; end - at >= 4; at += 4) {
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto below = static_cast<unsigned>(
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(words, number))));
    if (below != 0) return at + __builtin_ctz(below);
  }
#endif
  while (at != end && *at >= op::kConstant) ++at;
  return at;
}

// The unknowns an equation uses, each once, in the order the equation
// first names them, go to Work.Entries from place `used` on as (variable
// index, its position); returns the new count. Work.UnknownOf must hold
// every variable's position (0: not an unknown) and guess source, and no
// mark of this row. With `record`, the code's references also go to `out`.
template <bool record>
std::size_t GatherUnknownsOf(TProgramUnit& unit, int32_t row, TEquationRecord& e,
                             std::size_t used, TEquationReferences* out) {
  const int32_t variables = unit.VariableCount();
  TBlockingWork::Unknown* unknownOf = Work.UnknownOf.data();
  const int32_t* code = e.Code.data();
  const std::size_t size = e.Code.size();
  // A variable named adds at most itself and its guess source, and takes
  // two code words: the code's size is room enough for the walk.
  MakeEntryRoom(used, size);
  TBlockingWork::Found* found = Work.Entries.Items.get();
  auto add = [&](int32_t index) __attribute__((always_inline)) {
    TBlockingWork::Unknown& u = unknownOf[index];
    if (u.Column == 0 || u.LastRow == row) return;
    u.LastRow = row;
    found[used++] = {index, u.Column};
  };
  // The walk of ForEachCode, with the operators (every non-negative code)
  // and the numbers, the commonest operand, passed over first. A variable
  // named again in the row adds nothing: it and its guess source were added
  // when it was first named.
  const int32_t* const end = code + size;
  for (const int32_t* at = NextOperandWord(code, end); at != end;
       at = NextOperandWord(at + 1, end)) {
    const int32_t c = *at;
    if (c == op::kVariable || c == op::kImaginaryPart) {
      if (++at == end) break;
      const int32_t index = *at;
      if (index < 1 || index > variables || unknownOf[index].NamedRow == row) continue;
      unknownOf[index].NamedRow = row;
      if constexpr (record) out->Variables.push_back(index);
      add(index);
      const int32_t source = unknownOf[index].GuessSource;
      if (source >= 1 && source <= variables) add(source);
      continue;
    }
    if (c == op::kCallEnd) break;
    if (op::HasIndexWord(c)) {
      if (++at == end) break;
    } else if constexpr (record) {
      if (c == op::kTableRun) out->TableRun.back() = 1;
    }
  }
  // What the calls read adds one entry at a time, each with its room.
  auto addGlobal = [&](int32_t index) {
    if (index < 1 || index > variables) return;
    MakeEntryRoom(used, 1);
    found = Work.Entries.Items.get();
    add(index);
  };
  // In a Subprogram's own solve the main program's variables are fixed.
  if (&unit == Model.MainProgramUnit && e.HasExtras()) ForEachGlobalOfCalls(e, addGlobal);
  // The called unit is solved again whenever a main-program variable it
  // reads changes: the call's value depends on each of them.
  if (e.CalledUnit > 0 && &unit == Model.MainProgramUnit &&
      e.CalledUnit < static_cast<int32_t>(Model.ProgramUnitList.size()) &&
      Model.ProgramUnitList[e.CalledUnit])
    for (int16_t index : UnitGlobalReads(*Model.ProgramUnitList[e.CalledUnit])) addGlobal(index);
  return used;
}

// Step 2: one row per equation left to solve, one entry per unknown it
// uses. Returns the number of rows.
int32_t BuildIncidence(TProgramUnit& unit, int32_t n) {
  // One walk of the list: on a large model every record it reaches is a
  // wait on memory, and the array lets the scans below ask for them ahead.
  auto& equations = Work.Equations;
  equations.clear();
  // As many rows as unknowns, mostly: room made once instead of grown.
  equations.reserve(static_cast<std::size_t>(n));
  std::size_t codeWords = 0;
  for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
    if (!IsSolvedAlready(*e)) {
      equations.push_back(e);
      codeWords += e->Code.size();
    }
  const auto rows = static_cast<int32_t>(equations.size());
  const int32_t positions = std::max(rows, n);
  Blocks.RowHead.assign(positions + 1, kNoEntry);
  Blocks.ColumnHead.assign(positions + 1, kNoEntry);
  Blocks.Marks.assign(positions + 1, 0);

  // The entries are gathered first and the pool sized once: grown entry by
  // entry it would leave behind freed copies of itself, up to its own size
  // again, in memory touched for nothing. The gathered list, a quarter of
  // the pool's size and gone after the blocking, spares a second walk of
  // every equation's code and variables.
  constexpr int32_t kAhead = 4;
  auto& found = Work.Entries;
  auto& rowEnds = Work.RowEnds;
  // The position and guess source of every variable, read once from the
  // records instead of at every reference; a row's own stamps mark the
  // variables it has named and taken. Entry 0 is never read.
  const int32_t variables = unit.VariableCount();
  Work.UnknownOf.resize(static_cast<std::size_t>(variables) + 1);
  for (int32_t index = 1; index <= variables; ++index) {
    const TVariableRecord& v = unit.Variable(index);
    // The record's own mark is not read: a Diagram input sets it and a
    // model file keeps it, so an input that later became an unknown would
    // lose its column and leave the block singular.
    const bool unknown = v.Order > 0 && v.Order <= n;
    Work.UnknownOf[index] = {unknown ? v.Order : int16_t{0}, v.GuessSource, 0, 0};
  }
  // Every row's end is written by the walk below.
  rowEnds.resize(static_cast<std::size_t>(rows) + 1);
  rowEnds[0] = 0;
  TEquationReferences* const out = Recording;
  Recording = nullptr;
  if (out) {
    *out = TEquationReferences{};
    out->Unit = &unit;
    out->Equations.assign(equations.begin(), equations.end());
    out->Starts.reserve(static_cast<std::size_t>(rows) + 1);
    out->Starts.push_back(0);
    out->TableRun.reserve(rows);
  }
  // The room of every row's walk at once (see GatherUnknownsOf).
  MakeEntryRoom(0, codeWords);
  std::size_t used = 0;
  for (int32_t r = 1; r <= rows; ++r) {
    if (r + kAhead <= rows) __builtin_prefetch(equations[r - 1 + kAhead]->Code.data());
    if (out) {
      out->TableRun.push_back(0);
      used = GatherUnknownsOf<true>(unit, r, *equations[r - 1], used, out);
      out->Starts.push_back(out->Variables.size());
    } else {
      used = GatherUnknownsOf<false>(unit, r, *equations[r - 1], used, nullptr);
    }
    rowEnds[r] = used;
  }
  Blocks.Nodes.clear();
  Blocks.Nodes.resize(used);
  Blocks.RowEquations.assign(positions + 1, nullptr);
  Blocks.ColumnVariables.assign(positions + 1, 0);

  TIncidenceNode* nodes = Blocks.Nodes.data();
  int32_t* rowHead = Blocks.RowHead.data();
  int32_t* columnHead = Blocks.ColumnHead.data();
  TEquationRecord** rowEquations = Blocks.RowEquations.data();
  int32_t* columnVariables = Blocks.ColumnVariables.data();
  int32_t id = 0;
  for (int32_t r = 1; r <= rows; ++r) {
    // A row without entries has no equation, as a column without them has
    // no variable.
    if (rowEnds[r - 1] < rowEnds[r]) rowEquations[r] = equations[r - 1];
    for (std::size_t q = rowEnds[r - 1]; q < rowEnds[r]; ++q, ++id) {
      const auto [index, column] = found.Items[q];
      columnVariables[column] = index;
      TIncidenceNode& node = nodes[id];
      node.Row = r;
      node.Column = column;
      node.NextInRow = rowHead[r];
      node.NextInColumn = columnHead[column];
      rowHead[r] = id;
      columnHead[column] = id;
    }
  }
  Blocks.OwnEntries = Blocks.Nodes.size();
  return rows;
}

// The first row of the column's slice that is not matched yet, 0 when none.
// A matched row stays matched, so the entries before it need no look again:
// the look resumes there next time.
int32_t UnmatchedRowOf(TBlockingWork::Column& span, const int32_t* columnRows,
                       const uint8_t* matched) {
  if (span.Ahead == span.End) return 0;
  for (int32_t i = span.Ahead; i < span.End; ++i) {
    const int32_t row = columnRows[i];
    if (!matched[row]) {
      span.Ahead = i;
      return row;
    }
  }
  span.Ahead = span.End;
  return 0;
}

// The depth-first search for a path from column c, whose own slice holds
// no free row, to a column that has one: returns that free row, 0 when
// there is none, with the columns of the path in path[0..depth]. A column
// taken up again after a dead end looks at its slice from the start: every
// entry before the one it left off at is reached by now, so it resumes
// there. Apart, so that its few values stay in registers.
[[gnu::noinline]] int32_t SearchPathFrom(int32_t c, TBlockingWork::Column* columns,
                                         const int32_t* columnRows, TBlockingWork::RowMark* mark,
                                         const uint8_t* matched, int32_t* path, int32_t& depth) {
  int32_t top = 0;
  path[0] = c;
  const int32_t* at = columnRows + columns[c].Start;
  const int32_t* end = columnRows + columns[c].End;
  for (;;) {
    while (at != end && mark[*at].Reached == c) ++at;
    if (at == end) {
      if (--top < 0) return 0;
      at = columnRows + columns[path[top]].Start;
      end = columnRows + columns[path[top]].End;
      continue;
    }
    const int32_t row = *at;
    mark[row].Reached = c;
    const int32_t next = mark[row].Position;
    path[++top] = next;
    TBlockingWork::Column& span = columns[next];
    // Most columns on a long path have no free row left: one look says so.
    if (span.Ahead != span.End) {
      if (const int32_t free = UnmatchedRowOf(span, columnRows, matched)) {
        depth = top;
        return free;
      }
    }
    at = columnRows + span.Start;
    end = columnRows + span.End;
  }
}

// Step 3: a zero-free diagonal by row exchanges, one augmenting search per
// column, depth first. The search runs on a compact copy of the column
// chains, in chain order, that names rows by the position they started at;
// an exchange swaps two entries of the position maps, and the row chains
// take their places once, at the end. No row moves while a search is under
// way, so its visited marks and the matched marks are kept by starting
// position: a step of the search then reads the row's mark straight from
// the copy's entry, and asks for the row's position only when it goes on
// to that row. A row at a matched position is only ever exchanged with
// another matched position or moved onto the newly matched one, so a row
// stays matched once it is.
void MatchRowsToColumns(int32_t n) {
  const int32_t positions = Blocks.Positions();
  Work.Columns.resize(static_cast<std::size_t>(n) + 1);
  Work.ColumnRows.resize(Blocks.Nodes.size());
  TBlockingWork::Column* const columns = Work.Columns.data();
  int32_t* const columnRows = Work.ColumnRows.data();
  int32_t copied = 0;
  for (int32_t c = 1; c <= n; ++c) {
    TBlockingWork::Column& column = columns[c];
    column.Start = column.Ahead = copied;
    for (int32_t e = Blocks.ColumnHead[c]; e != kNoEntry; e = Blocks.Node(e).NextInColumn)
      columnRows[copied++] = Blocks.Node(e).Row;
    column.End = copied;
  }
  Work.RowMarks.resize(positions + 1);
  Work.RowAt.resize(positions + 1);
  Work.RowMatched.assign(positions + 1, 0);
  // By starting position: the column whose search last reached the row
  // (so that no mark needs clearing between searches), the row's position
  // and whether it is matched; by position, the row there.
  TBlockingWork::RowMark* const mark = Work.RowMarks.data();
  int32_t* const rowAt = Work.RowAt.data();
  uint8_t* const matched = Work.RowMatched.data();
  for (int32_t p = 0; p <= positions; ++p) {
    mark[p] = {0, p};
    rowAt[p] = p;
  }
  // The exchanges of a found path are each with position c: the row at c
  // goes to the first place named, that place's row to the next, and the
  // last one's row to c.
  int32_t carried = 0;
  auto moveCarriedTo = [&](int32_t place) {
    const int32_t row = rowAt[place];
    rowAt[place] = carried;
    mark[carried].Position = place;
    carried = row;
  };

  Work.Frames.resize(static_cast<std::size_t>(n) + 1);
  int32_t* const path = Work.Frames.data();
  for (int32_t c = 1; c <= n; ++c) {
    mark[rowAt[c]].Reached = c;
    int32_t free = UnmatchedRowOf(columns[c], columnRows, matched);
    carried = rowAt[c];
    if (free) {
      if (mark[free].Position != c) moveCarriedTo(mark[free].Position);
    } else {
      int32_t depth = 0;
      free = SearchPathFrom(c, columns, columnRows, mark, matched, path, depth);
      if (free) {
        // The free row moves to position c, then each row of the path
        // moves up one place on the way back.
        if (mark[free].Position != c) moveCarriedTo(mark[free].Position);
        for (int32_t d = depth; d >= 1; --d) moveCarriedTo(path[d]);
      }
    }
    if (!free) continue;
    rowAt[c] = carried;
    mark[carried].Position = c;
    matched[free] = 1;
  }
  // The rows take their places: chain heads and equations once, at the
  // end. The entries learn their rows from the relink that follows the
  // component search, which walks every row chain.
  auto& heads = Work.Scratch;
  heads.assign(Blocks.RowHead.begin(), Blocks.RowHead.end());
  for (int32_t p = 1; p <= positions; ++p) Blocks.RowHead[p] = heads[rowAt[p]];
  auto& equations = Work.Equations;  // by starting position, from here on
  equations.assign(Blocks.RowEquations.begin(), Blocks.RowEquations.end());
  for (int32_t p = 1; p <= positions; ++p) Blocks.RowEquations[p] = equations[rowAt[p]];
}

// Step 4: strongly connected components of the matched structure, in
// solution order, by an iterative depth-first search with a path stack.
// Each node is labelled with itself when first reached; an edge back to a
// node still open merges every node above it on the path into its group; a
// node that finishes as the first of its group closes a block: it is output,
// then the nodes above it from the top down. The groups are kept as runs of
// the path stack, marked by the stack index where each run begins, so that
// a merge pops runs instead of relabelling their nodes one by one.
// Returns false on the stack error.
bool FindComponents(int32_t n) {
  // Every node enters each stack at most once: the stacks are arrays of
  // that size with their tops at hand.
  Work.Label.assign(n + 1, 0);
  Work.PathIndex.resize(n + 1);
  Work.NextEdge.resize(n + 1);
  Work.BlockOrder.assign(n + 1, 0);
  Work.PathStack.resize(n + 1);
  Work.RunStarts.resize(n + 1);
  Work.CallStack.resize(n + 1);
  int32_t* const state = Work.Label.data();      // 0 unvisited, 1 open, -1 output
  int32_t* const depth = Work.PathIndex.data();  // index on the path stack of an open node
  int32_t* const nextEdge = Work.NextEdge.data();
  int32_t* const order = Work.BlockOrder.data();
  int32_t* const path = Work.PathStack.data();
  int32_t* const runs = Work.RunStarts.data();
  int32_t* const calls = Work.CallStack.data();
  int32_t paths = 0, runCount = 0, callCount = 0;  // the stacks' sizes
  const int32_t* const rowHead = Blocks.RowHead.data();
  const TIncidenceNode* const nodes = Blocks.Nodes.data();
  Blocks.BlockEnds.assign(1, 0);
  Blocks.BlockCount = 0;

  int32_t out = 0;
  int32_t start = 1;
  auto enter = [&](int32_t node) {
    depth[node] = paths;
    runs[runCount++] = paths;
    path[paths++] = node;
    calls[callCount++] = node;
    state[node] = 1;
    nextEdge[node] = rowHead[node];
  };
  auto output = [&](int32_t node) {
    state[node] = -1;
    order[++out] = node;
  };

  while (out < n) {
    while (start <= n && state[start] != 0) ++start;
    if (start > n) return false;
    enter(start);
    while (callCount > 0) {
      // The edges of the node on top, up to one that leads to a node not
      // yet reached.
      const int32_t a = calls[callCount - 1];
      int32_t e = nextEdge[a];
      int32_t reachedNew = 0;
      while (e != kNoEntry) {
        const TIncidenceNode& node = nodes[e];
        e = node.NextInRow;
        const int32_t t = node.Column;
        if (t == a || t < 1 || t > n) continue;
        if (state[t] == 0) {
          reachedNew = t;
          break;
        }
        if (state[t] > 0) {
          while (runCount > 0 && runs[runCount - 1] > depth[t]) --runCount;
          if (runCount == 0) return false;
        }
      }
      nextEdge[a] = e;
      if (reachedNew) {
        enter(reachedNew);
        continue;
      }
      if (runCount > 0 && runs[runCount - 1] == depth[a]) {
        --runCount;
        ++Blocks.BlockCount;
        output(a);
        while (paths > 0 && path[paths - 1] != a) output(path[--paths]);
        if (paths == 0) return false;
        --paths;
        Blocks.BlockEnds.push_back(out);
      }
      --callCount;
    }
  }
  return true;
}

}  // namespace

namespace {

template <class T>
void PermuteByOrder(std::vector<T>& values, const std::vector<int32_t>& order, int32_t first,
                    int32_t last) {
  if (values.size() <= static_cast<std::size_t>(last)) return;
  std::vector<T> old(values.begin() + first, values.begin() + last + 1);
  for (int32_t i = first; i <= last; ++i) values[i] = old[order[i] - first];
}

}  // namespace

int32_t VariableFirstBlock(int32_t variable) {
  if (variable < 1 || variable >= static_cast<int32_t>(Blocks.FirstBlock.size())) return 0;
  return Blocks.FirstBlock[variable];
}

std::string GuessMessageName(const std::string& name) {
  if (name.empty() || name[0] != '@') return name;
  const auto slash = name.find('\\');
  if (slash == std::string::npos) return name;
  int32_t unitIndex = 0;
  bool ok = false;
  StrToIntChecked(name.substr(1, slash - 1), unitIndex, ok);
  std::string rest = name.substr(slash + 1);
  if (auto dot = rest.find('.'); dot != std::string::npos) rest = rest.substr(dot + 1);
  const auto& list = Model.ProgramUnitList;
  std::string unitName;
  if (ok && unitIndex >= 0 && unitIndex < static_cast<int32_t>(list.size()) && list[unitIndex])
    unitName = list[unitIndex]->Name;
  return rest + " in module " + unitName;
}

void ForceValueIntoLimits(int32_t index) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit || index < 1 || index > unit->VariableCount()) return;
  TVariableRecord& v = unit->Variable(index);
  if (v.IsString) return;
  if (v.Value < v.Lower)
    v.Value = v.Lower;
  else if (v.Value > v.Upper)
    v.Value = v.Upper;
}

namespace {

// The limits and guess a variable takes from others, each source's value
// first put inside its own limits: a bound or guess taken from a value its
// own limits forbid would start the solve outside them.
[[gnu::noinline]] void TakeLinkedValues(TProgramUnit& unit, TVariableRecord& v) {
  auto linked = [&](int16_t source, Extended& field) {
    if (source < 1 || source > unit.VariableCount()) return;
    ForceValueIntoLimits(source);
    field = unit.Variable(source).Value;
  };
  linked(v.LowerSource, v.Lower);
  linked(v.UpperSource, v.Upper);
  linked(v.GuessSource, v.Guess);
}

[[gnu::cold, gnu::noinline]] void ReportGuessOutsideLimits(TProgramUnit& unit,
                                                          const TVariableRecord& v) {
  const int32_t format = PackDisplayFormat(v.Format, v.Digits);
  SetError(kErrGuessOutsideLimits, GuessMessageName(v.Name), FormatValue(format, v.Guess),
           FormatValue(format, v.Lower), FormatValue(format, v.Upper));
  Err.CalcErrorContext = kHelpGuessLimits;
  unit.LastEquation = nullptr;
}

// CheckGuessLimits on a variable already at hand: taken in line by the
// check of every unknown, where the call and the look-ups of the unit and
// the record again cost as much as the check of a guess without links.
// What is seldom needed is done apart, so that the loop keeps its values
// in registers.
[[gnu::always_inline]] inline void CheckGuessLimitsOf(TProgramUnit& unit, TVariableRecord& v) {
  if (v.IsString) return;
  if (v.LowerSource > 0 || v.UpperSource > 0 || v.GuessSource > 0) [[unlikely]]
    TakeLinkedValues(unit, v);
  v.Value = v.Guess;
  if (v.Guess >= v.Lower && v.Guess <= v.Upper) [[likely]]
    return;
  ReportGuessOutsideLimits(unit, v);
}

}  // namespace

void CheckGuessLimits(int32_t index) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit || index < 1 || index > unit->VariableCount()) return;
  CheckGuessLimitsOf(*unit, unit->Variable(index));
}

namespace {
bool LinksMetByLastCheck = true;
}  // namespace

void CheckAllGuessLimits() {
  TProgramUnit* saved = Model.CurrentProgramUnit;
  bool links = false;
  for (auto& unit : Model.ProgramUnitList) {
    if (!unit) continue;
    Model.CurrentProgramUnit = unit.get();
    const int32_t variables = unit->VariableCount();
    for (int16_t index : unit->UnknownOrder) {
      if (index < 1 || index > variables) continue;
      TVariableRecord& v = unit->Variable(index);
      links |= v.LowerSource > 0 || v.UpperSource > 0 || v.GuessSource > 0;
      CheckGuessLimitsOf(*unit, v);
      if (Err.CalcErrorCode > 0) break;
    }
    if (Err.CalcErrorCode > 0) break;
  }
  // A walk that stopped early did not see every unknown.
  LinksMetByLastCheck = links || Err.CalcErrorCode > 0;
  Model.CurrentProgramUnit = saved;
}

bool GuessLinksMetByLastCheck() { return LinksMetByLastCheck; }

void BlockAllProgramUnits() {
  TProgramUnit* current = Model.CurrentProgramUnit;
  if (current && current->UnknownCount() > kMaxUnknowns) {
    SetError(kErrTooManyEquations);
    ShowMessageBox(GetMessageText(kErrTooManyEquations), 0, true);
    return;
  }
  FreeIncidenceLists();
  // Only the main program owns incidence lists.
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  if (Model.MainProgramUnit) BlockProgramUnit();
  Model.CurrentProgramUnit = Model.MainProgramUnit;
}

void RecordReferencesOfNextBlocking(TEquationReferences* references) { Recording = references; }

namespace {

// The row chains of positions first..last built anew from the column
// chains, each in ascending column order.
void RowChainsFromColumns(int32_t first, int32_t last) {
  for (int32_t r = first; r <= last; ++r) Blocks.RowHead[r] = kNoEntry;
  for (int32_t c = last; c >= first; --c) {
    for (int32_t e = Blocks.ColumnHead[c]; e != kNoEntry; e = Blocks.Node(e).NextInColumn) {
      TIncidenceNode& node = Blocks.Node(e);
      node.NextInRow = Blocks.RowHead[node.Row];
      Blocks.RowHead[node.Row] = e;
    }
  }
}

}  // namespace

void BlockProgramUnit() {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return;
  ForgetOrderedFactors();
  ForgetKeptDirectRows();
  const int32_t n = unit->UnknownCount();
  Blocks.Unit = unit;
  Blocks.RowEquations.clear();
  Blocks.ColumnVariables.clear();
  Blocks.ProblemSize = n;
  Blocks.BlockFirst = 1;
  Blocks.BlockLast = n;

  const int32_t rows = BuildIncidence(*unit, n);
  GiveBackStepWork(n, 2);
  MatchRowsToColumns(n);
  GiveBackStepWork(n, 3);
  if (!FindComponents(n)) {
    // No relink follows: the entries learn their rows from their chains.
    for (int32_t p = 1; p <= Blocks.Positions(); ++p)
      for (int32_t e = Blocks.RowHead[p]; e != kNoEntry; e = Blocks.Node(e).NextInRow)
        Blocks.Node(e).Row = p;
    SetError(kErrComponentSearch);
    ShowMessageBox(GetMessageText(kErrComponentSearch), 0, true);
    return;
  }
  GiveBackStepWork(n, 4);

  // Steps 5 to 8. The rows and columns take the block order (the same for
  // both, so that the matched entries lie on the diagonal): the row chains
  // are moved whole and the relink renumbers every entry as it passes, then
  // builds every chain anew in ascending order, which is all that the
  // chains' order before it could decide, leaving out the entries that
  // step 7 drops.
  const auto& order = Work.BlockOrder;
  const int32_t positions = Blocks.Positions();
  auto& newPosition = Work.Scratch;  // by position before the reordering
  auto& blockOf = Work.BlockOf;      // by position after it; 0 past n
  newPosition.resize(positions + 1);
  blockOf.assign(positions + 1, 0);
  for (int32_t p = 0; p <= positions; ++p) newPosition[p] = p;
  for (int32_t i = 1; i <= n; ++i) newPosition[order[i]] = i;

  // Step 5: block numbers on the equations; the variables' first blocks
  // come with the relink below.
  Blocks.FirstBlock.assign(unit->VariableCount() + 1, 0);
  for (int32_t b = 1; b <= Blocks.BlockCount; ++b) {
    for (int32_t k = Blocks.BlockEnds[b - 1] + 1; k <= Blocks.BlockEnds[b]; ++k) {
      blockOf[k] = b;
      if (Blocks.RowHead[order[k]] == kNoEntry) continue;
      if (TEquationRecord* equation = Blocks.RowEquation(order[k])) equation->Block = b;
    }
  }

  // Step 6: the row chains, the rows' equations and the columns' variables
  // in block order; the entries take their numbers in the relink.
  auto& heads = Work.Heads;
  heads.resize(std::max<std::size_t>(heads.size(), n + 1));
  for (int32_t i = 1; i <= n; ++i) heads[i] = Blocks.RowHead[order[i]];
  for (int32_t i = 1; i <= n; ++i) Blocks.RowHead[i] = heads[i];
  PermuteByOrder(Blocks.RowEquations, order, 1, n);
  PermuteByOrder(Blocks.ColumnVariables, order, 1, n);

  // Steps 7 and 8, over every position so that extra rows of an unequal
  // count keep their entries in the column chains too. While a block is
  // solved the unknowns of earlier blocks are fixed: with as many equations
  // as unknowns their entries leave the block's rows. A variable's first
  // block is the lowest block of a row that names it, whether or not the
  // entry stays; the rows are walked from the last, so the lowest comes last.
  const bool dropEarlier = rows == n;
  for (int32_t c = 1; c <= positions; ++c) Blocks.ColumnHead[c] = kNoEntry;
  for (int32_t r = positions; r >= 1; --r) {
    const int32_t b = blockOf[r];
    const int32_t first = b > 0 ? Blocks.BlockEnds[b - 1] + 1 : 0;
    for (int32_t e = Blocks.RowHead[r]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
      TIncidenceNode& node = Blocks.Node(e);
      node.Row = r;
      node.Column = newPosition[node.Column];
      const int32_t variable = b > 0 ? Blocks.ColumnVariable(node.Column) : 0;
      if (variable > 0) Blocks.FirstBlock[variable] = static_cast<int16_t>(b);
      if (dropEarlier && node.Column < first) continue;
      node.NextInColumn = Blocks.ColumnHead[node.Column];
      Blocks.ColumnHead[node.Column] = e;
    }
  }
  RowChainsFromColumns(1, positions);

  // A large model's work arrays go back once it is blocked: kept, they sat
  // through the whole solve (0.9 MB of the heap's peak at 10,000 unknowns),
  // and allocating them again costs little beside a blocking of that size.
  if (n >= kKeepBlockingWorkBelow) Work = TBlockingWork{};
}

void RelinkIncidenceLists() {
  const int32_t first = Blocks.BlockFirst;
  const int32_t last = Blocks.BlockLast;
  for (int32_t c = first; c <= last; ++c) Blocks.ColumnHead[c] = kNoEntry;
  for (int32_t r = last; r >= first; --r) {
    for (int32_t e = Blocks.RowHead[r]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
      TIncidenceNode& node = Blocks.Node(e);
      node.NextInColumn = Blocks.ColumnHead[node.Column];
      Blocks.ColumnHead[node.Column] = e;
    }
  }
  RowChainsFromColumns(first, last);
}

void FreeIncidenceLists() {
  ForgetOrderedFactors();
  ForgetKeptDirectRows();
  Blocks.Nodes.clear();
  Blocks.OwnEntries = 0;
  Blocks.RowEquations.clear();
  Blocks.ColumnVariables.clear();
  Blocks.RowHead.assign(1, kNoEntry);
  Blocks.ColumnHead.assign(1, kNoEntry);
  Blocks.Marks.clear();
  Blocks.BlockEnds.assign(1, 0);
  Blocks.BlockCount = 0;
  Blocks.BlockFirst = Blocks.BlockLast = Blocks.ProblemSize = 0;
  Blocks.Unit = nullptr;
  Model.CurrentProgramUnit = Model.MainProgramUnit;
}

}  // namespace kyv
