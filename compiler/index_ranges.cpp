// Array index ranges in the lists of $EXPORT, $INTEGRALTABLE, $COMMON and
// $IMPORT, expanded into names.

#include "compiler/index_ranges.h"

#include <cctype>
#include <cmath>

#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"

namespace kyv {

namespace {

// Strips blanks and tabs from both ends; a text of nothing else comes back empty, which
// IndexBoundValue reports as an error.
std::string Trim(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string s(text.substr(i));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// A variable of the main program, by a name looked up in the current unit.
}  // namespace

// Tracks bracket depth so that commas between subscripts don't split an item: "a[1,2],b" gives 7,
// the comma after the bracket. Returning length + 1 at the end lets a caller take position - 1
// characters in either case.
int32_t FindTopLevelSeparator(std::string_view text) {
  int32_t depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']') --depth;
    // Testing for 0 or less keeps a stray "]" from hiding the separators that follow it.
    if (depth <= 0 && (text[i] == ' ' || text[i] == Chars.ListSeparator))
      return static_cast<int32_t>(i) + 1;
  }
  return static_cast<int32_t>(text.size()) + 1;
}

int32_t IndexBoundValue(std::string_view raw) {
  const std::string text = Trim(raw);
  if (text.empty()) {
    SetError(kErrIndexRange);
    return 0;
  }
  // The first character decides: a digit or decimal separator means a number, anything else is
  // looked up as a variable name.
  if (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == Chars.DecimalSeparator) {
    bool ok = false;
    const Extended v = StrToValue(text, ok);
    // "3.0" passes and "2.5" is refused. The size limit is the largest int32_t, which keeps the
    // cast below in range.
    if (!ok || v != std::floor(v) || std::fabs(v) > 2147483647.0L) {
      SetError(kErrIndexRange);
      return 0;
    }
    return static_cast<int32_t>(v);
  }
  TVariableRecord* variable = MainVariableNamed(text);
  if (!variable) return 0;
  // The finite test must come before the rounding, since lround has no defined result for NaN or
  // infinity.
  if (variable->Order != kOrderFixed || !std::isfinite(static_cast<double>(variable->Value))) {
    SetError(kErrIndexRange);
    return 0;
  }
  return static_cast<int32_t>(std::lround(static_cast<double>(variable->Value)));
}

// Takes one index or range off the front of the text per pass. "1..2,3]" first gives 1 to 2 and
// leaves "3]", which then gives 3 to 3. Each pass adds one entry to both lists even when a bound
// fails, so they grow in step with count.
void ParseIndexRanges(std::string text, int32_t& count, std::vector<int32_t>& lower,
                      std::vector<int32_t>& upper) {
  const char sep = Chars.ListSeparator;
  while (!text.empty() && Err.CalcErrorCode <= 0) {
    const std::size_t d = text.find("..");
    const std::size_t s = text.find(sep);
    const std::size_t b = text.find(']');
    // At least one ".." is required: a first pass that finds none is a syntax error, while later
    // passes may hold plain indices only.
    if (d == std::string::npos && count == 0) {
      SetError(kErrSyntax);
      return;
    }
    // Stores a plain index as a range whose ends are equal, then drops it together with the
    // character that ended it.
    auto single = [&](std::size_t at) {
      ++count;
      const int32_t v = IndexBoundValue(text.substr(0, std::min<std::size_t>(at, 30)));
      lower.push_back(v);
      upper.push_back(v);
      text = at < text.size() ? text.substr(at + 1) : std::string();
    };
    // Whichever mark comes first decides the form: a separator or "]" ahead of the ".." means that
    // a plain index stands in front.
    if (s != std::string::npos && (d == std::string::npos || s < d)) {
      single(s);
    } else if (b != std::string::npos && (d == std::string::npos || b < d)) {
      single(b);
    } else if (d != std::string::npos) {
      ++count;
      lower.push_back(IndexBoundValue(text.substr(0, d)));
      text = text.substr(d + 2);
      // npos is the largest size_t, so min picks the mark that exists; with neither, the rest of
      // the text is the upper bound.
      std::size_t e = std::min(text.find(']'), text.find(sep));
      upper.push_back(IndexBoundValue(text.substr(0, std::min<std::size_t>(e, text.size()))));
      text = e < text.size() ? text.substr(e + 1) : std::string();
    } else {
      // An index with neither separator nor bracket after it ends the text.
      single(text.size());
    }
  }
}

// Names are appended, so earlier entries stay, and on failure the list is left untouched. An error
// code already set on entry also makes it return false.
bool ExpandIndexRangeItem(const std::string& item, std::vector<std::string>& names) {
  const std::size_t bracket = item.find('[');
  if (bracket == std::string::npos) {
    SetError(kErrSyntax);
    return false;
  }
  const std::string base = item.substr(0, std::min<std::size_t>(bracket, 30));
  int32_t count = 0;
  std::vector<int32_t> lo, hi;
  ParseIndexRanges(item.substr(bracket + 1, 30), count, lo, hi);
  if (Err.CalcErrorCode > 0) return false;
  if (count > 3) {
    SetError(kErrTooManyRanges);
    return false;
  }
  const std::string sep(1, Chars.ListSeparator);
  // Each dimension extends all prefixes built so far. For "x[1..2,3]", "x[" becomes "x[1" and
  // "x[2", then "x[1,3" and "x[2,3", and the bracket is closed last. A range whose lower bound
  // exceeds its upper yields no names, yet the result is still true.
  std::vector<std::string> prefixes{base + "["};
  for (int32_t d = 0; d < count; ++d) {
    std::vector<std::string> next;
    for (const std::string& p : prefixes)
      for (int32_t i = lo[d]; i <= hi[d]; ++i)
        next.push_back(p + (d > 0 ? sep : std::string()) + std::to_string(i));
    prefixes = std::move(next);
  }
  for (std::string& p : prefixes) names.push_back(p + "]");
  return true;
}

}  // namespace kyv
