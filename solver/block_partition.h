// The equation-unknown incidence structure of the main program and its
// partition into blocks that can be solved one after another. The same
// entries later hold the block Jacobian and its LU factors (solver/newton.h,
// solver/sparse_lu.h).
//
// Entries live in one pool and are linked by index: a row chain per
// equation position and a column chain per unknown position. Reordering
// swaps chain heads; nothing is copied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/kyv_types.h"
#include "core/message_ids.h"

namespace kyv {

struct TEquationRecord;
struct TProgramUnit;

inline constexpr int32_t kNoEntry = -1;
// The most unknowns a unit may have for blocking and solving.
inline constexpr int32_t kMaxUnknowns = 10000;
// The block number of an equation that is not solved at all.
inline constexpr int32_t kExcludedBlock = -32766;

// 32 bytes: the extended value and four links. The equation of an entry
// is its row's and the variable its column's (RowEquation, ColumnVariable),
// and the entries past OwnEntries are fill-ins, which name neither; the
// 48 bytes of an entry that named them itself were 0.8 MB more of the
// solve's peak on a grid of 10,000 unknowns, and more memory to walk at
// every Jacobian and factorisation.
struct TIncidenceNode {
  Extended Value = 0;  // Jacobian entry, or its LU value after a factorisation
  int32_t Row = 0;     // equation position
  int32_t Column = 0;  // unknown position
  int32_t NextInRow = kNoEntry;
  int32_t NextInColumn = kNoEntry;
};
static_assert(sizeof(TIncidenceNode) <= 32);

struct TBlockStructure {
  TProgramUnit* Unit = nullptr;  // the unit whose lists these are, null when freed
  std::vector<TIncidenceNode> Nodes;
  // The entries the equations made; those after them are fill-ins.
  std::size_t OwnEntries = 0;
  // Chain heads by position, 1-based (entry 0 unused).
  std::vector<int32_t> RowHead;
  std::vector<int32_t> ColumnHead;
  // One byte per position: the factorisation's column-present mark.
  std::vector<uint8_t> Marks;
  // BlockEnds[0] = 0; BlockEnds[b] is the last position of block b.
  std::vector<int32_t> BlockEnds{0};
  int32_t BlockCount = 0;
  // The block being factorised or solved, and its size (the number of
  // unknowns while blocking).
  int32_t BlockFirst = 0;
  int32_t BlockLast = 0;
  int32_t ProblemSize = 0;
  // The lowest block whose equations contain each variable (index 1-based).
  std::vector<int16_t> FirstBlock;
  // By position: the equation of each row (null for a row without entries)
  // and the unknown of each column (0 for none), moved with the rows and
  // columns. The factorisation only adds fill-ins, which name neither, so
  // these hold while the lists live.
  std::vector<TEquationRecord*> RowEquations;
  std::vector<int32_t> ColumnVariables;

  int32_t Positions() const { return static_cast<int32_t>(RowHead.size()) - 1; }
  TIncidenceNode& Node(int32_t i) { return Nodes[static_cast<std::size_t>(i)]; }
  bool IsFillIn(int32_t entry) const { return static_cast<std::size_t>(entry) >= OwnEntries; }
  // The equation of a row, null outside the lists.
  // Inline: every residual and every step of a large block asks for it.
  TEquationRecord* RowEquation(int32_t row) const {
    if (row >= 1 && row < static_cast<int32_t>(RowEquations.size())) return RowEquations[row];
    return nullptr;
  }
  // The unknown of a column, 0 outside the lists.
  int32_t ColumnVariable(int32_t column) const {
    if (column >= 1 && column < static_cast<int32_t>(ColumnVariables.size()))
      return ColumnVariables[column];
    return 0;
  }
};

extern TBlockStructure Blocks;

// The lowest block of a variable of the blocked unit, 0 when unknown.
int32_t VariableFirstBlock(int32_t variable);

// The variable's value (1-based index in the current unit) becomes its lower
// limit when below it, else its upper limit when above it.
void ForceValueIntoLimits(int32_t variable);

// Copies the variable's linked limits and guess (each source's value first
// forced into its own limits), sets its value to the guess
// and leaves message 52 when the guess lies outside the limits.
void CheckGuessLimits(int32_t variable);
// CheckGuessLimits for every unknown of every unit, stopping at the first error.
void CheckAllGuessLimits();
// Whether the last CheckAllGuessLimits met an unknown that takes a limit or
// its guess from another variable, or stopped before it saw them all.
bool GuessLinksMetByLastCheck();

// How message 52 names a variable: a Module's variable "@n\call.x" shows
// as "x in module M".
std::string GuessMessageName(const std::string& name);

// Blocks the current unit: incidence, matching, components, block numbers.
void BlockProgramUnit();

// What the incidence build read of each equation's code: the variables it
// names (each once, in the order first named) and whether it holds
// TABLERUN#. The first pass that follows a blocking reads these instead of
// walking every equation's code again.
struct TEquationReferences {
  const TProgramUnit* Unit = nullptr;  // null: nothing recorded
  std::vector<const TEquationRecord*> Equations;  // the rows, in chain order
  std::vector<std::size_t> Starts;                // slices of Variables
  std::vector<int32_t> Variables;
  std::vector<uint8_t> TableRun;
};
// While set, the next blocking of a unit records into it.
void RecordReferencesOfNextBlocking(TEquationReferences* references);

// Rebuilds the chains of BlockFirst..BlockLast so that every row chain runs in
// ascending column order and every column chain in ascending row order.
void RelinkIncidenceLists();

}  // namespace kyv
