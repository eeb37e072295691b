// The texts of a solution: values in their formats, units, the lines around
// the variables, and the solution file and clipboard text.

#include "results/solution_text.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <utility>

#include "core/automation_state.h"
#include "core/char_conventions.h"
#include "core/checked_math.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/options.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "core/unit_system.h"
#include "core/windows1252_file.h"
#include "core/write_failure.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "results/display_format.h"
#include "solver/solver_services.h"
#include "solver/uncertainty.h"

namespace kyv {

// Builds strings from the global model, options and solver state. Numeric values go through
// FormatVariableValue, and stored units through PlainBracketUnits, after ResolveUnitsIn where
// units may name a string variable. SaveSolution writes what SolutionFileText collects from the
// main program, while SolutionCopyText finds the units bearing the tab's name, appends their
// blocks and then a routine's locals. Both renderings follow ListedOrder and skip hidden entries,
// though a macro lifts that in the file. The uncertainty finder is reached through this table of
// pointers, so it has to be installed before uncertainty mode can filter anything.
TSolutionServices SolutionServices;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr std::string_view kPlusMinus = "\u00B1";
constexpr std::string_view kDegreeSign = "\u00B0";

Extended Magnitude(Extended x) { return std::fabs(x); }

// The units that name a string variable take its text, resolved in `unit`.
std::string ResolveUnitsIn(TProgramUnit* unit, const std::string& units) {
  // Units not ending in "$" come back unchanged, as do all units when there is no program unit to
  // look in.
  if (units.empty() || units.back() != '$' || !unit) return units;
  TProgramUnit* saved = Model.CurrentProgramUnit;
  // ResolveStringVariable takes no unit argument, so the global current unit is switched for the
  // call and put back afterwards; other code relies on that global too.
  Model.CurrentProgramUnit = unit;
  std::string resolved = ResolveStringVariable(units);
  Model.CurrentProgramUnit = saved;
  return resolved;
}

// A zero attribute word counts as hidden here, whereas SolutionFileText tests the display style
// alone.
bool IsHiddenEntry(const TVariableRecord& v) {
  return v.Attributes == 0 || DisplayStyleOf(v.Attributes) == kDisplayHidden;
}

void AppendCopyLine(std::string& text, const std::string& line) {
  text += line;
  text += kCrLf;
}

// Appends one heading and its variables. The position arrives one too high and is lowered first;
// call 0 means the unit's own variables, and a positive call selects one Module call.
void AppendUnitCopyText(std::string& text, int32_t positionPlusOne, int32_t call) {
  const int32_t position = positionPlusOne - 1;
  const TProgramUnit& unit = *Model.ProgramUnitList[position];
  TProgramUnit& main = *Model.MainProgramUnit;
  std::string header = (position == 0 ? "Variables in " : "Local variables in ") + unit.Name;
  if (call > 0) {
    header += "\\" + std::to_string(call);
    if (const std::string& written = unit.CallText(call); !written.empty())
      header += "  (" + written + ")";
  }
  AppendCopyLine(text, header);

  // The variables of a Module call live in the main program under "@" names, so for a call the
  // main program's list is walked and filtered by name.
  const TProgramUnit& source = call > 0 ? main : unit;
  // Uncertainty filtering applies to the main program's own block; a call's block also reads from
  // main, hence the extra test on the call.
  const bool uncertainty = UncertaintyMode() && &source == &main && call == 0;
  for (int16_t index : source.ListedOrder) {
    const TVariableRecord& v = source.Variable(index);
    TUncertaintyEntry entry;
    if (uncertainty && !IsUncertaintyEntry(index, entry)) continue;
    if (IsHiddenEntry(v)) continue;
    if (!v.Name.empty() && v.Name.front() == '@') {
      // An "@" name is kept just when it belongs to the requested call. With position 2 and call
      // 3, "@2\3.T" passes while "@2\4.T" does not; in a block for call 0 every "@" name is
      // dropped.
      int32_t u = 0;
      int32_t c = 0;
      if (!Options.ShowLocalValues || call == 0 || !ParseModuleCallName(v.Name, u, c) ||
          u != position || c != call)
        continue;
    } else if (call != 0) {
      // A plain name in the main program is not part of any Module call.
      continue;
    }
    std::string line = ExpandUnitPrefixedName(v.Name) + "=";
    if (v.IsString) {
      // An unsolved string still gets its line, ending after the equals sign.
      if (!StringNotYetSolved(v)) line += "'" + StringVariableText(v.Value) + "'";
    } else {
      line += FormatVariableValue(v.Format, v.Digits, v.Value) + " " + PlainBracketUnits(v.Units);
      if (uncertainty) line += UncertaintyText(v);
    }
    AppendCopyLine(text, line);
  }
}

bool HasShownLocals(const TRoutineRecord& r) {
  // Slot 0 of a routine with outputs is not listed, so such a routine needs at least two locals to
  // have something to show; one without outputs needs one.
  return r.Locals.size() > (r.OutputCount > 0 ? 1u : 0u);
}

void AppendRoutineCopyText(std::string& text, const std::string& tabName, bool tabsShown,
                           int32_t selectedTab) {
  if (!tabsShown || selectedTab <= 0 || !Options.ShowLocalValues) return;
  for (int32_t n = 1; n <= RoutineCount(); ++n) {
    const TRoutineRecord* r = Routine(n);
    if (!r || r->IsLibrary || !HasShownLocals(*r) || r->Name != tabName) continue;
    const bool procedure = r->OutputCount > 0;
    AppendCopyLine(text, std::string("Local variables in ") +
                             (procedure ? "PROCEDURE " : "FUNCTION ") + r->Name);
    // Starts at 1 for a procedure to pass over the same slot that HasShownLocals discounts; the
    // two must agree.
    for (std::size_t k = procedure ? 1 : 0; k < r->Locals.size(); ++k) {
      const TLocalVariableRecord* local = r->Locals[k].get();
      if (!local) continue;
      AppendCopyLine(text, local->Name + "=" + LocalValueText(*local));
    }
    return;
  }
}

}  // namespace

std::string FormatVariableValue(uint8_t style, int16_t digits, Extended value) {
  const int32_t word = PackDisplayFormat(static_cast<int32_t>(style), static_cast<int32_t>(digits));
  return style == kNumberAutomatic ? FormatValue(word, value) : FormatNumber(word, value);
}

std::string StringVariableText(Extended value) {
  // Painting must not leave the error that an index outside the table sets.
  const long long index = std::llround(value);
  if (index < 1 || index > StringValueCount()) return "??";
  return GetStringValue(static_cast<int32_t>(index));
}

std::string ValueText(const TVariableRecord& v) {
  if (StringNotYetSolved(v)) return {};
  if (v.IsString) return "'" + StringVariableText(v.Value) + "'";
  return FormatVariableValue(v.Format, v.Digits, v.Value);
}

std::string LocalValueText(const TLocalVariableRecord& local) {
  if (local.IsString) return "'" + StringVariableText(local.Value) + "'";
  return FormatVariableValue(local.FormatStyle, local.Digits, local.Value);
}

std::string UncertaintyText(const TVariableRecord& v) {
  if (v.IsString || v.Uncertainty == EmptyValue) return {};
  Extended u = v.Uncertainty;
  // A relative uncertainty is a fraction of the value: 0.05 on a value of 200 is shown as 10. The
  // sign of the value carries over to the product.
  if (v.Relative) u *= v.Value;
  return std::string(kPlusMinus) + FormatVariableValue(v.Format, v.Digits, u);
}

std::string BracketUnits(const std::string& units) {
  return PlainBracketUnits(ResolveUnitsIn(Model.CurrentProgramUnit, units));
}

std::string PlainBracketUnits(const std::string& units) {
  if (units.empty()) return {};
  // The limit counts the brackets too, so units that are too long lose their closing bracket.
  return CutToCharacters("[" + units + "]", kNameLength);
}

std::vector<TUnitsPiece> NiceUnitsPieces(const std::string& bracketedUnits) {
  std::string units = bracketedUnits;
  // Must run before the scan, where a single "*" returns to the base line instead of raising.
  ReplaceAllStr("**", "^", units);
  std::vector<TUnitsPiece> pieces;
  int32_t level = 0;
  auto add = [&](char c) {
    // A piece is opened when text arrives at a new level, not when the level changes, so no empty
    // pieces arise. "[m^2/s]" gives "[m" at 0, "2" at 1 and "/s]" at 0.
    if (pieces.empty() || pieces.back().Level != level) pieces.push_back({{}, level});
    pieces.back().Text += c;
  };
  for (char c : units) {
    if (c == '^') {
      level = 1;
    } else if (c == '_') {
      // In "h_a_b" the second underscore adds a comma, giving "h" and the subscript "a,b". After a
      // superscript an underscore goes straight to the subscript level.
      if (level == -1)
        add(',');
      else
        level = -1;
    } else if (std::string_view(" ]*/\\-").find(c) != std::string_view::npos) {
      // These characters end a raised or lowered run and are themselves drawn on the base line,
      // which is why the level is reset before adding.
      level = 0;
      add(c);
    } else {
      add(c);
    }
  }
  return pieces;
}

std::string FormatComplexValue(TVariableRecord& v, TVariableRecord* partner, int32_t mode) {
  // This changes the caller's record: a partner with order 0 is unlinked from v, and the rest
  // proceeds as if none had been passed.
  if (partner && partner->Order == 0) {
    v.Partner = 0;
    partner = nullptr;
  }
  const TVariableRecord* re = &v;
  const TVariableRecord* im = partner;
  bool forced = false;
  // When v is the imaginary part the roles are swapped. The partner, possibly null, becomes the
  // real part, and the requested polar mode is overridden.
  if (v.Part == 1) {
    re = partner;
    im = &v;
    mode = kComplexRectangular;
    forced = true;
  }
  // A missing part counts as zero. The imaginary part borrows the real part's format when it has
  // none of its own, and a missing real part falls back to the automatic format.
  const Extended x = re ? re->Value : 0;
  const Extended y = im ? im->Value : 0;
  const uint8_t reStyle = re ? re->Format : kNumberAutomatic;
  const int16_t reDigits = re ? re->Digits : 0;
  const uint8_t imStyle = im ? im->Format : reStyle;
  const int16_t imDigits = im ? im->Digits : reDigits;

  if (mode == kComplexPolarDegrees || mode == kComplexPolarRadians) {
    Extended r = 0;
    Extended theta = 0;
    RectToPolar(r, theta, x, y);
    if (mode == kComplexPolarDegrees) theta = theta * 180 / 3.14159265359L;
    std::string text = FormatVariableValue(reStyle, reDigits, r) + Chars.PolarAngleChar +
                       FormatVariableValue(reStyle, reDigits, theta);
    if (mode == kComplexPolarDegrees) text += kDegreeSign;
    return text;
  }

  std::string text;
  // In the automatic format a negligible real part is left out, but just when the imaginary part
  // is not negligible as well. For 0 and 0 the real part therefore stays and the text is not
  // empty.
  if (!(reStyle == kNumberAutomatic && Magnitude(x) < 1E-6L && Magnitude(y) > 1E-6L))
    text = FormatVariableValue(reStyle, reDigits, x) + " ";
  // The imaginary part is likewise dropped when negligible in the automatic format, unless v is
  // that part, since its own entry must show it. The sign is written apart from the magnitude: 3
  // and -4 give "3 - 4" and the imaginary unit.
  if (!(imStyle == kNumberAutomatic && Magnitude(y) < 1E-6L && !forced)) {
    text += y < 0 ? "- " : "+ ";
    text += FormatVariableValue(imStyle, imDigits, Magnitude(y)) + " " + Chars.ImaginaryUnit;
  }
  // With the real part left out, a leading plus is removed; a leading minus stays because it
  // carries the sign.
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  return text;
}

std::string SolutionDisplayName(const std::string& name) {
  if (name.empty() || name.back() != ']') return name;
  std::string shown = name.substr(0, name.size() - 1);
  const std::size_t bracket = shown.find('[');
  if (bracket != std::string::npos) shown[bracket] = '_';
  return shown;
}

bool ParseModuleCallName(std::string_view name, int32_t& unitPosition, int32_t& call) {
  // The shortest prefix that can pass is five characters, such as "@1\2.". The outputs may already
  // be overwritten when the result is false, so use them only on success.
  if (name.size() < 5 || name.front() != '@') return false;
  std::size_t i = 1;
  auto number = [&](int32_t& out) {
    const std::size_t start = i;
    int64_t value = 0;
    // Stopping after nine digits keeps the number within 32 bits. A tenth digit is left unread and
    // then fails the separator test, so the name is rejected.
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - start < 9)
      value = value * 10 + (name[i++] - '0');
    out = static_cast<int32_t>(value);
    return i > start;
  };
  if (!number(unitPosition) || i >= name.size() || name[i] != '\\') return false;
  ++i;
  if (!number(call) || i >= name.size() || name[i] != '.') return false;
  return true;
}

bool IsArrayElement(const TVariableRecord& v) {
  // The marker alone can settle it; the name's brackets are tried when the marker holds this one
  // value.
  if (v.ArrayMarker != -32766) return true;
  return !v.Name.empty() && v.Name.back() == ']' && v.Name.find('[') != std::string::npos;
}

bool UncertaintyMode() { return Solver.UncertaintyRunning; }

bool IsUncertaintyEntry(int32_t variable, TUncertaintyEntry& entry) {
  // Reset first, so that without an installed finder the caller reads position 0 and a zero
  // partial.
  entry = TUncertaintyEntry{};
  if (!SolutionServices.FindUncertaintyEntry) return true;
  return SolutionServices.FindUncertaintyEntry(variable, entry);
}

bool FindUncertaintyResult(int32_t variable, TUncertaintyEntry& entry) {
  const int32_t calculated = UncertaintyCalculatedVariable();
  if (calculated <= 0) return false;
  entry.CalculatedVariable = calculated;
  if (variable == calculated) {
    entry.Position = 0;
    return true;
  }
  // The propagation keeps the k-th partial for the k-th of these.
  const std::vector<int32_t> measured = UncertaintyMeasuredVariables();
  for (std::size_t k = 0; k < measured.size(); ++k)
    if (measured[k] == variable) {
      // Positions of measured variables start at 1 because 0 stands for the calculated one; the
      // same number fetches the partial.
      entry.Position = static_cast<int32_t>(k) + 1;
      entry.Partial = UncertaintyPartial(entry.Position);
      return true;
    }
  return false;
}

std::string UnitSettingsText() {
  const TUnitSystem& u = UnitSystem;
  const std::string angle = u.Radians ? "[radians]" : "[degrees]";
  if (Options.ComplexMode) return "Complex Number Mode: Angular values in " + angle;
  std::string temperature;
  std::string pressure;
  std::string mass;
  if (u.English) {
    temperature = u.AbsTemperature ? "[R]" : "[F]";
    pressure = std::string("[") + PressureUnitName(u) + "]";
    mass = u.Molar ? "[lbmol]" : "[lbm]";
  } else {
    temperature = u.AbsTemperature ? "[K]" : "[C]";
    pressure = std::string("[") + PressureUnitName(u) + "]";
    mass = u.Molar ? "[kmol]" : "[kg]";
  }
  return "Unit Settings: " + temperature + "/" + pressure + "/" + mass + "/" + angle;
}

std::string MinMaxText() {
  const TProgramUnit* main = Model.MainProgramUnit;
  auto name = [main](int32_t index) {
    // Variable numbers are 1-based; one outside the main program's range yields an empty name
    // instead of an invalid access.
    return main && index >= 1 && index <= main->VariableCount() ? main->Variable(index).Name
                                                                 : std::string();
  };
  std::string text = MinMaxSetup.Maximize ? "Maximization of " : "Minimization of ";
  text += name(MinMaxSetup.Variable) + "(";
  for (int16_t independent : MinMaxSetup.Independent)
    if (independent > 0) text += name(independent) + ",";
  // Each independent name was added with a comma, so the last comma is overwritten: "Z(X,Y,"
  // becomes "Z(X,Y)".
  text.back() = ')';
  return text;
}

std::string CalculationTimeText(int64_t milliseconds) {
  // Tenths are cut, not rounded: 1290 ms gives "12" and then 1.2 s. Zero or negative times give
  // "0", so there is always a digit to put the separator before.
  std::string digits = std::to_string(milliseconds > 0 ? milliseconds / 100 : 0);
  // A single digit gets the separator in front of it: 0.5 s shows as ".5".
  digits.insert(digits.size() - 1, 1, Chars.DecimalSeparator);
  return "Calculation time = " + digits + " sec";
}

std::string UnitProblemsText(int32_t count, const std::string& kind) {
  // The message arguments are global and may belong to a message still pending, so they are saved
  // and restored around this lookup. The second argument completes the plural: " was" for 1, "s
  // were" for 3.
  const auto saved = Err.MessageArgs;
  Err.MessageArgs = {std::to_string(count), count == 1 ? " was" : "s were", kind, ""};
  std::string text = GetMessageText(kind.empty() ? kMsgUnitProblems : kMsgUnitProblemsIn);
  Err.MessageArgs = saved;
  return text;
}

std::string SolutionFileText() {
  std::string text;
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return kCrLf;
  // A running or playing macro gets hidden variables as well.
  const bool everything = Automation.MacroRunning || Automation.MacroPlaying;
  for (int16_t index : main->ListedOrder) {
    const TVariableRecord& v = main->Variable(index);
    // Array elements are left out when the Arrays window shows them, except in uncertainty mode.
    if (IsArrayElement(v) && Options.UseArraysWindow && !UncertaintyMode()) continue;
    if (DisplayStyleOf(v.Attributes) == kDisplayHidden && !everything) continue;
    const std::string value =
        StringNotYetSolved(v) ? std::string() : FormatVariableValue(v.Format, v.Digits, v.Value);
    // Units are resolved in the main program whatever unit is current. The blank after the value
    // is written even when there are no units.
    AppendCopyLine(text, ExpandUnitPrefixedName(v.Name) + "=" + value + " " +
                             PlainBracketUnits(ResolveUnitsIn(main, v.Units)));
  }
  text += kCrLf;
  return text;
}

bool SaveSolution(const std::string& fileName, bool append) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = fs::path(fileName).parent_path();
  if (!folder.empty() && fs::is_directory(folder, ec)) AddLibraryFolder(folder.string());

  std::string bytes;
  bool ok = true;
  // Cleared so that the code computed after a failure does not pick up an error left by earlier
  // calls.
  errno = 0;
  // Appending reads the old content and rewrites the whole file. If that read fails nothing is
  // written, which keeps the existing file from being replaced by the new text alone.
  if (append && fs::exists(fileName, ec)) ok = ReadWholeFile(fileName, bytes);
  if (ok)
    ok = WriteFileAtomically(fileName, Windows1252FileBytesAppended(bytes, SolutionFileText()));
  if (ok) return true;

  // errno is read before the message is shown, because displaying it may change errno.
  const int32_t code = WriteFailureCode(errno, fileName);
  ShowIOErrorMessage(code);
  // The same message stays pending for a macro or automation caller.
  SetIOError(code);
  return false;
}

bool SolutionToSave() {
  return Compile.SolutionAvailable || (!Compile.StringsNotKept.empty() && !Solver.LastSolveFailed);
}

std::string NoSolutionToSaveText() {
  // A failed solve takes precedence over strings that were not kept, matching SolutionToSave,
  // where it rules those strings out as a reason to save.
  if (Solver.LastSolveFailed) return CatalogueText(kMsgNoSolutionSolveFailed);
  if (!Compile.StringsNotKept.empty())
    return CatalogueTextWith(kMsgNoSolutionStringsNotKept, Compile.StringsNotKept);
  return CatalogueText(kMsgNoSolutionNotSolved);
}

bool ModuleCallHasVariables(int32_t unitPosition, int32_t call) {
  const TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return false;
  for (const auto& v : main->Variables) {
    int32_t u = 0;
    int32_t c = 0;
    // Any variable of the call is enough, hidden or not, so a call can get a heading with no lines
    // below it.
    if (ParseModuleCallName(v->Name, u, c) && u == unitPosition && c == call) return true;
  }
  return false;
}

std::string SolutionCopyText(const std::string& tabName, bool tabsShown, int32_t selectedTab) {
  std::string text;
  const auto& units = Model.ProgramUnitList;
  for (std::size_t position = 0; position < units.size(); ++position) {
    const TProgramUnit* unit = units[position].get();
    if (!unit || unit->Name != tabName) continue;
    const int32_t p = static_cast<int32_t>(position);
    // The main program and Subprograms hold their own variables and get one block; other units are
    // written once for each call.
    if (position == 0 || unit->IsSubprogram) {
      AppendUnitCopyText(text, p + 1, 0);
      continue;
    }
    // Calls are counted from 1 until one has no variables in the main program, so a gap in the
    // numbering ends the list.
    for (int32_t call = 1; ModuleCallHasVariables(p, call); ++call) {
      if (call > 1) text += kCrLf;
      AppendUnitCopyText(text, p + 1, call);
    }
  }
  // Comes last and adds nothing unless the tab names a routine of the user with locals to show and
  // local values are switched on.
  AppendRoutineCopyText(text, tabName, tabsShown, selectedTab);
  return text;
}

}  // namespace kyv
