// Builds the count report of Check and Solve from the compiled program unit.

#include "compiler/check_report.h"

#include "core/app_state.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "diagram/diagram_model.h"
#include "model/compile_state.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"

namespace kyv {

namespace {

// Balances the unknowns of a program unit against its equations and puts the result into words.
// BuildCheckReport first works out the counts and leaves the degrees of freedom in Solver, then
// joins phrases from the word table of the chosen language, and last adds a verdict picked by the
// sign of the degrees of freedom. Main program and other units differ in what counts as an unknown
// and in how they are named.
std::string Num(int32_t n) { return std::to_string(n); }

// Tenths of a second between the compile's start and end, with the decimal
// separator before the last digit: 1234 ms gives "1.2", 567 ms ".5".
std::string CompilationTime() {
  uint32_t elapsed = Compile.CompileEndTime - Compile.CompileStartTime;
  std::string digits = std::to_string(elapsed / 100);
  // Less than 100 ms gives the single digit "0", so the separator goes in front of it and the
  // result is ".0".
  digits.insert(digits.size() - 1, 1, Chars.DecimalSeparator);
  return digits;
}

// The phrases of one language, filled by position: a new or moved field needs the same change in
// both tables below. Blanks at the ends of the phrases belong to them, since the report joins the
// pieces without adding any.
struct ReportWords {
  const char* ManyEquations;      // "There are " E ...
  const char* EquationsAnd;
  const char* OneVariable;
  const char* Variables;
  const char* ComplexMode;
  const char* With;
  const char* And;
  const char* Variable;
  const char* UsedSingular;
  const char* UsedPlural;
  // Empty in English, where the two phrases before it already say what the variables are used for.
  const char* ForIntegration;
  const char* SetInDiagram;
  const char* SetInTable;
  const char* TheProblem;
  const char* ModulePrefix;
  // The most characters that prefix and unit name may take together.
  std::size_t ModuleLength;
  const char* CompilationTime;
};

constexpr ReportWords kEnglish{
    "There are ", " equations and ", "one variable", " variables", " in complex number mode",
    " with ", " and ", " variable", " used for integration", " used for integration", "",
    " set in the Diagram", " set in the Parametric table", "The problem", "Module ", 37,
    "  Compilation time: "};

constexpr ReportWords kFrench{"Il y a ",
                              " \u00E9"
                              "quations et ",
                              "une variable",
                              " variables",
                              " dans le mode complexe",
                              " avec ",
                              " et ",
                              " variable",
                              " utilis\u00E9"
                              "e",
                              " utilis\u00E9"
                              "es",
                              " pour cette integration",
                              " fix\u00E9"
                              "e(s) dans le diagramme",
                              " fix\u00E9"
                              "e(s) dans la table param\u00E9"
                              "trique",
                              "Le probl\u00E8"
                              "me ",
                              "Le module ",
                              40,
                              "  Temps de compilation: "};

}  // namespace

std::string BuildCheckReport(const TProgramUnit& unit, int32_t tableCount) {
  const bool french = UpperCase(AppState.LanguageName).rfind("FR", 0) == 0;
  const ReportWords& w = french ? kFrench : kEnglish;
  // Compared by address: a copy of the main program's unit would be counted and named as a module.
  const bool isMain = &unit == Model.MainProgramUnit;

  const int32_t equations = CountUnitEquations(unit);
  // The caller gives a unit its inputs only: where the header names its
  // outputs, they are unknowns like any other variable of the unit.
  const int32_t parameters = isMain ? 0 : unit.HasOutputs ? unit.InputCount : unit.ParameterCount;
  int32_t diagramInputs = 0;
  if (isMain && Diagram.Shown && (french || Solver.UseDiagramInput))
    diagramInputs = Diagram.InputFieldCount();
  const int32_t variables = unit.ListedCount() - parameters;
  // With 12 listed variables, 1 set by the table, 8 equations and 2 Diagram inputs, the main
  // program has 1 free; one integration variable then brings the degrees of freedom to 0.
  const int32_t free = unit.ListedCount() - tableCount - equations - diagramInputs - parameters;
  Solver.DegreesOfFreedom = free - unit.IntegrationCount;
  const int32_t dof = Solver.DegreesOfFreedom;

  std::string text = equations < 2 ? CatalogueText(kMsgOneEquation)
                                   : w.ManyEquations + Num(equations) + w.EquationsAnd;
  text += variables < 2 ? std::string(w.OneVariable) : Num(variables) + w.Variables;
  if (unit.ComplexMode) text += w.ComplexMode;
  std::string joint = w.With;
  if (unit.IntegrationCount > 0) {
    const bool plural = unit.IntegrationCount > 1;
    text += w.With + Num(unit.IntegrationCount) + w.Variable + (plural ? "s" : "") +
            (plural ? w.UsedPlural : w.UsedSingular) + w.ForIntegration;
    // The integration phrase has used up "with", so what follows is joined by "and".
    joint = w.And;
  }
  if (diagramInputs > 0) text += joint + Num(diagramInputs) + w.SetInDiagram;
  if (tableCount > 0) text += joint + Num(tableCount) + w.SetInTable;
  text += ".  ";

  auto subject = [&] {
    return isMain ? std::string(w.TheProblem)
                  : CutToCharacters(w.ModulePrefix + unit.Name, w.ModuleLength);
  };
  // While only checking, a positive count gets no verdict: neither branch below applies and the
  // report ends after the counts.
  if (dof > 0 && !Compile.CheckMode) {
    if (Solver.MinMaxMode) {
      // An optimization needs free variables, so they are no fault here. Only 11 or more bring a
      // message, which replaces the counts instead of following them. The test uses the count
      // before integration variables are taken off.
      if (free > 10) text = CatalogueText(kMsgMinMaxFreedom);
    } else {
      text += subject() + CatalogueText(kMsgUnderspecified);
    }
  } else if (dof < 0) {
    text += subject() + CatalogueText(kMsgOverspecified);
  } else if (dof == 0) {
    if (!isMain && !french) {
      // The argument has to be in place before the message text is fetched.
      Err.MessageArgs[0] = unit.IsSubprogram ? CutToCharacters("Subprogram " + unit.Name, 41)
                                             : CutToCharacters("Module " + unit.Name, 37);
      text += GetMessageText(kMsgNoOutputs);
    } else {
      text += CatalogueText(kMsgNoSyntaxErrors) + w.CompilationTime + CompilationTime() + " sec";
    }
  }
  // Cut last, so that the limit covers counts and verdict together.
  return CutToCharacters(std::move(text), kMessageLength);
}

}  // namespace kyv
