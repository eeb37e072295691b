// The syntax check of an equation's text and the name services of the whole
// compiler: subscripts, valid names, whole words, respelling.

#include "compiler/syntax_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "compiler/char_scan.h"
#include "compiler/equation_builder.h"
#include "compiler/equation_document.h"
#include "compiler/statement_flags.h"
#include "compiler/statement_reader.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"

namespace kyv {

TStatementFlags Statement;

namespace {

constexpr int32_t kHelpSubscripts = 4;
constexpr int32_t kHelpNames = 2;
constexpr int32_t kHelpStrings = 190;
constexpr int32_t kHelpBounds = 102;
constexpr int32_t kHelpIf = 150;

// Stands in for a blank inside quotes while blanks are removed; character 1
// cannot occur because it is removed first.
constexpr char kQuotedBlank = '\x01';
// Marks a hidden quote while the string contents are masked.
constexpr char kHiddenQuote = '\x05';

bool IsDelimiter(char c) { return Chars.IsDelimiter(c); }

// The operator code of a character: its 1-based position in OperatorChars, 0 when absent.
int32_t OperatorCode(char c) { return Chars.OperatorCode(c); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) {
  char u = UpperChar(c);
  // The first byte of a UTF-8 letter (never the compiler's own marks).
  const auto b = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (b >= 0xC2 && b <= 0xF4);
}

bool ComplexModeOn() {
  return Model.CurrentProgramUnit && Model.CurrentProgramUnit->ComplexMode != 0;
}

bool InRoutineBody() { return Compile.CurrentRoutineIndex > 0; }

void Fail(int32_t code, int32_t help = 0, const std::string& arg = {}) {
  SetError(code, arg);
  if (help) Err.CalcErrorContext = help;
}

// The value of a variable of the current unit fixed to a constant by an
// earlier equation. The equation compiled is bound to what was read, fixed
// or not, so that it is compiled anew once that changes.
bool FixedVariableValue(std::string_view name, Extended& value, bool& exists) {
  exists = false;
  if (!Model.CurrentProgramUnit) return false;
  int32_t index = FindVariableIndex(name);
  const TVariableRecord* v = index > 0 ? &Model.CurrentProgramUnit->Variable(index) : nullptr;
  const bool fixed = v && v->Order == kOrderFixed;
  BindFixedValue(TContextKind::FixedVariable, name, fixed, fixed ? v->Value : 0);
  if (!v) return false;
  exists = true;
  if (!fixed) return false;
  value = v->Value;
  return true;
}

Extended RoundHalfEven(Extended x) {
  int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  Extended r = std::nearbyintl(x);
  std::fesetround(saved);
  return r;
}

int32_t ToInt32(Extended x) {
  if (x > 2147483647.0L) return 2147483647;
  if (x < -2147483648.0L) return -2147483647 - 1;
  return static_cast<int32_t>(x);
}

// The name that starts at text[p]: name characters and bracketed subscripts.
std::size_t NameEnd(std::string_view text, std::size_t p, std::size_t last) {
  int32_t depth = 0;
  while (p <= last) {
    char c = text[p];
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth == 0) break;
      --depth;
    } else if (depth == 0 && (c == '+' || c == '-' || c == '*' || c == '/' || c == '(' ||
                              c == ')')) {
      break;
    }
    ++p;
  }
  return p;
}

// Replaces [from, to) of the text by `value` written in decimal; returns the
// index just after it.
std::size_t WriteTermValue(std::string& text, std::size_t from, std::size_t to, int32_t value) {
  std::string digits = std::to_string(value);
  text.replace(from, to - from, digits);
  return from + digits.size();
}

}  // namespace

const TLocalVariableRecord* FindLocal(std::string_view upperName) {
  const TRoutineRecord* routine = Routine(Compile.CurrentRoutineIndex);
  if (!routine) return nullptr;
  for (const auto& local : routine->Locals)
    if (local && local->UpperName == upperName) return local.get();
  return nullptr;
}

// ---- Blanks ---------------------------------------------------------------

void StripEquationBlanks(std::string& text, std::size_t maxLength) {
  // Runs once per statement: the cleaned copy lives in a buffer kept from
  // one statement to the next, and the result is written back into `text`.
  // Without quotes, carriage returns and character 1 the cleaned text is
  // the text itself.
  static std::string clean;
  const bool plain = !HoldsAnyOf(text, "'\r\x01");
  bool quotedBlanks = false;
  if (!plain) {
    clean.resize(text.size());
    std::size_t cleanLength = 0;
    bool inQuotes = false;
    for (char c : text) {
      if (c == '\x01' || c == '\r') continue;
      if (c == '\'') inQuotes = !inQuotes;
      if (inQuotes && c == ' ') {
        c = kQuotedBlank;
        quotedBlanks = true;
      }
      clean[cleanLength++] = c;
    }
    clean.resize(cleanLength);
  }
  const char* in = plain ? text.data() : clean.data();
  const std::size_t inLength = plain ? text.size() : clean.size();
  const bool complex = ComplexModeOn();
  // A blank goes when it begins or ends the text or touches a delimiter;
  // blanks already dropped are not looked at again, so runs of blanks go too.
  // The text goes over sixteen characters at a time up to the next blank,
  // into a buffer of its own (with room for a whole last block) so that no
  // block written overtakes what is still to be read, and a blank between
  // characters that one of its neighbours delimits goes without leaving
  // that walk: for the chain's lines of 58 characters and 12 blanks about
  // 400 instructions a line, where eight characters at a time and every
  // blank looked at alone took 770. `text` itself stays as it is until the
  // end.
  static std::string stripped;
  if (stripped.size() < inLength + 16) stripped.resize(inLength + 16);
  char* out = stripped.data();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < inLength; ++i) {
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' ');
    while (i + 16 <= inLength) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + kept), block);
      const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, blank)));
      const std::size_t run = blanks == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(blanks));
      kept += run;
      i += run;
      if (run == 16) continue;
      // in[i] is a blank; the walk below decides the rarer cases.
      if (kept == 0 || i + 1 == inLength || !(IsDelimiter(out[kept - 1]) || IsDelimiter(in[i + 1])))
        break;
      ++i;
    }
    if (i >= inLength) break;
#endif
    const char c = in[i];
    if (c != ' ') {
      out[kept++] = c;
      continue;
    }
    if (kept == 0) {
      ++Compile.StatementStart;
      continue;
    }
    if (i + 1 == inLength) continue;
    char before = out[kept - 1];
    char after = in[i + 1];
    if (IsDelimiter(before) || IsDelimiter(after) ||
        (complex && (before == Chars.PolarAngleChar || after == Chars.PolarAngleChar)))
      continue;
    // The head of the statement tells which message a blank gets.
    std::string upper = UpperCase(std::string_view(plain ? text : clean).substr(0, 5));
    if (InRoutineBody() && upper.rfind("GOTO", 0) == 0) {
      out[kept++] = c;
      continue;
    }
    if (upper.rfind("IF", 0) == 0)
      Fail(kErrIfOutsideRoutine, kHelpIf);
    else
      Fail(kErrSyntaxOperator);
    // The rest goes over as it stands.
    for (; i < inLength; ++i) out[kept++] = in[i];
    break;
  }
  // A statement that lost no blank is the text as it stands.
  if (!plain || kept != text.size()) text.assign(out, kept);
  if (quotedBlanks)
    for (char& c : text)
      if (c == kQuotedBlank) c = ' ';
  text = CutToCharacters(std::move(text), maxLength);
}

bool RefuseOtherLetterAtOperand(std::string_view text) {
  // Every statement comes here: one in ASCII alone has no other letter.
  if (!HoldsHighBytes(text)) return false;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') quoted = !quoted;
    if (quoted || static_cast<unsigned char>(text[i]) < 0x80) continue;
    if (i == 0 || (OperatorCode(text[i - 1]) != 0 && text[i - 1] != ')')) {
      Fail(kErrIllegalName, kHelpNames);
      return true;
    }
  }
  return false;
}

// ---- Quoted strings -------------------------------------------------------

void HideQuotedStrings(std::string& text, std::size_t maxLength) {
  (void)maxLength;
  // Most statements hold no string: nothing to hide and nothing to copy.
  if (text.find('\'') == std::string::npos && text.find(kHiddenQuote) == std::string::npos)
    return;
  const std::string original = text;
  std::size_t from = 0;
  for (;;) {
    std::size_t open = text.find('\'', from);
    if (open == std::string::npos) break;
    std::size_t close = text.find('\'', open + 1);
    if (close == std::string::npos) {
      Fail(Reader.CutInsideString ? kErrSeparatorInString : kErrUnmatchedQuotes, 0,
           "in " + original);
      break;
    }
    std::size_t length = close - open - 1;
    Statement.HiddenStrings.push_back(text.substr(open + 1, length));
    text[open] = kHiddenQuote;
    text.replace(open + 1, length, length, '&');
    text[close] = kHiddenQuote;
    from = close + 1;
  }
  for (char& c : text)
    if (c == kHiddenQuote) c = '\'';
}

void RestoreQuotedStrings(std::string& text, std::size_t maxLength) {
  (void)maxLength;
  auto& hidden = Statement.HiddenStrings;
  std::size_t item = 1;
  std::size_t from = 0;
  // Pairs of quotes take the hidden contents in order; an empty string is a
  // pair too, so the contents never shift to the wrong string.
  while (item < hidden.size()) {
    std::size_t open = text.find('\'', from);
    if (open == std::string::npos) break;
    std::size_t close = text.find('\'', open + 1);
    if (close == std::string::npos) break;
    text.replace(open + 1, close - open - 1, hidden[item]);
    from = open + hidden[item].size() + 2;
    ++item;
  }
  hidden.erase(hidden.begin() + 1, hidden.begin() + static_cast<std::ptrdiff_t>(
                                                         std::min(item, hidden.size())));
}

// ---- The syntax check -------------------------------------------------------

namespace {

// The walk of the syntax check over the text: the pairs of neighbours that
// are always wrong, the parentheses, brackets and the equal sign, and the
// rewritten text "(left)=(right)" plus the end mark, in which a + or - after
// an opening parenthesis, a separator, an operator or a colon is a sign: +
// goes and - becomes the unary minus. The rewritten text is built in a
// buffer kept from one statement to the next.
struct TSyntaxWalk {
  int32_t Error = 0;  // the first failure of the walk
  int32_t Depth = 0;
  int32_t Brackets = 0;
  std::size_t Equal = std::string::npos;
  bool FoldPairs = false;

  static std::string& Buffer() {
    static std::string buffer;
    return buffer;
  }

  void Start(std::size_t size) {
    Error = Depth = Brackets = 0;
    Equal = std::string::npos;
    std::string& buffer = Buffer();
    buffer.resize(size + 5);
    out_ = buffer.data();
    length_ = 0;
    previous_ = '+';
    Put('(');
  }

  // False for a pair that is never right; notes a pair that is folded.
  bool CheckPair(char a, char b) {
    switch (b) {
      case '*':
        FoldPairs = FoldPairs || a == '*';
        return a != '=';
      case '/': return a != '=';
      case '+':
        FoldPairs = FoldPairs || a == '+' || a == '-';
        return a != '^';
      case '-':
        FoldPairs = FoldPairs || a == '-' || a == '+' || a == '=' || a == '(';
        return true;
      case ')': return a == '\0' || std::strchr("(,^*/+-", a) == nullptr;
      case ',':
      case ':': return a != ',';
      case '(': return a != ')';
      default: return true;
    }
  }

  // Takes text[i]; after the first failure only the rewriting goes on, and
  // its result is never used.
  void Step(const std::string& text, std::size_t i) {
    const char c = text[i];
    if (Error == 0) {
      if (c == '(') {
        ++Depth;
      } else if (c == ')') {
        if (Depth == 0)
          Error = kErrSyntax;
        else
          --Depth;
      } else if (c == '[') {
        ++Brackets;
      } else if (c == ']') {
        --Brackets;
      } else if (c == '=') {
        if (Depth == 0) {
          if (Equal != std::string::npos)
            Error = kErrTwoEqualSigns;
          else
            Equal = i;
        }
        if (Error == 0 && i > 0 && std::strchr("+-*/^", text[i - 1]) != nullptr) Error = kErrSyntax;
      }
    }
    if (i == Equal) {
      Put(')');
      Put('=');
      Put('(');
    } else {
      Put(c);
    }
  }

  // The characters that the pairs, the walk or the sign folding look at.
  static bool Marks(char c) {
    static constexpr auto kMarked = [] {
      std::array<bool, 256> marked{};
      for (unsigned char m : std::string_view("*/+-),:(=[]")) marked[m] = true;
      return marked;
    }();
    return kMarked[static_cast<unsigned char>(c)];
  }

  // A character that is none of those goes over as it stands.
  void Copy(char c) {
    out_[length_++] = c;
    previous_ = c;
  }

  void Finish(std::string& text) {
    Put(')');
    Put(kEndMarker);
    std::string& buffer = Buffer();
    buffer.resize(length_);
    text.swap(buffer);
  }

 private:
  void Put(char c) {
    if ((c == '+' || c == '-') && OperatorCode(previous_) > 2) {
      if (c == '+') return;
      c = kUnaryMinusMarker;
    }
    out_[length_++] = c;
    previous_ = c;
  }

  char* out_ = nullptr;
  std::size_t length_ = 0;
  char previous_ = '+';
};

// String rules: quoted contents are still hidden, so "$" and operators
// inside strings do not count. False with the message when one is broken.
bool StringRulesHold(const std::string& text) {
  // Every rule looks for a "$" or a quote: without them none applies.
  if (text.find('$') == std::string::npos && text.find('\'') == std::string::npos) return true;
  const std::string upper = UpperCase(text);
  auto has = [&](std::string_view s) { return text.find(s) != std::string::npos; };
  std::size_t leftEnd = text.find(")=(");
  if (has("$)=(")) {
    std::size_t p = text.find("$)=(") + 4;
    std::size_t q = p;
    while (q < text.size() && !IsDelimiter(text[q])) ++q;
    std::string_view first = std::string_view(text).substr(p, q - p);
    bool ok = (!first.empty() && first[0] == '\'') || first.find('$') != std::string_view::npos ||
              Statement.StringOutput;
    if (!ok) {
      Fail(kErrStringAssignment, kHelpStrings);
      return false;
    }
  } else if (leftEnd != std::string::npos && leftEnd + 3 < text.size() &&
             text[leftEnd + 3] == '\'' && !has("$[") &&
             upper.find("LOOKUP(") == std::string::npos) {
    Fail(kErrStringOperation, kHelpStrings);
    return false;
  }
  if ((has("')=") && !has("$")) || has("$+") || has("$^") ||
      ((has("$*") || has("$/") || has("$-")) && upper.find("CONVERT") == std::string::npos)) {
    Fail(kErrStringOperation, kHelpStrings);
    return false;
  }
  return true;
}

// A unit written in CONVERT is text, not an expression: a literal unit
// argument that holds parentheses, such as (kg)/(m)(s), is quoted so that the
// checks of expressions leave it alone. String variables stay as written.
void QuoteConvertUnits(std::string& text) {
  constexpr std::string_view kConvert = "CONVERT(";
  // Every statement passes here: the name is compared in place.
  auto convertAt = [&](std::size_t i) {
    if (text.size() - i < kConvert.size() || (i > 0 && !IsDelimiter(text[i - 1]))) return false;
    for (std::size_t k = 0; k < kConvert.size(); ++k)
      if (UpperChar(text[i + k]) != kConvert[k]) return false;
    return true;
  };
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') quoted = !quoted;
    if (quoted || !convertAt(i)) continue;
    const std::size_t open = i + kConvert.size() - 1;
    std::size_t begin = open + 1;
    int32_t depth = 0;
    for (std::size_t k = begin; k < text.size() && depth >= 0; ++k) {
      const char c = text[k];
      if (c == '\'') {
        const std::size_t close = text.find('\'', k + 1);
        if (close == std::string::npos) return;
        k = close;
        continue;
      }
      if (c == '(' || c == '[') ++depth;
      if (c == ')' || c == ']') --depth;
      if ((depth == 0 && c == Chars.ListSeparator) || depth < 0) {
        const std::string_view arg = std::string_view(text).substr(begin, k - begin);
        if (arg.find('(') != std::string_view::npos && arg.find('\'') == std::string_view::npos &&
            !IsStringName(arg)) {
          text.insert(k, 1, '\'');
          text.insert(begin, 1, '\'');
          k += 2;
        }
        begin = k + 1;
      }
    }
    i = open;
  }
}

// "name()" where name is a user Function: a call without arguments, which
// the call's own compiler checks against the Function's parameters.
bool EmptyUserFunctionCall(const std::string& text, std::size_t open) {
  if (text[open] != '(' || open + 1 >= text.size() || text[open + 1] != ')') return false;
  std::size_t start = open;
  while (start > 0 && !Chars.IsDelimiter(text[start - 1])) --start;
  if (start == open) return false;
  const std::string upper = UpperCase(std::string_view(text).substr(start, open - start));
  for (int32_t n = 1; n <= RoutineCount(); ++n)
    if (const TRoutineRecord* routine = Routine(n))
      if (RoutineInText(*routine) && routine->OutputCount == 0 && routine->UpperName == upper)
        return true;
  return false;
}

}  // namespace

void CheckEquationSyntax(std::string& text, std::size_t maxLength) {
  Err.CalcErrorCode = 0;
  Statement.HiddenStrings.assign(1, text);
  QuoteConvertUnits(text);
  HideQuotedStrings(text, maxLength);
  if (Err.CalcErrorCode != 0) return;

  if (!text.empty() && text[0] == '-') text[0] = kUnaryMinusMarker;
  while (!text.empty() && text.back() == ' ') text.pop_back();

  if (!text.empty() && std::strchr("=+-(^*/", text.back()) != nullptr) {
    Fail(kErrSyntax);
    return;
  }
  // One pass over the text checks each pair of neighbours, walks the
  // parentheses and writes "(left)=(right)" with the signs folded. The
  // pairs that the rewriting below folds are rare: when one occurs, the
  // text is folded first and walked again.
  TSyntaxWalk walk;
  walk.Start(text.size());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    const char next = i + 1 < n ? text[i + 1] : '\0';
    // Names and numbers are most of a text: a character that neither the
    // pairs, the parentheses nor the signs care about, followed by another,
    // is only copied.
    if (!TSyntaxWalk::Marks(c) && !TSyntaxWalk::Marks(next) && i + 1 < n) {
      walk.Copy(c);
      continue;
    }
    if (i + 1 < n && !walk.CheckPair(c, next) && !EmptyUserFunctionCall(text, i)) {
      Fail(kErrSyntax);
      return;
    }
    walk.Step(text, i);
  }
  if (walk.FoldPairs) {
    ReplaceAllStr("**", "^", text, std::string::npos);
    ReplaceAllStr("--", "+", text, std::string::npos);
    ReplaceAllStr("+-", "-", text, std::string::npos);
    ReplaceAllStr("-+", "-", text, std::string::npos);
    ReplaceAllStr("++", "+", text, std::string::npos);
    ReplaceAllStr("=-", std::string{'=', kUnaryMinusMarker}, text, std::string::npos);
    ReplaceAllStr("(-", std::string{'(', kUnaryMinusMarker}, text, std::string::npos);
    walk.Start(text.size());
    for (std::size_t i = 0; i < text.size() && walk.Error == 0; ++i) walk.Step(text, i);
  }
  if (walk.Error != 0) {
    Fail(walk.Error);
    return;
  }
  if (walk.Depth != 0) {
    Fail(kErrUnmatchedParentheses);
    return;
  }
  if (walk.Equal == std::string::npos) {
    if (!InRoutineBody() && UpperCase(std::string_view(text).substr(0, 2)) == "IF")
      Fail(kErrIfOutsideRoutine, kHelpIf);
    else
      Fail(kErrNoEqualSign);
    return;
  }
  if (walk.Brackets != 0) {
    Fail(kErrUnmatchedBrackets);
    return;
  }
  // The rewritten text may outgrow the statement's 253 characters; it is
  // never cut, because a cut would lose the end mark and change the code.
  walk.Finish(text);

  if (!StringRulesHold(text)) return;

  if (ComplexModeOn()) {
    RewritePolarNotation(text);
    RewritePartSuffixes(text, "_r");
    RewritePartSuffixes(text, "_i");
  }
  RestoreQuotedStrings(text, maxLength);
}

// ---- Complex notations ------------------------------------------------------

void RewritePolarNotation(std::string& text) {
  const char angleChar = Chars.PolarAngleChar;
  for (;;) {
    std::size_t lt = text.find(angleChar);
    if (lt == std::string::npos) return;
    std::size_t start = lt;
    while (start > 0 && OperatorCode(text[start - 1]) == 0) --start;
    std::size_t end = lt + 1;
    int32_t depth = 0;
    for (; end < text.size(); ++end) {
      char c = text[end];
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (depth == 0) break;
        --depth;
      } else if (depth == 0 && OperatorCode(c) != 0) {
        break;
      }
    }
    std::string magnitude = text.substr(start, lt - start);
    std::string angle = text.substr(lt + 1, end - lt - 1);
    text.replace(start, end - start,
                 "PolarToRect(" + magnitude + Chars.ListSeparator + angle + ")");
  }
}

void RewritePartSuffixes(std::string& text, std::string_view suffix) {
  const std::string upperSuffix = UpperCase(suffix);
  const std::string function = upperSuffix == "_R" ? "Real(" : "Imag(";
  std::size_t from = 0;
  for (;;) {
    std::string upper = UpperCase(text);
    std::size_t at = upper.find(upperSuffix, from);
    if (at == std::string::npos) return;
    from = at + 1;
    std::size_t after = at + upperSuffix.size();
    if (after < text.size() && !IsDelimiter(text[after]) && text[after] != kEndMarker) continue;
    std::size_t start = at;
    while (start > 0 && !IsDelimiter(text[start - 1])) --start;
    // The name that opens the left side names the part variable itself.
    if (start < 2 || start == at) continue;
    std::string name = text.substr(start, at - start);
    std::string replacement = function + name + ")";
    text.replace(start, after - start, replacement);
    from = start + replacement.size();
  }
}

// ---- Subscripts -------------------------------------------------------------

int32_t ExpandIndexExpression(std::string& text, std::size_t maxLength, std::size_t bracket,
                              bool& holdsName) {
  holdsName = false;
  if (Compile.FormattingOnly) return 0;
  auto fail = [](int32_t code) {
    Fail(code, code == kErrSubscript ? kHelpSubscripts : 0);
    return code;
  };
  const bool ranges = Statement.CallArgumentList || Statement.FunctionArgumentList;
  std::size_t p = bracket + 1;
  std::size_t termStart = p;
  bool termHasName = false;
  bool termHasOperator = false;

  // Ends the term [termStart, p): computes it when it is more than digits.
  auto closeTerm = [&]() -> int32_t {
    if (p == termStart) return fail(kErrSubscript);
    if (std::strchr("+-*/", text[p - 1]) != nullptr) return fail(kErrSubscript);
    if (termHasName || termHasOperator) {
      int32_t value = EvaluateIndexExpression(text, termStart, p - 1);
      if (Err.CalcErrorCode > 0) return Err.CalcErrorCode;
      p = WriteTermValue(text, termStart, p, value);
    }
    termHasName = termHasOperator = false;
    return 0;
  };

  for (;;) {
    if (p >= text.size()) return fail(kErrSubscript);
    char c = text[p];
    if (IsDigit(c)) {
      ++p;
    } else if (IsLetter(c)) {
      termHasName = holdsName = true;
      ++p;
    } else if (c == ']' || c == Chars.ListSeparator) {
      // Neither is one of the characters tested below.
      if (int32_t code = closeTerm()) return code;
      if (text[p] == ']') return 0;
      ++p;
      termStart = p;
    } else if (std::strchr("!$%&\\_`~", c) != nullptr) {
      if (p == termStart) return fail(kErrSubscript);
      ++p;
    } else if (c == '+' || c == '-' || c == '*' || c == '/') {
      termHasOperator = true;
      ++p;
    } else if (c == '[') {
      bool innerName = false;
      int32_t code = ExpandIndexExpression(text, maxLength, p, innerName);
      if (code != 0) {
        holdsName = holdsName || innerName;
        return code;
      }
      termHasName = holdsName = true;
      p = text.find(']', p) + 1;
    } else if (c == '.' && ranges && p + 1 < text.size() && text[p + 1] == '.') {
      if (int32_t code = closeTerm()) return code;
      p += 2;
      termStart = p;
    } else {
      return fail(kErrSubscript);
    }
  }
}

int32_t EvaluateIndexExpression(std::string_view text, std::size_t first, std::size_t last) {
  auto fail = [](int32_t code, int32_t help = 0, const std::string& arg = {}) {
    if (code == kErrSubscript && Compile.FormattingOnly) return 1;
    Fail(code, help, arg);
    return code == kErrSubscriptNotSet ? 100 : 0;
  };
  if (last >= text.size() || first > last) return fail(kErrSubscript, kHelpSubscripts);

  // Sum of products, each level from left to right.
  Extended sum = 0;
  Extended product = 0;
  char additive = '+';
  char multiplicative = 0;  // none yet: the operand starts a product
  bool expectOperand = true;
  std::size_t p = first;
  while (p <= last) {
    char c = text[p];
    if (!expectOperand) {
      if (c == '*' || c == '/') {
        multiplicative = c;
      } else if (c == '+' || c == '-') {
        sum = additive == '+' ? sum + product : sum - product;
        additive = c;
        multiplicative = 0;
      } else {
        return fail(kErrSubscript, kHelpSubscripts);
      }
      ++p;
      expectOperand = true;
      continue;
    }
    Extended value = 0;
    if (IsDigit(c)) {
      while (p <= last && IsDigit(text[p])) value = value * 10 + (text[p++] - '0');
    } else if (IsLetter(c)) {
      std::size_t q = NameEnd(text, p, last);
      std::string name(text.substr(p, q - p));
      p = q;
      std::string upper = UpperCase(name);
      if (upper.back() == '$') return fail(kErrStringOperation, kHelpStrings);
      if (InRoutineBody() && FindLocal(upper)) return fail(kErrSubscriptNotSet);
      bool exists = false;
      if (!FixedVariableValue(name, value, exists)) {
        if (Err.CalcErrorCode > 0) return 0;
        if (!exists) return fail(kErrNotDefined, 0, name);
        if (Statement.UncertaintyCompile) return fail(kErrUncertaintyIndex, 0, name);
        return fail(kErrSubscript, kHelpSubscripts);
      }
      value = RoundHalfEven(value);
    } else {
      return fail(kErrSubscript, kHelpSubscripts);
    }
    if (multiplicative == 0) {
      product = value;
    } else if (multiplicative == '*') {
      product *= value;
    } else {
      if (value == 0) {
        Fail(kErrDivisionByZero);
        return 0;
      }
      product /= value;
    }
    expectOperand = false;
  }
  if (expectOperand) return fail(kErrSubscript, kHelpSubscripts);
  sum = additive == '+' ? sum + product : sum - product;
  return ToInt32(RoundHalfEven(sum));
}

// ---- Bounds of SUM, PRODUCT and DUPLICATE ---------------------------------

namespace {

bool EvaluateBound(std::string_view text, std::string_view command, int32_t& result) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() >= 2 && text.front() == '(') {
    int32_t depth = 0;
    std::size_t close = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '(') ++depth;
      if (text[i] == ')' && --depth == 0) {
        close = i;
        break;
      }
    }
    if (close == text.size() - 1) return EvaluateBound(text.substr(1, text.size() - 2), command, result);
  }
  // The last + or - (then * or /) outside parentheses splits the text, so
  // that each level groups from the left.
  for (const std::string& ops : {std::string("+-") + kUnaryMinusMarker, std::string("*/")}) {
    int32_t depth = 0;
    std::size_t split = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '(') ++depth;
      else if (c == ')') --depth;
      else if (depth == 0 && ops.find(c) != std::string::npos)
        split = i;
    }
    if (split == std::string_view::npos) continue;
    int32_t left = 0;
    int32_t right = 0;
    char op = text[split];
    if (split > 0 || (op != '+' && op != '-' && op != kUnaryMinusMarker)) {
      if (!EvaluateBound(text.substr(0, split), command, left)) return false;
    }
    if (!EvaluateBound(text.substr(split + 1), command, right)) return false;
    switch (op) {
      case '*': result = left * right; break;
      case '/':
        if (right == 0) {
          Fail(kErrDivisionByZero);
          return false;
        }
        result = left / right;
        break;
      case '+': result = left + right; break;
      default: result = left - right; break;
    }
    return true;
  }
  if (!text.empty() && std::all_of(text.begin(), text.end(), IsDigit)) {
    Extended v = 0;
    for (char c : text) v = v * 10 + (c - '0');
    result = ToInt32(v);
    return true;
  }
  std::string upper = UpperCase(text);
  if (!upper.empty() && upper.back() == '$') {
    Fail(kErrStringOperation, kHelpStrings);
    return false;
  }
  if (InRoutineBody()) {
    const TLocalVariableRecord* local = FindLocal(upper);
    BindFixedValue(TContextKind::FixedLocal, upper, local && local->State == -1,
                   local ? local->Value : 0);
    if (local && local->State == -1) {
      result = ToInt32(RoundHalfEven(local->Value));
      return true;
    }
  }
  Extended value = 0;
  bool exists = false;
  if (FixedVariableValue(text, value, exists)) {
    result = ToInt32(RoundHalfEven(value));
    return true;
  }
  Fail(kErrBoundNotKnown, kHelpBounds, UpperCase(command));
  return false;
}

}  // namespace

int32_t EvaluateIntegerText(std::string_view text, std::string_view commandName) {
  int32_t result = 0;
  bool ok = EvaluateBound(text, commandName, result);
  if (Err.CalcErrorCode == kErrSubscriptNotSet) Err.CalcErrorCode = 0;
  return ok ? result : -1;
}

// ---- Names --------------------------------------------------------------------

void ValidateVariableName(std::string& name) {
  name = UpperCase(name);
  bool legal = !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
  int32_t depth = 0;
  for (std::size_t i = 0; legal && i < name.size(); ++i) {
    char c = name[i];
    if (c == '[') ++depth;
    else if (c == ']') --depth;
    // A subscript may hold operators: it is evaluated below.
    else if ((depth == 0 && OperatorCode(c) != 0) || c == '{' || c == '}' || c == '"')
      legal = false;
  }
  if (!legal) {
    Fail(kErrIllegalName, kHelpNames);
    return;
  }
  for (std::size_t p = name.find('['); p != std::string::npos; p = name.find('[', p + 1)) {
    bool holdsName = false;
    if (ExpandIndexExpression(name, 255, p, holdsName) != 0) return;
    p = name.find(']', p);
    if (p == std::string::npos) break;
  }
  if (LongerThanCharacters(name, kNameLength)) Fail(kErrNameTooLong, 0, "");
}

bool IsWholeWord(std::string_view word, std::string_view text, std::size_t position,
                 std::string_view delimiters) {
  auto isDelim = [&](char c) { return delimiters.find(c) != std::string_view::npos; };
  bool startOk = position == 0 || isDelim(text[position - 1]) ||
                 (position >= 2 && text[position - 1] == '.' && text[position - 2] == '.');
  std::size_t end = position + word.size();
  bool endOk = end >= text.size() || isDelim(text[end]);
  return startOk && endOk;
}

bool IsStringName(std::string_view name) {
  if (!name.empty() && name.back() == '$') return true;
  for (std::size_t i = 0; i + 1 < name.size(); ++i)
    if (name[i] == '$' && (name[i + 1] == '[' || name[i + 1] == Chars.ListSeparator)) return true;
  return false;
}

bool IsStringExpression(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (text.front() == '\'') return text.size() >= 2 && text.find('\'', 1) == text.size() - 1;
  std::size_t end = text.size();
  if (text.back() == ')') {
    // A call: the name before the parenthesis that the last ")" closes.
    int32_t depth = 0;
    bool quoted = false;
    for (std::size_t i = text.size(); i-- > 0;) {
      const char c = text[i];
      if (c == '\'') quoted = !quoted;
      if (quoted) continue;
      if (c == ')') ++depth;
      if (c == '(' && --depth == 0) {
        end = i;
        break;
      }
    }
    if (end == text.size()) return false;
    if (end == 0) return IsStringExpression(text.substr(1, text.size() - 2));
  }
  const std::string_view name = text.substr(0, end);
  int32_t brackets = 0;
  for (const char c : name) {
    if (c == '[') ++brackets;
    if (c == ']') --brackets;
    if (brackets == 0 && (c == ' ' || c == '\'' || c == '(' || c == ')' || c == '<' || c == '>' ||
                          Chars.OperatorChars.find(c) != std::string::npos))
      return false;
  }
  return end < text.size() ? name.back() == '$' : IsStringName(name);
}

int32_t NextListSeparator(std::string_view text, std::size_t& position, bool& found) {
  found = false;
  int32_t depth = 0;
  int32_t brackets = 0;
  for (; position < text.size(); ++position) {
    char c = text[position];
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (c == '[') ++brackets;
    else if (c == ']') --brackets;
    else if (c == Chars.ListSeparator && depth == 0 && brackets == 0) {
      found = true;
      break;
    }
  }
  return depth;
}

void NormalizeNameCase(std::string_view asWritten, std::string_view spelling,
                       int32_t textPosition, TNameKind kind) {
  if (Compile.LibraryLoading || Compile.IncludeFileActive || textPosition < 0) return;
  std::string wanted;
  auto applyCase = [&](uint8_t preference) {
    if (preference == 1) wanted = LowerCase(spelling);
    else if (preference == 2) wanted = UpperCase(spelling);
    return preference == 1 || preference == 2;
  };
  switch (kind) {
    case TNameKind::Function:
      if (!applyCase(Options.FunctionNameCase)) return;
      break;
    case TNameKind::Keyword:
      if (!applyCase(Options.KeywordCase)) return;
      break;
    case TNameKind::Variable:
      if (!Options.UniformVariableCase) return;
      wanted = spelling;
      break;
    case TNameKind::AsStored:
      wanted = spelling;
      break;
  }
  if (wanted == asWritten) return;
  TEquationDocument& doc = EquationDocument();
  const int32_t line = doc.LineFromChar(textPosition);
  std::string lineText = doc.LineText(line);
  const int32_t column = textPosition - doc.LineStart(line);
  // The occurrence nearest the column, preferring one at or before it.
  const std::string upperLine = UpperCase(lineText);
  const std::string upperName = UpperCase(asWritten.empty() ? std::string_view(wanted) : asWritten);
  std::size_t best = std::string::npos;
  for (std::size_t at = upperLine.find(upperName); at != std::string::npos;
       at = upperLine.find(upperName, at + 1)) {
    if (!IsWholeWord(upperName, upperLine, at, Chars.DelimiterChars)) continue;
    if (lineText.compare(at, upperName.size(), wanted) == 0) continue;
    if (static_cast<int32_t>(at) <= column || best == std::string::npos) best = at;
    if (static_cast<int32_t>(at) > column) break;
  }
  if (best == std::string::npos) return;
  lineText.replace(best, upperName.size(), wanted);
  doc.ReplaceLine(line, lineText);
}

}  // namespace kyv
