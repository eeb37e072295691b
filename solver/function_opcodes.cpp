// The function opcodes of the interpreter and the evaluation of each built-in
// function (the table at the end, one entry per row of the function table):
// each takes its arguments from the top of the stacks (a sub-code, where
// there is one, lies below them) and leaves its result in the lowest slot it
// used.

#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

#include "core/builtin_functions.h"
#include "core/checked_math.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/options.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "core/unit_system.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/warnings.h"
#include "solver/evaluation.h"
#include "solver/evaluator.h"
#include "solver/external_calls.h"
#include "solver/integral_table.h"
#include "solver/integration.h"
#include "solver/lookup_calls.h"
#include "solver/property_opcodes.h"
#include "solver/solver_services.h"
#include "solver/special_functions.h"
#include "solver/table_value.h"
#include "solver/units.h"

namespace kyv {

namespace {

constexpr int32_t kHelpBooleanOperator = 150;
constexpr int32_t kHelpAndOr = 176;
constexpr int32_t kHelpComplexFunctions = 207;
constexpr int32_t kHelpConvertTemp = 323;

constexpr Extended kLn10 = 2.302585092994045684017991454684364208L;
constexpr Extended kDegreesToRadians = kPiShown / 180;
// Marks a value that MIN has not yet lowered (and MAX, negated, raised).
constexpr Extended kListStart = EmptyValue;

const std::string kUnknownText = "??";

int32_t SubCodeOf(Extended v) {
  return (v >= 0 && v < 1000) ? static_cast<int32_t>(std::lround(v)) : -1;
}

bool RefuseComplex(TEvaluation& ev, const char* what) {
  if (!ev.Complex) return false;
  ev.StopWith(kErrNotForComplex);
  Err.MessageArgs[0] = what;
  return true;
}

std::string StoredText(Extended value) {
  bool found = false;
  return StringOnStack(value, found);
}

// The entry a string value on the stack indexes; 0 when the value is no
// index into the table.
int64_t StringEntryOf(Extended value) {
  value = op::StringOperandIndex(value);
  if (!(value >= 1 && value <= static_cast<Extended>(StringValueCount())) ||
      value != std::nearbyint(value))
    return 0;
  return static_cast<int64_t>(value);
}

// Automatic format with n significant digits, whatever a report left set.
std::string AutomaticText(Extended x, int32_t digits) {
  const int32_t saved = NumberFormat.AutoFormatDigits;
  NumberFormat.AutoFormatDigits = digits;
  std::string text = FormatValue(PackDisplayFormat(kStyleAutomatic, 0), x);
  NumberFormat.AutoFormatDigits = saved;
  return text;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// ---- ERROR and WARNING --------------------------------------------------------

// The text with its first "XXX" replaced by the value: XXX alone in
// automatic format with 3 digits, XXXF, XXXE or XXXA with an optional digit
// count, XXXS or XXX$ the text of the string the value indexes.
std::string ComposeUserText(std::string text, Extended value) {
  const std::string upper = UpperCase(text);
  const std::size_t at = upper.find("XXX");
  if (at == std::string::npos) return text;
  const std::size_t after = at + 3;
  const char letter = after < upper.size() ? upper[after] : '\0';
  std::size_t width = 3;
  std::string insert;
  if (letter == 'S' || letter == '$') {
    width = 4;
    insert = StoredText(value);
  } else if (letter == 'F' || letter == 'E' || letter == 'A') {
    width = 4;
    int32_t digits = 3;
    if (after + 1 < upper.size() && std::isdigit(static_cast<unsigned char>(upper[after + 1]))) {
      digits = upper[after + 1] - '0';
      width = 5;
    }
    if (letter == 'A')
      insert = AutomaticText(value, digits);
    else
      insert = FormatNumber(
          PackDisplayFormat(letter == 'F' ? kStyleFixed : kStyleExponential, digits), value);
  } else {
    insert = AutomaticText(value, 3);
  }
  text.replace(at, width, insert);
  return text;
}

// Stack: the kind (1 ERROR, above 1 WARNING), the text's string index (0 no
// text; -1 the value is itself the text's index) and the value. The value is
// the function's result, so a WARNING leaves its equation's residual intact.
void RunErrorWarning(TEvaluation& ev, int32_t) {
  if (ev.Complex && !ev.Balance()) return;
  if (!ev.Need(3)) return;
  const int32_t slot = ev.Depth - 2;
  const Extended kind = ev.Re[slot];
  const Extended value = ev.Re[ev.Depth];
  Extended textIndex = ev.Re[ev.Depth - 1];
  if (textIndex == -1) textIndex = value;

  Err.CalcErrorCode = kErrComposed;
  Err.CalcErrorText.clear();
  if (std::llround(textIndex) == 0) {
    std::string where;
    if (const TRoutineRecord* routine = Routine(ev.RoutineIndex))
      where = (routine->OutputCount > 0 ? "PROCEDURE " : "FUNCTION ") + routine->Name;
    else if (ev.Unit)
      where = ev.Unit->Name;
    SetError(kErrParameterOutOfRange, FormatNumber(PackDisplayFormat(kStyleExponential, 4), value),
             where);
    Err.CalcErrorText = GetMessageText(kErrParameterOutOfRange) + " ";
  } else {
    Err.CalcErrorText =
        CutToCharacters(ComposeUserText(StoredText(textIndex), value), kMessageLength);
  }
  if (kind > 1) {
    const uint8_t saved = Options.DisplayWarnings;
    Options.DisplayWarnings = 1;
    AddWarning(Err.CalcErrorText);
    Options.DisplayWarnings = saved;
    Err.CalcErrorText.clear();
    Err.CalcErrorCode = 0;
    Err.CalcErrorContext = 0;
  }
  ev.SetRealResult(slot, value);
}

// ---- IF statements of routine bodies ------------------------------------------

void RunBooleanOperator(TEvaluation& ev) {
  if (ev.Complex && !ev.Balance()) return;
  if (ev.Depth < 3) {
    ev.StopWith(kErrBooleanOperator, kHelpBooleanOperator);
    return;
  }
  const int32_t slot = ev.Depth - 2;
  Extended left = ev.Re[slot + 1], right = ev.Re[slot + 2];
  Extended result = ev.Re[slot];
  int32_t sub = SubCodeOf(ev.Re[slot]);
  if (sub > op::sub::kStringRelation && sub <= op::sub::kStringRelation + op::sub::kNotEqual) {
    sub -= op::sub::kStringRelation;
    left = CompareStringOperands(left, right);
    right = 0;
  }
  auto relativeDifference = [&] {
    const Extended sum = left + right;
    return std::fabs((right - left) / (sum == 0 ? 1 : sum));
  };
  switch (sub) {
    case op::sub::kLess:
      result = left < right;
      break;
    case op::sub::kGreater:
      result = left > right;
      break;
    case op::sub::kLessEqual:
      result = left <= right;
      break;
    case op::sub::kGreaterEqual:
      result = left >= right;
      break;
    case op::sub::kEqual:
      result = relativeDifference() < 1E-10L;
      break;
    case op::sub::kNotEqual:
      result = relativeDifference() > 1E-10L;
      break;
    case op::sub::kAnd:
    case op::sub::kOr: {
      const Extended a = std::round(left), b = std::round(right);
      if ((a != 0 && a != 1) || (b != 0 && b != 1)) {
        ev.StopWith(kErrAndOr, kHelpAndOr);
        return;
      }
      result = sub == op::sub::kAnd ? (a == 1 && b == 1) : (a == 1 || b == 1);
      break;
    }
    default:
      break;
  }
  ev.SetRealResult(slot, result);
}

// ---- Functions that share an opcode ---------------------------------------------
// The opcode's frame checks what its functions have in common and runs the
// evaluation of the row its sub-code names (the table at the end).

using TBuiltInRun = void (*)(TEvaluation& ev, int32_t opcode);
TBuiltInRun EvaluationOf(int32_t opcode, int32_t sub);

void RunSubCode(TEvaluation& ev, int32_t opcode, int32_t sub) {
  const TBuiltInRun run = EvaluationOf(opcode, sub);
  if (!run) {
    SetError(kErrSyntaxOperator);
    return;
  }
  run(ev, opcode);
}

// The name of a function in a message, "" for a sub-code no row has.
const char* NameOf(int32_t opcode, int32_t sub) {
  const TBuiltInFunctionRow* row = BuiltInRowOfCode(opcode, sub);
  return row ? row->Name : "";
}

// ---- Bessel functions ------------------------------------------------------------

void RunBessel(TEvaluation& ev, int32_t opcode) {
  if (RefuseComplex(ev, "Bessel functions are ")) return;
  if (!ev.Need(2)) return;
  RunSubCode(ev, opcode, SubCodeOf(ev.Re[ev.Depth - 1]));
}

template <Extended (*F)(Extended)>
void Bessel(TEvaluation& ev, int32_t) {
  ev.SetRealResult(ev.Depth - 1, F(ev.Re[ev.Depth]));
}

// Stack: the factor, the two units. With both units literal the compiler's
// factor is the result.
void RunConvert(TEvaluation& ev, int32_t) {
  if (ev.Complex && !ev.Balance()) return;
  if (!ev.Need(3)) return;
  const int32_t slot = ev.Depth - 2;
  if (op::IsStringConstantCode(ev.Re[slot + 1]) && op::IsStringConstantCode(ev.Re[slot + 2])) {
    ev.SetRealResult(slot, ev.Re[slot]);
    return;
  }
  // Units held by string variables are converted now. A warning pending
  // from earlier in the equation must not stop the conversion.
  bool found = false;
  const std::string from = StringOnStack(ev.Re[slot + 1], found);
  const std::string to = StringOnStack(ev.Re[slot + 2], found);
  const int32_t pendingWarning = Err.CalcErrorCode < 0 ? Err.CalcErrorCode : 0;
  if (pendingWarning) Err.CalcErrorCode = 0;
  Extended factor = 1;
  std::string factorText;
  ConvertUnits(from, to, factor, factorText);
  if (Err.CalcErrorCode == 0) Err.CalcErrorCode = pendingWarning;
  ev.SetRealResult(slot, factor);
}

// ---- Parts of complex numbers -------------------------------------------------------

void RunComplexFunction(TEvaluation& ev, int32_t opcode) {
  if (!Options.ComplexMode) {
    ev.StopWith(kErrComplexOptionOff, kHelpComplexFunctions);
    return;
  }
  if (ev.Complex && !ev.Balance()) return;
  if (!ev.Need(2)) return;
  RunSubCode(ev, opcode, SubCodeOf(ev.Re[ev.Depth - 1]));
}

// The argument's real and imaginary parts.
Extended RealPart(const TEvaluation& ev) { return ev.Re[ev.Depth]; }
Extended ImaginaryPart(const TEvaluation& ev) { return ev.Complex ? ev.Im[ev.Depth] : 0; }

// The argument's angle, in radians.
Extended ArgumentAngle(const TEvaluation& ev) {
  Extended r, theta;
  RectToPolar(r, theta, RealPart(ev), ImaginaryPart(ev));
  return theta;
}

void Real(TEvaluation& ev, int32_t) { ev.SetRealResult(ev.Depth - 1, RealPart(ev), 0); }
void Imag(TEvaluation& ev, int32_t) { ev.SetRealResult(ev.Depth - 1, 0, ImaginaryPart(ev)); }
void Magnitude(TEvaluation& ev, int32_t) {
  ev.SetRealResult(ev.Depth - 1, std::hypot(RealPart(ev), ImaginaryPart(ev)), 0);
}
void Angle(TEvaluation& ev, int32_t) {
  ev.SetRealResult(ev.Depth - 1, ArgumentAngle(ev) / UnitSystem.AngleFactor, 0);
}
void AngleDeg(TEvaluation& ev, int32_t) {
  ev.SetRealResult(ev.Depth - 1, ArgumentAngle(ev) * 180 / kPiShown, 0);
}
void AngleRad(TEvaluation& ev, int32_t) { ev.SetRealResult(ev.Depth - 1, ArgumentAngle(ev), 0); }
void Conj(TEvaluation& ev, int32_t) {
  ev.SetRealResult(ev.Depth - 1, RealPart(ev), -ImaginaryPart(ev));
}
void Cis(TEvaluation& ev, int32_t) {
  const Extended a = RealPart(ev);
  const Extended x = UnitSystem.Radians ? a : a * kDegreesToRadians;
  ev.SetRealResult(ev.Depth - 1, std::cos(x), std::sin(x));
}

void RunPolarToRect(TEvaluation& ev, int32_t) {
  if (!Options.ComplexMode) {
    ev.StopWith(kErrComplexOptionOff);
    return;
  }
  if (ev.Complex && !ev.Balance()) return;
  if (!ev.Need(3)) return;
  const int32_t slot = ev.Depth - 2;
  if (SubCodeOf(ev.Re[slot]) != op::sub::kPolar) {
    SetError(kErrSyntaxOperator);
    return;
  }
  Extended re, im;
  PolarToRect(re, im, ev.Re[slot + 1], ev.Re[slot + 2] * UnitSystem.AngleFactor);
  ev.SetRealResult(slot, re, im);
}

// IF(A, B, X, Y, Z): X when A < B, Y when A = B, Z when A > B. In complex
// mode the chosen value keeps its imaginary part.
void RunIf(TEvaluation& ev, int32_t opcode) {
  const bool strings = opcode == op::kIfStrings;
  if (ev.Complex && !ev.Balance()) return;
  if (!ev.Need(5)) return;
  const int32_t slot = ev.Depth - 4;
  Extended a = ev.Re[slot], b = ev.Re[slot + 1];
  if (strings) {
    a = CompareStringOperands(a, b);
    b = 0;
  }
  const int32_t chosen = a < b ? slot + 2 : a == b ? slot + 3 : slot + 4;
  ev.SetRealResult(slot, ev.Re[chosen], ev.Complex ? ev.Im[chosen] : 0);
}

// ---- One-argument mathematics ----------------------------------------------------
// Each takes a real or a complex argument and leaves its result in the
// argument's place.

// Log of x > 0; otherwise message 6 with -100 left in the slot.
bool Logarithm(TEvaluation& ev, Extended x, bool decimal) {
  if (x > 0) {
    ev.Re[ev.Depth] = decimal ? std::log10(x) : std::log(x);
    return true;
  }
  ev.Re[ev.Depth] = -100;
  ev.StopWith(kErrLogOfNonPositive, kHelpEvaluation);
  return false;
}

// Beyond 10000 the exponentials of the hyperbolic functions are out of range.
bool HyperbolicInRange(Extended x) {
  if (std::fabs(x) <= 10000) return true;
  SetError(kErrNumberTooLarge);
  return false;
}

// False when the evaluation stops before the function runs.
bool MathArgument(TEvaluation& ev) {
  if (!ev.Need(1)) return false;
  return !ev.Complex || ev.Balance();
}

// The complex argument in place, its parts kept.
struct TComplexArgument {
  explicit TComplexArgument(TEvaluation& ev)
      : re(ev.Re[ev.Depth]), im(ev.Im[ev.ImDepth]), a(re), b(im) {}
  // The real part of an angle is in the unit system's angle unit.
  Extended Angle() const { return UnitSystem.Radians ? a : a * kDegreesToRadians; }
  Extended& re;
  Extended& im;
  const Extended a, b;
};

void Exp(TEvaluation& ev, int32_t) {
  if (!MathArgument(ev)) return;
  if (!ev.Complex) {
    ev.Re[ev.Depth] = ExpChecked(ev.Re[ev.Depth]);
    return;
  }
  TComplexArgument z(ev);
  ComplexExp(z.a, z.b, z.re, z.im);
}

void ComplexLogarithm(TEvaluation& ev, bool decimal) {
  TComplexArgument z(ev);
  ComplexLn(z.a, z.b, z.re, z.im);
  if (Err.CalcErrorCode > 0) {
    Err.CalcErrorContext = kHelpEvaluation;
  } else if (decimal) {
    z.re /= kLn10;
    z.im /= kLn10;
  }
}

void Log10(TEvaluation& ev, int32_t) {
  if (!MathArgument(ev)) return;
  if (ev.Complex)
    ComplexLogarithm(ev, true);
  else
    Logarithm(ev, ev.Re[ev.Depth], true);
}

void Ln(TEvaluation& ev, int32_t) {
  if (!MathArgument(ev)) return;
  if (ev.Complex)
    ComplexLogarithm(ev, false);
  else
    Logarithm(ev, ev.Re[ev.Depth], false);
}

void Sin(TEvaluation& ev, int32_t) {
  if (!MathArgument(ev)) return;
  Evaluator.UnitDependentCall = true;
  if (!ev.Complex) {
    ev.Re[ev.Depth] = std::sin(ev.Re[ev.Depth] * UnitSystem.AngleFactor);
    return;
  }
  TComplexArgument z(ev);
  ComplexSin(z.Angle(), z.b, z.re, z.im);
}

void Cos(TEvaluation& ev, int32_t) {
  if (!MathArgument(ev)) return;
  Evaluator.UnitDependentCall = true;
  if (!ev.Complex) {
    ev.Re[ev.Depth] = std::cos(ev.Re[ev.Depth] * UnitSystem.AngleFactor);
    return;
  }
  TComplexArgument z(ev);
  ComplexCos(z.Angle(), z.b, z.re, z.im);
}

void Tan(TEvaluation& ev, int32_t) {
  if (!MathArgument(ev)) return;
  Evaluator.UnitDependentCall = true;
  if (!ev.Complex) {
    ev.Re[ev.Depth] = TanChecked(ev.Re[ev.Depth] * UnitSystem.AngleFactor);
    return;
  }
  TComplexArgument z(ev);
  Extended sr, si, cr, ci;
  ComplexSin(z.Angle(), z.b, sr, si);
  ComplexCos(z.Angle(), z.b, cr, ci);
  if (Err.CalcErrorCode <= 0) ComplexDivide(sr, si, cr, ci, z.re, z.im);
}

void Sqrt(TEvaluation& ev, int32_t) {
  if (!MathArgument(ev)) return;
  if (!ev.Complex) {
    const Extended x = ev.Re[ev.Depth];
    if (x < 0) {
      ev.StopWith(kErrSqrtOfNegative, kHelpEvaluation);
      return;
    }
    ev.Re[ev.Depth] = std::sqrt(x);
    return;
  }
  TComplexArgument z(ev);
  ComplexSqrt(z.a, z.b, z.re, z.im);
}

void Abs(TEvaluation& ev, int32_t) {
  if (!MathArgument(ev)) return;
  if (!ev.Complex) {
    ev.Re[ev.Depth] = std::fabs(ev.Re[ev.Depth]);
    return;
  }
  TComplexArgument z(ev);
  z.re = std::hypot(z.a, z.b);
  z.im = 0;
}

void RealArcSinCos(TEvaluation& ev, bool sine) {
  Evaluator.UnitDependentCall = true;
  const Extended x = ev.Re[ev.Depth];
  if (std::fabs(x) > 1) {
    SetError(kErrArcsinRange);
    return;
  }
  ev.Re[ev.Depth] = (sine ? ArcsinReal(x) : ArccosReal(x)) / UnitSystem.AngleFactor;
}

void ArcSin(TEvaluation& ev, int32_t) {
  if (!MathArgument(ev)) return;
  if (!ev.Complex) {
    RealArcSinCos(ev, true);
    return;
  }
  // -i ln(iz + sqrt(1 - z^2)), its real part in the angle unit.
  Evaluator.UnitDependentCall = true;
  TComplexArgument z(ev);
  Extended sr, si, lr, li;
  ComplexSqrt(1 - (z.a * z.a - z.b * z.b), -2 * z.a * z.b, sr, si);
  ComplexLn(sr - z.b, si + z.a, lr, li);
  z.re = li / UnitSystem.AngleFactor;
  z.im = -lr;
}

void ArcCos(TEvaluation& ev, int32_t) {
  if (!MathArgument(ev)) return;
  if (!ev.Complex)
    RealArcSinCos(ev, false);
  else
    RefuseComplex(ev, "ARCCOS is");
}

void ArcTan(TEvaluation& ev, int32_t) {
  if (!MathArgument(ev)) return;
  if (ev.Complex) {
    RefuseComplex(ev, "ARCTAN is");
    return;
  }
  Evaluator.UnitDependentCall = true;
  ev.Re[ev.Depth] = std::atan(ev.Re[ev.Depth]) / UnitSystem.AngleFactor;
}

enum class THyperbolic { kSinh, kCosh, kTanh };

template <THyperbolic Kind>
void Hyperbolic(TEvaluation& ev, int32_t) {
  if (!MathArgument(ev)) return;
  if (!ev.Complex) {
    Extended& slot = ev.Re[ev.Depth];
    const Extended x = slot;
    if (!HyperbolicInRange(x)) return;
    slot = Kind == THyperbolic::kSinh   ? std::sinh(x)
           : Kind == THyperbolic::kCosh ? std::cosh(x)
                                        : std::tanh(x);
    return;
  }
  TComplexArgument z(ev);
  if (!HyperbolicInRange(z.a)) return;
  const Extended sh = std::sinh(z.a), ch = std::cosh(z.a), cb = std::cos(z.b), sb = std::sin(z.b);
  const Extended shr = sh * cb, shi = ch * sb;  // sinh z
  const Extended chr = ch * cb, chi = sh * sb;  // cosh z
  if (Kind == THyperbolic::kSinh) {
    z.re = shr;
    z.im = shi;
  } else if (Kind == THyperbolic::kCosh) {
    z.re = chr;
    z.im = chi;
  } else {
    ComplexDivide(shr, shi, chr, chi, z.re, z.im);
  }
}

// ---- MIN, MAX, AVERAGE and the sum of a list ----------------------------------

// Stack: the kind, the values, their count.
void RunListFunction(TEvaluation& ev, int32_t opcode) {
  if (RefuseComplex(ev, "MIN and MAX are")) return;
  if (!ev.Need(2)) return;
  const Extended countValue = ev.Re[ev.Depth];
  if (!(countValue >= 1 && countValue <= kValueStackLimit) ||
      countValue != std::trunc(countValue) || ev.Depth < static_cast<int32_t>(countValue) + 2) {
    SetError(kErrSyntaxOperator);
    return;
  }
  const int32_t slot = ev.Depth - static_cast<int32_t>(countValue) - 1;
  const TBuiltInRun run = EvaluationOf(opcode, SubCodeOf(ev.Re[slot]));
  if (run)
    run(ev, opcode);
  else
    ev.SetRealResult(slot, ev.Re[slot]);
}

// The values of a list, lowest slot first, and the slot of its kind.
struct TListValues {
  explicit TListValues(const TEvaluation& ev)
      : Count(static_cast<int32_t>(ev.Re[ev.Depth])),
        Slot(ev.Depth - Count - 1),
        First(&ev.Re[Slot + 1]) {}
  const Extended* begin() const { return First; }
  const Extended* end() const { return First + Count; }
  int32_t Count;
  int32_t Slot;
  const Extended* First;
};

void Min(TEvaluation& ev, int32_t) {
  const TListValues list(ev);
  Extended low = kListStart;
  for (const Extended v : list)
    if (v < low) low = v;
  ev.SetRealResult(list.Slot, low);
}

void Max(TEvaluation& ev, int32_t) {
  const TListValues list(ev);
  Extended high = -kListStart;
  for (const Extended v : list)
    if (v > high) high = v;
  ev.SetRealResult(list.Slot, high);
}

Extended SumOf(const TListValues& list) {
  Extended sum = 0;
  for (const Extended v : list) sum += v;
  return sum;
}

void Average(TEvaluation& ev, int32_t) {
  const TListValues list(ev);
  ev.SetRealResult(list.Slot, SumOf(list) / list.Count);
}

void SumOfList(TEvaluation& ev, int32_t) {
  const TListValues list(ev);
  ev.SetRealResult(list.Slot, SumOf(list));
}

// ---- One-argument functions with a sub-code --------------------------------------
// Stack: the sub-code, the argument.

void RunOneArgumentFunction(TEvaluation& ev, int32_t opcode) {
  if (!ev.Need(2)) return;
  const int32_t sub = SubCodeOf(ev.Re[ev.Depth - 1]);
  if (RefuseComplex(ev, NameOf(opcode, sub))) return;
  RunSubCode(ev, opcode, sub);
}

template <Extended (*F)(Extended)>
void OneArgument(TEvaluation& ev, int32_t) {
  ev.SetRealResult(ev.Depth - 1, F(ev.Re[ev.Depth]));
}

Extended Round(Extended x) { return std::round(x); }
Extended Trunc(Extended x) { return std::trunc(x); }
Extended ArcSinh(Extended x) { return std::asinh(x); }
Extended Step(Extended x) { return x >= 0 ? 1 : 0; }
Extended StringOf(Extended x) { return StoreStringValue(AutomaticText(x, 4)); }

// acosh is real only from 1 up, atanh only inside -1 to 1.
template <bool Cosh>
void InverseHyperbolic(TEvaluation& ev, int32_t) {
  const int32_t slot = ev.Depth - 1;
  const Extended x = ev.Re[ev.Depth];
  if (Cosh ? !(x >= 1) : !(std::fabs(x) < 1)) {
    ev.Re[slot] = 1;
    ev.StopWith(kErrArccoshRange);
    return;
  }
  ev.SetRealResult(slot, Cosh ? std::acosh(x) : std::atanh(x));
}

// STRINGVAL: the string's text, blanks trimmed, read as a number.
void StringVal(TEvaluation& ev, int32_t slot, Extended x) {
  bool found = false;
  const std::string& text = StringOnStack(x, found);
  if (!found) {
    ev.StopWith(kErrStringValIndex);
    return;
  }
  const std::string_view trimmed = TrimBlanks(text);
  Extended value = 0;
  int32_t errorPos = 0;
  if (!trimmed.empty()) StrToFloatLocale(trimmed, value, errorPos);
  if (trimmed.empty() || errorPos != 0) {
    ev.StopWith(kErrStringValNumber);
    Err.MessageArgs[0] = CutToCharacters(text, kArgumentLength);
    return;
  }
  ev.SetRealResult(slot, value);
}

// UNCERTAINTY: while uncertainties are propagated, that of the variable the
// string names (or of the variable named by that string variable's text).
Extended UncertaintyOf(Extended x) {
  if (!Solver.UncertaintyRunning) return 0;
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return 0;
  bool found = false;
  std::string name = StringOnStack(x, found);
  int32_t index = FindVariableIndex(name);
  if (index > 0 && unit->Variable(index).IsString) {
    name = StoredText(unit->Variable(index).Value);
    index = FindVariableIndex(name);
  }
  if (Err.CalcErrorCode > 0) Err.CalcErrorCode = 0;
  if (index <= 0) return 0;
  const Extended u = unit->Variable(index).Uncertainty;
  return u == EmptyValue ? 0 : u;
}

void StringValOf(TEvaluation& ev, int32_t) { StringVal(ev, ev.Depth - 1, ev.Re[ev.Depth]); }

template <bool Lower>
void LetterCase(TEvaluation& ev, int32_t) {
  bool found = false;
  const std::string& text = StringOnStack(ev.Re[ev.Depth], found);
  ev.SetRealResult(ev.Depth - 1, StoreStringValue(Lower ? LowerCase(text) : UpperCase(text)));
}

void StringLen(TEvaluation& ev, int32_t) {
  bool found = false;
  const std::string& text = StringOnStack(ev.Re[ev.Depth], found);
  ev.SetRealResult(ev.Depth - 1, found ? static_cast<Extended>(TextCharacterCount(text)) : 0);
}

void NLookupRows(TEvaluation& ev, int32_t) {
  const Extended r = LookupRowCount(ev, ev.Re[ev.Depth]);
  if (ev.StopNow) return;
  ev.SetRealResult(ev.Depth - 1, r);
}

void Gamma(TEvaluation& ev, int32_t) {
  const int32_t slot = ev.Depth - 1;
  const Extended r = GammaFunction(ev.Re[ev.Depth]);
  if (Err.CalcErrorCode > 0) {
    ev.Re[slot] = 1;
    ev.StopNow = true;
    return;
  }
  ev.SetRealResult(slot, r);
}

// ---- UNITSYSTEM ---------------------------------------------------------------------

Extended UnitSystemMatches(int32_t code) {
  const TUnitSystem& u = UnitSystem;
  const bool si = !u.English;
  switch (code) {
    case 1:
      return si;
    case 2:
      return !si;
    case 3:
      return !u.Molar;
    case 4:
      return u.Molar;
    case 5:
      return !u.Radians;
    case 6:
      return u.Radians;
    case 7:
      return PressureUnit(u) == TPressureUnit::KPa;
    case 8:
      return PressureUnit(u) == TPressureUnit::Bar;
    case 9:
      return PressureUnit(u) == TPressureUnit::Psia;
    case 10:
      return PressureUnit(u) == TPressureUnit::Atm;
    case 11:
      return si && !u.AbsTemperature;
    case 12:
      return si && u.AbsTemperature;
    case 13:
      return !si && !u.AbsTemperature;
    case 14:
      return !si && u.AbsTemperature;
    default:
      return 0;
  }
}

void RunUnitSystem(TEvaluation& ev, int32_t) {
  if (ev.Complex && !ev.Balance()) return;
  if (!ev.Need(1)) return;
  ev.SetRealResult(ev.Depth, UnitSystemMatches(SubCodeOf(ev.Re[ev.Depth])));
}

// ---- Two- and three-argument functions with a sub-code ----------------------------
// Stack: the sub-code, the arguments.

Extended NextRandom() {
  // splitmix64: a full period over 64 bits and no allocation.
  uint64_t z = (Evaluator.RandomState += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<Extended>(z >> 11) * 0x1.0p-53L;
}

void RunTwoArgumentFunction(TEvaluation& ev, int32_t opcode) {
  if (!ev.Need(3)) return;
  const int32_t sub = SubCodeOf(ev.Re[ev.Depth - 2]);
  if (RefuseComplex(ev, NameOf(opcode, sub))) return;
  RunSubCode(ev, opcode, sub);
}

void Concat(TEvaluation& ev, int32_t) {
  const int32_t slot = ev.Depth - 2;
  bool found = false;
  std::string text = StringOnStack(ev.Re[slot + 1], found);
  text += StringOnStack(ev.Re[slot + 2], found);
  ev.SetRealResult(slot, StoreStringValue(std::move(text)));
}

void StringPos(TEvaluation& ev, int32_t) {
  const int32_t slot = ev.Depth - 2;
  bool found = false;
  const std::string& needle = StringOnStack(ev.Re[slot + 1], found);
  const std::string& haystack = StringOnStack(ev.Re[slot + 2], found);
  ev.SetRealResult(slot, static_cast<Extended>(TextPosition(haystack, needle)));
}

void Random(TEvaluation& ev, int32_t) {
  const int32_t slot = ev.Depth - 2;
  const Extended a = ev.Re[slot + 1], b = ev.Re[slot + 2];
  Extended r = kStoppedAtOnce;
  if (ev.RoutineIndex == 0)
    SetError(kErrRandomOutsideRoutine);
  else
    r = a + NextRandom() * (b - a);
  ev.SetRealResult(slot, r);
}

void Mod(TEvaluation& ev, int32_t) {
  const int32_t slot = ev.Depth - 2;
  const Extended a = ev.Re[slot + 1], b = ev.Re[slot + 2];
  if (b == 0) {
    SetError(kErrDivisionByZero);
    return;
  }
  // Exact, where A - trunc(A/B) B loses the remainder once A/B is large.
  ev.SetRealResult(slot, std::fmod(a, b));
}

// The position of a one-letter temperature scale in "CFKR", -1 for anything else.
int32_t TemperatureScale(Extended v) {
  bool found = false;
  const std::string_view text = TrimBlanks(StringOnStack(v, found));
  if (!found || text.size() != 1) return -1;
  const std::size_t at = std::string_view("CFKR").find(UpperChar(text[0]));
  return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

Extended ConvertTemperature(int32_t from, int32_t to, Extended t) {
  Extended kelvin = t;
  switch (from) {
    case 0:
      kelvin = t + 273.15L;
      break;
    case 1:
      kelvin = (t - 32) / 1.8L + 273.15L;
      break;
    case 3:
      kelvin = t / 1.8L;
      break;
    default:
      break;
  }
  switch (to) {
    case 0:
      return kelvin - 273.15L;
    case 1:
      return (kelvin - 273.15L) * 1.8L + 32;
    case 3:
      return 1.8L * kelvin;
    default:
      return kelvin;
  }
}

void RunThreeArgumentFunction(TEvaluation& ev, int32_t opcode) {
  if (!ev.Need(4)) return;
  const int32_t sub = SubCodeOf(ev.Re[ev.Depth - 3]);
  if (RefuseComplex(ev, NameOf(opcode, sub))) return;
  RunSubCode(ev, opcode, sub);
}

void Copy(TEvaluation& ev, int32_t) {
  const int32_t slot = ev.Depth - 3;
  const Extended b = ev.Re[slot + 2], c = ev.Re[slot + 3];
  bool found = false;
  const std::string& text = StringOnStack(ev.Re[slot + 1], found);
  const std::size_t characters = TextCharacterCount(text);
  const Extended size = static_cast<Extended>(characters);
  // Characters from the 1-based position b, at most c of them.
  const Extended first = std::round(b) < 1 ? 1 : std::round(b);
  const Extended count = std::round(c);
  std::string part;
  if (first <= size && count > 0) {
    const auto from = static_cast<std::size_t>(first) - 1;
    const auto n = count > size ? characters : static_cast<std::size_t>(count);
    const std::size_t begin = TextCharacterOffset(text, from);
    part = text.substr(begin, TextCharacterOffset(std::string_view(text).substr(begin), n));
  }
  ev.SetRealResult(slot, StoreStringValue(std::move(part)));
}

void ConvertTemp(TEvaluation& ev, int32_t) {
  const int32_t slot = ev.Depth - 3;
  const int32_t from = TemperatureScale(ev.Re[slot + 1]), to = TemperatureScale(ev.Re[slot + 2]);
  if (from < 0 || to < 0) {
    ev.StopWith(kErrConvertTempScale, kHelpConvertTemp);
    return;
  }
  ev.SetRealResult(slot, ConvertTemperature(from, to, ev.Re[slot + 3]));
}

// ---- The evaluation of each built-in function ---------------------------------------
// One entry per row of the function table, in its order: the routine that
// runs the function's opcode, or, for an opcode whose frame picks its
// function by sub-code, the function's own routine. A function that
// compiles to no call of its own has none. The checks below hold the
// entries to the rows when this file compiles.

void Lookups(TEvaluation& ev, int32_t opcode) { RunLookupOpcode(ev, opcode); }
void Integral(TEvaluation& ev, int32_t) { RunIntegral(ev); }
void IntegralValue(TEvaluation& ev, int32_t) { RunIntegralValue(ev); }
void TableValue(TEvaluation& ev, int32_t) { RunTableValue(ev); }
void ArrayElement(TEvaluation& ev, int32_t) { RunArrayElement(ev); }

// Whether an entry runs is said by how it was written, not by comparing its
// routine's address with null: the undefined-behaviour sanitizer makes such
// a comparison no constant expression, and the checks below must compile
// under it.
struct TBuiltInEvaluation {
  constexpr TBuiltInEvaluation(const char* name, TBuiltInRun run)
      : Name(name), Run(run), Runs(true) {}
  constexpr TBuiltInEvaluation(const char* name, std::nullptr_t)
      : Name(name), Run(nullptr), Runs(false) {}
  const char* Name;  // the row's
  TBuiltInRun Run;
  bool Runs;
};

constexpr TBuiltInEvaluation kEvaluations[] = {
    {"ABS", &Abs},
    {"ANGLE", &Angle},
    {"ANGLEDEG", &AngleDeg},
    {"ANGLERAD", &AngleRad},
    {"ARCCOS", &ArcCos},
    {"ARCCOSH", &InverseHyperbolic<true>},
    {"ARCSIN", &ArcSin},
    {"ARCSINH", &OneArgument<ArcSinh>},
    {"ARCTAN", &ArcTan},
    {"ARCTANH", &InverseHyperbolic<false>},
    {"ARRAYELMT", &ArrayElement},
    {"AVERAGE", &Average},
    {"BESSEL_I0", &Bessel<BesselI0>},
    {"BESSEL_I1", &Bessel<BesselI1>},
    {"BESSEL_J0", &Bessel<BesselJ0>},
    {"BESSEL_J1", &Bessel<BesselJ1>},
    {"BESSEL_K0", &Bessel<BesselK0>},
    {"BESSEL_K1", &Bessel<BesselK1>},
    {"BESSEL_Y0", &Bessel<BesselY0>},
    {"BESSEL_Y1", &Bessel<BesselY1>},
    {"CIS", &Cis},
    {"CONCAT$", &Concat},
    {"CONJ", &Conj},
    {"CONVERT", &RunConvert},
    {"CONVERTTEMP", &ConvertTemp},
    {"COPY$", &Copy},
    {"COS", &Cos},
    {"COSH", &Hyperbolic<THyperbolic::kCosh>},
    {"DATE$", nullptr},
    {"DIFFERENTIATE", &Lookups},
    {"Duplicate", nullptr},
    {"ERF", &OneArgument<ErfReal>},
    {"ERFC", &OneArgument<ErfcReal>},
    {"ERROR", &RunErrorWarning},
    {"EXP", &Exp},
    {"GAMMA_", &Gamma},
    {"IF", &RunIf},
    {"IMAG", &Imag},
    {"INTEGRAL", &Integral},
    {"INTEGRALVALUE", &IntegralValue},
    {"INTERPOLATE", &Lookups},
    {"INTERPOLATE1", &Lookups},
    {"INTERPOLATE2", &Lookups},
    {"INTERPOLATE2D", &Lookups},
    {"INTERPOLATE3", &Lookups},
    {"LN", &Ln},
    {"LOG10", &Log10},
    {"LOOKUP", &Lookups},
    {"LOOKUP$", &Lookups},
    {"LOOKUPCOL", &Lookups},
    {"LOOKUPROW", &Lookups},
    {"LOOKUP$ROW", &Lookups},
    {"LOOKUPCELLEMPTY", &Lookups},
    {"LOWERCASE$", &LetterCase<true>},
    {"MAGNITUDE", &Magnitude},
    {"MAX", &Max},
    {"MIN", &Min},
    {"MOD", &Mod},
    {"NLOOKUPROWS", &NLookupRows},
    {"PI", nullptr},
    {"POLARTORECT", &RunPolarToRect},
    {"PRODUCT", nullptr},
    {"RANDOM", &Random},
    {"REAL", &Real},
    {"ROUND", &OneArgument<Round>},
    {"SIN", &Sin},
    {"SINH", &Hyperbolic<THyperbolic::kSinh>},
    {"SQRT", &Sqrt},
    {"STEP", &OneArgument<Step>},
    {"STRINGLEN", &StringLen},
    {"STRINGPOS", &StringPos},
    {"STRINGVAL", &StringValOf},
    {"STRING$", &OneArgument<StringOf>},
    {"SUM", &SumOfList},
    {"TABLENAME$", nullptr},
    {"TABLERUN#", nullptr},
    {"TABLEVALUE", &TableValue},
    {"TAN", &Tan},
    {"TANH", &Hyperbolic<THyperbolic::kTanh>},
    {"TIME$", nullptr},
    {"TRUNC", &OneArgument<Trunc>},
    {"UNCERTAINTY", &OneArgument<UncertaintyOf>},
    {"UNITSYSTEM", &RunUnitSystem},
    {"UPPERCASE$", &LetterCase<false>},
    {"WARNING", &RunErrorWarning},
};

// The frame of an opcode whose functions the sub-code tells apart.
constexpr TBuiltInRun FrameOf(int32_t opcode) {
  switch (opcode) {
    case op::kBessel:
      return &RunBessel;
    case op::kComplexFunction:
      return &RunComplexFunction;
    case op::kListFunction:
      return &RunListFunction;
    case op::kOneArgument:
      return &RunOneArgumentFunction;
    case op::kTwoArguments:
      return &RunTwoArgumentFunction;
    case op::kThreeArguments:
      return &RunThreeArgumentFunction;
    default:
      return nullptr;
  }
}

constexpr bool HasFrame(int32_t opcode) {
  switch (opcode) {
    case op::kBessel:
    case op::kComplexFunction:
    case op::kListFunction:
    case op::kOneArgument:
    case op::kTwoArguments:
    case op::kThreeArguments:
      return true;
    default:
      return false;
  }
}

// The codes a row's evaluation answers: its opcode, unless that is only a
// marker (SUM's and PRODUCT's), and the opcode of its second form.
constexpr bool RunsAt(const TBuiltInFunctionRow& row, int32_t opcode) {
  return opcode >= op::kErrorWarning && (row.Opcode == opcode || row.SecondOpcode == opcode);
}

constexpr bool EvaluationsMatchRows() {
  if (std::size(kEvaluations) != static_cast<std::size_t>(kBuiltInFunctionCount)) return false;
  for (int32_t i = 0; i < kBuiltInFunctionCount; ++i) {
    const TBuiltInFunctionRow& row = kBuiltInFunctionRows[i];
    if (std::string_view(kEvaluations[i].Name) != row.Name) return false;
    const bool runs = row.Opcode >= op::kErrorWarning || row.SecondOpcode >= op::kErrorWarning;
    if (runs != kEvaluations[i].Runs) return false;
  }
  return true;
}
static_assert(EvaluationsMatchRows(),
              "every row of the function table needs its evaluation here, in the table's order");

// Where no frame tells the functions of an opcode apart, they share its routine.
constexpr bool OneRoutinePerOpcode() {
  for (int32_t opcode = op::kErrorWarning; opcode < 256; ++opcode) {
    if (HasFrame(opcode)) continue;
    int32_t shared = -1;
    for (int32_t i = 0; i < kBuiltInFunctionCount; ++i) {
      if (!RunsAt(kBuiltInFunctionRows[i], opcode)) continue;
      if (shared >= 0 && kEvaluations[i].Run != kEvaluations[shared].Run) return false;
      shared = i;
    }
  }
  return true;
}
static_assert(OneRoutinePerOpcode(), "functions of one opcode without a frame run one routine");

constexpr int32_t kSubCodes = op::sub::kWarning + 1;

// The routines by opcode (a frame, or the routine its functions share) and
// by opcode and sub-code (a function's own).
constexpr auto kRunByOpcode = [] {
  std::array<TBuiltInRun, 256> runs{};
  for (int32_t i = kBuiltInFunctionCount - 1; i >= 0; --i)
    for (const int32_t opcode :
         {kBuiltInFunctionRows[i].Opcode, kBuiltInFunctionRows[i].SecondOpcode})
      if (RunsAt(kBuiltInFunctionRows[i], opcode))
        runs[opcode] = HasFrame(opcode) ? FrameOf(opcode) : kEvaluations[i].Run;
  return runs;
}();

constexpr auto kRunByCode = [] {
  std::array<TBuiltInRun, 256 * kSubCodes> runs{};
  for (int32_t i = kBuiltInFunctionCount - 1; i >= 0; --i) {
    const TBuiltInFunctionRow& row = kBuiltInFunctionRows[i];
    if (RunsAt(row, row.Opcode)) runs[row.Opcode * kSubCodes + row.SubCode] = kEvaluations[i].Run;
    if (RunsAt(row, row.SecondOpcode))
      runs[row.SecondOpcode * kSubCodes + row.SecondSubCode] = kEvaluations[i].Run;
  }
  return runs;
}();

TBuiltInRun EvaluationOf(int32_t opcode, int32_t sub) {
  if (opcode < 0 || opcode > 255 || sub < 0 || sub >= kSubCodes) return nullptr;
  return kRunByCode[opcode * kSubCodes + sub];
}

}  // namespace

int32_t CompareStringOperands(Extended a, Extended b) {
  const int64_t x = StringEntryOf(a), y = StringEntryOf(b);
  if (x > 0 && y > 0) return CompareStringValues(x, y);
  if (x > 0) a = static_cast<Extended>(StringCaseClass(x));
  if (y > 0) b = static_cast<Extended>(StringCaseClass(y));
  return a < b ? -1 : a == b ? 0 : 1;
}

int32_t StringIndexOf(Extended value) {
  value = std::round(op::StringOperandIndex(value));
  if (!(value > INT32_MIN)) return INT32_MIN;
  if (!(value < INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(value);
}

const std::string& StringOnStack(Extended value, bool& found) {
  value = op::StringOperandIndex(value);
  const auto& entries = StringValueTable.Entries;
  found = value >= 0.5L && value < static_cast<Extended>(entries.size()) + 0.5L;
  if (!found) return kUnknownText;
  return entries[static_cast<std::size_t>(std::llround(value)) - 1];
}

void RunFunctionOpcode(TEvaluation& ev, int32_t opcode) {
  // Property calls go to the equation's substance objects.
  if (op::IsPropertyOpcode(opcode)) {
    RunPropertyOpcode(ev, opcode);
    return;
  }
  if (static_cast<uint32_t>(opcode) < kRunByOpcode.size()) {
    if (const TBuiltInRun run = kRunByOpcode[static_cast<std::size_t>(opcode)]) {
      run(ev, opcode);
      return;
    }
  }
  switch (opcode) {
    case op::kIfRelation:
      RunBooleanOperator(ev);
      break;
    case op::kUserFunction:
      RunUserRoutineCall(ev);
      break;
    case op::kCallSubprogram:
      RunSubprogramCall(ev);
      break;
    case op::kCallExternalProcedure:
      RunExternalProcedure(ev);
      break;
    case op::kExternalFunction:
      RunExternalFunction(ev);
      break;
    default:
      // The SUM and PRODUCT marks and the unused codes do nothing.
      break;
  }
}

}  // namespace kyv
