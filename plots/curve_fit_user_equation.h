// The curve fit's typed equation: compiled on its own (its variables are no
// unknowns of the model), its variables sorted into x, y and the
// coefficients A0! to A9!, and bound to the iteration of curve_fit.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/equation_record.h"
#include "plots/curve_fit.h"

namespace kyv {

struct TUserEquation {
  EquationPtr Equation;
  int32_t XVariable = 0;
  int32_t YVariable = 0;
  // For coefficient k the variable "A" k "!", 0 when the equation lacks it.
  std::array<int32_t, kCurveFitMaxParameters> CoefficientVariables{};
  std::array<int32_t, kCurveFitMaxParameters> SlotMap{};
  int32_t M = 0;
  TUserFitModel Model;
};

// Prepares the text for the fit with the given x and y names; false after
// the failure has been shown (a compile error, "Unrecognized variable: ",
// no x, no y, no coefficients).
bool CheckUserEqn(const std::string& text, const std::string& xName, const std::string& yName,
                  TUserEquation& out);  // out stays in place while its Model is used

}  // namespace kyv
