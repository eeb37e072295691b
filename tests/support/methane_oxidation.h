#pragma once
// The partial oxidation of methane (Shacham 1985), seven equations whose
// block stops at the iteration limit from guesses near its root when
// x[1..5] are held within 0..1 and x[4] below 0.6, short of its root 0.618:
// the limit holds x[4]. Shared by the end-to-end tests of that stop.

#include <string>

namespace kyv::testing {

// The equation the stop names: the one furthest from zero (line 4).
inline const std::string kMethaneFurthestEquation =
    "-28837*x[1] - 139009*x[2] - 78213*x[3] + 18927*x[4] + 8427*x[5] + 13492/x[7] - "
    "10690*x[6]/x[7] = 0";

inline const std::string kMethaneModel =
    "0.5*x[1] + x[2] + 0.5*x[3] - x[6]/x[7] = 0\n"
    "x[3] + x[4] + 2*x[5] - 2/x[7] = 0\n"
    "x[1] + x[2] + x[5] - 1/x[7] = 0\n" +
    kMethaneFurthestEquation +
    "\n"
    "x[1] + x[2] + x[3] + x[4] + x[5] - 1 = 0\n"
    "400*x[1]*x[4]^3 - 178370*x[3]*x[5] = 0\n"
    "x[1]*x[3] - 2.6058*x[2]*x[4] = 0\n";

// The guesses and limits, as a variable information file beside the model.
inline const std::string kMethaneVarFile =
    "X[1]\t0.22\t0\t1\tA4\t1\t\r\nX[2]\t0.075\t0\t1\tA4\t1\t\r\nX[3]\t0.001\t0\t1\tA4\t1\t\r\n"
    "X[4]\t0.58\t0\t0.6\tA4\t1\t\r\nX[5]\t0.125\t0\t1\tA4\t1\t\r\n"
    "X[6]\t0.436\t-infinity\tinfinity\tA4\t1\t\r\nX[7]\t2.35\t-infinity\tinfinity\tA4\t1\t\r\n";

// What held the block, as the lines after the stop name it: a pattern of
// the line, begun with `prefix` ("constrained variable: " or
// "Constrained variable: ").
inline std::string MethaneHeldLines(const std::string& prefix) {
  std::string pattern;
  // At its limit, the line needs no word on what held it.
  pattern += prefix + "x\\[4\\] = 0\\.6 \\(lower 0, upper 0\\.6\\)\n";
  return pattern;
}

}  // namespace kyv::testing
