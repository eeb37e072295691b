// The function opcodes of the interpreter: each takes its arguments from the
// top of the stacks (a sub-code, where there is one, lies below them) and
// leaves its result in the lowest slot it used.

#include <cctype>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/options.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/unit_system.h"
#include "model/opcodes.h"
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

// The names message 261 gives the functions that refuse complex numbers,
// by sub-code.
constexpr const char* kOneArgumentNames[] = {
    "",    "ROUND", "TRUNC", "ARCCOSH",    "ARCSINH",    "ARCTANH",   "STRINGVAL",   "STRING$",
    "ERF", "ERFC",  "STEP",  "LOWERCASE$", "UPPERCASE$", "STRINGLEN", "NLOOKUPROWS", "UNCERTAINTY",
    "GAMMA_"};
constexpr const char* kTwoArgumentNames[] = {"",       "CONCAT$", "STRINGPOS", "INTEGRALVALUE",
                                             "RANDOM", "MOD"};

int32_t SubCodeOf(Extended v) {
  return (v >= 0 && v < 1000) ? static_cast<int32_t>(std::lround(v)) : -1;
}

template <std::size_t N>
const char* NameBySubCode(const char* const (&names)[N], int32_t sub) {
  return (sub >= 1 && static_cast<std::size_t>(sub) < N) ? names[sub] : "";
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
void RunErrorWarning(TEvaluation& ev) {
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
        CutText(ComposeUserText(StoredText(textIndex), value), kMessageLength);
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

// ---- Bessel functions, complex parts, IF ---------------------------------------

void RunBessel(TEvaluation& ev) {
  if (RefuseComplex(ev, "Bessel functions are ")) return;
  if (!ev.Need(2)) return;
  const Extended x = ev.Re[ev.Depth];
  Extended r;
  switch (SubCodeOf(ev.Re[ev.Depth - 1])) {
    case op::sub::kBesselI0:
      r = BesselI0(x);
      break;
    case op::sub::kBesselI1:
      r = BesselI1(x);
      break;
    case op::sub::kBesselJ0:
      r = BesselJ0(x);
      break;
    case op::sub::kBesselJ1:
      r = BesselJ1(x);
      break;
    case op::sub::kBesselK0:
      r = BesselK0(x);
      break;
    case op::sub::kBesselK1:
      r = BesselK1(x);
      break;
    case op::sub::kBesselY0:
      r = BesselY0(x);
      break;
    case op::sub::kBesselY1:
      r = BesselY1(x);
      break;
    default:
      SetError(kErrSyntaxOperator);
      return;
  }
  ev.SetRealResult(ev.Depth - 1, r);
}

// Stack: the factor, the two units. With both units literal the compiler's
// factor is the result.
void RunConvert(TEvaluation& ev) {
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

void RunComplexFunction(TEvaluation& ev) {
  if (!Options.ComplexMode) {
    ev.StopWith(kErrComplexOptionOff, kHelpComplexFunctions);
    return;
  }
  if (ev.Complex && !ev.Balance()) return;
  if (!ev.Need(2)) return;
  const int32_t slot = ev.Depth - 1;
  const Extended a = ev.Re[ev.Depth];
  const Extended b = ev.Complex ? ev.Im[ev.Depth] : 0;
  Extended re = 0, im = 0, r, theta;
  switch (SubCodeOf(ev.Re[slot])) {
    case op::sub::kReal:
      re = a;
      break;
    case op::sub::kImag:
      im = b;
      break;
    case op::sub::kMagnitude:
      re = std::hypot(a, b);
      break;
    case op::sub::kAngle:
      RectToPolar(r, theta, a, b);
      re = theta / UnitSystem.AngleFactor;
      break;
    case op::sub::kAngleDeg:
      RectToPolar(r, theta, a, b);
      re = theta * 180 / kPiShown;
      break;
    case op::sub::kAngleRad:
      RectToPolar(r, theta, a, b);
      re = theta;
      break;
    case op::sub::kConj:
      re = a;
      im = -b;
      break;
    case op::sub::kCis: {
      const Extended x = UnitSystem.Radians ? a : a * kDegreesToRadians;
      re = std::cos(x);
      im = std::sin(x);
      break;
    }
    default:
      SetError(kErrSyntaxOperator);
      return;
  }
  ev.SetRealResult(slot, re, im);
}

void RunPolarToRect(TEvaluation& ev) {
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
void RunIf(TEvaluation& ev, bool strings) {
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

void RunRealMath(TEvaluation& ev, int32_t opcode) {
  Extended& slot = ev.Re[ev.Depth];
  const Extended x = slot;
  const Extended angle = UnitSystem.AngleFactor;
  switch (opcode) {
    case op::kExp:
      slot = ExpChecked(x);
      break;
    case op::kLog10:
      Logarithm(ev, x, true);
      break;
    case op::kLn:
      Logarithm(ev, x, false);
      break;
    case op::kSin:
      Evaluator.UnitDependentCall = true;
      slot = std::sin(x * angle);
      break;
    case op::kCos:
      Evaluator.UnitDependentCall = true;
      slot = std::cos(x * angle);
      break;
    case op::kTan:
      Evaluator.UnitDependentCall = true;
      slot = TanChecked(x * angle);
      break;
    case op::kSqrt:
      if (x < 0) {
        ev.StopWith(kErrSqrtOfNegative, kHelpEvaluation);
        return;
      }
      slot = std::sqrt(x);
      break;
    case op::kAbs:
      slot = std::fabs(x);
      break;
    case op::kArcSin:
    case op::kArcCos:
      Evaluator.UnitDependentCall = true;
      if (std::fabs(x) > 1) {
        SetError(kErrArcsinRange);
        return;
      }
      slot = (opcode == op::kArcSin ? ArcsinReal(x) : ArccosReal(x)) / angle;
      break;
    case op::kArcTan:
      Evaluator.UnitDependentCall = true;
      slot = std::atan(x) / angle;
      break;
    case op::kSinh:
      if (HyperbolicInRange(x)) slot = std::sinh(x);
      break;
    case op::kCosh:
      if (HyperbolicInRange(x)) slot = std::cosh(x);
      break;
    case op::kTanh:
      if (HyperbolicInRange(x)) slot = std::tanh(x);
      break;
  }
}

void RunComplexMath(TEvaluation& ev, int32_t opcode) {
  if (!ev.Balance()) return;
  Extended& re = ev.Re[ev.Depth];
  Extended& im = ev.Im[ev.ImDepth];
  const Extended a = re, b = im;
  // The real part of an angle is in the unit system's angle unit.
  const Extended angleA = UnitSystem.Radians ? a : a * kDegreesToRadians;
  switch (opcode) {
    case op::kExp:
      ComplexExp(a, b, re, im);
      break;
    case op::kLog10:
    case op::kLn:
      ComplexLn(a, b, re, im);
      if (Err.CalcErrorCode > 0) {
        Err.CalcErrorContext = kHelpEvaluation;
      } else if (opcode == op::kLog10) {
        re /= kLn10;
        im /= kLn10;
      }
      break;
    case op::kSin:
      Evaluator.UnitDependentCall = true;
      ComplexSin(angleA, b, re, im);
      break;
    case op::kCos:
      Evaluator.UnitDependentCall = true;
      ComplexCos(angleA, b, re, im);
      break;
    case op::kTan: {
      Evaluator.UnitDependentCall = true;
      Extended sr, si, cr, ci;
      ComplexSin(angleA, b, sr, si);
      ComplexCos(angleA, b, cr, ci);
      if (Err.CalcErrorCode <= 0) ComplexDivide(sr, si, cr, ci, re, im);
      break;
    }
    case op::kSqrt:
      ComplexSqrt(a, b, re, im);
      break;
    case op::kAbs:
      re = std::hypot(a, b);
      im = 0;
      break;
    case op::kArcSin: {
      // -i ln(iz + sqrt(1 - z^2)), its real part in the angle unit.
      Evaluator.UnitDependentCall = true;
      Extended sr, si, lr, li;
      ComplexSqrt(1 - (a * a - b * b), -2 * a * b, sr, si);
      ComplexLn(sr - b, si + a, lr, li);
      re = li / UnitSystem.AngleFactor;
      im = -lr;
      break;
    }
    case op::kArcCos:
      RefuseComplex(ev, "ARCCOS is");
      break;
    case op::kArcTan:
      RefuseComplex(ev, "ARCTAN is");
      break;
    case op::kSinh:
    case op::kCosh:
    case op::kTanh: {
      if (!HyperbolicInRange(a)) break;
      const Extended sh = std::sinh(a), ch = std::cosh(a), cb = std::cos(b), sb = std::sin(b);
      const Extended shr = sh * cb, shi = ch * sb;  // sinh z
      const Extended chr = ch * cb, chi = sh * sb;  // cosh z
      if (opcode == op::kSinh) {
        re = shr;
        im = shi;
      } else if (opcode == op::kCosh) {
        re = chr;
        im = chi;
      } else {
        ComplexDivide(shr, shi, chr, chi, re, im);
      }
      break;
    }
  }
}

void RunOneArgumentMath(TEvaluation& ev, int32_t opcode) {
  if (!ev.Need(1)) return;
  if (ev.Complex)
    RunComplexMath(ev, opcode);
  else
    RunRealMath(ev, opcode);
}

// ---- MIN, MAX, AVERAGE and the sum of a list ----------------------------------

// Stack: the kind, the values, their count.
void RunListFunction(TEvaluation& ev) {
  if (RefuseComplex(ev, "MIN and MAX are")) return;
  if (!ev.Need(2)) return;
  const Extended countValue = ev.Re[ev.Depth];
  if (!(countValue >= 1 && countValue <= kValueStackLimit) ||
      countValue != std::trunc(countValue) || ev.Depth < static_cast<int32_t>(countValue) + 2) {
    SetError(kErrSyntaxOperator);
    return;
  }
  const int32_t n = static_cast<int32_t>(countValue);
  const int32_t slot = ev.Depth - n - 1;
  const int32_t kind = SubCodeOf(ev.Re[slot]);
  Extended low = kListStart, high = -kListStart, sum = 0;
  for (int32_t i = slot + 1; i <= slot + n; ++i) {
    const Extended v = ev.Re[i];
    if (v < low) low = v;
    if (v > high) high = v;
    sum += v;
  }
  Extended result = ev.Re[slot];
  switch (kind) {
    case op::sub::kMin:
      result = low;
      break;
    case op::sub::kMax:
      result = high;
      break;
    case op::sub::kAverage:
      result = sum / n;
      break;
    case op::sub::kSumRange:
      result = sum;
      break;
    default:
      break;
  }
  ev.SetRealResult(slot, result);
}

// ---- One-argument functions with a sub-code --------------------------------------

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
    Err.MessageArgs[0] = CutText(text, kArgumentLength);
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

void RunOneArgumentFunction(TEvaluation& ev) {
  if (!ev.Need(2)) return;
  const int32_t slot = ev.Depth - 1;
  const int32_t sub = SubCodeOf(ev.Re[slot]);
  if (RefuseComplex(ev, NameBySubCode(kOneArgumentNames, sub))) return;
  const Extended x = ev.Re[ev.Depth];
  Extended r = 0;
  switch (sub) {
    case op::sub::kRound:
      r = std::round(x);
      break;
    case op::sub::kTrunc:
      r = std::trunc(x);
      break;
    case op::sub::kArcCosh:
      // acosh is real only from 1 up.
      if (!(x >= 1)) {
        ev.Re[slot] = 1;
        ev.StopWith(kErrArccoshRange);
        return;
      }
      r = std::acosh(x);
      break;
    case op::sub::kArcSinh:
      r = std::asinh(x);
      break;
    case op::sub::kArcTanh:
      if (!(std::fabs(x) < 1)) {
        ev.Re[slot] = 1;
        ev.StopWith(kErrArccoshRange);
        return;
      }
      r = std::atanh(x);
      break;
    case op::sub::kStringVal:
      StringVal(ev, slot, x);
      return;
    case op::sub::kStringOf:
      r = StoreStringValue(AutomaticText(x, 4));
      break;
    case op::sub::kErf:
      r = ErfReal(x);
      break;
    case op::sub::kErfc:
      r = ErfcReal(x);
      break;
    case op::sub::kStep:
      r = x >= 0 ? 1 : 0;
      break;
    case op::sub::kLowerCase:
    case op::sub::kUpperCase: {
      bool found = false;
      const std::string& text = StringOnStack(x, found);
      r = StoreStringValue(sub == op::sub::kLowerCase ? LowerCase(text) : UpperCase(text));
      break;
    }
    case op::sub::kStringLen: {
      bool found = false;
      const std::string& text = StringOnStack(x, found);
      r = found ? static_cast<Extended>(text.size()) : 0;
      break;
    }
    case op::sub::kNLookupRows:
      r = LookupRowCount(ev, x);
      if (ev.StopNow) return;
      break;
    case op::sub::kUncertainty:
      r = UncertaintyOf(x);
      break;
    case op::sub::kGamma:
      r = GammaFunction(x);
      if (Err.CalcErrorCode > 0) {
        ev.Re[slot] = 1;
        ev.StopNow = true;
        return;
      }
      break;
    default:
      SetError(kErrSyntaxOperator);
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

void RunUnitSystem(TEvaluation& ev) {
  if (ev.Complex && !ev.Balance()) return;
  if (!ev.Need(1)) return;
  ev.SetRealResult(ev.Depth, UnitSystemMatches(SubCodeOf(ev.Re[ev.Depth])));
}

// ---- Two- and three-argument functions with a sub-code ----------------------------

Extended NextRandom() {
  // splitmix64: a full period over 64 bits and no allocation.
  uint64_t z = (Evaluator.RandomState += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<Extended>(z >> 11) * 0x1.0p-53L;
}

void RunTwoArgumentFunction(TEvaluation& ev) {
  if (!ev.Need(3)) return;
  const int32_t slot = ev.Depth - 2;
  const int32_t sub = SubCodeOf(ev.Re[slot]);
  if (RefuseComplex(ev, NameBySubCode(kTwoArgumentNames, sub))) return;
  const Extended a = ev.Re[slot + 1], b = ev.Re[slot + 2];
  Extended r = 0;
  switch (sub) {
    case op::sub::kConcat: {
      bool found = false;
      std::string text = StringOnStack(a, found);
      text += StringOnStack(b, found);
      r = StoreStringValue(std::move(text));
      break;
    }
    case op::sub::kStringPos: {
      bool found = false;
      const std::string& needle = StringOnStack(a, found);
      const std::string& haystack = StringOnStack(b, found);
      const std::size_t at = haystack.find(needle);
      r = at == std::string::npos ? 0 : static_cast<Extended>(at + 1);
      break;
    }
    case op::sub::kIntegralValue:
      RunIntegralValue(ev);
      return;
    case op::sub::kRandom:
      if (ev.RoutineIndex == 0) {
        SetError(kErrRandomOutsideRoutine);
        r = kStoppedAtOnce;
        break;
      }
      r = a + NextRandom() * (b - a);
      break;
    case op::sub::kMod:
      if (b == 0) {
        SetError(kErrDivisionByZero);
        return;
      }
      // Exact, where A - trunc(A/B) B loses the remainder once A/B is large.
      r = std::fmod(a, b);
      break;
    default:
      SetError(kErrSyntaxOperator);
      return;
  }
  ev.SetRealResult(slot, r);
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

void RunThreeArgumentFunction(TEvaluation& ev) {
  if (!ev.Need(4)) return;
  const int32_t slot = ev.Depth - 3;
  const int32_t sub = SubCodeOf(ev.Re[slot]);
  if (RefuseComplex(ev, sub == op::sub::kCopy ? "COPY$" : "CONVERTTEMP")) return;
  const Extended a = ev.Re[slot + 1], b = ev.Re[slot + 2], c = ev.Re[slot + 3];
  Extended r = 0;
  switch (sub) {
    case op::sub::kCopy: {
      bool found = false;
      const std::string& text = StringOnStack(a, found);
      const Extended size = static_cast<Extended>(text.size());
      // Characters from the 1-based position b, at most c of them.
      const Extended first = std::round(b) < 1 ? 1 : std::round(b);
      const Extended count = std::round(c);
      std::string part;
      if (first <= size && count > 0) {
        const auto from = static_cast<std::size_t>(first) - 1;
        const auto n = count > size ? text.size() : static_cast<std::size_t>(count);
        part = text.substr(from, n);
      }
      r = StoreStringValue(std::move(part));
      break;
    }
    case op::sub::kConvertTemp: {
      const int32_t from = TemperatureScale(a), to = TemperatureScale(b);
      if (from < 0 || to < 0) {
        ev.StopWith(kErrConvertTempScale, kHelpConvertTemp);
        return;
      }
      r = ConvertTemperature(from, to, c);
      break;
    }
    default:
      SetError(kErrSyntaxOperator);
      return;
  }
  ev.SetRealResult(slot, r);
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
  switch (opcode) {
    case op::kErrorWarning:
      RunErrorWarning(ev);
      break;
    case op::kIfRelation:
      RunBooleanOperator(ev);
      break;
    case op::kBessel:
      RunBessel(ev);
      break;
    case op::kConvert:
      RunConvert(ev);
      break;
    case op::kComplexFunction:
      RunComplexFunction(ev);
      break;
    case op::kPolarToRect:
      RunPolarToRect(ev);
      break;
    case op::kIf:
    case op::kIfStrings:
      RunIf(ev, opcode == op::kIfStrings);
      break;
    case op::kExp:
    case op::kLog10:
    case op::kLn:
    case op::kSin:
    case op::kCos:
    case op::kTan:
    case op::kSqrt:
    case op::kAbs:
    case op::kArcSin:
    case op::kArcCos:
    case op::kArcTan:
    case op::kSinh:
    case op::kCosh:
    case op::kTanh:
      RunOneArgumentMath(ev, opcode);
      break;
    case op::kListFunction:
      RunListFunction(ev);
      break;
    case op::kOneArgument:
      RunOneArgumentFunction(ev);
      break;
    case op::kUnitSystem:
      RunUnitSystem(ev);
      break;
    case op::kTwoArguments:
      RunTwoArgumentFunction(ev);
      break;
    case op::kThreeArguments:
      RunThreeArgumentFunction(ev);
      break;
    case op::kIntegral:
      RunIntegral(ev);
      break;
    case op::kTableValue:
      RunTableValue(ev);
      break;

    case op::kUserFunction:
      RunUserRoutineCall(ev);
      break;
    case op::kCallSubprogram:
      RunSubprogramCall(ev);
      break;
    case op::kArrayElement:
      RunArrayElement(ev);
      break;
    // Lookup tables, lookup files and two-dimensional interpolation.
    case op::kInterpolate:
    case op::kInterpolate2D:
    case op::kLookup:
    case op::kLookupCol:
    case op::kLookupRow:
      RunLookupOpcode(ev, opcode);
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
