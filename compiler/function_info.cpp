// The units texts and example calls that the Function Information dialog
// lists and pastes.

#include "compiler/function_info.h"

#include <algorithm>
#include <cstdlib>

#include "core/builtin_functions.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "core/text_helpers.h"
#include "model/external_routines.h"

namespace kyv {

namespace {

// The argument tails of the property calls' examples are the catalogue's
// messages above this number, one for each family and property code.
constexpr int32_t kArgumentTailMessages = 1000;

}  // namespace

// The English and Molar flags together choose one text out of four through pick; a quantity that
// is the same by mass and by mole skips pick and tests English alone. The numbers are positions in
// the property function table, so reordering that table means renumbering these cases.
std::string PropFuncUnits(int32_t index, const TUnitSystem& u) {
  const bool english = u.English != 0;
  const bool molar = u.Molar != 0;
  // SI mass, SI molar, English mass, English molar.
  auto pick = [&](const char* sm, const char* sn, const char* em, const char* en) {
    return std::string(english ? (molar ? en : em) : (molar ? sn : sm));
  };
  switch (index) {
    case 1: return pick("[kg/kmol]", "[kg/kmol]", "[lbm/lbmol]", "[lbm/lbmol]");
    case 2: case 13: case 14: case 17:
      // AbsTemperature chooses between the absolute scale and the ordinary one: R or F in English
      // units, K or C in SI.
      return english ? (u.AbsTemperature ? "[R]" : "[F]") : (u.AbsTemperature ? "[K]" : "[C]");
    case 3: case 18: case 28:
      return std::string("[") + PressureUnitName(u) + "]";
    case 4: case 19: return pick("[kg/m3]", "[kmol/m3]", "[lbm/ft3]", "[lbmol/ft3]");
    case 5: return pick("[m3/kg]", "[m3/kmol]", "[ft3/lbm]", "[ft3/lbmol]");
    case 6: case 7:
      // The joule test comes first and returns without looking at English, so pick and its English
      // texts are reached only when EnergyInJoules is false.
      if (EnergyInJoules(u)) return molar ? "[J/kmol]" : "[J/kg]";
      return pick("[kJ/kg]", "[kJ/kmol]", "[Btu/lbm]", "[Btu/lbmol]");
    case 8:
      if (EnergyInJoules(u)) return molar ? "[J/kmol-K]" : "[J/kg-K]";
      return pick("[kJ/kg-K]", "[kJ/kmol-K]", "[Btu/lbm-R]", "[Btu/lbmol-R]");
    case 11: case 25: case 26:
      return pick("[kJ/kg-K]", "[kJ/kmol-K]", "[Btu/lbm-R]", "[Btu/lbmol-R]");
    // A dimensionless property still gets a pair of brackets, which sets it apart from the empty
    // text of the default case.
    case 9: case 16: case 20: case 21: return "[ ]";
    case 10: return english ? "[Btu/hr-ft-R]" : "[W/m-K]";
    case 12: return english ? "[lbm/ft-hr]" : "[kg/m-s]";
    case 15: return english ? "[lbm/lbm]" : "[kg/kg]";
    case 22: return english ? "[ft/s]" : "[m/s]";
    case 23: return english ? "[lbf/ft]" : "[N/m]";
    case 24: return english ? "[1/R]" : "[1/K]";
    // Within 1 to 28 only index 27 has no case of its own and ends here.
    default: return "";
  }
}

std::string PropertyFunctionListText(int32_t index, const TUnitSystem& units) {
  const auto& table = PropertyTables.PropertyFunctionTable;
  // The table is used from entry 1, so entry 0 is refused along with anything past the end.
  if (index < 1 || index >= static_cast<int32_t>(table.size())) return "";
  std::string text = table[static_cast<std::size_t>(index)].Name;
  if (text.size() < 16) text += " ";
  return text + PropFuncUnits(index, units);
}

std::string MathFunctionExample(int32_t index) {
  if (index < 1 || index > kBuiltInFunctionCount) return "";
  return BuiltInFunction(index).Usage;
}

// Joins the call from three pieces: the property's name, the substance's name and an argument tail
// found in the message catalogue. Unlike the property index, fluid may be 0.
std::string PropertyExample(int32_t property, int32_t fluid) {
  const auto& properties = PropertyTables.PropertyFunctionTable;
  const auto& fluids = PropertyTables.FluidTable;
  if (property < 1 || property >= static_cast<int32_t>(properties.size()) || fluid < 0 ||
      fluid > PropertyTables.FluidCount || fluid >= static_cast<int32_t>(fluids.size()))
    return "";
  const TBuiltInFunctionRecord& p = properties[static_cast<std::size_t>(property)];
  // For a property function, Usage holds a number in text form instead of an example call; atoi
  // gives 0 when it doesn't start with one.
  const int32_t code = std::atoi(p.Usage.c_str());
  // Each code owns three consecutive messages, one per kind of substance, and the sign of Kind
  // plays no part. Kind 2 with code 4 gives 2 + 3 * 3 = 11, so message 1011 is read. Code 0 gives
  // a result of 0 or less for kinds up to 3, and the call then closes with a plain ")".
  const int32_t n = std::abs(fluids[static_cast<std::size_t>(fluid)].Kind) + 3 * (code - 1);
  const std::string tail = n > 0 ? CatalogueText(kArgumentTailMessages + n) : ")";
  // This test has to precede the next one, which would turn the "-" marker into "not available".
  if (tail == "-") return "not applicable";
  // Only an argument tail makes a call: a catalogue without it, or with
  // another message at its number, gives nothing that could be pasted.
  if (tail.empty() || tail.back() != ')' || (n > 0 && tail.front() != ',')) return "not available";
  // Both cuts are made before the tail is added, so a long substance name can't cost the call its
  // arguments or its closing parenthesis. The limit of 16 counts the "(" too.
  std::string head = (p.Name + "(").substr(0, 16);
  return (head + fluids[static_cast<std::size_t>(fluid)].Name).substr(0, 46) + tail;
}

std::string LibraryRoutineExample(const std::string& header, int32_t colonPosition,
                                  int32_t outputCount, bool hasLibraryFile) {
  if (!hasLibraryFile) return "not available";
  std::string example = header;
  const std::size_t keyword = example.find("FUNCTION");
  // Skips the eight letters of the keyword and the blank after it. A header without the keyword is
  // used whole.
  if (keyword != std::string::npos) example = example.substr(keyword + 9);
  if (outputCount > 0) {
    // Overwrites the character at the colon's place, so the length stays the same. With header
    // "FUNCTION P(a,b)" and position 4, "P(a,b)" becomes "P(a:b)" and the result is "CALL P(a:b)".
    // A position outside the text changes nothing.
    if (colonPosition >= 1 && static_cast<std::size_t>(colonPosition) <= example.size())
      example[static_cast<std::size_t>(colonPosition - 1)] = ':';
    example = "CALL " + example;
  }
  return example;
}

std::string LibraryUnitExample(const std::string& header) {
  // Drops the six letters of "MODULE" without checking them and keeps the blank that follows:
  // "MODULE M(a)" gives "CALL M(a)".
  return "CALL" + (header.size() > 6 ? header.substr(6) : std::string());
}

std::string WithListSeparator(std::string example) {
  // Replaces every comma, wherever it stands in the text. The functions above don't call this, so
  // it is a separate step on a finished example.
  if (Chars.ListSeparator != ',') std::replace(example.begin(), example.end(), ',', Chars.ListSeparator);
  return example;
}

std::vector<TExternalRoutineItem> ExternalRoutineItems() {
  const auto fileOf = [](const std::string& path) {
    // Accepts both kinds of slash; a path without one is already the file name.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
  };
  std::vector<TExternalRoutineItem> items;
  const auto& functions = ExternalRoutines.ExternalFunctionList;
  // Index is taken before sorting, so together with Procedure it still leads to the right record
  // in the right list afterwards.
  for (std::size_t i = 0; i < functions.size(); ++i)
    items.push_back({fileOf(functions[i].FileName), functions[i].Name, false, static_cast<int32_t>(i)});
  const auto& procedures = ExternalRoutines.ExternalProcedureList;
  for (std::size_t i = 0; i < procedures.size(); ++i)
    items.push_back({fileOf(procedures[i].FileName), procedures[i].Name, true, static_cast<int32_t>(i)});
  // Upper-case keys make the order ignore case, and the added letter puts a function before a
  // procedure of the same name. Items with equal keys keep their loading order.
  std::stable_sort(items.begin(), items.end(), [](const TExternalRoutineItem& a, const TExternalRoutineItem& b) {
    return UpperCase(a.Name) + (a.Procedure ? "P" : "F") < UpperCase(b.Name) + (b.Procedure ? "P" : "F");
  });
  return items;
}

}  // namespace kyv
