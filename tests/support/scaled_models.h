#pragma once
// The scaled test models of the solver: the non-linear chain and the 5-point
// grid, written so that the default tolerances mean something (the stencil
// multiplied by K = (n-1)^2). Shared by the recorded-behaviour test and the
// solver benchmarks, so both measure the same models.

#include <string>

namespace kyv::testing {

// (y[i-1] - 2*y[i] + y[i+1])*K - (y[i]^3 + y[i]) + 1 = 0, K = (n-1)^2, ends 0.
inline std::string ScaledChain(int n) {
  const std::string k = std::to_string((n - 1) * (n - 1));
  auto y = [n](int i) {
    return i < 1 || i > n ? std::string("0") : "y[" + std::to_string(i) + "]";
  };
  std::string text;
  for (int i = 1; i <= n; ++i)
    text += "(" + y(i - 1) + " - 2*" + y(i) + " + " + y(i + 1) + ")*" + k + " - (" + y(i) +
            "^3 + " + y(i) + ") + 1 = 0\n";
  return text;
}

// The same stencil on a k-by-k grid, K = (k-1)^2.
inline std::string ScaledGrid(int k) {
  const std::string scale = std::to_string((k - 1) * (k - 1));
  auto u = [k](int i, int j) {
    return i < 1 || i > k || j < 1 || j > k
               ? std::string("0")
               : "u[" + std::to_string(i) + "," + std::to_string(j) + "]";
  };
  std::string text;
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j)
      text += "(" + u(i - 1, j) + " + " + u(i + 1, j) + " + " + u(i, j - 1) + " + " +
              u(i, j + 1) + " - 4*" + u(i, j) + ")*" + scale + " - (" + u(i, j) + "^3 + " +
              u(i, j) + ") + 1 = 0\n";
  return text;
}

// x[i] = 1.0001*x[i-1] + 1, x[1] fixed, typed from the last equation to the
// first: the first pass solves it alone, one equation a step.
inline std::string ReverseChain(int n) {
  std::string text;
  for (int i = n; i >= 1; --i)
    text += i == 1 ? std::string("x[1] = 1.0001*2 + 1\n")
                   : "x[" + std::to_string(i) + "] = 1.0001*x[" + std::to_string(i - 1) + "] + 1\n";
  return text;
}

}  // namespace kyv::testing
