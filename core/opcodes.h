// The postfix code of a compiled equation. The compiler writes these codes;
// the evaluator, the units check and the equation typesetter read them, and
// the built-in function table (core/builtin_functions.h) names them, so the
// numbers are fixed. They sit in core so that the table may name them.
//
// The code of left = right is the postfix form of (left)=(right) and leaves
// left minus right on the stack. There is no end code: the code count bounds
// it. Operand codes are negative, and some are followed by an index word.
// A function code follows its arguments; where the function has a sub-code
// the sub-code is its first argument, a numeric constant; code 4 stands after
// every argument but the first.
#pragma once

#include <cstdint>

namespace kyv::op {

// ---- Operands -----------------------------------------------------------
inline constexpr int32_t kConstant = -1;        // the next value of the numeric pool
inline constexpr int32_t kVariable = -2;        // + variable index of the program unit
inline constexpr int32_t kLocal = -3;           // + local number; negative: a main-program variable
inline constexpr int32_t kLabel = -4;           // + label number (the only code of a GOTO)
inline constexpr int32_t kStringConstant = -5;  // the next index of the string pool
inline constexpr int32_t kTableRun = -6;        // TABLERUN#
inline constexpr int32_t kNamedConstant = -7;   // + 0-based index into the constant list
inline constexpr int32_t kTableName = -8;       // TABLENAME$
inline constexpr int32_t kImaginaryUnit = -10;
inline constexpr int32_t kImaginaryPart = -12;  // + variable index of the _i variable
inline constexpr int32_t kDegreesSuffix = -13;
inline constexpr int32_t kRadiansSuffix = -14;
inline constexpr int32_t kCallEnd = -21;           // evaluation of a MODULE CALL stops here
inline constexpr int32_t kCallArgumentsEnd = -22;  // end of the CALL's arguments kept for display

// Operands whose next code word is an index, not a code.
inline constexpr bool HasIndexWord(int32_t code) {
  return code == kVariable || code == kLocal || code == kLabel || code == kNamedConstant ||
         code == kImaginaryPart;
}

// ---- Operators: positions in the operator characters ----------------------
// Only kListSeparator to kPower reach the code.
inline constexpr int32_t kEndMark = 1;
inline constexpr int32_t kCloseParenthesis = 2;
inline constexpr int32_t kOpenParenthesis = 3;
inline constexpr int32_t kListSeparator = 4;
inline constexpr int32_t kPlus = 5;
inline constexpr int32_t kMinus = 6;
inline constexpr int32_t kEquals = 7;
inline constexpr int32_t kTimes = 8;
inline constexpr int32_t kDivide = 9;
inline constexpr int32_t kUnaryMinus = 10;
inline constexpr int32_t kPower = 11;
inline constexpr int32_t kColon = 12;

// ---- In the function table only, never in code ---------------------------
// The opcodes of built-in names that compile to no function code: a
// constant or a rewriting (PI, DATE$, TIME$, Duplicate), and an operand
// (TABLERUN#, TABLENAME$).
inline constexpr int32_t kNoCall = 0;
inline constexpr int32_t kOperandName = 32;

// ---- Markers ------------------------------------------------------------
inline constexpr int32_t kNextTextPiece = 194;  // in rewritten text only, never in code
inline constexpr int32_t kSumStart = 195;
inline constexpr int32_t kProductStart = 196;
inline constexpr int32_t kSumProductEnd = 197;  // written twice

// ---- Functions ----------------------------------------------------------
inline constexpr int32_t kErrorWarning = 198;
inline constexpr int32_t kIfRelation = 199;
inline constexpr int32_t kBessel = 200;
inline constexpr int32_t kConvert = 201;
inline constexpr int32_t kComplexFunction = 202;
inline constexpr int32_t kPolarToRect = 203;
inline constexpr int32_t kIf = 204;
inline constexpr int32_t kIfStrings = 205;  // IF whose first two arguments are strings
inline constexpr int32_t kUserFunction = 208;
inline constexpr int32_t kTemperature = 209;
inline constexpr int32_t kPressure = 210;
inline constexpr int32_t kEnthalpy = 211;
inline constexpr int32_t kIntEnergy = 212;
inline constexpr int32_t kEntropy = 213;
inline constexpr int32_t kVolume = 214;
inline constexpr int32_t kQuality = 215;
inline constexpr int32_t kTransportProperty = 216;
inline constexpr int32_t kSubstanceConstant = 217;
inline constexpr int32_t kWetBulb = 219;
inline constexpr int32_t kDewPoint = 220;
inline constexpr int32_t kHumRat = 221;
inline constexpr int32_t kRelHum = 222;
inline constexpr int32_t kDensity = 223;
inline constexpr int32_t kExp = 225;
// The property calls answered by the equation's substance object.
constexpr bool IsPropertyOpcode(int32_t code) {
  return (code >= kTemperature && code <= kSubstanceConstant) ||
         (code >= kWetBulb && code <= kDensity);
}
inline constexpr int32_t kLog10 = 226;
inline constexpr int32_t kLn = 227;
inline constexpr int32_t kSin = 228;
inline constexpr int32_t kCos = 229;
inline constexpr int32_t kTan = 230;
inline constexpr int32_t kSqrt = 231;
inline constexpr int32_t kAbs = 232;
inline constexpr int32_t kListFunction = 233;
inline constexpr int32_t kArrayElement = 234;
inline constexpr int32_t kArcSin = 235;
inline constexpr int32_t kArcCos = 236;
inline constexpr int32_t kArcTan = 237;
inline constexpr int32_t kSinh = 238;
inline constexpr int32_t kCosh = 239;
inline constexpr int32_t kTanh = 240;
inline constexpr int32_t kInterpolate = 241;
inline constexpr int32_t kInterpolate2D = 242;
inline constexpr int32_t kLookup = 244;
inline constexpr int32_t kLookupCol = 245;
inline constexpr int32_t kLookupRow = 246;
inline constexpr int32_t kOneArgument = 247;
inline constexpr int32_t kUnitSystem = 248;
inline constexpr int32_t kTwoArguments = 249;
inline constexpr int32_t kThreeArguments = 250;
inline constexpr int32_t kIntegral = 251;
inline constexpr int32_t kTableValue = 252;
inline constexpr int32_t kCallSubprogram = 253;
inline constexpr int32_t kCallExternalProcedure = 254;
inline constexpr int32_t kExternalFunction = 255;

// ---- Sub-codes (the first argument of their function) ------------------
namespace sub {
// kErrorWarning
inline constexpr int32_t kError = 1, kWarning = 20;
// kIfRelation
inline constexpr int32_t kLess = 1, kGreater = 2, kLessEqual = 3, kGreaterEqual = 4, kEqual = 5,
                         kNotEqual = 6, kAnd = 7, kOr = 8;
// A relation of strings: the relation's sub-code plus this; the texts are
// compared without regard to case.
inline constexpr int32_t kStringRelation = 10;
// kBessel
inline constexpr int32_t kBesselI0 = 1, kBesselI1 = 2, kBesselJ0 = 3, kBesselJ1 = 4, kBesselK0 = 5,
                         kBesselK1 = 6, kBesselY0 = 7, kBesselY1 = 8;
// kComplexFunction
inline constexpr int32_t kReal = 1, kImag = 2, kMagnitude = 3, kAngle = 4, kAngleDeg = 5,
                         kAngleRad = 6, kConj = 7, kCis = 8;
// kPolarToRect
inline constexpr int32_t kPolar = 1;
// kTransportProperty
inline constexpr int32_t kSpecHeat = 1, kViscosity = 2, kConductivity = 3, kPrandtl = 4,
                         kSoundSpeed = 5, kSurfaceTension = 6, kVolExpCoef = 7, kCp = 8, kCv = 9,
                         kFugacity = 10;
// kSubstanceConstant
inline constexpr int32_t kMolarMass = 1, kTCrit = 2, kPCrit = 3, kVCrit = 4, kIsIdealGas = 5,
                         kAcentricFactor = 6;
// kListFunction
inline constexpr int32_t kMin = 1, kMax = 2, kAverage = 3, kSumRange = 4;
// kArrayElement
inline constexpr int32_t kArrayElmt = 1;
// kInterpolate
inline constexpr int32_t kInterpolate1 = 1, kInterpolate2 = 2, kInterpolate3 = 3,
                         kDifferentiate = 6;
// kInterpolate2D
inline constexpr int32_t kInterpolate2DForm = 1;
// kIntegral: the sub-code is the count of the call's arguments.
// kLookup
inline constexpr int32_t kLookupValue = 1, kLookupString = 2, kLookupCellEmpty = 3;
// kLookupCol
inline constexpr int32_t kLookupColumn = 1;
// kLookupRow
inline constexpr int32_t kLookupRowValue = 1, kLookupRowString = 2;
// kOneArgument
inline constexpr int32_t kRound = 1, kTrunc = 2, kArcCosh = 3, kArcSinh = 4, kArcTanh = 5,
                         kStringVal = 6, kStringOf = 7, kErf = 8, kErfc = 9, kStep = 10,
                         kLowerCase = 11, kUpperCase = 12, kStringLen = 13, kNLookupRows = 14,
                         kUncertainty = 15, kGamma = 16;
// kTwoArguments
inline constexpr int32_t kConcat = 1, kStringPos = 2, kIntegralValue = 3, kRandom = 4, kMod = 5;
// kThreeArguments
inline constexpr int32_t kCopy = 1, kConvertTemp = 2;
}  // namespace sub

// ---- Table codes of the table functions ----------------------------------
// A table argument compiles to one of these numbers.
inline constexpr int32_t kParametricTable = -1001;
// An open Lookup table: the bitwise not of its tab index counted from 0, so
// the first tab is -1.
inline constexpr int32_t LookupTabCode(int32_t tabIndex) { return ~tabIndex; }
inline constexpr int32_t kStringVariableTableBase = 10000;  // + variable number
inline constexpr int32_t kColumnByNameBase = 9000;          // + string index

// ---- String constants written as numbers ---------------------------------
// Where the compiler writes a string constant as a number (the units of
// CONVERT and CONVERTTEMP, so that a literal unit is told from a string
// variable's text when evaluated), the number is this base plus the string's
// index. String values themselves are bare indexes, and the table counts
// them in 32 bits: every code lies above every index, so neither can read
// as the other however many strings a run makes.
inline constexpr int64_t kStringConstantBase = int64_t{1} << 32;
inline constexpr int64_t StringConstantCode(int32_t index) { return kStringConstantBase + index; }
inline constexpr bool IsStringConstantCode(long double value) {
  return value > kStringConstantBase;
}
// The string index an operand carries: a constant's code less the base, any
// other value as it stands.
inline constexpr long double StringOperandIndex(long double value) {
  return IsStringConstantCode(value) ? value - kStringConstantBase : value;
}

}  // namespace kyv::op
