// The lookup functions at run time that read Lookup tabs and lookup files.
// Cells are read straight from the column values of the tab or file: the
// functions run inside Newton iterations and must not format or copy text
// on the way to a number.

#include "solver/lookup_calls.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "compiler/lookup_sources.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/options.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/equation_record.h"
#include "model/lookup_files.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_record.h"
#include "model/warnings.h"
#include "solver/interpolate_2d.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {
// Runs the table functions on the evaluation stack and carries out assignments to table cells.
// RunLookupOpcode picks the function, which finds its arguments in consecutive slots, resolves the
// table with ResolveLookupTable, then the columns with ColumnArgument, which needs that table to
// search for names. Cells come through LookupColumnValues as views into the stored values. A
// result replaces the first argument's slot; errors go through Err and Fail, which also stops the
// evaluation. RunLookupAssignment works outside the stack: it reads the target's arguments from
// the statement's compiled words and writes the cell.
constexpr int32_t kHelpLookupTable = 8;
constexpr int32_t kHelpCubic = 183;
constexpr int32_t kHelpLookupAssignment = 190;

constexpr int64_t kStringVariableOffset = op::kStringVariableTableBase;
// A fraction no larger than this counts as none, so rounding noise in a row or column number does
// not draw in a neighbouring cell that may be blank.
constexpr Extended kFractionFloor = 1E-9L;
constexpr Extended kFlatSearch = 1E-20L;
// Points of the widest interpolation (cubic).
constexpr int32_t kMaxPoints = 4;

std::string_view TrimmedName(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The text of a string value on the stack; null outside the table.
const std::string* StringAt(Extended value) {
  value = op::StringOperandIndex(value);
  const auto& entries = StringValueTable.Entries;
  // Entry k answers to values from k - 0.5 to just under k + 0.5: with 3 entries, 0.5 up to 3.5 is
  // accepted, and 2.8 gives entries[2]. The test is written as a negated range so that a NaN fails
  // it too.
  if (!(value >= 0.5L && value < static_cast<Extended>(entries.size()) + 0.5L)) return nullptr;
  const int64_t index = std::llround(value);
  return &entries[static_cast<std::size_t>(index) - 1];
}

// Truncates toward zero, so 3.9 gives 3 and -0.5 gives 0. Larger magnitudes are held at two
// thousand million because converting a value outside int32_t's range is undefined; a NaN fails
// the first comparison and comes out as the negative bound.
int32_t WholePart(Extended v) {
  if (!(v > -2E9L)) return -2000000000;
  if (!(v < 2E9L)) return 2000000000;
  return static_cast<int32_t>(std::trunc(v));
}

std::string NumberText(Extended x) { return FormatValue(PackDisplayFormat(kStyleAutomatic, 0), x); }

// A catalogue text with its arguments, for the warnings list.
std::string Composed(int32_t id, const std::string& a1, const std::string& a2 = {},
                     const std::string& a3 = {}, const std::string& a4 = {}) {
  const std::string* args[] = {&a1, &a2, &a3, &a4};
  for (int i = 0; i < 4; ++i) Err.MessageArgs[i] = CutToCharacters(*args[i], kArgumentLength);
  return ComposeMessageText(CatalogueText(id));
}

// An error that leaves -999 in the function's slot and ends the evaluation.
void Fail(TEvaluation& ev, int32_t slot) {
  // A message already set is more specific and stays; the general one makes sure that the stop
  // does not go without an error code.
  if (Err.CalcErrorCode <= 0) SetError(kErrSyntaxOperator);
  ev.SetRealResult(slot, kStoppedAtOnce);
  ev.StopNow = true;
}

// The string-variable value a table argument above 10000 names: a variable
// of the current unit in an equation; in a routine a local, or (negative)
// a main-program variable that "$COMMON" brought in.
bool StringVariableValue(const TProgramUnit* unit, int32_t routineIndex, int64_t code,
                         Extended& value) {
  // The sign only tells where the variable lives: offset + 7 is variable or local 7, and -(offset
  // + 7) in a routine is main-program variable 7.
  const int32_t index = static_cast<int32_t>((code < 0 ? -code : code) - kStringVariableOffset);
  if (routineIndex > 0) {
    if (code < 0) {
      const TProgramUnit* main = Model.MainProgramUnit;
      if (!main || index > main->VariableCount()) return false;
      value = main->Variable(index).Value;
      return true;
    }
    const TRoutineRecord* routine = Routine(routineIndex);
    if (!routine || static_cast<std::size_t>(index) >= routine->LocalArray.size() ||
        !routine->LocalArray[index])
      return false;
    value = routine->LocalArray[index]->Value;
    return true;
  }
  if (!unit || index > unit->VariableCount()) return false;
  value = unit->Variable(index).Value;
  return true;
}

bool NoLookupTable() {
  SetError(kErrNoLookupTable);
  Err.CalcErrorContext = kHelpLookupTable;
  return false;
}

// The column a column argument names: "#n" or a name in a string, else the
// number itself. False with CalcErrorCode set.
bool ColumnArgument(Extended argument, bool byName, const TLookupTable& table, Extended& column) {
  if (!byName) {
    column = argument;
    return true;
  }
  const std::string* text = StringAt(argument);
  if (!text) {
    SetError(kErrLookupRead);
    return false;
  }
  // The compiler writes a column it found as "#n": read it without copying.
  if (text->size() > 1 && (*text)[0] == '#') {
    // The cap ends the digits before n can overflow. A text with more digits, or with anything
    // else after the "#", leaves i short of the end and goes on to the search by name.
    int64_t n = 0;
    std::size_t i = 1;
    while (i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9' && n < 1000000)
      n = n * 10 + ((*text)[i++] - '0');
    if (i == text->size()) {
      column = static_cast<Extended>(n);
      return true;
    }
  }
  column = GetLookupColumnArg(StringIndexOf(argument), table.File, table.Code);
  if (Err.CalcErrorCode > 0) return false;
  if (column == EmptyValue || column <= 0) {
    if (Err.CalcErrorCode <= 0) SetError(kErrLookupRead);
    return false;
  }
  return true;
}

// How a cell read went.
enum class TCellRead { Value, Empty, Failed };

// Reads cell (row, column); `want` 1 a number, 2 a string index, 0 either.
TCellRead ReadCell(const TLookupTable& table, int32_t column, int32_t row, int32_t want,
                   Extended& value, int32_t& error) {
  // The order of the tests decides the outcome: a missing column or the wrong kind of column is
  // Failed, a row past the column's end or a blank cell is Empty. A blank cell in a text column
  // read as a number is therefore Failed, not Empty.
  value = kStoppedAtOnce;
  const TLookupColumnView c = LookupColumnValues(table, column);
  if (!c.Values) {
    error = table.File ? kErrLookupRead : kErrNonNumericCell;
    return TCellRead::Failed;
  }
  if (row < 1 || row > c.Count) {
    error = kErrNonNumericCell;
    return TCellRead::Empty;
  }
  if ((want == 1 && c.IsString) || (want == 2 && !c.IsString)) {
    error = kErrFormatMismatch;
    return TCellRead::Failed;
  }
  const Extended v = c.Values[row - 1];
  if (!LookupCellFilled(v, c.IsString)) {
    error = kErrNonNumericCell;
    return TCellRead::Empty;
  }
  value = v;
  return TCellRead::Value;
}

// A cell for LOOKUP and its relatives (kind 1 a number, 2 a string, 3 the
// test for a value): -999 with CalcErrorCode set when it cannot be read,
// unless `lenient` (the old value of an assignment's target cell).
Extended LookupCell(const TLookupTable& table, int32_t column, int32_t row, int32_t kind,
                    bool lenient) {
  Extended value = 0;
  int32_t error = 0;
  const TCellRead read = ReadCell(table, column, row, kind == 3 ? 0 : kind, value, error);
  // The test for a value sets no error: it gives 1 for a filled cell, 0 for a blank one or a row
  // outside the column, and -1 for a missing column.
  if (kind == 3) return read == TCellRead::Value ? 1 : read == TCellRead::Empty ? 0 : -1;
  if (read == TCellRead::Value) return value;
  if (lenient) return kStoppedAtOnce;
  if (table.File || error == kErrNonNumericCell)
    SetError(kErrNonNumericCell, std::to_string(row), std::to_string(column), "Lookup");
  else
    SetError(error);
  if (error == kErrFormatMismatch && !table.File) Err.CalcErrorContext = kHelpLookupAssignment;
  return kStoppedAtOnce;
}

// The number in cell i of a column, for the searches: an empty or
// string cell stops them.
bool SearchValue(const TLookupColumnView& c, int32_t i, Extended& v) {
  if (!c.Values || c.IsString || i < 1 || i > c.Count) return false;
  // v is written even when the cell is blank, so it holds the blank marker after that false
  // return; for a text column or an index outside the column it keeps its former value.
  v = c.Values[i - 1];
  return LookupCellFilled(v, false);
}

// ---- LOOKUP, LOOKUP$, LOOKUPCELLEMPTY --------------------------------------------------

// The left side of a lookup assignment: the LOOKUP whose value lands in the
// statement's first slot.
bool AssignmentTarget(const TEvaluation& ev, int32_t slot) {
  return slot == 1 && ev.RoutineIndex > 0 && IsLookupAssignment(ev.Equation);
}

void RunLookup(TEvaluation& ev) {
  if (!ev.Need(5)) return;
  // The five slots are kind, table, row, column and a flag that is positive when the column is
  // given as text. The first of them also takes the result, so the result is written last.
  const int32_t slot = ev.Depth - 4;
  const Extended* s = ev.Re + slot;
  const int32_t kind = static_cast<int32_t>(std::lround(s[0]));
  TLookupTable table;
  if (!ResolveLookupTable(ev.Unit, ev.RoutineIndex, s[1], table)) return Fail(ev, slot);
  const Extended r = s[2];
  int32_t row = WholePart(r);
  // With warnings on, a row outside the table is an error; with them off it is moved to the
  // nearest row. r itself is not moved, but no interpolation follows: r = 0 gives row 1 and a
  // fraction of -1, and a row past the end stops at the last row.
  if (row < 1 || row > table.Rows) {
    if (Options.DisplayWarnings) {
      SetError(kErrRowRange, std::to_string(row), "Lookup");
      return Fail(ev, slot);
    }
    row = row < 1 ? 1 : table.Rows;
  }
  Extended c = 0;
  if (!ColumnArgument(s[3], s[4] > 0, table, c)) return Fail(ev, slot);
  int32_t column = WholePart(c);
  if (column < 1 && Options.DisplayWarnings) {
    SetError(kErrColumnRange, std::to_string(column), "Lookup");
    return Fail(ev, slot);
  }
  if (column > table.Columns) {
    if (Options.DisplayWarnings)
      AddWarning(Composed(kErrColumnRange, std::to_string(column), "Lookup"), kErrColumnRange);
    column = table.Columns;
  }
  // A blank target cell yields -999 here instead of an error, so that an assignment can fill it.
  // RunLookupAssignment reads the old value by the same lenient rule, and the two have to agree.
  const bool lenient = AssignmentTarget(ev, slot);
  const Extended base = LookupCell(table, column, row, kind, lenient);
  if (Err.CalcErrorCode > 0) return Fail(ev, slot);
  Extended result = base;
  if (kind == op::sub::kLookupValue) {
    const Extended fc = c - column;
    const Extended fr = r - row;
    const bool nextColumn = fc > kFractionFloor && column < table.Columns;
    auto along = [&](int32_t atRow, Extended first) {
      if (!nextColumn) return first;
      const Extended next = LookupCell(table, column + 1, atRow, 1, false);
      return first + fc * (next - first);
    };
    const Extended rowValue = along(row, base);
    result = rowValue;
    // Bilinear: first along the columns in both rows, then between the rows. At row 2.25, column
    // 1.5, with 10 and 20 in row 2 and 30 and 40 in row 3, the rows give 15 and 35 and the result
    // is 15 + 0.25 * 20 = 20.
    if (Err.CalcErrorCode <= 0 && fr > kFractionFloor && row < table.Rows) {
      const Extended below = along(row + 1, LookupCell(table, column, row + 1, 1, false));
      result = rowValue + fr * (below - rowValue);
    }
    // A neighbour that could not be read entered the sums as -999, so the result counts only after
    // this test.
    if (Err.CalcErrorCode > 0) return Fail(ev, slot);
  }
  ev.SetRealResult(slot, result);
}

// ---- LOOKUPCOL, LOOKUPROW, LOOKUP$ROW ----------------------------------------------------

void RunLookupSearch(TEvaluation& ev, bool alongRow) {
  // Down a column the slots are kind, table, column, name flag and value; along a row the flag is
  // absent, so the value is the last slot in both cases.
  const int32_t count = alongRow ? 4 : 5;
  if (!ev.Need(count)) return;
  const int32_t slot = ev.Depth - count + 1;
  const Extended* s = ev.Re + slot;
  const int32_t kind = static_cast<int32_t>(std::lround(s[0]));
  const Extended v = s[count - 1];
  TLookupTable table;
  if (!ResolveLookupTable(ev.Unit, ev.RoutineIndex, s[1], table)) return Fail(ev, slot);
  Extended at = s[2];
  if (!alongRow && !ColumnArgument(s[2], s[3] > 0, table, at)) return Fail(ev, slot);
  const int32_t fixed = WholePart(at);
  if (fixed < 1 || fixed > (alongRow ? table.Rows : table.Columns)) {
    SetError(kErrNoRowOrColumn);
    return Fail(ev, slot);
  }
  const int32_t last = alongRow ? table.Columns : table.Rows;

  if (!alongRow && kind == op::sub::kLookupRowString) {
    const int32_t wanted = StringIndexOf(v);
    const TLookupColumnView c = LookupColumnValues(table, fixed);
    if (c.Values && !c.IsString) {
      LookupCell(table, fixed, 1, 2, false);
      return Fail(ev, slot);
    }
    // Blank cells are passed over: a name column may have gaps. Texts that
    // differ only in letter case match.
    const int64_t wantedClass = StringCaseClass(wanted);
    for (int32_t i = 1; c.Values && i <= c.Count && i <= last; ++i)
      if (c.Values[i - 1] != EmptyValue && StringCaseClass(std::llround(c.Values[i - 1])) == wantedClass)
        return ev.SetRealResult(slot, i);
    const std::string* text = StringAt(v);
    SetError(kErrStringNotInColumn, text ? *text : std::string("??"), std::to_string(fixed));
    return Fail(ev, slot);
  }

  // The value at position i along the row or down the column.
  TLookupColumnView column;
  if (!alongRow) column = LookupColumnValues(table, fixed);
  auto valueAt = [&](int32_t i, Extended& x) {
    if (alongRow) return SearchValue(LookupColumnValues(table, i), fixed, x);
    return SearchValue(column, i, x);
  };
  auto cellError = [&](int32_t i) {
    SetError(kErrNonNumericCell, std::to_string(alongRow ? fixed : i),
             std::to_string(alongRow ? i : fixed), "Lookup");
    Fail(ev, slot);
  };
  int32_t lo = 1, hi = last;
  Extended vlo = 0, vhi = 0;
  if (!valueAt(lo, vlo)) return cellError(lo);
  if (!valueAt(hi, vhi)) return cellError(hi);
  // The side of v on which an end lies is what steers the search, so ascending and descending
  // values work alike. The values must be sorted; only the ends and the cells the halving visits
  // are read.
  const bool loAbove = vlo - v >= 0;
  const bool hiAbove = vhi - v >= 0;
  // In sorted values, both ends on one side mean that v lies outside them, and the nearer end is
  // taken, the first on a tie. Setting lo and hi equal makes the result a whole position.
  if (loAbove == hiAbove) {
    if (std::fabs(vlo - v) <= std::fabs(vhi - v)) {
      hi = lo;
      vhi = vlo;
    } else {
      lo = hi;
      vlo = vhi;
    }
  } else {
    while (hi - lo > 1) {
      const int32_t mid = lo + (hi - lo) / 2;
      Extended vm = 0;
      if (!valueAt(mid, vm)) return cellError(mid);
      // Keeps lo on its original side of v and hi on the other. For 10, 20, 40 and v = 25 the
      // middle 20 moves lo to 2, and the result is 2 + (25 - 20) / (40 - 20) = 2.25.
      if ((vm - v >= 0) == loAbove) {
        lo = mid;
        vlo = vm;
      } else {
        hi = mid;
        vhi = vm;
      }
    }
  }
  Extended result = lo;
  if (std::fabs(vhi - vlo) > kFlatSearch) result = lo + (hi - lo) * (v - vlo) / (vhi - vlo);
  if (result < 1) result = 1;
  if (result > last) result = last;
  ev.SetRealResult(slot, result);
}

// ---- INTERPOLATE and DIFFERENTIATE -----------------------------------------------------

// The row at or below x in the independent column, for the interpolation
// of `method`; adds warning 338 when x lies outside the column's values.
int32_t FindBracket(const TLookupTable& table, const TLookupColumnView& c, Extended x,
                    int32_t method, int32_t resultColumn, int32_t independentColumn) {
  // The two loops below drop blank cells from either end, but do not bring hi closer than method +
  // 1 rows to lo, so blanks may remain in a short or sparse column.
  int32_t lo = 1, hi = table.Rows < c.Count ? table.Rows : c.Count;
  Extended v = 0;
  while (!SearchValue(c, lo, v) && hi - lo > method + 1) ++lo;
  while (!SearchValue(c, hi, v) && hi - lo > method + 1) --hi;
  if (hi <= lo) return lo;
  auto at = [&](int32_t i) {
    Extended value = EmptyValue;
    SearchValue(c, i, value);
    return value;
  };
  Extended vlo = at(lo), vhi = at(hi);
  if (x == vlo) return lo;
  if (x == vhi) return hi;
  // Values that rise and fall can have both ends on one side of x and still pass through it: for
  // 1, 5, 2 and x = 4 the scan finds rows 1 and 2. Without such a pair the end nearer to x is
  // used.
  if ((vlo - x > 0) == (vhi - x > 0)) {
    bool found = false;
    for (int32_t i = lo; i < hi && !found; ++i) {
      const Extended a = at(i), b = at(i + 1);
      if ((a - x > 0) != (b - x > 0)) {
        lo = i;
        hi = i + 1;
        vlo = a;
        vhi = b;
        found = true;
      }
    }
    if (!found) {
      if (std::fabs(vlo - x) <= std::fabs(vhi - x))
        hi = lo;
      else
        lo = hi;
    }
    if (Options.DisplayWarnings)
      AddWarning(Composed(kWarnExtrapolation, LookupColumnName(table, resultColumn),
                          LookupTableCaption(table), LookupColumnName(table, independentColumn),
                          NumberText(x)),
                 kWarnExtrapolation);
    if (!found) return lo;
  } else {
    while (hi - lo > 1) {
      const int32_t mid = lo + (hi - lo) / 2;
      const Extended vm = at(mid);
      if ((vm - x > 0) == (vlo - x > 0)) {
        lo = mid;
        vlo = vm;
      } else {
        hi = mid;
        vhi = vm;
      }
    }
  }
  if (vhi == vlo) return lo;
  // The position is computed and then truncated rather than just taking lo, since an exact hit can
  // end up at hi: for 30, 20, 10 and x = 20 the halving leaves lo = 1 and hi = 2, and position 2
  // picks the matching row.
  const Extended position = lo + (x - vlo) / (vhi - vlo) * (hi - lo);
  int32_t answer = WholePart(position);
  if (answer < lo) answer = lo;
  if (answer > hi) answer = hi;
  return answer;
}

// Neville's tableau through n points, from the point nearest to x.
bool NevilleValue(const Extended* xa, const Extended* ya, int32_t n, Extended x, Extended& y) {
  Extended c[kMaxPoints], d[kMaxPoints];
  int32_t ns = 0;
  Extended nearest = std::fabs(x - xa[0]);
  for (int32_t i = 0; i < n; ++i) {
    const Extended distance = std::fabs(x - xa[i]);
    if (distance < nearest) {
      ns = i;
      nearest = distance;
    }
    c[i] = d[i] = ya[i];
  }
  // Starts from the value of the nearest point and steps ns down to the correction before it. The
  // arrays above limit n to kMaxPoints.
  y = ya[ns--];
  for (int32_t m = 1; m < n; ++m) {
    for (int32_t i = 0; i < n - m; ++i) {
      const Extended ho = xa[i] - x;
      const Extended hp = xa[i + m] - x;
      const Extended w = c[i + 1] - d[i];
      const Extended den = ho - hp;
      if (den == 0) return false;
      d[i] = hp * w / den;
      c[i] = ho * w / den;
    }
    // Adds the correction that keeps the path through the tableau closest to x. For (1, 10) and
    // (3, 20) at x = 2.5, y starts at 20 and d[0] = 0.5 * 10 / -2 = -2.5 brings it to 17.5.
    y += 2 * (ns + 1) < n - m ? c[ns + 1] : d[ns--];
  }
  return true;
}

}  // namespace

// Through the master polynomial and its derivative at each abscissa.
bool InterpolationCoefficients(int32_t n, const Extended* x, const Extended* y, Extended* c) {
  const int32_t degree = n - 1;
  Extended s[kMaxPoints + 1];
  for (int32_t i = 0; i <= degree; ++i) s[i] = c[i] = 0;
  // s collects the coefficients of the product of the terms (t - x[i]), with s[k] belonging to t
  // to the power k and the leading 1 left out. For x = 1 and 2 it ends as s[1] = -3 and s[0] = 2.
  s[degree] = -x[0];
  for (int32_t i = 1; i <= degree; ++i) {
    for (int32_t j = degree - i; j <= degree - 1; ++j) s[j] -= x[i] * s[j + 1];
    s[degree] -= x[i];
  }
  for (int32_t j = 0; j <= degree; ++j) {
    // phi is the derivative of that product at x[j], which equals the product of the gaps to the
    // other abscissas, so a repeated abscissa makes it zero.
    Extended phi = degree + 1;
    for (int32_t k = degree; k >= 1; --k) phi = k * s[k] + x[j] * phi;
    if (phi == 0) {
      SetError(kErrDivisionByZero);
      return false;
    }
    const Extended ff = y[j] / phi;
    // Divides the product by (t - x[j]) and adds the quotient, scaled by y[j] / phi, to c. The
    // points (1, 3) and (2, 5) add -3 and 5 to c[1] and 6 and -5 to c[0], which gives 1 + 2t.
    Extended b = 1;
    for (int32_t k = degree; k >= 0; --k) {
      c[k] += b * ff;
      b = s[k] + x[j] * b;
    }
  }
  return true;
}

namespace {

void RunInterpolate(TEvaluation& ev) {
  if (!ev.Need(6)) return;
  const int32_t slot = ev.Depth - 5;
  const Extended* s = ev.Re + slot;
  // Methods 1 to 3 interpolate linearly, quadratically and by a cubic; 4 to 6 differentiate the
  // same curves. The slots are method, table, result column, independent column, direction and x,
  // where a negative direction asks for the reciprocal of the derivative.
  const int32_t method = static_cast<int32_t>(std::lround(s[0]));
  const Extended x = s[5];
  const bool inverse = s[4] < 0;
  TLookupTable table;
  if (!ResolveLookupTable(ev.Unit, ev.RoutineIndex, s[1], table)) return Fail(ev, slot);
  Extended resultArg = 0, independentArg = 0;
  if (!ColumnArgument(s[2], true, table, resultArg) ||
      !ColumnArgument(s[3], true, table, independentArg))
    return Fail(ev, slot);
  const int32_t resultColumn = WholePart(resultArg);
  const int32_t independentColumn = WholePart(independentArg);
  if (resultColumn < 1 || resultColumn > table.Columns || independentColumn < 1 ||
      independentColumn > table.Columns) {
    SetError(kErrNoRowOrColumn);
    return Fail(ev, slot);
  }
  const TLookupColumnView xs = LookupColumnValues(table, independentColumn);
  const TLookupColumnView ys = LookupColumnValues(table, resultColumn);
  const int32_t rows = table.Rows;
  int32_t points = 2, first = 1;
  const int32_t order = method == 3 || method == 6 ? 3 : method == 2 || method == 5 ? 2 : 1;
  if (order == 3 && rows < 5) {
    SetError(kErrCubicRows, "5");
    Err.CalcErrorContext = kHelpCubic;
    return Fail(ev, slot);
  }
  const int32_t a = FindBracket(table, xs, x, method, resultColumn, independentColumn);
  switch (method) {
    case 1:
    case 4:
      first = a < rows ? a : a - 1;
      break;
    case 2:
    case 5:
      points = 3;
      // Takes one row before the bracket and two from it on, or the last three near the end: of 10
      // rows, a = 5 takes 4 to 6 and a = 9 takes 8 to 10. The cubic below follows the same pattern
      // with four rows.
      first = rows - a < 2 && rows > 3 ? rows - 2 : (a > 1 ? a - 1 : 1);
      break;
    case 3:
    case 6:
      points = 4;
      first = rows - a < 3 ? rows - 3 : (a > 1 ? a - 1 : 1);
      break;
    default:
      break;
  }
  // A short table keeps the points inside it.
  if (first + points - 1 > rows) first = rows - points + 1;
  // A table with fewer rows than points starts at row 1, and the loop below then ends in an error,
  // because SearchValue refuses a row past the column's end.
  if (first < 1) first = 1;
  Extended px[kMaxPoints], py[kMaxPoints];
  for (int32_t k = 0; k < points; ++k) {
    const int32_t row = first + k;
    if (!SearchValue(xs, row, px[k]) || !SearchValue(ys, row, py[k])) {
      SetError(kErrDataNotProvided, LookupColumnName(table, resultColumn),
               LookupColumnName(table, independentColumn), NumberText(x),
               LookupTableCaption(table));
      return Fail(ev, slot);
    }
  }
  Extended result = 0;
  if (method <= 3) {
    if (!NevilleValue(px, py, points, x, result)) {
      ev.StopWith(kErrDivisionByZero);
      return Fail(ev, slot);
    }
  } else {
    Extended c[kMaxPoints];
    if (!InterpolationCoefficients(points, px, py, c)) return Fail(ev, slot);
    Extended power = 1;
    for (int32_t m = 1; m < points; ++m) {
      result += m * c[m] * power;
      power *= x;
    }
    if (inverse) {
      if (result == 0) {
        SetError(kErrDivisionByZero);
        return Fail(ev, slot);
      }
      // Turns dy/dx into dx/dy: a slope of 4 becomes 0.25.
      result = 1 / result;
    }
  }
  ev.SetRealResult(slot, result);
}

// ---- INTERPOLATE2D ---------------------------------------------------------------------

void RunInterpolate2D(TEvaluation& ev) {
  if (!ev.Need(10)) return;
  const int32_t slot = ev.Depth - 9;
  const Extended* s = ev.Re + slot;
  TLookupTable table;
  if (!ResolveLookupTable(ev.Unit, ev.RoutineIndex, s[1], table)) return Fail(ev, slot);
  int32_t columns[3];
  for (int k = 0; k < 3; ++k) {
    Extended c = 0;
    if (!ColumnArgument(s[2 + k], true, table, c)) return Fail(ev, slot);
    columns[k] = WholePart(c);
  }
  // Slots 2 to 4 hold the three columns; slots 5 and 6 tell which of them, counted from 1, the
  // values in slots 7 and 8 belong to, and slot 9 is the number of points.
  const int32_t firstAt = static_cast<int32_t>(std::lround(s[5]));
  const int32_t secondAt = static_cast<int32_t>(std::lround(s[6]));
  if (firstAt < 1 || firstAt > 3 || secondAt < 1 || secondAt > 3 || firstAt == secondAt) {
    SetError(kErrSyntaxOperator);
    return Fail(ev, slot);
  }
  // The positions 1, 2 and 3 add up to 6, so coordinates at 1 and 3 leave 2 for the result. This
  // relies on the two being different, which was tested above.
  const int32_t resultAt = 6 - firstAt - secondAt;
  const int32_t n = static_cast<int32_t>(std::lround(s[9]));
  Extended result = kStoppedAtOnce;
  Interpolate2DValue(table, n, result, s[7], s[8], columns[resultAt - 1], columns[secondAt - 1],
                     columns[firstAt - 1]);
  if (Err.CalcErrorCode > 0) return Fail(ev, slot);
  ev.SetRealResult(slot, result);
}

// ---- The lookup assignment -----------------------------------------------------------

// The value of a routine operand: a local, or (negative) a "$COMMON"
// main-program variable. Message 37 for a local not yet set.
bool OperandValue(const TRoutineRecord& routine, int32_t index, Extended& value, bool& isString) {
  if (index < 0) {
    const TProgramUnit* main = Model.MainProgramUnit;
    if (!main || -index > main->VariableCount()) return false;
    value = main->Variable(-index).Value;
    isString = main->Variable(-index).IsString;
    return true;
  }
  if (static_cast<std::size_t>(index) >= routine.LocalArray.size() || !routine.LocalArray[index])
    return false;
  const TLocalVariableRecord& local = *routine.LocalArray[index];
  if (local.Value == UnsetLocalValue) {
    SetError(kErrLocalNotDefined, local.Name);
    return false;
  }
  value = local.Value;
  isString = local.IsString || (!local.Name.empty() && local.Name.back() == '$');
  return true;
}

}  // namespace

bool LookupCellFilled(Extended value, bool isString) {
  // A text cell counts as filled when it holds an index into the string values, which start at 1.
  // A numeric cell is blank once it reaches 0.99999 of the blank marker, so a marker slightly off
  // through rounding is still recognised.
  if (isString) return value >= 1 && value <= static_cast<Extended>(StringValueCount());
  return !(value / EmptyValue > 0.99999L);
}

bool ResolveLookupTable(const TProgramUnit* unit, int32_t routineIndex, Extended argument,
                        TLookupTable& table) {
  table = TLookupTable{};
  // The code is read by its range: a magnitude between the two string bases names a variable that
  // holds the table's name, a negative code is a tab by its place in the list, 0 is the current
  // tab, and a positive one is a lookup file.
  int64_t code = std::llround(argument);
  const int64_t magnitude = code < 0 ? -code : code;
  if (magnitude > kStringVariableOffset && magnitude < op::kStringConstantBase) {
    Extended value = 0;
    const std::string* name = nullptr;
    if (StringVariableValue(unit, routineIndex, code, value)) name = StringAt(value);
    if (!name) {
      SetError(kErrLookupRead);
      return false;
    }
    // The name is turned into an ordinary tab or file code and goes through the same branches as a
    // fixed table. Here 0 means that nothing was opened, not the current tab.
    code = OpenLookupSource(TrimmedName(*name), nullptr);
    if (code == 0) {
      if (Err.CalcErrorCode <= 0) SetError(kErrLookupRead);
      return false;
    }
  }
  table.Code = static_cast<int32_t>(code);
  if (code == op::kParametricTable) return NoLookupTable();
  if (code <= 0) {
    const TTableDisplay& display = Tables.Display(tkLookup);
    if (!display.Exists) return NoLookupTable();
    int32_t tab = 0;
    if (code < 0) {
      const auto& tabs = Tables.List(tkLookup);
      // Tab codes count down from -1, so -3 is tabs[2]. The place may lie past the list's end or
      // be vacant, and both are tested.
      const int64_t at = -code - 1;
      if (at >= static_cast<int64_t>(tabs.size()) || !tabs[at]) return NoLookupTable();
      tab = tabs[at]->TabNumber;
    }
    table.Entry = AddressedTable(tkLookup, tab);
    if (!table.Entry) return NoLookupTable();
    table.TabNumber = tab == 0 ? display.CurrentTab : tab;
    MultipleTableRowsCols(tkLookup, tab, table.Rows, table.Columns);
    return true;
  }
  TLookupFile* file = FindLookupFileByCode(table.Code);
  if (!file) return NoLookupTable();
  // Comes before the counts are copied, since a reload can change them.
  ReloadLookupFileIfChanged(*file);
  if (Err.CalcErrorCode > 0) return false;
  if (!file->Loaded) {
    SetError(kErrLookupRead);
    return false;
  }
  table.File = file;
  table.Rows = file->RowCount;
  table.Columns = file->ColumnCount;
  return true;
}

TLookupColumnView LookupColumnValues(const TLookupTable& table, int32_t column) {
  TLookupColumnView view;
  if (table.File) {
    const auto& columns = table.File->Columns;
    const TLookupColumn* c = nullptr;
    if (column >= 1 && static_cast<std::size_t>(column) <= columns.size() &&
        columns[column - 1].Number == column)
      c = &columns[column - 1];
    for (std::size_t i = 0; !c && i < columns.size(); ++i)
      if (columns[i].Number == column) c = &columns[i];
    if (!c) return view;
    view.Values = c->Values.data();
    view.Count = static_cast<int32_t>(c->Values.size());
    view.IsString = c->Style == kFormatString;
  } else if (table.Entry) {
    const auto& columns = table.Entry->Columns;
    const TTableColumn* c = nullptr;
    if (column >= 1 && static_cast<std::size_t>(column) <= columns.size() &&
        columns[column - 1] && columns[column - 1]->Number == column)
      c = columns[column - 1].get();
    for (std::size_t i = 0; !c && i < columns.size(); ++i)
      if (columns[i] && columns[i]->Number == column) c = columns[i].get();
    if (!c) return view;
    view.Values = c->Values.data();
    view.Count = static_cast<int32_t>(c->Values.size());
    view.IsString = c->IsString != 0;
  }
  if (view.Count > table.Rows) view.Count = table.Rows;
  return view;
}

std::string LookupColumnName(const TLookupTable& table, int32_t column) {
  if (table.File) {
    for (const TLookupColumn& c : table.File->Columns)
      if (c.Number == column) return c.Name;
  } else if (table.Entry) {
    for (const TableColumnPtr& c : table.Entry->Columns)
      if (c && c->Number == column) return c->Header.substr(0, c->Header.find_first_of("\r\n"));
  }
  return {};
}

std::string LookupTableCaption(const TLookupTable& table) {
  if (table.File) {
    const std::string& path = table.File->Path;
    const std::size_t slash = path.find_last_of("/\\");
    return "file " + (slash == std::string::npos ? path : path.substr(slash + 1));
  }
  return "table " + (table.Entry ? table.Entry->Name : std::string());
}

void RunLookupOpcode(TEvaluation& ev, int32_t opcode) {
  switch (opcode) {
    case op::kInterpolate:
      RunInterpolate(ev);
      break;
    case op::kInterpolate2D:
      RunInterpolate2D(ev);
      break;
    case op::kLookup:
      RunLookup(ev);
      break;
    case op::kLookupCol:
      RunLookupSearch(ev, true);
      break;
    case op::kLookupRow:
      RunLookupSearch(ev, false);
      break;
    default:
      SetError(kErrSyntaxOperator);
      break;
  }
}

bool IsLookupAssignment(const TEquationRecord& statement) {
  const std::vector<int32_t>& code = statement.Code;
  // The first two constants are the kind and the table's code; RunLookupAssignment reads the
  // second back from Consts and starts its parsing behind both.
  if (code.size() < 4 || code[0] != op::kConstant || code[1] != op::kConstant) return false;
  const std::string& text = statement.Text;
  const std::size_t from = !text.empty() && text[0] == '~' ? 1 : 0;
  if (text.size() < from + 7) return false;
  static constexpr char kHead[] = "LOOKUP(";
  for (std::size_t i = 0; i < 7; ++i)
    if (UpperChar(text[from + i]) != kHead[i]) return false;
  return true;
}

bool RunLookupAssignment(const TEquationRecord& statement, int32_t routineNumber, Extended v) {
  const TRoutineRecord* routine = Routine(routineNumber);
  const std::vector<int32_t>& code = statement.Code;
  const std::vector<Extended>& consts = statement.Consts;
  if (!routine || consts.size() < 2) {
    SetError(kErrSyntaxOperator);
    return false;
  }
  // A tab's code is negative: its constant is followed by the unary minus.
  std::size_t p = 2, nextConstant = 2, nextString = 0;
  Extended tableCode = consts[1];
  if (p < code.size() && code[p] == op::kUnaryMinus) {
    tableCode = -tableCode;
    ++p;
  }
  TLookupTable table;
  if (!ResolveLookupTable(Model.CurrentProgramUnit, routineNumber, tableCode, table))
    return false;
  // Only a tab addressed by its own code can be written: a lookup file is refused, and so is the
  // current tab when addressed as 0.
  if (table.File || table.Code == 0) {
    SetError(kErrLookupRead);
    return false;
  }
  // One argument: a constant or a single variable, and the list comma after it.
  auto argument = [&](Extended& value, bool& isString, bool allowString) {
    // Moves p and the constant counters along as it reads, so the arguments must be taken in
    // order, row first. An expression such as I+1 is refused, because its words do not fit a
    // single operand between two separators.
    isString = false;
    if (p + 1 >= code.size() || code[p] != op::kListSeparator) {
      SetError(kErrExpressionArgument);
      return false;
    }
    ++p;
    const int32_t word = code[p];
    if (word == op::kConstant && nextConstant < consts.size()) {
      value = consts[nextConstant++];
      ++p;
    } else if (word == op::kStringConstant && allowString &&
               nextString < statement.StrConsts.size()) {
      value = statement.StrConsts[nextString++];
      isString = true;
      ++p;
    } else if (word == op::kLocal && p + 1 < code.size()) {
      if (!OperandValue(*routine, code[p + 1], value, isString)) {
        if (Err.CalcErrorCode <= 0) SetError(kErrSyntaxOperator);
        return false;
      }
      p += 2;
    } else {
      SetError(kErrExpressionArgument);
      return false;
    }
    // The closing separator is checked but left in place, since the next argument begins with it.
    if (p >= code.size() || code[p] != op::kListSeparator) {
      SetError(kErrExpressionArgument);
      return false;
    }
    return true;
  };
  Extended r = 0, c = 0;
  bool rowIsString = false, columnIsString = false;
  if (!argument(r, rowIsString, false)) return false;
  const int32_t row = WholePart(r);
  if (row < 1 || row > table.Rows) {
    SetError(kErrRowRange, std::to_string(row), "Lookup");
    return false;
  }
  if (!argument(c, columnIsString, true)) return false;
  if (columnIsString && !ColumnArgument(c, true, table, c)) return false;
  const int32_t column = WholePart(c);
  if (column < 1 || column > table.Columns) {
    SetError(kErrColumnRange, std::to_string(column), "Lookup");
    return false;
  }
  // v is the left side of the statement less its right side, so old - v is the new content: an old
  // 5 and a right side of 8 give v = -3 and store 8. A blank cell counts as -999 on both occasions
  // and cancels out.
  const Extended old = LookupCell(table, column, row, 1, true);
  SetmyCell(tkLookup, table.TabNumber, 0, 0, column, row, old - v);
  // The remembered runs of the routines that read tables no longer hold.
  if (v != 0) ++Routines.TableChanges;
  return Err.CalcErrorCode <= 0;
}

Extended LookupRowCount(TEvaluation& ev, Extended x) {
  // The argument is the name's own string value, a constant's or a
  // variable's alike: any index, however high, reads as itself.
  bool found = false;
  const std::string& text = StringOnStack(x, found);
  if (!found) {
    ev.StopWith(kErrRowCountArgument);
    return kStoppedAtOnce;
  }
  // Tabs are looked up by the name in capitals, while the file below is opened by the name as
  // written, since paths can depend on letter case.
  const std::string name = UpperCase(std::string(TrimmedName(text)));
  if (const int32_t tab = FindLookupTableTab(name); tab != 0) {
    const auto& tabs = Tables.List(tkLookup);
    const std::size_t at = static_cast<std::size_t>(~tab);
    return at < tabs.size() && tabs[at] ? tabs[at]->RowCount : 0;
  }
  TLookupFile* file = nullptr;
  TErrorProbe opening;
  OpenLookupSource(std::string(TrimmedName(text)), &file);
  // A name that is neither a tab nor a file counts no rows; a file that is
  // there but cannot be read stops the call with the message the other
  // table functions give of it.
  if (!file && Err.CalcErrorCode > 0 && Err.CalcErrorCode != kErrNotFound) {
    opening.Keep();
    ev.StopNow = true;
    return kStoppedAtOnce;
  }
  return file ? file->RowCount : 0;
}

}  // namespace kyv
