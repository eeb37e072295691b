// The known units from "UNITS.TXT" and the reading of unit strings into
// factors and dimensions; CONVERT and the units check use them.

#include "solver/units.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/app_state.h"
#include "core/char_conventions.h"
#include "core/checked_math.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "solver/solver_services.h"

namespace kyv {

TUnitListState UnitDefinitions;

namespace {

constexpr int32_t kHelpUnknownUnit = 182;
constexpr int32_t kHelpConvert = 181;

// In letters, as every limit of text.
constexpr std::size_t kNameRoom = 40;
constexpr std::size_t kLineRoom = 255;
constexpr std::size_t kShownLineRoom = 120;

// The equation pre-processor's unary minus.
constexpr char kUnaryMinus = kUnaryMinusMarker;
// The middle dot "·" joins names as "*" does. It is replaced whole: its
// second byte is also the last byte of other letters (η, з, ÷).
constexpr std::string_view kMiddleDotLetter = "\u00B7";

bool ErrorPending() { return Err.CalcErrorCode > 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A unit name with a to z in upper case, as messages show it.
std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string TrimSpaces(const std::string& text) {
  const std::size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

std::string TrimLeadingSpaces(const std::string& text) {
  const std::size_t b = text.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : text.substr(b);
}

// The arguments of a message that is shown at once, without a pending code.
void SetMessageArgs(const std::string& a, const std::string& b = {}) {
  Err.MessageArgs = {CutToCharacters(a, kArgumentLength), CutToCharacters(b, kArgumentLength), "",
                     ""};
}

// One element of a unit string multiplied into, or divided out of, the result.
void ApplyFactor(Extended factor, const TUnitVector& v, bool numerator, Extended& f,
                 TUnitVector& dims) {
  if (numerator) {
    f *= factor;
    for (int k = 0; k < kUnitSlots; ++k) dims[k] += v[k];
  } else {
    f /= factor;
    for (int k = 0; k < kUnitSlots; ++k) dims[k] -= v[k];
  }
}

// A name that holds no more than blanks names nothing.
bool NamesNothing(const std::string& name) {
  return name.find_first_not_of(' ') == std::string::npos;
}

void ApplyName(const std::string& pending, bool numerator, Extended& f, TUnitVector& dims) {
  if (NamesNothing(pending)) return;
  TUnitVector v{};
  const Extended factor = LookupUnit(UpperAscii(pending), v);
  ApplyFactor(factor, v, numerator, f, dims);
}

// The factor to the power e: 0 for a factor that is not positive; integer
// powers by repeated multiplication, so that ft^2 and ft-ft agree exactly.
Extended PowerOfFactor(Extended factor, Extended e) {
  if (factor <= 0) return 0;
  if (e == std::trunc(e) && std::fabs(e) <= 64) return IntPower(static_cast<int32_t>(e), factor);
  return RealPower(factor, e);
}

bool IsSeparator(char c) { return c == '-' || c == '*' || c == kUnaryMinus; }

// Reads one term: names joined by separators, with exponents, and at most
// one "/" after which everything is in the denominator.
void ParseUnitTerm(std::string term, Extended& f, TUnitVector& dims) {
  bool numerator = true;
  if (!term.empty() && term[0] == '/') {
    term.erase(0, 1);
    numerator = false;
  }
  if (term.empty()) return;
  for (std::size_t at = term.find(kMiddleDotLetter); at != std::string::npos;
       at = term.find(kMiddleDotLetter, at))
    term.replace(at, kMiddleDotLetter.size(), 1, '*');
  if (std::count(term.begin(), term.end(), '/') > 1) {
    SetError(kErrTwoDivisions);
    return;
  }
  term += '-';
  bool negativeExponent = false;
  std::size_t i = 0;
  while (i < term.size()) {
    const char c = term[i];
    if (IsSeparator(c)) {
      if (i + 1 < term.size() && term[i + 1] >= '1' && term[i + 1] <= '9') {
        // The minus sign of an exponent: the digits follow the name.
        term.erase(i, 1);
        negativeExponent = true;
        continue;
      }
      ApplyName(term.substr(0, i), numerator, f, dims);
      term.erase(0, i + 1);
      i = 0;
    } else if (c == '/') {
      ApplyName(term.substr(0, i), numerator, f, dims);
      term.erase(0, i + 1);
      i = 0;
      numerator = !numerator;
    } else if (c == '^') {
      term.erase(i, 1);
      negativeExponent = false;
    } else if (IsDigit(c) || c == '.') {
      std::size_t end = i;
      while (end < term.size() && (IsDigit(term[end]) || term[end] == '.')) ++end;
      const char after = end < term.size() ? term[end] : '\0';
      if (after != '-' && after != '/' && after != ' ') {
        i = end;  // the digits belong to a name, as in m2s
        continue;
      }
      const std::string pending = term.substr(0, i);
      if (NamesNothing(pending)) {
        // A number at the start of a term: 1/s reads as /s.
        if (term[end - 1] == '1') {
          term.erase(end - 1, 1);
          continue;
        }
        SetError(kErrUnrecognizedUnitTerm, term.substr(0, term.size() - 1));
        return;
      }
      TUnitVector v{};
      Extended factor = LookupUnit(UpperAscii(pending), v);
      const std::string run = term.substr(i, end - i);
      Extended e = 0;
      int32_t errorPos = 0;
      StrToFloatLocale(run, e, errorPos);
      if (errorPos != 0) {
        const std::size_t at = std::min<std::size_t>(errorPos - 1, run.size() - 1);
        SetError(kErrIllegalCharacterEvaluating, std::string(1, run[at]),
                 term.substr(0, term.size() - 1));
        return;
      }
      factor = PowerOfFactor(factor, e);
      for (Extended& x : v) x *= e;
      ApplyFactor(factor, v, numerator && !negativeExponent, f, dims);
      negativeExponent = false;
      term.erase(0, end);
      i = 0;
    } else {
      ++i;
    }
  }
}

// The group's content with the parts around its first "/" exchanged.
std::string InverseOf(const std::string& content) {
  const std::size_t slash = content.find('/');
  if (slash == std::string::npos) return "1/" + content;
  return content.substr(slash + 1) + "/" + content.substr(0, slash);
}

bool InExponentRun(char c) {
  return IsDigit(c) || c == '(' || c == ')' || c == '-' || c == kUnaryMinus;
}

// Reads the text after "^" as an integer: digits with an optional sign.
bool ReadIntegerExponent(const std::string& text, int32_t& n) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size() || text.size() - i > 6) return false;
  int32_t value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  n = negative ? -value : value;
  return true;
}

// A group raised to a power: it was read once; read it again until it
// stands at the power n in all (its inverse for n below 1).
void ApplyGroupPower(const std::string& afterCaret, const std::string& content, Extended& f,
                     TUnitVector& dims) {
  std::size_t end = 0;
  while (end < afterCaret.size() && InExponentRun(afterCaret[end])) ++end;
  if (end + 1 == afterCaret.size()) ++end;  // a run that stops at the last character takes it in
  std::string exponent = afterCaret.substr(0, end);
  int32_t depth = 0;
  for (char c : exponent) {
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) break;
  }
  if (depth != 0) {
    SetError(kErrUnmatchedParentheses);
    return;
  }
  if (exponent.size() >= 2 && exponent.front() == '(' && exponent.back() == ')')
    exponent = exponent.substr(1, exponent.size() - 2);
  if (!exponent.empty() && exponent[0] == kUnaryMinus) exponent[0] = '-';
  int32_t n = 0;
  if (!ReadIntegerExponent(exponent, n)) {
    SetError(kErrUnrecognizedUnitTerm, afterCaret);
    return;
  }
  if (n > 1) {
    for (int32_t k = 1; k < n && !ErrorPending(); ++k) ParseUnitTerm(content, f, dims);
  } else if (n < 0) {
    const std::string inverse = InverseOf(content);
    for (int32_t k = 0; k < -n + 1 && !ErrorPending(); ++k) ParseUnitTerm(inverse, f, dims);
  } else if (n == 0) {
    ParseUnitTerm(InverseOf(content), f, dims);
  }
}

// Removes the enclosing brackets of [kJ/kg].
std::string StripUnitBrackets(std::string units) {
  if (units.size() >= 2 && units.front() == '[' && units.back() == ']')
    units = units.substr(1, units.size() - 2);
  return units;
}

// A "*" inside the text joins two units like "-", except between ")" and "(".
void ReplaceStarsByHyphens(std::string& units) {
  for (std::size_t i = 1; i + 1 < units.size(); ++i)
    if (units[i] == '*' && !(units[i - 1] == ')' && units[i + 1] == '(')) units[i] = '-';
}

std::string ShownUnits(std::string units) {
  std::replace(units.begin(), units.end(), kUnaryMinus, '-');
  return units;
}

void SetInconsistent(const std::string& from, const TUnitVector& vf, const std::string& to,
                     const TUnitVector& vt) {
  SetError(kErrInconsistentUnits, ShownUnits(from), UnitVectorText(vf), ShownUnits(to),
           UnitVectorText(vt));
  Err.CalcErrorContext = kHelpConvert;
}

std::string CaseKey(const std::string& text) { return UpperAscii(text); }

// Reads the lines of the file into the list; false (after its message) at a bad line.
bool ReadUnitLines(const std::string& bytes) {
  auto& list = UnitDefinitions.UnitList;
  std::string dimensionName;
  TUnitVector dimensions{};
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = TrimLeadingSpaces(CutToCharacters(line, kLineRoom));
    if (line.empty()) continue;

    if (line[0] == '$') {
      const std::string rest = line.substr(1);
      const std::size_t open = rest.find('(');
      dimensionName = CutToCharacters(rest.substr(0, open), kNameRoom);
      dimensions = {};
      if (open == std::string::npos) continue;
      const std::string formula = TrimLeadingSpaces(UpperAscii(rest.substr(open + 1)));
      bool negative = false;
      for (std::size_t i = 0; i < formula.size(); ++i) {
        const char c = formula[i];
        if (c == '/') {
          negative = !negative;
          continue;
        }
        const char* slot = std::char_traits<char>::find(kUnitLetters, kUnitSlots, c);
        if (!slot) continue;
        int32_t exponent = 1;
        if (i + 1 < formula.size() && formula[i + 1] == '^') {
          exponent = i + 2 < formula.size() && IsDigit(formula[i + 2]) ? formula[i + 2] - '0' : 0;
          i += 2;
        }
        dimensions[slot - kUnitLetters] += negative ? -exponent : exponent;
      }
      continue;
    }

    ReplaceAllStr("#$", "$", line, kLineRoom);
    if (line.empty() || line[0] == '}' || dimensionName.empty()) continue;
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) {
      std::string shown = line;
      TrimShortStr(shown, kShownLineRoom);
      SetMessageArgs(shown);
      Err.CalcErrorText = GetMessageText(kErrUnitsFileFormat);
      ShowMessageBox(Err.CalcErrorText, 0, true);
      return false;
    }
    const std::string number = TrimLeadingSpaces(line.substr(blank + 1));
    bool ok = false;
    const Extended factor = StrToValue(number, ok);
    if (!ok) {
      SetMessageArgs(number, line);
      Err.CalcErrorText = GetMessageText(kErrUnitsFileNumber);
      ShowMessageBox(Err.CalcErrorText, 0, true);
      return false;
    }
    TUnitDefinition d;
    d.Name = CutToCharacters(line.substr(0, blank), kNameRoom);
    d.UpperName = TextUpper(d.Name);
    d.Factor = factor;
    d.Dimensions = dimensions;
    d.DimensionName = dimensionName;
    list.push_back(std::move(d));
  }
  return true;
}

// Whether StrToValue reads the text with either decimal separator: blanks
// aside, a sign, digits with at most one point, and an exponent of at most
// three digits, which no number of a line's length can overflow. Anything
// else is left to the reading itself.
bool SurelyReadsAsNumber(std::string_view text) {
  enum { kStart, kMantissa, kExponentStart, kExponent } state = kStart;
  int32_t mantissaDigits = 0;
  int32_t exponentDigits = 0;
  bool point = false;
  for (const char c : text) {
    if (c == ' ') continue;
    if (state == kStart && (c == '+' || c == '-')) {
      state = kMantissa;
    } else if (state == kStart || state == kMantissa) {
      state = kMantissa;
      if (IsDigit(c))
        ++mantissaDigits;
      else if (c == '.' && !point)
        point = true;
      else if ((c == 'E' || c == 'e') && mantissaDigits > 0)
        state = kExponentStart;
      else
        return false;
    } else if (state == kExponentStart && (c == '+' || c == '-')) {
      state = kExponent;
    } else if (IsDigit(c) && ++exponentDigits <= 3) {
      state = kExponent;
    } else {
      return false;
    }
  }
  return mantissaDigits > 0 && (state == kMantissa || exponentDigits > 0);
}

// Whether ReadUnitLines reads every line of the text without a message:
// the same walk over its lines without making anything.
bool ReadsWithoutMessage(const std::string& bytes) {
  if (Chars.DecimalSeparator != '.' && Chars.DecimalSeparator != ',') return false;
  bool named = false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = CutToCharacters(line, kLineRoom);
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    if (line[first] == '$') {
      // The header's name is empty when "(" follows the "$" or nothing does.
      named = first + 1 < line.size() && line[first + 1] != '(';
      continue;
    }
    // Its "#$" becoming "$" moves no "}" and no blank; in the number it is no
    // plain number either way.
    if (line[first] == '}' || !named) continue;
    const std::size_t blank = line.find(' ', first);
    if (blank == std::string_view::npos) return false;
    if (!SurelyReadsAsNumber(line.substr(blank + 1))) return false;
  }
  return true;
}

void IndexUnitNames() {
  auto& index = UnitDefinitions.NameIndex;
  index.clear();
  const auto& list = UnitDefinitions.UnitList;
  for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
    auto [it, added] = index.try_emplace(list[i].UpperName, i, i);
    if (!added) it->second.second = i;
  }
}

void ReadUnreadText() {
  auto& state = UnitDefinitions;
  const std::string bytes = std::move(state.UnreadText);
  state.UnreadText.clear();
  const char separator = Chars.DecimalSeparator;
  Chars.DecimalSeparator = state.UnreadSeparator;
  ReadUnitLines(bytes);
  Chars.DecimalSeparator = separator;
  IndexUnitNames();
}

}  // namespace

// ---- The unit list --------------------------------------------------------------------------

void LoadUnitsFile() {
  FreeUnitsList();
  const std::string path = FindFileNoCase(AppState.ProgramDir + "/" + kUnitsFileName);
  std::string bytes;
  if (path.empty() || !ReadWholeFile(path, bytes)) {
    ShowMessageBox(CatalogueText(kMsgUnitsFileMissing), 0, true);
    return;
  }
  int32_t unheld = 0;
  bytes = TextFileToUtf8(bytes, unheld);
  if (ReadsWithoutMessage(bytes)) {
    UnitDefinitions.UnreadText = std::move(bytes);
    UnitDefinitions.UnreadSeparator = Chars.DecimalSeparator;
    return;
  }
  ReadUnitLines(bytes);
  IndexUnitNames();
}

void FreeUnitsList() {
  UnitDefinitions.UnitList.clear();
  UnitDefinitions.NameIndex.clear();
  UnitDefinitions.UnreadText.clear();
  UnitDefinitions.UnitSearchFromEnd = false;
}

const std::vector<TUnitDefinition>& KnownUnits() {
  if (!UnitDefinitions.UnreadText.empty()) ReadUnreadText();
  return UnitDefinitions.UnitList;
}

Extended LookupUnit(const std::string& upperName, TUnitVector& dimensions) {
  KnownUnits();
  std::string name = upperName;
  TrimShortStr(name);
  const auto& index = UnitDefinitions.NameIndex;
  // Names compare without regard to case in every script; the message
  // shows the name as it came.
  if (auto it = index.find(TextUpper(name)); it != index.end()) {
    const TUnitDefinition& d =
        UnitDefinitions
            .UnitList[UnitDefinitions.UnitSearchFromEnd ? it->second.second : it->second.first];
    dimensions = d.Dimensions;
    return d.Factor;
  }
  dimensions = {};
  Err.CalcErrorContext = kHelpUnknownUnit;
  Err.MessageArgs[0] = CutToCharacters(name, kArgumentLength);
  // A later unknown name replaces the name in the message, not the message.
  if (!ErrorPending())
    Err.CalcErrorCode =
        name.find('*') != std::string::npos ? kErrUnknownUnitWithStar : kErrUnknownUnit;
  return 1;
}

// ---- Reading unit strings -------------------------------------------------------------------

Extended ParseUnitNumber(const std::string& text) {
  Extended value = 0;
  int32_t errorPos = 0;
  const std::string trimmed = TrimSpaces(text);
  if (!trimmed.empty()) StrToFloatLocale(trimmed, value, errorPos);
  if (trimmed.empty() || errorPos != 0) {
    SetError(kErrSyntax);
    return EmptyValue;
  }
  return value;
}

void ReplaceUnitRatio(std::size_t at, std::string& text, std::size_t capacity) {
  const std::size_t close = text.find(')', at + 2);
  if (close == std::string::npos) {
    SetError(kErrUnmatchedParentheses);
    return;
  }
  const std::string inside = TrimLeadingSpaces(text.substr(at + 2, close - at - 2));
  const std::size_t slash = inside.find('/');
  const Extended numerator = ParseUnitNumber(inside.substr(0, slash));
  const Extended denominator = slash == std::string::npos ? 1 : ParseUnitNumber(inside.substr(slash + 1));
  if (ErrorPending()) return;
  // A zero divisor gives an infinite exponent, which the exponent reader refuses.
  const std::string exponent = FormatNumber(PackDisplayFormat(kStyleFixed, 5), numerator / denominator);
  text.replace(at + 1, close - at, exponent);
  if (text.size() > capacity) text.resize(capacity);
}

Extended ParseUnitString(const std::string& units, TUnitVector& dimensions) {
  Extended f = 1;
  dimensions = {};
  bool groupNumerator = true;
  int32_t open = 0;
  std::string text = units;
  // Fractional exponents in parentheses, m^(3/2), become decimal ones first.
  for (std::size_t at = text.find("^("); at != std::string::npos && !ErrorPending(); at = text.find("^("))
    ReplaceUnitRatio(at, text, 255);
  if (ErrorPending()) return 1;
  std::size_t i = 0;
  while (i < text.size() && !ErrorPending()) {
    const char c = text[i];
    if (c == '(') {
      if (i > 0) {
        // The term before the group; the group lies on its "/" side.
        std::string before = TrimSpaces(text.substr(0, i));
        groupNumerator = before.empty() || before[0] != '/';
        if (!before.empty() && (before[0] == '-' || before[0] == '*')) before.erase(0, 1);
        ParseUnitTerm(before, f, dimensions);
        text.erase(0, i);
        if (!before.empty() && before.back() == '/') text.insert(1, "/");
        i = 0;
      }
      ++open;
      ++i;
    } else if (c == ')') {
      if (open != 1) {
        SetError(open >= 2 ? kErrNestedParentheses : kErrParentheses);
        break;
      }
      std::string content = text.substr(1, i - 1);
      if (!groupNumerator) content = "/" + content;
      if (content.compare(0, 2, "//") == 0) content.erase(0, 1);
      content = TrimSpaces(content);
      ParseUnitTerm(content, f, dimensions);
      std::string rest = TrimLeadingSpaces(text.substr(i + 1));
      if (!rest.empty() && rest[0] == '^') {
        // Nothing of the text after the exponent is read.
        if (!ErrorPending()) ApplyGroupPower(rest.substr(1), content, f, dimensions);
        text.clear();
        break;
      }
      text = std::move(rest);
      open = 0;
      i = 0;
    } else {
      ++i;
    }
  }
  if (!text.empty()) ParseUnitTerm(text, f, dimensions);
  return f;
}

bool SameUnitDimensions(const TUnitVector& a, const TUnitVector& b) { return a == b; }

void ConvertUnits(const std::string& from, const std::string& to, Extended& factor,
                  std::string& factorText) {
  if (Err.CalcErrorCode != 0) return;
  std::string fromUnits = StripUnitBrackets(from);
  std::string toUnits = StripUnitBrackets(to);
  UnitDefinitions.UnitSearchFromEnd = false;

  RemoveQuoteMarks(fromUnits);
  ReplaceStarsByHyphens(fromUnits);
  TUnitVector vf{}, vt{};
  Extended ff = ParseUnitString(fromUnits, vf);
  RemoveQuoteMarks(toUnits);
  ReplaceStarsByHyphens(toUnits);
  if (Err.CalcErrorCode != 0) return;
  Extended ft = ParseUnitString(toUnits, vt);
  if (Err.CalcErrorCode != 0) return;

  if (!SameUnitDimensions(vf, vt)) {
    SetInconsistent(fromUnits, vf, toUnits, vt);
    // The alternative reading: a name defined twice by its later definition,
    // first for the from-units, then for both.
    UnitDefinitions.UnitSearchFromEnd = true;
    ClearError();
    ff = ParseUnitString(fromUnits, vf);
    if (!ErrorPending() && !SameUnitDimensions(vf, vt)) {
      SetInconsistent(fromUnits, vf, toUnits, vt);
      ClearError();
      ft = ParseUnitString(toUnits, vt);
      if (!ErrorPending() && !SameUnitDimensions(vf, vt))
        SetInconsistent(fromUnits, vf, toUnits, vt);
    }
    UnitDefinitions.UnitSearchFromEnd = false;
  }
  if (Err.CalcErrorCode != 0) {
    factor = 1;
    factorText = "1";
    return;
  }
  factor = ff / ft;
  factorText = FormatConversionFactor(factor);
}

// ---- Texts ----------------------------------------------------------------------------------

std::string UnitVectorText(const TUnitVector& v) {
  std::string text;
  auto add = [&](int k, Extended magnitude) {
    text += kUnitLetters[k];
    if (magnitude > 1) {
      // Halves round to the even neighbour.
      text += "^" + std::to_string(static_cast<long long>(std::nearbyint(magnitude)));
    }
    text += '-';
  };
  for (int k = 0; k < kUnitSlots; ++k)
    if (v[k] > 0) add(k, v[k]);
  if (std::any_of(v.begin(), v.end(), [](Extended x) { return x < 0; })) {
    if (!text.empty() && text.back() == '-') text.pop_back();
    text += '/';
    for (int k = 0; k < kUnitSlots; ++k)
      if (v[k] < 0) add(k, -v[k]);
  }
  if (!text.empty() && text.back() == '-') text.pop_back();
  return "(" + text + ")";
}

std::string FormatConversionFactor(Extended x) {
  const Extended magnitude = std::fabs(x);
  int32_t decimals = 1;
  if (magnitude > 0.0001L) {
    // The constant is 2.3025, not ln 10: it decides the digits users see.
    const Extended d = std::trunc(6 - std::log(magnitude) / 2.3025L);
    decimals = (d > 6 || d < 0) ? 6 : static_cast<int32_t>(d);
  }
  const char point = Chars.DecimalSeparator;
  std::string text = FormatNumber(PackDisplayFormat(kStyleFixed, decimals), x);
  if (text.find(point) != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == point) text.pop_back();
  }
  if (magnitude > 1E6L || magnitude < 0.001L) {
    text = FormatNumber(PackDisplayFormat(kStyleExponential, 5), x);
    for (std::size_t at = text.find("0E"); at != std::string::npos && at + 2 < text.size();
         at = text.find("0E"))
      text.erase(at, 1);
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "E+0") == 0)
      text.erase(text.size() - 3);
    if (auto at = text.find(std::string(1, point) + "E"); at != std::string::npos)
      text.erase(at, 1);
    if (auto at = text.find("E+"); at != std::string::npos) text.erase(at + 1, 1);
  }
  return text;
}

// ---- The Unit Conversion Information dialog's lists -----------------------------------------

std::vector<std::string> UnitDimensionNames() {
  std::vector<std::string> names;
  const std::string* previous = nullptr;
  for (const TUnitDefinition& d : KnownUnits()) {
    if (!previous || *previous != d.DimensionName) names.push_back(d.DimensionName);
    previous = &d.DimensionName;
  }
  return names;
}

std::vector<TUnitListRow> UnitsOfDimension(const std::string& dimensionName) {
  std::vector<TUnitListRow> rows;
  const auto& list = KnownUnits();
  for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
    if (list[i].DimensionName != dimensionName) continue;
    if (rows.empty()) rows.push_back({UnitVectorText(list[i].Dimensions), -1});
    rows.push_back({list[i].Name, i});
  }
  // The list is sorted alphabetically without regard to case; a "%" or "$"
  // unit sorts before the dimension text and changes place with it.
  std::stable_sort(rows.begin(), rows.end(), [](const TUnitListRow& a, const TUnitListRow& b) {
    return CaseKey(a.Text) < CaseKey(b.Text);
  });
  if (rows.size() >= 2 && (rows[0].Text == "%" || rows[0].Text == "$")) std::swap(rows[0], rows[1]);
  return rows;
}

std::string BaseUnitsOfDimensionText(const std::string& dimensionText) {
  std::string base;
  if (dimensionText.size() < 2) return base;
  for (char c : dimensionText.substr(1, dimensionText.size() - 2)) {
    switch (c) {
      case 'A':
        base += "radian";
        break;
      case 'C':
        base += "coulomb";
        break;
      case 'D':
        base += "K";
        break;
      case 'L':
        base += "m";
        break;
      case 'M':
        base += "kg";
        break;
      case 'T':
        base += "sec";
        break;
      // The amount of substance in its base unit, the mole of the shipped file.
      case 'N':
        base += "mol";
        break;
      default:
        base += c;
        break;
    }
  }
  return base;
}

std::string UnitConversionInfoText(const std::string& unitName, const std::string& dimensionText) {
  const std::string base = BaseUnitsOfDimensionText(dimensionText);
  ClearError();
  Extended factor = 1;
  std::string factorText;
  ConvertUnits(unitName, base, factor, factorText);
  ClearError();
  return "1 " + unitName + " = " + factorText + " " + base;
}

}  // namespace kyv
