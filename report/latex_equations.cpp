// Part of the LaTeX report: the Equations section, the Equations text line by
// line as LaTeX equations, comments and verbatim directives.

#include "report/latex_equations.h"

#include <array>

#include "core/builtin_functions.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "model/external_routines.h"
#include "model/routines.h"
#include "report/latex_text.h"
#include "solver/units.h"

namespace kyv::latex {

namespace {

// Turns the Equations text into LaTeX, line by line. WriteLatexEquations gathers characters into
// Equation and Comment, EndEquation hands each finished line to ConvertEquationLine, and that runs
// a fixed series of passes over the string before Out receives it. The order of the passes
// matters, because later ones match LaTeX that earlier ones inserted, and mark characters shield
// text from passes that would misread it. The counts of open IF, REPEAT and DUPLICATE blocks carry
// over from line to line and drive the indentation.
constexpr std::array<const char*, 17> kTextColors = {
    "black", "blue", "red",  "green", "purple", "brown", "yellow", "green", "olive",
    "cyan",  "gray", "fuchsia", "navy", "teal", "silver", "orange", "white"};
constexpr std::array<const char*, 17> kHighlightColors = {
    "white", "yellow", "silver", "teal",  "aqua",  "fuchsia", "red",   "green", "olive",
    "navy",  "white",  "white",  "white", "white", "white",   "white", "white"};
constexpr std::array<const char*, 17> kCellColors = {
    "white", "aqua",  "gray",  "yellow", "teal",  "fuchsia", "lime",  "buff", "white",
    "white", "white", "white", "white",  "white", "white",   "white", "white"};

bool In(const std::string& set, char c) { return set.find(c) != std::string::npos; }
bool IsDelimiter(char c) { return In(Chars.DelimiterChars, c); }

// The characters of a comment that stand for themselves: every "~" (to
// LaTeX a tie, which prints as a blank), and a "^" or "_" with nothing after
// it to raise or lower, which the passes would make an empty superscript or
// subscript that prints as nothing.
void MarkLiteralCommentChars(std::string& text) {
  static const std::string subscriptEnds = std::string(" =+-*/^(){},:;") + kUnaryMinusMarker +
                                           "\r\"\\$" + kMarkSlash + kMarkBackslash;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // The '\0' that stands for the end of the text is below 32, so a "^" or "_" in last place
    // counts as literal, as does one before a line end.
    const bool ends = static_cast<unsigned char>(next) < 32;
    if (c == '~') text[i] = kMarkTilde;
    else if (c == '^' && (ends || In(ExponentBreakChars(), next) || In(")]}", next))) text[i] = kMarkCaret;
    else if (c == '_' && (ends || In(subscriptEnds, next))) text[i] = kMarkUnderscore;
  }
}

// Each in a box of its own, so that it prints the same inside a subscript.
void RestoreLiteralCommentChars(std::string& text) {
  ReplaceChars(text, kMarkTilde, "\\mbox{" + TextChar('~') + "}");
  ReplaceChars(text, kMarkCaret, "\\mbox{" + TextChar('^') + "}");
  ReplaceChars(text, kMarkUnderscore, "\\mbox{" + TextChar('_') + "}");
}

std::string Trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  const std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// For a string of blanks find_first_not_of gives npos, which min cuts to the size, so the whole
// string is erased.
void TrimLeft(std::string& s) { s.erase(0, std::min(s.size(), s.find_first_not_of(' '))); }
void TrimRight(std::string& s) {
  const std::size_t b = s.find_last_not_of(' ');
  s.erase(b == std::string::npos ? 0 : b + 1);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  std::size_t p = 0;
  while ((p = text.find(from, p)) != std::string::npos) {
    text.replace(p, from.size(), to);
    // The search resumes behind the inserted text. Without this, replacing "(" by " \left( " would
    // find its own bracket again and never end.
    p += to.size();
  }
}

std::string Capitalized(const std::string& name) {
  std::string s = LowerCase(name);
  if (!s.empty()) s[0] = UpperChar(s[0]);
  return s;
}

// The position of the ")" that closes the "(" at `open`, or npos.
std::size_t MatchingParen(const std::string& text, std::size_t open) {
  int depth = 0;
  for (std::size_t k = open; k < text.size(); ++k) {
    if (text[k] == '(') ++depth;
    else if (text[k] == ')' && --depth == 0) return k;
  }
  return std::string::npos;
}

// The "\right)" that closes the argument list starting at `from`.
std::size_t MatchingRight(const std::string& text, std::size_t from) {
  // The caller passes a position behind its own "\left(", so the first "\right)" met at depth 0 is
  // the partner. The jumps of 5 and 6, with the loop's own step, pass over the whole token.
  int depth = 0;
  for (std::size_t k = from; k < text.size(); ++k) {
    if (text.compare(k, 6, "\\left(") == 0) {
      ++depth;
      k += 5;
    } else if (text.compare(k, 7, "\\right)") == 0) {
      if (depth == 0) return k;
      --depth;
      k += 6;
    }
  }
  return std::string::npos;
}

// Splits at the list separator outside parentheses and braces.
std::vector<std::string> SplitArguments(const std::string& text) {
  // There is one part from the start, so empty text gives a single empty part, and callers can
  // index parts[0] without a test.
  std::vector<std::string> parts(1);
  int depth = 0;
  for (char c : text) {
    // The kept-brace marks count like real braces, because they stand for braces that are put in
    // later; a separator between them belongs to an inner call.
    if (c == '(' || c == '{' || c == kMarkKeptOpenBrace) ++depth;
    else if (c == ')' || c == '}' || c == kMarkKeptCloseBrace) --depth;
    if (c == Chars.ListSeparator && depth == 0) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

// Rewrites each call name(args) as the replacement followed by the bracketed arguments between two
// kept-brace marks, and tells whether it changed anything. With "\F{Sin}", the text "sin(x)+1"
// becomes "\F{Sin}", mark, "(x)", mark, "+1". It looks for a bare "(", so it must run before the
// parentheses become "\left(" and "\right)".
bool WrapFunctionCall(std::string& text, const std::string& name, const std::string& replacement) {
  bool any = false;
  std::size_t from = 0;
  // The limit counts rejected finds as well as replaced ones, so at most 26 places are looked at
  // per name.
  for (int tries = 0; tries < 26; ++tries) {
    const std::size_t at = FindNoCase(text, name, from);
    if (at == std::string::npos) break;
    const std::size_t end = at + name.size();
    if (end >= text.size()) break;
    // The name must start the text or follow a delimiter or a mark; otherwise "sin" would be found
    // inside "asin(".
    const bool before = at == 0 || IsDelimiter(text[at - 1]) ||
                        text[at - 1] == kMarkKeptOpenBrace || text[at - 1] == kMarkKeptCloseBrace;
    std::size_t k = end;
    while (k < text.size() && text[k] == ' ') ++k;
    const std::size_t close =
        before && k < text.size() && text[k] == '(' ? MatchingParen(text, k) : std::string::npos;
    if (close == std::string::npos) {
      from = at + 1;
      continue;
    }
    const std::string args = text.substr(k + 1, close - k - 1);
    text.replace(at, close + 1 - at,
                 replacement + kMarkKeptOpenBrace + "(" + args + ")" + kMarkKeptCloseBrace);
    // Resuming just behind the start, not behind the replacement, lets a nested call of the same
    // function in the arguments be wrapped too. The inserted name is not wrapped again, since no
    // "(" follows it directly.
    from = at + 1;
    any = true;
  }
  return any;
}

// Sets a factorial call in postfix form: FACTORIAL(n) becomes n!, and FACTORIAL(n+1) becomes
// (n+1)!.
void ConvertFactorial(std::string& text) {
  std::size_t from = 0;
  for (int tries = 0; tries < 11; ++tries) {
    const std::size_t at = FindNoCase(text, "FACTORIAL", from);
    if (at == std::string::npos) break;
    std::size_t k = at + 9;
    while (k < text.size() && text[k] == ' ') ++k;
    const bool before = at == 0 || IsDelimiter(text[at - 1]);
    const std::size_t close =
        before && k < text.size() && text[k] == '(' ? MatchingParen(text, k) : std::string::npos;
    if (close == std::string::npos) {
      from = at + 1;
      continue;
    }
    const std::string arg = text.substr(k + 1, close - k - 1);
    // An argument with an operator keeps its parentheses, as n+1! would apply the factorial to the
    // 1 alone.
    const bool plain = arg.find_first_of("+-*/^") == std::string::npos;
    const std::string r = (plain ? arg : "(" + arg + ")") + "!";
    text.replace(at, close + 1 - at, r);
    from = at + r.size();
  }
}

}  // namespace

// The three lookups share one rule: an index outside 0 to 16 gives the neutral colour, black for
// text and white for backgrounds, so an odd option value still yields a usable name.
const char* TextColorName(int32_t index) {
  return index >= 0 && index < 17 ? kTextColors[index] : "black";
}
const char* HighlightColorName(int32_t index) {
  return index >= 0 && index < 17 ? kHighlightColors[index] : "white";
}
const char* CellColorName(int32_t index) {
  return index >= 0 && index < 17 ? kCellColors[index] : "white";
}

// Replaces CONVERT(a, b) by the factor and the fraction b over a in square brackets. If
// ConvertUnits returns the text 12 for ft and in, the result reads 12 in/ft. A call without a
// closing parenthesis or without a separator stays as typed.
void TEquationWriter::ConvertConvertCalls(std::string& text) {
  // CONVERTTEMP must not be read as CONVERT.
  const std::string placeholder = "\x01";
  text = ReplaceAllNoCase("CONVERTTEMP", placeholder, text);
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = FindNoCase(text, "CONVERT", from);
    if (at == std::string::npos) break;
    std::size_t end = at + 7;
    // A longer name that merely begins with CONVERT, such as converted, has no delimiter here and
    // is passed over.
    if (end >= text.size() || !IsDelimiter(text[end])) {
      from = at + 1;
      continue;
    }
    while (end < text.size() && text[end] == ' ') text.erase(end, 1);
    const std::size_t close =
        end < text.size() && text[end] == '(' ? MatchingParen(text, end) : std::string::npos;
    std::size_t sep = std::string::npos;
    if (close != std::string::npos) {
      // Only a separator outside inner parentheses divides the two units, so one inside a
      // bracketed unit expression does not split it.
      int depth = 0;
      for (std::size_t k = end + 1; k < close; ++k) {
        if (text[k] == '(') ++depth;
        else if (text[k] == ')') --depth;
        else if (text[k] == Chars.ListSeparator && depth == 0) {
          sep = k;
          break;
        }
      }
    }
    if (sep == std::string::npos) {
      from = at + 1;
      continue;
    }
    std::string first = Trimmed(text.substr(end + 1, sep - end - 1));
    std::string second = Trimmed(text.substr(sep + 1, close - sep - 1));
    // Undoes the marks set by ProtectSpecialChars, because ConvertUnits must see the unit as it
    // was typed. An empty unit is passed as 1.
    auto plain = [](std::string u) {
      for (char& c : u) {
        if (c == kMarkDollar) c = '$';
        else if (c == kMarkPercent) c = '%';
      }
      return u.empty() ? std::string("1") : u;
    };
    // The shared error code is cleared first, so that a nonzero value afterwards can come only
    // from this conversion. It is cleared again below, so that a failed conversion shows as "?" in
    // the report and leaves no error pending.
    Err.CalcErrorCode = 0;
    Extended factor = 1;
    std::string factorText;
    ConvertUnits(plain(first), plain(second), factor, factorText);
    std::string shown;
    if (Err.CalcErrorCode != 0 || factorText.empty()) {
      shown = "?";
    } else {
      // A factor of 2.5E6 is split into 2.5 and the exponent 6, which gives 2.5 \times 10^(6). The
      // round brackets suffice because the superscript pass of ConvertEquationLine runs later. An
      // exponent of 0 is left out.
      const std::size_t e = factorText.find_first_of("Ee");
      shown = factorText.substr(0, e);
      if (e != std::string::npos) {
        const std::string exponent = TidyExponent(factorText.substr(e + 1));
        if (!exponent.empty() && exponent != "0") shown += "\\times 10^(" + exponent + ")";
      }
      shown += "\\ ";
    }
    Err.CalcErrorCode = 0;
    // The slashes within a unit are marked, or ConvertFractions would take kJ/kg for a division of
    // two variables.
    for (std::string* u : {&first, &second}) {
      for (char& c : *u)
        if (c == '/') c = kMarkSlash;
      TrimLeft(*u);
    }
    if (second.empty()) second = "1";
    std::string replacement =
        first.empty()
            ? std::string(" \\left") + kMarkBracket + shown + second + " \\right]"
            : std::string(" \\left") + kMarkBracket + shown + "\\frac {" + second + "}{" + first +
                  "}\\right]";
    // A hyphen as in N-m is put in a text box, since mathematics would set it as a spaced minus
    // sign.
    ReplaceAll(replacement, "-", " \\mbox{-} ");
    text.replace(at, close + 1 - at, replacement);
    from = at + replacement.size();
  }
  // The held name comes back in this one spelling, whatever case was typed.
  text = ReplaceAllNoCase(placeholder, "ConvertTemp", text);
  for (char& c : text) {
    if (c == '$') c = kMarkDollar;
    else if (c == '%') c = kMarkPercent;
  }
}

// Replaces the first "/" on each round until none is left. The replacement adds no "/" of its own,
// so every round removes one and the loop ends; a slash nested in an operand is taken in a later
// round.
void TEquationWriter::ConvertFractions(std::string& text) {
  auto opening = [](char c) { return c == '(' || c == '[' || c == '{' || c == kMarkBracket; };
  auto closing = [](char c) { return c == ')' || c == ']' || c == '}'; };
  // A "^" does not end an operand, so in x^2/y^2 the powers stay with their bases.
  auto ends = [](char c) { return c != '^' && In(ExponentBreakChars(), c); };
  for (;;) {
    const std::size_t at = text.find('/');
    if (at == std::string::npos) break;
    std::size_t s = at;
    int depth = 0;
    // Walks left from the slash to the start of the numerator: it stops at an opening bracket that
    // has no partner on the way, or at a break character outside brackets. The loop below does the
    // same to the right for the denominator.
    while (s > 0) {
      const char c = text[s - 1];
      if (closing(c)) {
        ++depth;
      } else if (opening(c)) {
        if (depth == 0) break;
        --depth;
      } else if (depth == 0 && ends(c)) {
        break;
      }
      --s;
    }
    std::size_t e = at + 1;
    depth = 0;
    while (e < text.size()) {
      const char c = text[e];
      if (opening(c)) {
        ++depth;
      } else if (closing(c)) {
        if (depth == 0) break;
        --depth;
      } else if (depth == 0 && ends(c)) {
        break;
      }
      ++e;
    }
    std::string num = text.substr(s, at - s);
    std::string den = text.substr(at + 1, e - at - 1);
    bool simple[2];
    int k = 0;
    for (std::string* op : {&num, &den}) {
      // Parentheses that enclose a whole operand are dropped, as the fraction bar already groups
      // it. Checking for the partner of the first one keeps "(a)(b)" whole, where the outer two do
      // not belong together.
      if (op->size() >= 2 && op->front() == '(' && MatchingParen(*op, 0) == op->size() - 1)
        *op = op->substr(1, op->size() - 2);
      const std::string t = Trimmed(*op);
      bool plain = true;
      for (char c : t) plain = plain && !IsDelimiter(c);
      simple[k++] = plain;
      // A name of two or more characters is wrapped in \V, but not a number, nor a name with a
      // subscript or a LaTeX command in it.
      if (plain && t.size() >= 2 && t.find_first_of("_\\") == std::string::npos &&
          !IsLatexNumberChar(t[0]))
        *op = "\\V{" + t + "}";
    }
    // Two plain operands stay on the line with a marked slash, as in a/b; otherwise a built-up
    // fraction is made. With "+" among the delimiters, (a+b)/c becomes \frac {a+b}{ c }.
    const std::string r = simple[0] && simple[1] ? num + kMarkSlash + den
                                                 : "\\frac {" + num + "}{ " + den + " }";
    text.replace(s, e - s, r);
  }
}

// Wraps the known function names in several rounds: built-in functions with a LaTeX name of their
// own, the other built-in ones by kind, then the loaded routines and the external functions. A
// name already wrapped is no longer followed by a bare "(", so later rounds leave it alone.
void TEquationWriter::ConvertFunctionNames(std::string& text, bool inRoutine) {
  // In a routine body a line that opens with IF is the statement: its
  // condition is no call of the built-in IF function, and the keyword pass
  // sets it as a keyword.
  std::string statement;
  if (inRoutine && text.size() > 2 && SameText(text.substr(0, 2), "IF") && IsDelimiter(text[2])) {
    statement = text.substr(0, 2);
    text.erase(0, 2);
  }
  for (const TBuiltInFunctionRow& f : kBuiltInFunctionRows)
    if (f.LatexName[0] != '\0') WrapFunctionCall(text, f.Name, f.LatexName);
  for (const TBuiltInFunctionRow& f : kBuiltInFunctionRows) {
    const std::string name = f.Name;
    if (f.Latex == kLatexNamed) {
      WrapFunctionCall(text, name, "\\F{" + Capitalized(name) + "}");
    } else if (f.Latex == kLatexSubscripted) {
      const std::size_t u = name.find('_');
      // The first character behind the underscore becomes the symbol and the second its subscript,
      // so a name like AB_K1 is set as K_1. The length test makes sure that both exist.
      if (u != std::string::npos && u + 2 < name.size())
        WrapFunctionCall(text, name, name.substr(u + 1, 1) + "_" + name.substr(u + 2, 1) + " ");
    }
  }
  for (const auto& routine : Routines.RoutineTable) {
    if (!routine) continue;
    const std::string& name = routine->Name;
    if (SameText(name, "FACTORIAL")) {
      ConvertFactorial(text);
      continue;
    }
    // Names with "_" or "|" are left to the subscript and superscript passes, which split them at
    // these characters.
    if (IsGreekName(name) || name.find_first_of("_|") != std::string::npos) continue;
    WrapFunctionCall(text, name, "\\F{" + name + "}");
  }
  for (const TExternalFunctionRecord& f : ExternalRoutines.ExternalFunctionList) {
    // Only the part before the first underscore is looked for; without one, npos takes the whole
    // name. A name that begins with an underscore leaves nothing and is skipped.
    const std::string name = f.Name.substr(0, f.Name.find('_'));
    if (!name.empty()) WrapFunctionCall(text, name, "\\F{" + Capitalized(name) + "}");
  }
  // The held IF goes back in front, or the text is unchanged when nothing was held.
  text.insert(0, statement);
}

// Turns property names into commands of their own, in lower case and without underscores, so
// T_crit becomes \tcrit. The first argument of the call is set in \F.
void TEquationWriter::ConvertPropertyFunctions(std::string& text) {
  static const char* const kProperties[28] = {
      "MolarMass", "Temperature", "Pressure",   "Density",        "Volume",     "Enthalpy",
      "IntEnergy", "Entropy",     "Quality",    "Conductivity",   "SpecHeat",   "Viscosity",
      "WetBulb",   "DewPoint",    "HumRat",     "RelHum",         "T_crit",     "P_crit",
      "v_crit",    "isIdealGas",  "Prandtl",    "SoundSpeed",     "SurfaceTension",
      "VolExpCoef", "Cp",         "Cv",         "AcentricFactor", "Fugacity"};
  for (const char* property : kProperties) {
    const std::string name = property;
    std::string command = "\\" + LowerCase(name);
    std::erase(command, '_');
    std::size_t from = 0;
    for (int tries = 0; tries < 26; ++tries) {
      const std::size_t at = FindNoCase(text, name, from);
      if (at == std::string::npos) break;
      // By now "(" reads " \left( ", so a blank and a backslash right behind the name are what
      // tells a call from a variable of the same name.
      if (text.compare(at + name.size(), 2, " \\") != 0) {
        from = at + 1;
        continue;
      }
      text.replace(at, name.size(), command);
      from = at + command.size();
      const std::size_t open = text.find('(', from);
      if (open == std::string::npos) continue;
      if (open + 1 < text.size() && text[open + 1] == ' ') text.erase(open + 1, 1);
      std::size_t q = open + 1;
      // The first argument ends at a separator or closing parenthesis, but also at a backslash, so
      // that the "\right)" of a call with one argument is not swallowed.
      while (q < text.size() && text[q] != Chars.ListSeparator && text[q] != ')' &&
             text[q] != '\\' && text[q] != '_' && text[q] != kMarkDollar)
        ++q;
      text.replace(open + 1, q - open - 1, "\\F{" + text.substr(open + 1, q - open - 1) + "}");
    }
  }
}

static bool TEquationWriter_ConvertIntegralsOnce(std::string& text);

// Rewrites at most two integrals per line; the second run also reaches an integral nested in the
// first. Blanks behind separators go first, and SpaceListSeparators puts its own spacing in later.
void TEquationWriter::ConvertIntegrals(std::string& text) {
  const std::string sep(1, Chars.ListSeparator);
  ReplaceAll(text, sep + " ", sep);
  if (TEquationWriter_ConvertIntegralsOnce(text)) TEquationWriter_ConvertIntegralsOnce(text);
  std::size_t from = 0;
  while ((from = FindNoCase(text, "INTEGRALTABLE", from)) != std::string::npos) {
    // The 13 letters of the name and the 3 inserted characters make up the step of 16, so the same
    // name is not found again.
    text.insert(from + 13, "\\  ");
    from += 16;
  }
}

static bool TEquationWriter_ConvertIntegralsOnce(std::string& text) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = FindNoCase(text, "INTEGRAL \\left(", from);
    if (at == std::string::npos) return false;
    if (at > 0 && !IsDelimiter(text[at - 1])) {
      from = at + 1;
      continue;
    }
    const std::size_t args = at + 15;
    const std::size_t right = MatchingRight(text, args);
    if (right == std::string::npos) return false;
    std::vector<std::string> parts = SplitArguments(text.substr(args, right - args));
    if (parts.size() < 2) {
      from = at + 1;
      continue;
    }
    for (std::string& p : parts) p = Trimmed(p);
    // The variable ends at its first blank, so spacing or LaTeX behind it does not follow the "d".
    std::string variable = parts[1].substr(0, parts[1].find(' '));
    std::string r;
    if (parts.size() >= 4) {
      const std::string upper = parts[3].substr(0, parts[3].find(' '));
      r = "\\int_{" + parts[2] + "}^{" + upper + "} " + parts[0] + "\\ d" + variable;
    } else {
      r = "\\int " + parts[0] + "\\ d" + variable;
    }
    text.replace(at, right + 7 - at, r);
    return true;
  }
}

// Turns Sum(x, i=1, 5) into \sum \limits_{i=1}^{5} x, and a product likewise. It matches the exact
// "\F{Sum}", mark and "\left(" that ConvertFunctionNames and the parenthesis step leave behind, so
// both must have run.
void TEquationWriter::ConvertSumsAndProducts(std::string& text, const std::string& name,
                                             const std::string& symbol) {
  const std::string pattern = "\\F{" + name + "}" + kMarkKeptOpenBrace + " \\left(";
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(pattern, from);
    if (at == std::string::npos) return;
    const std::size_t args = at + pattern.size();
    const std::size_t right = MatchingRight(text, args);
    if (right == std::string::npos) return;
    std::vector<std::string> parts = SplitArguments(text.substr(args, right - args));
    // Without three arguments and an "=" in the second there is no index range, and the call stays
    // as a plain function.
    if (parts.size() < 3 || parts[1].find('=') == std::string::npos) {
      from = at + 1;
      continue;
    }
    // The new text opens with a kept-brace mark because the closing mark behind "\right)" is not
    // part of the replaced range; dropping it would leave an unpaired brace.
    const std::string r = std::string(1, kMarkKeptOpenBrace) + symbol + " \\limits_{" +
                          Trimmed(parts[1]) + "}^{" + Trimmed(parts[2]) + "} " +
                          Trimmed(parts[0]);
    text.replace(at, right + 7 - at, r);
    from = at + r.size();
  }
}

// Adds a LaTeX space behind each list separator, up to 51 per line. It must follow the integral
// and sum passes, which split and trim their arguments at the bare separator.
void TEquationWriter::SpaceListSeparators(std::string& text) {
  std::size_t from = 0;
  for (int n = 0; n < 51; ++n) {
    const std::size_t at = text.find(Chars.ListSeparator, from);
    if (at == std::string::npos) break;
    text.insert(at + 1, "\\ ");
    from = at + 3;
  }
}

// Moves each quoted string into StringConstants and leaves one mark in its place, so that no pass
// rewrites the contents. An opening quote without a partner stays in the text.
void TEquationWriter::ExtractStringConstants(std::string& text) {
  for (;;) {
    const std::size_t a = text.find('\'');
    if (a == std::string::npos) return;
    const std::size_t b = text.find('\'', a + 1);
    if (b == std::string::npos) return;
    StringConstants.push_back(text.substr(a + 1, b - a - 1));
    text.replace(a, b + 1 - a, std::string(1, kMarkStringConstant));
  }
}

// Puts the strings back in the order of their marks, so passes in between must not reorder or copy
// a mark. The list is emptied at the end, ready for the next line.
void TEquationWriter::InsertStringConstants(std::string& text) {
  if (StringConstants.empty()) return;
  std::size_t next = 0;
  std::string out;
  for (char c : text) {
    if (c != kMarkStringConstant || next >= StringConstants.size()) {
      out += c;
      continue;
    }
    std::string s;
    // The line's reader marked a typed backslash; in a string it is the
    // character itself.
    for (char k : StringConstants[next++])
      if (k != '|') s += TextChar(k == kMarkBackslash ? '\\' : k);
    out += "\\SC{" + s + "}";
  }
  text = std::move(out);
  StringConstants.clear();
}

std::string TEquationWriter::CommentColor(bool bold) const {
  return TextColorName(Options.SyntaxColorTable[bold ? 3 : 2]);
}

// Sets keywords in \K or \KS and keeps the block counters up to date. WriteIndentation has already
// run for the line by then, so a line that opens a block indents only the lines after it.
void TEquationWriter::ConvertKeywords(std::string& text) {
  TrimLeft(text);
  // The end of the last replacement, npos when the keyword is absent.
  auto keyword = [&](const char* k) {
    const std::string key = k;
    std::size_t last = std::string::npos;
    std::size_t from = 0;
    for (;;) {
      const std::size_t at = FindNoCase(text, key, from);
      if (at == std::string::npos) break;
      const std::size_t end = at + key.size();
      // A word right behind "{" is the argument of a command and is not wrapped again.
      const bool before = at == 0 || (IsDelimiter(text[at - 1]) && text[at - 1] != '{');
      const bool after = end >= text.size() || IsDelimiter(text[end]);
      if (!before || !after) {
        from = at + 1;
        continue;
      }
      const std::string r =
          (at > 0 && text[at - 1] == ' ' ? "\\KS{" : "\\K{") + LowerCase(key) + "}";
      text.replace(at, key.size(), r);
      last = at + r.size();
      from = last;
    }
    return last;
  };
  // A THEN or ELSE that ends its line opens a block closed by ENDIF; with a statement behind it,
  // the IF is complete on the line and no depth changes.
  auto nothingAfter = [&](std::size_t end) {
    return text.find_first_not_of(' ', end) == std::string::npos;
  };
  auto spaceComparisons = [&] {
    std::string out;
    for (char c : text) {
      if (c == '<' || c == '>') out += ' ';
      out += c;
    }
    text = std::move(out);
  };
  auto ifLine = [&] {
    // IF(x>1) passes this test too, since the parenthesis step has put a blank in front of
    // "\left(".
    if (text.size() >= 3 && SameText(text.substr(0, 3), "IF ")) {
      text.replace(0, 2, "\\K{If}");
      spaceComparisons();
    }
  };
  keyword("CALL");
  keyword("MODULE");
  if (keyword("PROCEDURE") != std::string::npos) InRoutine = true;
  if (keyword("FUNCTION") != std::string::npos) InRoutine = true;
  if (InRoutine && keyword("REPEAT") != std::string::npos) ++RepeatDepth;
  if (InRoutine && RepeatDepth > 0 && keyword("UNTIL") != std::string::npos) {
    --RepeatDepth;
    if (text.compare(0, 9, "\\K{until}") == 0) spaceComparisons();
  }
  if (InRoutine) {
    const std::size_t then = keyword("THEN");
    if (then != std::string::npos) {
      if (nothingAfter(then)) {
        ++IfDepth;
        // The sum of both counters is the nesting level. ElseMarks tells for each level whether
        // its ELSE has been seen; levels beyond 12 share the last mark.
        const int level = std::min(IfDepth + ElseCount, 12);
        ElseMarks[level] = false;
      }
      ifLine();
    }
    const std::size_t otherwise = keyword("ELSE");
    if (otherwise != std::string::npos) {
      if (nothingAfter(otherwise)) {
        // An ELSE moves its block from IfDepth to ElseCount, which leaves the level unchanged, so
        // ENDIF finds the same mark. For one IF block the pair goes from 1,0 after THEN to 0,1
        // after ELSE and 0,0 after ENDIF.
        ElseMarks[std::min(IfDepth + ElseCount, 12)] = true;
        IfDepth = std::max(0, IfDepth - 1);
        ++ElseCount;
      }
      ifLine();
    }
    if (keyword("ENDIF") != std::string::npos) {
      const int level = std::min(IfDepth + ElseCount, 12);
      if (ElseMarks[level] && ElseCount > 0) {
        ElseMarks[level] = false;
        --ElseCount;
      } else {
        IfDepth = std::max(0, IfDepth - 1);
      }
    }
  }
  if (keyword("DUPLICATE") != std::string::npos) ++DuplicateDepth;
  if (keyword("END") != std::string::npos) {
    // An END closes an open DUPLICATE first. Otherwise it ends the routine and clears every
    // counter, so that an unbalanced block does not indent the equations that follow.
    if (DuplicateDepth > 0) {
      --DuplicateDepth;
    } else {
      RepeatDepth = IfDepth = ElseCount = 0;
      for (bool& m : ElseMarks) m = false;
      if (InRoutine) {
        InRoutine = false;
        SpacePending = true;
      }
    }
  }
}

void TEquationWriter::WriteIndentation(const std::string& line) {
  int n = 0;
  if (ContinuationIndent) {
    ++n;
    ContinuationIndent = false;
  }
  std::string u = UpperCase(line);
  TrimLeft(u);
  auto startsWith = [&](const char* k) {
    const std::string key = k;
    return u.compare(0, key.size(), key) == 0 &&
           (u.size() == key.size() || IsDelimiter(u[key.size()]));
  };
  if (InRoutine) {
    // ENDIF does not count as END here, because a blank, ";" or ":" or the end of the line must
    // follow the three letters.
    const bool endLine =
        u.compare(0, 3, "END") == 0 && (u.size() == 3 || In(" ;:", u[3]));
    const bool noBlock = IfDepth == 0 && ElseCount == 0 && RepeatDepth == 0;
    if (!(endLine && noBlock)) ++n;
    n += IfDepth;
    if (IfDepth > 0 && (startsWith("ELSE") || startsWith("ENDIF"))) --n;
    n += ElseCount;
    if (ElseCount > 0 && startsWith("ENDIF")) --n;
    n += RepeatDepth;
    if (RepeatDepth > 0 && startsWith("UNTIL")) --n;
  }
  n += DuplicateDepth;
  if (DuplicateDepth > 0 && startsWith("END")) --n;
  for (int k = 0; k < n; ++k) Out.Write("\\I ");
}

// Converts one line and writes it. A leading quotation mark, which the reader puts in front of a
// comment, selects text mode; anything else is set as a displayed equation, numbered or not. An
// empty line writes nothing and drops a waiting trailing comment.
void TEquationWriter::ConvertEquationLine(std::string line) {
  TrimLeft(line);
  TrimRight(line);
  if (line.empty()) {
    TrailingComment.clear();
    return;
  }
  const bool comment = line[0] == '"';
  bool bold = false;
  if (comment) {
    line.erase(0, 1);
    if (!line.empty() && line[0] == '!') {
      line = "\\bf " + line.substr(1);
      bold = true;
    } else {
      line = "\\rm " + line;
    }
  }
  TrimRight(line);
  // Strings must leave the line before special characters are marked, so that their contents come
  // back as typed.
  ExtractStringConstants(line);
  ProtectSpecialChars(line);
  if (comment) MarkLiteralCommentChars(line);
  if (line.empty()) {
    TrailingComment.clear();
    return;
  }
  if (SpacePending) {
    Out.Line("\\vspace{0.1 in}");
    SpacePending = false;
  }
  // A closing "&" makes this line an unnumbered display, and the line after it gets one extra
  // indent.
  if (line.back() == '&') {
    line.pop_back();
    Continued = true;
  }
  bool numbered = false;
  if (!comment) {
    // Unnumbered lines are counted too, so the numbers in the labels may have gaps.
    ++Counter;
    if (Opt.NumberLines && !Continued) {
      numbered = true;
      Out.Line("\\begin{equation}");
      WriteIndentation(line);
      Out.Line("\\label{KYV Eqn:" + std::to_string(Counter) + "}");
    } else {
      Out.Line("\\begin{displaymath} ");
      WriteIndentation(line);
      if (Continued) ContinuationIndent = true;
    }
    Continued = false;

    // Units come first, as their result contains a "^(" for the superscript pass. Fractions and
    // function names then need bare parentheses, so both must come before "(" becomes "\left(".
    ConvertConvertCalls(line);
    ConvertGreekLetters(line, TMode::Math);
    ConvertSuperscripts(line, '^', TMode::Math);
    ConvertFractions(line);
    ConvertFunctionNames(line, InRoutine);
    ReplaceAll(line, "(", " \\left( ");
    ReplaceAll(line, ")", " \\right) ");
    ConvertAccents(line, " ", TMode::Math);
    ConvertKeywords(line);
    ConvertPropertyFunctions(line);
    ConvertSubscripts(line, TMode::Math);
    ConvertArrayBrackets(line);
    // Integrals and sums look for "\left(" and bare separators, so they stand between the
    // parenthesis step and SpaceListSeparators.
    ConvertIntegrals(line);
    ConvertSumsAndProducts(line, "Sum", "\\sum");
    ConvertSumsAndProducts(line, "Product", "\\prod");
    SpaceListSeparators(line);
    ConvertSuperscripts(line, '|', TMode::Math);
    // The marks become real braces only here, after the passes that would have taken such braces
    // for part of the formula.
    for (char& c : line) {
      if (c == kMarkKeptOpenBrace) c = '{';
      else if (c == kMarkKeptCloseBrace) c = '}';
    }
    ConvertENotation(line, true);
    RestoreSpecialChars(line);
    ItalicizeWords(line);
    // Products become dots before "^{star}" is replaced, or the star of a superscript would turn
    // into a dot as well.
    ReplaceAll(line, "*", "\\cdot ");
    ReplaceChars(line, kMarkBackslash, "/");
    ReplaceChars(line, kMarkSlash, "/");
    line = ReplaceAllNoCase("^{plus}", "^{+}", line);
    line = ReplaceAllNoCase("^{star}", "^{*}", line);
    ConvertARing(line, TMode::Math);
  } else {
    ConvertSuperscripts(line, '^', TMode::Text);
    ConvertSuperscripts(line, '|', TMode::Text);
    ConvertGreekLetters(line, TMode::Text);
    ConvertAccents(line, "", TMode::Text);
    // The longest arrow goes first: replacing "->" or "<" earlier would break "<->" apart.
    line = ReplaceAllNoCase("<->", "$\\leftrightarrow$", line);
    line = ReplaceAllNoCase("->", "$\\rightarrow$", line);
    line = ReplaceAllNoCase("<-", "$\\leftarrow$", line);
    line = ReplaceAllNoCase("<", "$<$", line);
    line = ReplaceAllNoCase(">", "$>$", line);
    RestoreSpecialChars(line);
    ConvertSubscripts(line, TMode::Text);
    // Outside mathematics a bare \backslash does not compile.
    ReplaceChars(line, kMarkBackslash, "$\\backslash$");
    ReplaceChars(line, kMarkSlash, "/");
    ConvertARing(line, TMode::Text);
  }
  // Strings return only after all conversion passes, so a name or operator inside one prints as
  // text.
  InsertStringConstants(line);
  RestoreLiteralCommentChars(line);
  ReplaceChars(line, kMarkListSeparator, std::string(1, Chars.ListSeparator));
  ReplaceChars(line, kMarkBackQuote, "'");
  ReplaceChars(line, kMarkInfinity, "\\infty");
  if (comment && Opt.ColorOutput)
    line = "{\\color{" + CommentColor(bold) + "} " + line + "}";
  Out.Line(line);
  if (!comment) {
    // The trailing comment belongs inside the display, so it is written before the environment is
    // closed.
    if (!TrailingComment.empty()) Out.Line(TrailingComment);
    Out.Line(numbered ? "\\end{equation}" : "\\end{displaymath}");
    TrailingComment.clear();
  }
}

// Decides what becomes of a finished comment. Set apart by option, or with no equation on its
// line, it stays in Comment for EndEquation to write; otherwise it is converted here and becomes
// the TrailingComment of the equation.
void TEquationWriter::CloseComment() {
  InComment = false;
  std::string body = Comment.substr(Comment.empty() ? 0 : 1);
  // A comment that held only a units annotation leaves nothing to write.
  if (Trimmed(body).empty()) {
    Comment.clear();
    return;
  }
  if (Opt.CommentsSeparate || Trimmed(Equation).empty()) return;
  bool bold = false;
  if (!body.empty() && body[0] == '!') {
    body = "\\bf " + body.substr(1);
    bold = true;
  }
  MarkLiteralCommentChars(body);
  // Braces typed in the comment are escaped before the \mbox is put around it, so the braces of
  // the box itself stay commands.
  ReplaceAll(body, "{", "\\{");
  ReplaceAll(body, "}", "\\}");
  std::string t = "\\mbox{\\I " + body + "}";
  std::string out;
  for (char c : t) {
    // This escaping must come before the steps below that insert "$" themselves, such as the one
    // for the backslash, or their dollar signs would be escaped too.
    if (In("$%&#", c)) out += '\\';
    if (c == '<' || c == '>') out += std::string("$") + c + "$";
    else out += c;
  }
  t = std::move(out);
  ConvertSuperscripts(t, '^', TMode::Text);
  ConvertSuperscripts(t, '|', TMode::Math);
  ConvertSubscripts(t, TMode::Text);
  ReplaceChars(t, kMarkListSeparator, std::string(1, Chars.ListSeparator));
  ReplaceChars(t, kMarkBackslash, "$\\backslash$");
  ReplaceChars(t, kMarkSlash, "/");
  RestoreLiteralCommentChars(t);
  if (Opt.ColorOutput) t = "{\\color{" + CommentColor(bold) + "} " + t + "}";
  TrailingComment = t;
  Comment.clear();
}

// Writes out what has gathered since the last line end: a directive as it stands, or an equation,
// then any comment that CloseComment left waiting. Both buffers are empty afterwards.
void TEquationWriter::EndEquation() {
  ReplaceAll(Equation, "**", "^");
  ReplaceAll(Comment, "**", "^");
  TrimLeft(Equation);
  // A line that starts with "$" is a directive and skips the equation passes. Clearing Equation
  // lets a comment on the same line still be written below.
  if (!Equation.empty() && Equation[0] == '$') {
    std::string directive = Equation;
    ReplaceChars(directive, kMarkBackslash, "\\");
    if (HoldsUnheldCharacters(directive)) {
      // Verbatim shows the file's bytes as they stand, and the file holds
      // such a letter as a command: the line is set as typewriter text.
      Out.Line("\\begin{flushleft}");
      Out.Line("\\ttfamily " + latex::EscapeText(directive));
      Out.Write("\\end{flushleft}  ");
    } else {
      Out.Line("\\begin{verbatim}");
      Out.Line(directive);
      Out.Write("\\end{verbatim}  ");
    }
    Equation.clear();
  }
  ReplaceChars(Equation, '`', std::string(1, kMarkBackQuote));
  ReplaceChars(Comment, '`', std::string(1, kMarkBackQuote));
  ConvertEquationLine(Equation);
  // A comment without an equation gets some space above and starts without a paragraph indent.
  if (Trimmed(Equation).empty() && !Comment.empty()) {
    Out.Line("");
    Out.Line("\\vspace{0.10in}");
    Out.Line("\\noindent");
  }
  if (!Comment.empty()) ConvertEquationLine(Comment);
  Equation.clear();
  Comment.clear();
}

// Reads the whole text character by character and calls EndEquation at each line end. All state is
// reset first, so a writer can be used for a second text.
void TEquationWriter::WriteLatexEquations(const std::string& text) {
  Out.Line("\\subsection*{Equations}");
  Equation.clear();
  Comment.clear();
  TrailingComment.clear();
  InComment = Continued = ContinuationIndent = SpacePending = InRoutine = false;
  Counter = RepeatDepth = IfDepth = ElseCount = DuplicateDepth = 0;
  for (bool& m : ElseMarks) m = false;
  StringConstants.clear();

  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Lines end at '\r' alone, so a "\r\n" pair counts once.
    if (c == '\n' || c == '\0') continue;
    if (InComment) {
      if (c == '"') CloseComment();
      else if (c == '\r') Comment += "\\newline";
      else if (c == '\\') Comment += kMarkBackslash;
      else Comment += c;
      continue;
    }
    if (c == '\r') {
      EndEquation();
    } else if (c == '{') {
      // Braced remarks may nest and span lines, and nothing of them is written. Without a closing
      // brace, the rest of the text is skipped.
      int depth = 0;
      for (; i < text.size(); ++i) {
        if (text[i] == '{') ++depth;
        else if (text[i] == '}' && --depth == 0) break;
      }
    } else if (c == '\\') {
      Equation += kMarkBackslash;
    } else if (c == Chars.EquationSeparator) {
      // With the option off, the separator stays in the equation, followed by some space, and the
      // equations share one display.
      if (Opt.OneEquationPerLine) {
        EndEquation();
      } else {
        Equation += c;
        Equation += " \\I ";
      }
    } else if (c == '"') {
      InComment = true;
      // A second comment before the line ends joins the one still waiting.
      Comment += Comment.empty() ? "\"" : " ";
      // Units right behind the opening quote, as in "[kJ/kg]", go to the equation. Slashes and
      // hyphens are marked or boxed, so that the fraction pass does not take them for operators.
      if (i + 1 < text.size() && text[i + 1] == '[') {
        std::string units;
        std::size_t k = i + 2;
        for (; k < text.size() && text[k] != ']' && text[k] != '\r'; ++k) {
          if (text[k] == '/') units += kMarkSlash;
          else if (text[k] == '-') units += std::string(" \\mbox") + kMarkKeptOpenBrace + "-" +
                                             kMarkKeptCloseBrace;
          else units += text[k];
        }
        Equation += std::string(" \\rm ") + " \\   \\left" + kMarkBracket + units + " \\right]";
        // Reading resumes behind the "]", or at the line end when the bracket was not closed. The
        // rest up to the closing quote is still comment text.
        i = k < text.size() && text[k] == ']' ? k : k - 1;
      }
    } else {
      Equation += c;
    }
  }
  // The last line may lack a line end, so what has gathered is written here.
  EndEquation();
  Out.Line("");
}

}  // namespace kyv::latex
