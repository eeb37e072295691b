#pragma once
// Functions and Procedures that walk an array by a loop, as users write
// them, with the values they must give; shared by the tests of kyv-solve,
// of a macro and of automation RUN.

#include <sstream>
#include <string>

namespace kyv::testing {

struct TRoutineArrayModel {
  const char* name;  // a file name for the model
  const char* text;
  const char* values;  // the solution as kyv-solve prints it
};

inline constexpr TRoutineArrayModel kRoutineArrayModels[] = {
    // Filled by a REPEAT loop, then read at a subscript assigned after it.
    {"fill.txt",
     "FUNCTION first(n)\r\n  k := 0\r\n  REPEAT\r\n    k := k + 1\r\n    a[k] := k*10\r\n"
     "  UNTIL (k = n)\r\n  k := 1\r\n  first := a[k]\r\nEND\r\ny = first(4)\r\n",
     "y\t10\t\n"},
    // Read at a parameter.
    {"pick.txt",
     "FUNCTION g(n)\r\n  a[1] := 1\r\n  a[2] := 5\r\n  g := a[n]\r\nEND\r\nz = g(2)\r\n",
     "z\t5\t\n"},
    // Each element from the two before it.
    {"fib.txt",
     "FUNCTION fib(n)\r\n  a[1] := 1\r\n  a[2] := 1\r\n  k := 2\r\n  REPEAT\r\n    k := k + 1\r\n"
     "    a[k] := a[k-1] + a[k-2]\r\n  UNTIL (k >= n)\r\n  fib := a[n]\r\nEND\r\nf = fib(10)\r\n",
     "f\t55\t\n"},
    // An array argument.
    {"total.txt",
     "FUNCTION total(v[1..4])\r\n  s := 0\r\n  j := 0\r\n  REPEAT\r\n    j := j + 1\r\n"
     "    s := s + v[j]*j\r\n  UNTIL (j = 4)\r\n  total := s\r\nEND\r\nt = total(2, 4, 4, 5)\r\n",
     "t\t42\t\n"},
    // An exchange sort in nested loops, largest first: two elements compared
    // in one condition, each assigned from the other.
    {"sort.txt",
     "PROCEDURE sort3(a, b, c : x, y, z)\r\n  v[1] := a\r\n  v[2] := b\r\n  v[3] := c\r\n"
     "  i := 0\r\n  REPEAT\r\n    i := i + 1\r\n    j := i\r\n    REPEAT\r\n      j := j + 1\r\n"
     "      IF (v[j] > v[i]) THEN\r\n        t := v[i]\r\n        v[i] := v[j]\r\n"
     "        v[j] := t\r\n      ENDIF\r\n    UNTIL (j >= 3)\r\n  UNTIL (i >= 2)\r\n"
     "  x := v[1]\r\n  y := v[2]\r\n  z := v[3]\r\nEND\r\nCALL sort3(1, 2, 3 : p, q, r)\r\n",
     "p\t3\t\nq\t2\t\nr\t1\t\n"},
    // The element written on the left is the one assigned, however its
    // subscript is computed: here from another array, read first.
    {"scatter.txt",
     "PROCEDURE scatter(x1, x2, x3 : y1, y2, y3)\r\n  p[1] := 2\r\n  p[2] := 3\r\n  p[3] := 1\r\n"
     "  v[1] := x1\r\n  v[2] := x2\r\n  v[3] := x3\r\n  w[1] := 0\r\n  w[2] := 0\r\n  w[3] := 0\r\n"
     "  i := 0\r\n  REPEAT\r\n    i := i + 1\r\n    w[p[i]] := v[i]\r\n  UNTIL (i = 3)\r\n"
     "  y1 := w[1] + p[1]/100\r\n  y2 := w[2] + p[2]/100\r\n  y3 := w[3] + p[3]/100\r\nEND\r\n"
     "CALL scatter(10, 20, 30 : a, b, c)\r\n",
     "a\t30.02\t\nb\t10.03\t\nc\t20.01\t\n"},
    {"index.txt",
     "FUNCTION fill(n)\r\n  idx[1] := 3\r\n  idx[2] := 1\r\n  idx[3] := 2\r\n  j := 0\r\n"
     "  REPEAT\r\n    j := j + 1\r\n    a[idx[j]] := j*10\r\n  UNTIL (j = n)\r\n"
     "  fill := a[1]*100 + a[2]*10 + a[3]/10\r\nEND\r\nr = fill(3)\r\n",
     "r\t2301\t\n"},
    // Two subscripts, the first computed from an array.
    {"place.txt",
     "PROCEDURE place(x : y1, y2)\r\n  p[1] := 2\r\n  p[2] := 1\r\n  i := 0\r\n  REPEAT\r\n"
     "    i := i + 1\r\n    m[p[i], i] := x*i\r\n  UNTIL (i = 2)\r\n  y1 := m[2,1]\r\n"
     "  y2 := m[1,2]\r\nEND\r\nCALL place(5 : u, v)\r\n",
     "u\t5\t\nv\t10\t\n"},
};

// The solution file a macro's SAVESOL or automation RUN writes for these
// values: "name<TAB>value<TAB>" lines as "name=value " lines.
inline std::string SolutionFileText(const char* values) {
  std::string text;
  std::istringstream lines(values);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    text += line.substr(0, tab) + "=" + line.substr(tab + 1, line.size() - tab - 2) + " \r\n";
  }
  return text + "\r\n";
}

}  // namespace kyv::testing
