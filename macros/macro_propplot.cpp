// Part of the macro language: PROPPLOT, a property plot through the choices
// and OK of the Property Plot dialog.

#include "macros/macro_propplot.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/property_tables.h"
#include "core/text_letters.h"
#include "macros/macro_commands.h"
#include "macros/macro_language.h"
#include "plots/property_plot_model.h"

namespace kyv {

namespace {

constexpr int32_t kMaxSetValues = 10;

std::string UpperText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A set holds at most ten values. A count that is not a whole number from
// 0 to 10 would take values for counts, or counts for values: the line is
// refused, naming it.
bool ReadCount(const std::vector<std::string>& items, size_t& i, int& count, const std::string& line) {
  if (i >= items.size()) return true;
  const std::size_t position = i;
  int32_t n = -1;
  if (!PlainWhole(items[i++], n) || n < 0 || n > kMaxSetValues) {
    // The count as written, found at the same place of the line as it stands.
    std::istringstream in(line.substr(std::min<std::size_t>(8, line.size())));
    std::string written;
    for (std::size_t k = 0; k <= position && in >> written;) ++k;
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText = CatalogueTextWith(kErrPropPlotCount, std::to_string(kMaxSetValues),
                                          CutToCharacters(written, 30), CutToCharacters(line, 120));
    return false;
  }
  count = n;
  return true;
}

}  // namespace

bool RunPropPlot(const std::string& upper, const std::string& trimmed) {
  const auto at = upper.find("PROPPLOT");
  std::istringstream in(at == std::string::npos ? std::string{} : upper.substr(at + 8));
  std::vector<std::string> items;
  for (std::string item; in >> item;) items.push_back(item);
  std::string log = "PROPPLOT ";
  if (items.size() < 3) {
    MacroLogWrite(log);
    return true;
  }
  const std::string fluid = items[0];
  const std::string type = items[1];
  static const char* const words[] = {"TS", "TV", "PV", "PH", "PSY", "HS", "TH"};
  for (uint8_t t = 0; t <= 6; ++t)
    if (type == words[t]) PropPlotMemory.LastPropPlotType = t;
  log += type + " ";
  size_t i = 2;
  int c1 = 0, c2 = 0;
  if (!ReadCount(items, i, c1, trimmed)) {
    MacroLogWrite(log);
    return true;
  }
  PropPlotMemory.LastIsolineTexts = {};
  PropPlotMemory.LastIsolineChecks = {};
  log += std::to_string(c1) + " ";
  // Values past the six lines the dialog holds are read and dropped, so the
  // next count is not taken from them.
  for (int k = 1; k <= c1; ++k) {
    if (i >= items.size()) {
      MacroLogWrite(log);
      return true;
    }
    const std::string& value = items[i++];
    log += value + " ";
    if (k > 6) continue;
    PropPlotMemory.LastIsolineTexts[k] = value;
    PropPlotMemory.LastIsolineChecks[k] = 1;
  }
  if (!ReadCount(items, i, c2, trimmed)) {
    MacroLogWrite(log);
    return true;
  }
  log += std::to_string(c2) + " ";
  // Values past the six lines the dialog holds are read and dropped, so the
  // next count is not taken from them.
  for (int k = 1; k <= c2; ++k) {
    if (i >= items.size()) {
      MacroLogWrite(log);
      return true;
    }
    const std::string& value = items[i++];
    log += value + " ";
    if (k > 6) continue;
    PropPlotMemory.LastIsolineTexts[10 + k] = value;
    PropPlotMemory.LastIsolineChecks[10 + k] = 1;
  }
  std::string pressure;
  bool havePressure = false;
  if (type == "PSY") {
    for (; i < items.size(); ++i) {
      const std::string& s = items[i];
      if (s.rfind("P=", 0) == 0 && s.size() > 2) {
        pressure = s.substr(2);
        havePressure = true;
        break;
      }
      if ((s == "P" || s == "P=") && i + 1 < items.size()) {
        pressure = items[i + 1];
        havePressure = true;
        break;
      }
    }
  } else {
    const bool on = i < items.size() && items[i] == "DOQLINES";
    PropPlotMemory.ShowQualityLines = on ? 1 : 0;
    if (on) log += "DOQLines";
  }
  MacroLogWrite(log);
  bool found = false;
  for (int32_t n = 1; n <= PropertyTables.FluidCount && !found; ++n) {
    const int32_t index = SubAlpha(n);
    if (index == 0) break;
    if (UpperText(PropertyTables.FluidTable[index].Name) == fluid) {
      Plots.PropPlotFluidIndex = n - 1;
      found = true;
    }
  }
  // A name that no substance has is refused, not plotted as the substance
  // chosen last.
  if (!found) {
    std::istringstream written(trimmed.substr(std::min(trimmed.size(), at + 8)));
    std::string name;
    written >> name;
    SetError(kErrUnknownSubstance, name);
    return true;
  }
  std::string leftOut;
  RunPropertyPlot(havePressure ? &pressure : nullptr, 0, &leftOut);
  if (!leftOut.empty()) MacroOutcomeWrite("*** Warning *** " + leftOut);
  return true;
}

}  // namespace kyv
