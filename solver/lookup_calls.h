// The lookup functions at run time: LOOKUP and its relatives, LOOKUPCOL,
// LOOKUPROW, the INTERPOLATE family, DIFFERENTIATE and INTERPOLATE2D over
// Lookup tabs and lookup files, and the assignment to a LOOKUP cell inside a
// Function or Procedure. Not for use outside the evaluator.
#pragma once

#include <cstdint>
#include <string>

#include "core/kyv_types.h"
#include "solver/evaluation.h"

namespace kyv {

struct TLookupFile;
struct TTableEntry;

// A table argument resolved for one evaluation: a Lookup tab (Entry) or a
// loaded lookup file (File), with its counts.
struct TLookupTable {
  int32_t Code = 0;
  TLookupFile* File = nullptr;
  TTableEntry* Entry = nullptr;
  int32_t TabNumber = 0;  // the tab's number for the cell services
  int32_t Rows = 0;
  int32_t Columns = 0;
};

// The values of one column, row r at Values[r - 1]; null when the table
// has no such column. String columns hold string-table indexes.
struct TLookupColumnView {
  const Extended* Values = nullptr;
  int32_t Count = 0;
  bool IsString = false;
};

// Resolves a table argument (a table code, or 10000 plus the number of the
// string variable naming the table: a variable of `unit` in an equation, a
// local of routine `routineIndex` in a body). False with CalcErrorCode set.
bool ResolveLookupTable(const TProgramUnit* unit, int32_t routineIndex, Extended argument,
                        TLookupTable& table);

TLookupColumnView LookupColumnValues(const TLookupTable& table, int32_t column);
// The column's name without its units, "" when there is no such column.
std::string LookupColumnName(const TLookupTable& table, int32_t column);
// "file NAME" or "table NAME", as the messages name a table.
std::string LookupTableCaption(const TLookupTable& table);

// A cell holds a value (not EmptyValue, nor the empty string cell).
bool LookupCellFilled(Extended value, bool isString);

// The coefficients c[0..n-1] of the polynomial through the n points (x, y),
// n at most 4. False with message 4 when two abscissae coincide.
bool InterpolationCoefficients(int32_t n, const Extended* x, const Extended* y, Extended* c);

// Runs opcode 241, 242, 244, 245 or 246 on the stacks.
void RunLookupOpcode(TEvaluation& ev, int32_t opcode);

// A routine statement whose left side is a LOOKUP reference.
bool IsLookupAssignment(const TEquationRecord& statement);
// Writes the statement's right side into the cell its left side names; v is
// the statement's residual (old cell value minus the right side). False
// with CalcErrorCode set.
bool RunLookupAssignment(const TEquationRecord& statement, int32_t routineNumber, Extended v);

}  // namespace kyv
