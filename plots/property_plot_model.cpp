// The Property Plot dialog's model: substances, diagrams, isoline groups,
// remembered choices, and OK, which makes the plot.

#include "plots/property_plot_model.h"

#include <algorithm>
#include <cmath>

#include "compiler/substance_factory.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/property_tables.h"
#include "core/property_units.h"
#include "core/text_letters.h"
#include "core/unit_system.h"
#include "plots/property_plot_assembly.h"
#include "substances/basic/core/plot_steps.h"

namespace kyv {

// Outlives the dialog: a successful OKBtnClick writes the plot type, texts and checks here, and
// FormActivate reads them back the next time.
TPropPlotMemory PropPlotMemory;
// Stays null until a window layer sets it; StorePropertyPlot then skips the call, so plots can be
// stored without a window.
void (*ShowPropertyPlot)(int32_t n) = nullptr;

namespace {

// Strips spaces only. A text of nothing but spaces becomes empty, which the callers use as their
// test for an unfilled edit.
std::string TrimLeft(const std::string& s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string{} : s.substr(p);
}

std::string AutoText(Extended v) { return FormatValue(PackDisplayFormat(kStyleAutomatic, 4), v); }

// Index 0 is what SubAlpha returns for "not found", so it yields kind 0 here and an empty name in
// EntryName instead of reading the table.
int32_t EntryKind(int32_t index) {
  const auto& t = PropertyTables.FluidTable;
  return index > 0 && index < static_cast<int32_t>(t.size()) ? t[index].Kind : 0;
}

std::string EntryName(int32_t index) {
  const auto& t = PropertyTables.FluidTable;
  return index > 0 && index < static_cast<int32_t>(t.size()) ? t[index].Name : std::string{};
}

// A label waiting for the scales: anchors in data coordinates.
struct TPendingLabel {
  // Kind 7 has no unit text, so a label shows a bare number unless a unit kind is set.
  int32_t UnitsKind = 7;
  int16_t Color = 0;
  Extended X1 = kNoAnchor, Y1 = kNoAnchor, X2 = kNoAnchor, Y2 = kNoAnchor;
  Extended Value = 0;
  // Set for the wet-bulb labels, which sit beside the start of their line: OKBtnClick drops such a
  // label when X1 falls outside the scaled x axis.
  bool OnlyInsideX = false;
};

// Takes a 1-based point number. A number outside the curve gives kNoAnchor, so anchor positions
// can be worked out from the point count without a bounds check at each use.
Extended Px(const std::vector<Extended>& v, int64_t i) {
  return i >= 1 && i <= static_cast<int64_t>(v.size()) ? v[i - 1] : kNoAnchor;
}

// "P": the quantity an isoline's edit is captioned with.
std::string BoxName(const std::string& caption) {
  // The captions are spelled unevenly, "P =" but "v="; stripping trailing blanks and equals signs
  // reduces both to the bare letter.
  std::string name = TrimLeft(caption);
  while (!name.empty() && (name.back() == '=' || name.back() == ' ')) name.pop_back();
  return name;
}

// "P = 250 [kPa]": an isoline as its edit's caption, text and units name it.
std::string LineName(const std::string& caption, const std::string& text,
                     const std::string& units) {
  return BoxName(caption) + " = " + TrimLeft(text) + units;
}

// Why no state has this value of the quantity, whatever the substance; empty
// where some state may have it. A fraction (quality, relative humidity) is
// given as qkQuality.
std::string OutsideEveryState(int32_t quantity, Extended value) {
  switch (quantity) {
    case qkPressure:
      // Written as a negated comparison so that a NaN is refused too; the other cases do the same.
      if (!(value > 0))
        return CatalogueTextWith(kMsgPlotPressureAboveZero, PropertyAxisUnitsLabel(2));
      break;
    case qkTemperature: {
      // Absolute zero is converted to the user's unit system before the comparison, giving -273.15
      // in degrees Celsius, for example.
      Extended zero = 0;
      SIToUserUnits(qkTemperature, zero);
      if (!(value > zero))
        return CatalogueTextWith(
            kMsgPlotTemperatureAboveZero,
            FormatNumber(PackDisplayFormat(kStyleFixed, 2), zero) + PropertyAxisUnitsLabel(1));
      break;
    }
    case qkVolume:
      if (!(value > 0))
        return CatalogueTextWith(kMsgPlotVolumeAboveZero, PropertyAxisUnitsLabel(-6));
      break;
    case qkQuality:
      if (!(value >= 0 && value <= 1)) return CatalogueText(kMsgPlotFractionRange);
      break;
    default:
      // Entropy ends up here: its zero point is a matter of reference, so no value can be ruled
      // out for every substance.
      break;
  }
  return {};
}

// The substance's own refusal of a state on the line: a temperature or a
// pressure beside one it surely has (its critical temperature and half its
// critical pressure, or room conditions for an ideal gas), solved with its
// range checks on. Empty when it has one.
std::string OutsideSubstanceRange(TSubstance& object, bool ideal, const TPlotValueList& setup,
                                  int32_t quantity, Extended value) {
  const TPlotUnits units;
  // In the set-up values, entry 2 is the critical temperature and entry 3 the critical pressure.
  // The ideal gas uses fixed room conditions in SI, converted to user units.
  const Extended T = ideal ? SIToUser(qkTemperature, 298.15L) : setup[2];
  const Extended P = ideal ? SIToUser(qkPressure, 101.325L) : setup[3] / 2;
  int32_t code1 = 0, code2 = 0;
  Extended v1 = 0, v2 = 0;
  // Each case pairs the value under test with a companion known to be valid, so a refusal points
  // at the tested value. Quantities without a case, such as entropy, are not probed and count as
  // accepted.
  switch (quantity) {
    case qkPressure:
      code1 = qkTemperature, v1 = T, code2 = qkPressure, v2 = value;
      break;
    case qkTemperature:
      code1 = qkTemperature, v1 = value, code2 = qkPressure, v2 = P;
      break;
    case qkVolume:
      code1 = qkTemperature, v1 = T, code2 = qkVolume, v2 = value;
      break;
    default:
      return {};
  }
  // An error left from earlier work would otherwise be read below as this solve's refusal.
  ClearError();
  object.SolvePropertyState(false, 2, qkEntropy, code1, code2, v1, v2);
  std::string reason;
  // A composed error carries its own text; any other code is looked up in the message table. The
  // text must be copied before the error is cleared.
  if (Err.CalcErrorCode > 0)
    reason =
        Err.CalcErrorCode == kErrComposed ? Err.CalcErrorText : GetMessageText(Err.CalcErrorCode);
  ClearError();
  // The state is solved through a temperature beside it: what the substance
  // refuses there (a pressure, mostly) is not what the user typed.
  if (!reason.empty() && quantity == qkVolume)
    reason =
        CatalogueTextWith(kMsgPlotVolumeBeyondRange, AutoText(value) + PropertyAxisUnitsLabel(-6));
  return reason;
}

// Whether an isobar of a real fluid below its critical pressure lies below
// its triple point: the fluid refuses its saturated liquid there, and the
// curve's points extrapolated below the triple temperature are states it
// refuses.
bool IsobarBelowTriplePoint(TSubstance& object, const TPlotValueList& setup, Extended p) {
  // At or above the critical pressure there is no saturated liquid, so the probe below would be
  // refused for a reason that has nothing to do with the triple point.
  if (!(p < setup[3])) return false;
  ClearError();
  // Quality 0 together with the pressure asks for saturated liquid; only whether it is refused
  // matters, not the result.
  object.SolvePropertyState(false, 2, qkTemperature, qkPressure, qkQuality, p, 0);
  const bool refused = Err.CalcErrorCode > 0;
  ClearError();
  return refused;
}

// The points of an isobar below the triple point that are states of the
// fluid: its vapour from the triple temperature up, which the fluid's own
// functions answer (Ammonia at 1 kPa). The curve's other points lie at
// temperatures the fluid refuses and are dropped; with fewer than two left
// the line has no state to draw.
void KeepStatesOfIsobar(TSubstance& object, uint8_t plotType, Extended p, std::vector<Extended>& xs,
                        std::vector<Extended>& ys) {
  // The quantity on the x axis of the diagram. With the pressure it fixes the state of each point;
  // T-s and h-s both have entropy there.
  const int32_t along = plotType == kPlotTH   ? qkEnthalpy
                        : plotType == kPlotTV ? qkVolume
                                              : qkEntropy;
  // Compacts both arrays in place. kept never runs ahead of i, so no point is overwritten before
  // it has been tested, and x and y stay paired.
  size_t kept = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    // Cleared for each point, or one refused point would make all the later ones look refused.
    ClearError();
    object.SolvePropertyState(false, 2, qkTemperature, qkPressure, along, p, xs[i]);
    if (Err.CalcErrorCode > 0) continue;
    xs[kept] = xs[i];
    ys[kept] = ys[i];
    ++kept;
  }
  ClearError();
  xs.resize(kept);
  ys.resize(kept);
}

}  // namespace

// With -1, FormActivate selects the first list entry and does not restore the remembered texts and
// checks.
void ForgetPropPlotFluid() { Plots.PropPlotFluidIndex = -1; }

// Cuts the magnitude to d digits after its leading one, then moves results above 20 to a multiple
// of 5. With d = 2, 123 gives e = 0, stays 123 and becomes 5 * trunc(127.9 / 5) = 125, while
// 0.3756 gives e = -2 and becomes 0.37. The sign is put back at the end, so -123 gives -125. Zero
// returns early because it has no logarithm.
Extended RoundIsolineValue(int32_t d, Extended x) {
  if (x == 0) return 0;
  const Extended a = std::fabs(x);
  // 2.3025851 is the natural logarithm of 10, so the quotient is the decimal exponent, truncated
  // toward zero.
  const Extended e = std::trunc(std::log(a) / 2.3025851L) - d;
  // Below 1 the step is a fraction no binary number holds: the count of
  // steps is divided by its whole reciprocal, so that a value such as 1
  // comes back as itself and not an ulp above (a relative humidity of 1
  // was then refused as no fraction).
  Extended r = e < 0 ? std::trunc(a * std::pow(10.0L, -e) + 1e-6L) / std::pow(10.0L, -e)
                     : std::trunc(a / std::pow(10.0L, e) + 1e-6L) * std::pow(10.0L, e);
  // Adding 4.9 rounds whole numbers up but leaves multiples of 5 alone: 121 becomes 125, and 120
  // gives trunc(24.98) = 24 and stays 120.
  if (r > 20) r = 5 * std::trunc((r + 4.9L) / 5);
  // If the truncation leaves nothing, the unrounded magnitude is used, so a nonzero value never
  // turns into 0.
  if (r <= 0) r = a;
  return x < 0 ? -r : r;
}

// Turns a 1-based alphabetical rank into an index of the fluid table, or 0 when no entry has that
// rank. The dialog's list is 0-based, so callers pass the list index plus 1.
int32_t SubAlpha(int32_t n) {
  const auto& t = PropertyTables.FluidTable;
  for (int32_t i = 1; i <= PropertyTables.FluidCount && i < static_cast<int32_t>(t.size()); ++i)
    if (t[i].AlphaRank == n) return i;
  return 0;
}

// Indexed by plot type, so the words must stay in the order of the type numbers. The trailing
// space separates the word from the count that follows in the macro line; an unknown type gives an
// empty word.
std::string PropPlotMacroWord(uint8_t plotType) {
  static const char* const words[] = {"TS ", "TV ", "PV ", "PH ", "PSY ", "HS ", "TH "};
  return plotType <= 6 ? words[plotType] : "";
}

// Fills the list in rank order and stops at the first missing rank, so that list position i is
// always rank i + 1, as the SubAlpha(Selected + 1) lookups elsewhere require.
void TPropPlotModel::FormActivate() {
  Items.clear();
  for (int32_t n = 1; n <= PropertyTables.FluidCount; ++n) {
    const int32_t i = SubAlpha(n);
    if (i == 0) break;
    Items.push_back(EntryName(i));
  }
  const TPropPlotMemory& m = PropPlotMemory;
  Selected = Plots.PropPlotFluidIndex < 0 ? 0 : Plots.PropPlotFluidIndex;
  Mollier = false;
  PlotType = m.LastPropPlotType;
  ListBox1Click();
  // Only after an earlier plot is there anything to restore. Slots 1 to 6 hold the first group and
  // 11 to 16 the second; a line that was unchecked comes back with an empty edit.
  if (Plots.PropPlotFluidIndex >= 0) {
    for (int k = 1; k <= 6; ++k) {
      FirstChecks[k] = m.LastIsolineChecks[k] != 0;
      FirstTexts[k] = FirstChecks[k] ? m.LastIsolineTexts[k] : std::string{};
      SecondChecks[k] = m.LastIsolineChecks[10 + k] != 0;
      SecondTexts[k] = SecondChecks[k] ? m.LastIsolineTexts[10 + k] : std::string{};
    }
  }
}

void TPropPlotModel::ChoosePlotType(uint8_t plotType) {
  // The psychrometric diagram cannot be picked by hand: it belongs to moist air, and AdaptToFluid
  // switches to it.
  if (plotType == kPlotPsy || plotType > kPlotTH) return;
  if (plotType == kPlotPH) SecondVisible = true;
  PlotType = plotType;
  ListBox1Click();
}

std::string TPropPlotModel::FluidInfoText() const {
  const int32_t substance = SubAlpha(Selected + 1);
  const auto& t = PropertyTables.FluidTable;
  if (substance <= 0 || substance >= static_cast<int32_t>(t.size())) return {};
  const int32_t h = t[substance].HelpContext;
  const auto& texts = PropertyTables.UserFluidHelpTexts;
  // A negative help context -n names the nth user help text, counted from 1, so -3 reads texts[2].
  // Other contexts and numbers past the end give no text.
  if (h < 0 && -h <= static_cast<int32_t>(texts.size())) return texts[-h - 1];
  return {};
}

// The first filled edit decides for the whole group: if it is checked, every line is unchecked,
// otherwise every filled line is checked. With edit 1 blank, 2 checked and 3 unchecked, both 2 and
// 3 end up unchecked. Blank edits are never checked, and a group with no filled edit is left as it
// is.
void TPropPlotModel::ToggleGroup(int group) {
  auto& texts = group == 1 ? FirstTexts : SecondTexts;
  auto& checks = group == 1 ? FirstChecks : SecondChecks;
  int first = 0;
  for (int k = 1; k <= 6 && first == 0; ++k)
    if (!TrimLeft(texts[k]).empty()) first = k;
  if (first == 0) return;
  const bool s = checks[first];
  for (int k = 1; k <= 6; ++k) checks[k] = !TrimLeft(texts[k]).empty() && !s;
  GroupMarks[group] = s ? " " : "X";
}

// Moist air has a single diagram, so AdaptToFluid hides the type group and nothing is offered.
std::vector<uint8_t> TPropPlotModel::OfferedPlotTypes() const {
  if (!TypeGroupVisible) return {};
  std::vector<uint8_t> types = {kPlotTS, kPlotTV, kPlotPV, kPlotPH, kPlotHS};
  if (THEnabled) types.push_back(kPlotTH);
  return types;
}

// Settles the fluid class first, since it decides which plot types are possible, and only then
// asks for default values, because the PlotCurve kinds and the captions depend on the final type.
// FluidClass 1 is an ideal gas, 2 a real fluid and 3 moist air; CheckIsolines and OKBtnClick
// branch on it.
void TPropPlotModel::AdaptToFluid() {
  ListIndex = Selected;
  const int32_t substance = SubAlpha(ListIndex + 1);
  const int32_t kind = EntryKind(substance);
  if (kind == kFluidIdealGas) {
    FluidClass = 1;
    // The type may carry over from the fluid chosen before; one that this fluid does not have
    // falls back to T-s.
    if (PlotType == kPlotPsy || PlotType == kPlotTH) PlotType = kPlotTS;
    THEnabled = false;
    QualityVisible = false;
    SecondVisible = true;
  } else if (kind == kFluidReal || kind == -2 || kind == -3) {
    FluidClass = 2;
    THEnabled = kind < 0;
    if (PlotType == kPlotPsy || (!THEnabled && PlotType == kPlotTH)) PlotType = kPlotTS;
    QualityVisible = true;
    QualityChecked = PropPlotMemory.ShowQualityLines != 0;
    SecondVisible = true;
  } else if (kind == kFluidMoistAir) {
    PlotType = kPlotPsy;
    FluidClass = 3;
    QualityVisible = false;
    SecondVisible = false;
  }
  Err.CalcErrorCode = 0;
  const SubstancePtr fluid = CreateFluidObject(substance);
  if (!fluid) {
    BeepOnce();
    return;
  }
  TSubstance& object = *fluid;
  std::vector<Extended> x, y;
  int32_t points = 0;
  for (int k = 1; k <= 6; ++k) FirstValues[k] = static_cast<Extended>(k) / 7;
  int32_t firstCount = 0;
  // Plot types count from 0 here but the kinds from 10, hence the added 1: T-s asks for kind 10,
  // P-h for 40 and the psychrometric plot for 50.
  object.PlotCurve(10 * (PlotType + 1), firstCount, FirstValues, points, x, y);
  // There are six edits per group, so a count reported outside 0 to 6 is cut to fit the loops
  // below.
  firstCount = std::clamp(firstCount, 0, 6);

  std::string unitText;
  int32_t secondCount = 0;
  int32_t secondKind = 0;
  bool roundSecond = true;
  TypeGroupVisible = PlotType != kPlotPsy;
  PsychrometricVisible = PlotType == kPlotPsy;
  switch (PlotType) {
    case kPlotTS:
      unitText = PropertyAxisUnitsLabel(2);
      FirstCaption = "P =";
      SecondCaption = "v=";
      SecondUnits = PropertyAxisUnitsLabel(-6);
      secondKind = 15;
      break;
    case kPlotPV:
    case kPlotPH:
      unitText = PropertyAxisUnitsLabel(1);
      FirstCaption = "T =";
      SecondCaption = "s=";
      SecondUnits = PropertyAxisUnitsLabel(5);
      secondKind = PlotType == kPlotPV ? 35 : 45;
      break;
    case kPlotTV:
    case kPlotTH:
      unitText = PropertyAxisUnitsLabel(2);
      FirstCaption = "P =";
      SecondVisible = true;
      SecondCaption = "s =";
      SecondUnits = PropertyAxisUnitsLabel(5);
      // T-h shares the T-v kind, as in PropertyPlotDefaults.
      secondKind = 25;
      break;
    case kPlotHS:
      unitText = PropertyAxisUnitsLabel(2);
      FirstCaption = "P =";
      SecondVisible = false;
      SecondCount = 0;
      break;
    case kPlotPsy: {
      PressureUnits = PropertyAxisUnitsLabel(2);
      TemperatureUnits = TrimLeft(PropertyAxisUnitsLabel(1));
      const int32_t f1 = PackDisplayFormat(kStyleFixed, 1);
      // For moist air the one list holds more than the wet-bulb values in 1 to 6: entry 8 is the
      // low temperature, 9 the high one and 10 the pressure. OKBtnClick writes the edits back to
      // the same places.
      LowText = FormatNumber(f1, FirstValues[8]);
      HighText = FormatNumber(f1, FirstValues[9]);
      PressureText = FormatNumber(f1, FirstValues[10]);
      unitText = PropertyAxisUnitsLabel(1);
      FirstCaption = "wb=";
      SecondVisible = true;
      SecondCaption = "rh=";
      SecondUnits.clear();
      secondCount = 4;
      for (int k = 1; k <= 4; ++k) SecondValues[k] = 0.2L * k;
      // The humidities 0.2 to 0.8 are already round and do not come from PlotCurve.
      roundSecond = false;
      break;
    }
    default:
      break;
  }
  if (secondKind != 0) {
    secondCount = 6;
    object.PlotCurve(secondKind, secondCount, SecondValues, points, x, y);
    secondCount = std::clamp(secondCount, 0, 6);
  }
  for (int k = 1; k <= 6; ++k) {
    const bool used = k <= secondCount;
    if (used && roundSecond) SecondValues[k] = RoundIsolineValue(2, SecondValues[k]);
    // The text is made from the rounded value, and edits past the count are emptied and unchecked,
    // so nothing remains from the previous fluid.
    SecondTexts[k] = used ? AutoText(SecondValues[k]) : std::string{};
    SecondChecks[k] = used;
  }
  FirstUnits = unitText;
  for (int k = 1; k <= 6; ++k) {
    const bool used = k <= firstCount;
    if (used) {
      const Extended v = FirstValues[k];
      // Values from 100 up keep one digit fewer: 437 becomes 430 with d = 1, where d = 2 would
      // give 440. Values below -100 keep one more.
      FirstValues[k] = RoundIsolineValue(v >= 100 ? 1 : v < -100 ? 3 : 2, v);
    }
    FirstTexts[k] = used ? AutoText(FirstValues[k]) : std::string{};
    FirstChecks[k] = used;
  }
}

// Common end of a refused input. Focus moves only when no macro is running, and a message is
// composed only when the edit is named, so a call without a box just beeps. It returns Refused so
// that OKBtnClick can return the call itself.
TPropPlotModel::TOkResult TPropPlotModel::Refuse(int32_t tag, const std::string& typed,
                                                 const std::string& box) {
  if (!Automation.MacroRunning) FocusTag = tag;
  if (!box.empty())
    RefusalText = CatalogueTextWith(kMsgPlotValueNotNumber, "\"" + TrimLeft(typed) + "\"", box);
  BeepOnce();
  return TOkResult::Refused;
}

// Packs the checked, filled edits into SecondPositions, counted from 1: with only edits 2 and 5 in
// use, SecondPositions[1] is 2, SecondPositions[2] is 5 and SecondCount is 2. Values stay at their
// edit's own index. False means Refuse has already been called.
bool TPropPlotModel::CollectSecondIsolines() {
  SecondCount = 0;
  if (!SecondVisible) return true;
  for (int k = 1; k <= 6; ++k) {
    if (!SecondChecks[k] || TrimLeft(SecondTexts[k]).empty()) continue;
    bool ok = false;
    const Extended v = StrToValue(SecondTexts[k], ok);
    if (!ok) {
      Refuse(10 + k, SecondTexts[k], BoxName(SecondCaption));
      return false;
    }
    SecondPositions[++SecondCount] = k;
    // The typed value is rounded like the defaults, so 0.1234 is drawn as 0.12. The edit's text is
    // not changed; messages that name the line therefore format the value instead.
    SecondValues[k] = RoundIsolineValue(2, v);
  }
  return true;
}

// Every value the plot is asked for, before any curve: one that no state of
// the substance has is refused, naming the line and why, with its edit.
bool TPropPlotModel::CheckIsolines(TSubstance& object, const std::string& substance) {
  const TPlotUnits units;
  const bool psy = PlotType == kPlotPsy;
  const bool ideal = FluidClass == 1;
  TPlotValueList setup{};
  // Moist air skips the set-up values because its lines are tested only against OutsideEveryState.
  if (FluidClass != 3) {
    std::vector<Extended> a, b;
    int32_t w = 0, n = 0;
    object.PlotCurve(1, w, setup, n, a, b);
  }
  const int32_t firstQuantity =
      PlotType == kPlotPV || PlotType == kPlotPH || psy ? qkTemperature : qkPressure;
  const int32_t secondQuantity = psy ? qkQuality : PlotType == kPlotTS ? qkVolume : qkEntropy;
  // The general limits come first, so the substance is never asked to solve for a value that is
  // impossible anyway. An empty reason means accepted; the first refusal ends the whole check.
  auto refused = [&](int32_t tag, const std::string& line, int32_t quantity, Extended value) {
    std::string reason = OutsideEveryState(quantity, value);
    if (reason.empty() && FluidClass != 3)
      reason = OutsideSubstanceRange(object, ideal, setup, quantity, value);
    if (reason.empty()) return false;
    RefusalText = CatalogueTextWith(kErrPlotValueNoState, line, substance, reason);
    if (!Automation.MacroRunning) FocusTag = tag;
    return true;
  };
  // The high temperature needs no test: OKBtnClick has already required it to exceed the low one,
  // which is tested here against absolute zero.
  if (psy) {
    if (refused(kPressureEdit, "P = " + TrimLeft(PressureText) + PressureUnits, qkPressure,
                FirstValues[10]) ||
        refused(kLowTemperatureEdit, "T = " + TrimLeft(LowText) + " [" + TemperatureUnits + "]",
                qkTemperature, FirstValues[8]))
      return false;
  }
  for (int k = 1; k <= 6; ++k)
    if (FirstChecks[k] && refused(k, LineName(FirstCaption, FirstTexts[k], FirstUnits),
                                  firstQuantity, FirstValues[k]))
      return false;
  for (int32_t i = 1; i <= SecondCount; ++i) {
    const int32_t k = SecondPositions[i];
    // Tags of the second group are offset by 10, so edit 3 is tag 13, matching
    // CollectSecondIsolines.
    if (refused(10 + k, LineName(SecondCaption, AutoText(SecondValues[k]), SecondUnits),
                secondQuantity, SecondValues[k]))
      return false;
  }
  return true;
}

TPropPlotModel::TOkResult TPropPlotModel::OKBtnClick(int32_t tabHeight,
                                                     std::unique_ptr<TMPR>& plot) {
  // Results of an earlier attempt are cleared first. The plot is handed over only at the very end,
  // so every early return leaves it null.
  plot.reset();
  FocusTag = 0;
  RefusalText.clear();
  LeftOutText.clear();
  ListIndex = Selected;
  const int32_t substance = SubAlpha(ListIndex + 1);
  const std::string name = EntryName(substance);
  int32_t firstCount = 0;
  for (int k = 1; k <= 6; ++k) {
    if (!FirstChecks[k]) continue;
    bool ok = false;
    const Extended v = StrToValue(FirstTexts[k], ok);
    if (!ok) return Refuse(k, FirstTexts[k], BoxName(FirstCaption));
    // Unlike the second group, the first is taken as typed, without rounding.
    FirstValues[k] = v;
    ++firstCount;
  }
  // "PropPlot " takes 9 of the 39 places, leaving 30 for the fluid's name.
  MacroLine = ("PropPlot " + name).substr(0, 39) + " ";
  const bool psy = PlotType == kPlotPsy;
  if (psy) {
    bool ok = false;
    Extended v = StrToValue(PressureText, ok);
    if (!ok) return Refuse(kPressureEdit, PressureText, "P");
    FirstValues[10] = v;
    v = StrToValue(LowText, ok);
    if (!ok) return Refuse(kLowTemperatureEdit, LowText, "T");
    FirstValues[8] = v;
    v = StrToValue(HighText, ok);
    if (!ok) return Refuse(kHighTemperatureEdit, HighText, "T");
    // The range must not be empty or reversed. With no box given, the refusal moves the focus and
    // beeps but composes no message.
    if (v <= FirstValues[8]) return Refuse(kHighTemperatureEdit);
    FirstValues[9] = v;
  }
  if (!CollectSecondIsolines()) return TOkResult::Refused;

  const SubstancePtr fluid = CreateFluidObject(substance);
  if (!fluid) {
    BeepOnce();
    return TOkResult::Refused;
  }
  TSubstance& object = *fluid;
  // The last refusal of input. All values are checked before the plot record is made, so no
  // half-built plot has to be undone.
  if (!CheckIsolines(object, name)) return TOkResult::Refused;
  auto made = NewPlotRecord(tabHeight);
  TMPR& p = *made;
  p.Descriptor.PropPlotSubstance = static_cast<int16_t>(substance);
  const bool ideal = FluidClass == 1;
  const bool quality = QualityVisible && QualityChecked;
  // Kinds are built on this: +1 and +2 for the saturation lines, +3 the first group, +4 the
  // qualities and +6 the second group. The psychrometric plot instead uses 51 for saturation, 52
  // for humidity and 53 for wet bulb.
  const int32_t base = 10 * (PlotType + 1);
  int32_t curveCount = 0;
  std::vector<TPendingLabel> labels;
  const bool english = UnitSystem.English != 0;

  // One PlotCurve request; returns the points (empty when none) and adds
  // the curve unless `add` says otherwise.
  auto request = [&](int32_t kind, int32_t which, TPlotValueList& params,
                     std::vector<Extended>& xs, std::vector<Extended>& ys) {
    int32_t n = 0;
    int32_t w = which;
    xs.clear();
    ys.clear();
    // For a Mollier diagram the axes are exchanged right at the source, so everything after this
    // works in final plot coordinates.
    if (psy && Mollier)
      object.PlotCurve(kind, w, params, n, ys, xs);
    else
      object.PlotCurve(kind, w, params, n, xs, ys);
    // Cuts both arrays to the shortest of their sizes and the reported count, with a negative
    // count taken as 0. The callers can then use xs.size() as the number of valid points.
    const size_t count = std::min<size_t>({xs.size(), ys.size(), static_cast<size_t>(std::max(n, 0))});
    xs.resize(count);
    ys.resize(count);
  };
  auto add = [&](int32_t kind, std::vector<Extended>& xs, std::vector<Extended>& ys,
                 int16_t lineType, int16_t color, Extended value) {
    const uint8_t spline = kind == 41 || kind == 51 || kind == 52 || kind == 61 ? 1 : 0;
    // The arrays are moved into the plot, so label anchors must be read from xs and ys before this
    // is called.
    AddPropertyCurve(p, kind, std::move(xs), std::move(ys), lineType, spline, color, value);
  };
  std::vector<Extended> xs, ys;
  // Lines on which the substance has no state: left out, and named.
  std::vector<std::string> leftOut;
  TPlotValueList setup{};
  auto requestSetup = [&]() {
    std::vector<Extended> a, b;
    int32_t w = 0, n = 0;
    object.PlotCurve(1, w, setup, n, a, b);
  };
  // curveCount counts lines asked for, not lines drawn: it rises by 2 even if neither has enough
  // points. That is why the end also tests whether the plot holds any curve.
  auto saturation = [&](TPlotValueList params) {
    for (int32_t sub : {1, 2}) {
      request(base + sub, 0, params, xs, ys);
      if (xs.size() >= 2) add(base + sub, xs, ys, 3, 0, kNoParameter);
    }
    curveCount += 2;
  };
  // Unit kinds for the labels: bd for the first group (temperature or pressure), bc for the second
  // (volume, none for humidity, or entropy).
  const int32_t bd = PlotType == kPlotPV || PlotType == kPlotPH || psy ? 1 : 2;
  const int32_t bc = PlotType == kPlotTS ? -6 : psy ? 7 : 5;

  // The triple point test reads the critical pressure from the set-up values, so requestSetup has
  // to run before firstGroup for these plot types.
  const bool isobars = FluidClass == 2 && !(PlotType == kPlotPV || PlotType == kPlotPH || psy);
  auto firstGroup = [&]() {
    for (int k = 1; k <= 6; ++k) {
      if (!FirstChecks[k]) continue;
      const int32_t kind = psy ? 53 : base + 3;
      TPlotValueList params = FirstValues;
      request(kind, k, params, xs, ys);
      // Done before the points are counted, so an isobar with fewer than two real states left is
      // named among the lines left out.
      if (isobars && IsobarBelowTriplePoint(object, setup, FirstValues[k]))
        KeepStatesOfIsobar(object, PlotType, FirstValues[k], xs, ys);
      ++curveCount;
      const int64_t N = static_cast<int64_t>(xs.size());
      if (N < 2) {
        leftOut.push_back(LineName(FirstCaption, FirstTexts[k], FirstUnits));
        continue;
      }
      if (PlotType == kPlotPV && N <= 4) continue;
      TPendingLabel l;
      l.UnitsKind = bd;
      l.Color = psy ? 12 : 0;
      l.Value = FirstValues[k];
      if (N > 0) {
        switch (PlotType) {
          case kPlotTS:
            if (ideal) {
              l.X1 = Px(xs, N / 2 + k), l.Y1 = Px(ys, N / 2 + k);
              l.X2 = Px(xs, N / 2 + k + 1), l.Y2 = Px(ys, N / 2 + k + 1);
            } else {
              l.X1 = (Px(xs, 1) + Px(xs, 2)) / 2, l.Y1 = Px(ys, 1);
            }
            break;
          case kPlotTV:
            if (ideal) {
              // Spreads the labels over the curve in integer steps: 60 points give 10 * k - 5,
              // that is points 5, 15 and so on up to 55.
              const int64_t i = (N / 6) * k - N / 12;
              l.X1 = Px(xs, i), l.Y1 = Px(ys, i);
            } else if (N >= 2) {
              // The geometric mean is the midpoint on a logarithmic scale: between 0.01 and 1 it
              // gives 0.1.
              l.X1 = std::sqrt(Px(xs, 1) * Px(xs, 2)), l.Y1 = Px(ys, 1);
            }
            break;
          case kPlotPV:
            if (ideal) {
              l.X1 = Px(xs, (N / 6) * k - N / 12), l.Y1 = Px(ys, (N / 6) * (k - 1) + 2);
            } else if (N >= 18) {
              l.X1 = std::sqrt(Px(xs, 17) * Px(xs, 18)), l.Y1 = Px(ys, 17);
            }
            break;
          case kPlotPH:
            if (ideal) {
              l.X1 = Px(xs, 1), l.Y1 = Px(ys, N / 2), l.X2 = kVerticalLabel;
            } else if (N >= 18) {
              l.X1 = (Px(xs, 17) + Px(xs, 18)) / 2, l.Y1 = Px(ys, 17);
            }
            break;
          case kPlotHS:
            if (ideal) {
              const int64_t i = (N / 6) * k - N / 12;
              l.X1 = Px(xs, i), l.Y1 = Px(ys, i);
            } else if (N > k) {
              l.X1 = (Px(xs, k) + Px(xs, k + 1)) / 2, l.Y1 = Px(ys, k);
            }
            break;
          case kPlotTH:
            if (N >= 2) l.X1 = (Px(xs, 1) + Px(xs, 2)) / 2, l.Y1 = Px(ys, 1);
            break;
          case kPlotPsy: {
            const Extended x1 = Px(xs, 1), y1 = Px(ys, 1);
            // In a Mollier diagram temperature is on the y axis, so the temperature offset moves
            // from x to y and the small humidity offset from y to x.
            if (Mollier)
              l.X1 = x1 + 0.001L, l.Y1 = y1 - (english ? 2.5L : 1.5L);
            else
              l.X1 = x1 - (english ? 3 : 2), l.Y1 = y1 + 0.002L;
            l.OnlyInsideX = true;
            break;
          }
          default:
            break;
        }
      }
      // Half an anchor is useless, so a missing coordinate voids both.
      if (l.X1 == kNoAnchor || l.Y1 == kNoAnchor) l.X1 = l.Y1 = kNoAnchor;
      add(kind, xs, ys, 1, psy ? 12 : 0, FirstValues[k]);
      labels.push_back(l);
    }
  };
  auto qualityLines = [&]() {
    QualityCount = 0;
    if (!quality) return;
    QualityCount = 4;
    static const Extended q1[] = {0.2L, 0.4L, 0.6L, 0.8L}, q2[] = {0.05L, 0.1L, 0.2L, 0.5L},
                          q3[] = {0.4L, 0.6L, 0.8L, 0.9L};
    // T-v and P-v take the low qualities, h-s the high ones, and the others even steps of 0.2.
    const Extended* q = PlotType == kPlotTV || PlotType == kPlotPV ? q2 : PlotType == kPlotHS ? q3 : q1;
    for (int k = 1; k <= 4; ++k) QualityValues[k] = q[k - 1];
    for (int k = 1; k <= 4; ++k) {
      TPlotValueList params = QualityValues;
      request(base + 4, k, params, xs, ys);
      const int64_t N = static_cast<int64_t>(xs.size());
      if (N < 2) {
        leftOut.push_back(LineName("x", AutoText(QualityValues[k]), ""));
        continue;
      }
      TPendingLabel l;
      l.Color = 14;
      l.Value = QualityValues[k];
      if (N >= 2) l.X1 = Px(xs, N - 1), l.Y1 = Px(ys, N - 1);
      add(base + 4, xs, ys, 1, 14, QualityValues[k]);
      labels.push_back(l);
    }
  };
  std::vector<TPendingLabel> secondLabels;
  auto secondGroup = [&]() {
    if (!SecondVisible) return;
    for (int32_t i = 1; i <= SecondCount; ++i) {
      const int32_t k = SecondPositions[i];
      const int32_t kind = psy ? 52 : base + 6;
      // A humidity line also needs the temperatures and pressure in entries 8 to 10 of
      // FirstValues, so it takes a copy of that list and puts the humidity in slot k. The wet-bulb
      // value there is replaced in the copy only.
      TPlotValueList params = psy ? FirstValues : SecondValues;
      if (psy) params[k] = SecondValues[k];
      // The P-v case below reads the code after the request, so it must not still hold an older
      // error.
      Err.CalcErrorCode = 0;
      request(kind, k, params, xs, ys);
      const int64_t N = static_cast<int64_t>(xs.size());
      if (!psy) ++curveCount;
      if (N < 2) {
        leftOut.push_back(LineName(SecondCaption, AutoText(SecondValues[k]), SecondUnits));
        // The cleared check is stored in PropPlotMemory when the plot succeeds, so the line is not
        // selected the next time.
        if (PlotType == kPlotPH) SecondChecks[k] = false;
        continue;
      }
      if (PlotType == kPlotPV && (Err.CalcErrorCode != 0 || N < 5)) continue;
      if (PlotType == kPlotPH && N < 3) {
        SecondChecks[k] = false;
        continue;
      }
      TPendingLabel l;
      l.Color = psy ? 0 : 12;
      l.Value = SecondValues[k];
      auto pair = [&](int64_t a, int64_t b) {
        l.X1 = Px(xs, a), l.Y1 = Px(ys, a), l.X2 = Px(xs, b), l.Y2 = Px(ys, b);
      };
      switch (PlotType) {
        case kPlotTS: pair(3, 4); break;
        case kPlotTV: case kPlotTH: pair(1, 2); break;
        // For a real fluid each line is labelled on its own kth segment, so neighbouring labels do
        // not start at the same point.
        case kPlotPV: ideal ? pair(N / 2, N / 2 + 1) : pair(k, k + 1); break;
        case kPlotPH: ideal ? pair(N / 2, N / 2 + 1) : pair(2, 1); break;
        case kPlotPsy:
          if (N >= 2) l.X1 = Px(xs, N - 1), l.Y1 = Px(ys, N - 1) + (Mollier ? 0 : 0.0005L);
          break;
        default: break;
      }
      if (N == 0 || l.X1 == kNoAnchor || l.Y1 == kNoAnchor) l.X1 = l.Y1 = kNoAnchor;
      if (l.X2 == kNoAnchor || l.Y2 == kNoAnchor) l.X2 = l.Y2 = kNoAnchor;
      add(kind, xs, ys, 1, psy ? 0 : 12, SecondValues[k]);
      secondLabels.push_back(l);
    }
    // Only the last label made carries the units: of three, the first two get kind 7. Counting
    // labels rather than edits means that a line left out at the end does not take the units with
    // it.
    for (size_t i = 0; i < secondLabels.size(); ++i)
      secondLabels[i].UnitsKind = psy || i + 1 < secondLabels.size() ? 7 : bc;
  };

  // The order of the calls is the order of curves and labels in the plot.
  switch (PlotType) {
    case kPlotTS:
      requestSetup();
      if (!ideal) saturation(FirstValues);
      firstGroup();
      secondGroup();
      qualityLines();
      break;
    case kPlotTV:
    case kPlotTH:
      requestSetup();
      if (!ideal) saturation(FirstValues);
      firstGroup();
      qualityLines();
      secondGroup();
      break;
    case kPlotPV:
      requestSetup();
      if (!ideal) saturation(setup);
      firstGroup();
      qualityLines();
      secondGroup();
      break;
    case kPlotPH:
      if (!ideal) {
        requestSetup();
        saturation(setup);
      }
      firstGroup();
      qualityLines();
      secondGroup();
      break;
    case kPlotHS:
      requestSetup();
      if (!ideal) saturation(FirstValues);
      firstGroup();
      qualityLines();
      break;
    case kPlotPsy: {
      TPlotValueList params = FirstValues;
      request(51, 0, params, xs, ys);
      // Must be the first curve added, because scaling takes the psychrometric range from the
      // first curve alone.
      if (xs.size() >= 2) add(51, xs, ys, 3, 0, FirstValues[10]);
      ++curveCount;
      secondGroup();
      firstGroup();
      break;
    }
    default:
      break;
  }
  if (!leftOut.empty()) {
    std::string lines;
    for (const std::string& line : leftOut) lines += (lines.empty() ? "" : ", ") + line;
    LeftOutText = CatalogueTextWith(kMsgPlotLinesLeftOut, name, lines);
  }
  // What the curves' last solve left pending is no outcome of the plot.
  ClearError();
  // LeftOutText is already set here, so a caller can still say which lines had no states when no
  // plot is made.
  if (curveCount == 0 || p.Curves.empty()) return TOkResult::NoPlot;

  // Anchors are in data coordinates, so both axes need their scales before any label is placed.
  ScalePropPlotAxis(p, 1, psy, Mollier);
  ScalePropPlotAxis(p, 2, psy, Mollier);
  AddPropPlotAxisTitles(p, PlotType, Mollier);
  if (psy) AddPressureNote(p, FirstValues[10], Mollier, tabHeight);
  const Extended xMin = p.Curves.front().XMin, xMax = p.Curves.front().XMax;
  // First-group and quality labels were collected in drawing order; the
  // second group's follow them.
  const std::size_t firstLabel = p.TextItems.size();
  for (const TPendingLabel& l : labels) {
    if (l.OnlyInsideX && (l.X1 < xMin || l.X1 > xMax)) continue;
    AddIsolineLabel(p, l.UnitsKind, l.Color, l.Y2, l.X2, l.Y1, l.X1, l.Value);
  }
  for (const TPendingLabel& l : secondLabels)
    AddIsolineLabel(p, l.UnitsKind, l.Color, l.Y2, l.X2, l.Y1, l.X1, l.Value);
  SpreadIsolineLabels(p, firstLabel);
  AddPropPlotTitle(p, PlotType, name);
  if (p.Curves.size() >= 2) p.Curves[1].YFormat = 2;
  AppState.ModelSaved = false;

  // Reached only when a plot was made; a refused or empty attempt leaves the remembered choices
  // alone.
  Plots.PropPlotFluidIndex = ListIndex;
  PropPlotMemory.LastPropPlotType = PlotType;
  for (int k = 1; k <= 6; ++k) {
    PropPlotMemory.LastIsolineTexts[k] = CutToCharacters(FirstTexts[k], kNameLength);
    PropPlotMemory.LastIsolineChecks[k] = FirstChecks[k] ? 1 : 0;
    PropPlotMemory.LastIsolineTexts[10 + k] = CutToCharacters(SecondTexts[k], kNameLength);
    PropPlotMemory.LastIsolineChecks[10 + k] = SecondChecks[k] ? 1 : 0;
  }
  // The line lists the type word, then each group as a count followed by its texts, such as
  // "PropPlot Water TS 2 100 200 0 DoQLines". Each count must equal the number of texts after it.
  MacroLine += PropPlotMacroWord(PlotType) + std::to_string(firstCount) + " ";
  for (int k = 1; k <= 6; ++k)
    if (FirstChecks[k]) MacroLine += FirstTexts[k] + " ";
  MacroLine += std::to_string(SecondCount) + " ";
  for (int32_t i = 1; i <= SecondCount; ++i) MacroLine += SecondTexts[SecondPositions[i]] + " ";
  if (PropPlotMemory.ShowQualityLines && QualityVisible) MacroLine += "DoQLines";
  if (psy) MacroLine += " P=" + PressureText;
  if (Automation.MacroRecording) RecordMacroLine(MacroLine);
  plot = std::move(made);
  return TOkResult::Plotted;
}

// Takes ownership of the plot and appends it to the list. PlotNumber counts from 1 and
// CurrentPlotNumber from 0, so the third plot gets 3 and 2. The return value is the 1-based
// number, with 0 for no plot.
int32_t StorePropertyPlot(std::unique_ptr<TMPR> plot) {
  if (!plot) return 0;
  Plots.PlotList.push_back(std::move(plot));
  const auto n = static_cast<int32_t>(Plots.PlotList.size());
  Plots.PlotList.back()->PlotNumber = n;
  Plots.CurrentPlotNumber = n - 1;
  if (ShowPropertyPlot) ShowPropertyPlot(n);
  return n;
}

// Makes a plot without the dialog by running the same model: FormActivate brings back the
// remembered fluid and lines, and OKBtnClick checks and draws them. A given pressure replaces the
// text only after FormActivate has run.
int32_t RunPropertyPlot(const std::string* pressureText, int32_t tabHeight, std::string* leftOut) {
  TPropPlotModel model;
  model.FormActivate();
  if (pressureText) model.PressureText = *pressureText;
  std::unique_ptr<TMPR> plot;
  const auto result = model.OKBtnClick(tabHeight, plot);
  // Copied before the outcome is tested, so the caller learns of lines left out even when 0 is
  // returned.
  if (leftOut) *leftOut = model.LeftOutText;
  // A refusal with a text becomes the pending composed error; one that only beeped leaves Err as
  // it stands.
  if (!model.RefusalText.empty()) {
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText = model.RefusalText;
  }
  if (result != TPropPlotModel::TOkResult::Plotted) return 0;
  return StorePropertyPlot(std::move(plot));
}

}  // namespace kyv
