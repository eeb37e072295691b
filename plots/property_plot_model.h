// Everything the Property Plot dialog shows and does, without a window: the
// substance list, the diagrams each substance family offers, the two isoline
// groups with their defaults, the quality lines, the psychrometric range, the
// remembered choices, and OK, which asks the substance for one curve at a
// time and assembles the plot. The dialog and the PROPPLOT macro command both
// drive this, so both give the same plot.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plots/plot_model.h"
#include "substances/basic/substance.h"

namespace kyv {

// Plot types, as PlotType holds them.
enum : uint8_t { kPlotTS = 0, kPlotTV = 1, kPlotPV = 2, kPlotPH = 3, kPlotPsy = 4, kPlotHS = 5, kPlotTH = 6 };

// Choices remembered between uses of the dialog for the program run; the
// substance's list index is Plots.PropPlotFluidIndex (-1 none), which a
// change of the unit system resets.
struct TPropPlotMemory {
  uint8_t LastPropPlotType = 0;
  std::array<std::string, 21> LastIsolineTexts{};  // 1..6 first group, 11..16 second
  std::array<uint8_t, 21> LastIsolineChecks{};
  uint8_t ShowQualityLines = 1;
};
extern TPropPlotMemory PropPlotMemory;

// After a change of the unit system the remembered texts are in old units.
void ForgetPropPlotFluid();

Extended RoundIsolineValue(int32_t d, Extended x);
// The fluid-table index of the substance at alphabetical position n; 0 none.
int32_t SubAlpha(int32_t n);
// The macro word of a plot type ("TS ", ... "TH ").
std::string PropPlotMacroWord(uint8_t plotType);

// Edit tags of a refused OK beyond the isoline edits (1..6, 11..16).
inline constexpr int32_t kPressureEdit = 21;
inline constexpr int32_t kLowTemperatureEdit = 22;
inline constexpr int32_t kHighTemperatureEdit = 23;

struct TPropPlotModel {
  std::vector<std::string> Items;  // the substance list, alphabetical
  int32_t Selected = 0;            // the list's selected item
  int32_t ListIndex = 0;
  uint8_t PlotType = 0;
  int32_t FluidClass = 0;  // 1 ideal gas, 2 real fluid, 3 moist air
  bool THEnabled = false;
  bool TypeGroupVisible = true;
  bool QualityVisible = false;
  bool QualityChecked = true;
  bool SecondVisible = true;
  bool PsychrometricVisible = false;
  bool Mollier = false;
  std::string FirstCaption, FirstUnits, SecondCaption, SecondUnits, TemperatureUnits,
      PressureUnits;
  std::array<std::string, 7> FirstTexts{}, SecondTexts{};  // 1..6
  std::array<bool, 7> FirstChecks{}, SecondChecks{};
  std::string LowText, HighText, PressureText;

  TPlotValueList FirstValues{}, SecondValues{}, QualityValues{};
  int32_t QualityCount = 0;
  int32_t SecondCount = 0;
  std::array<int32_t, 7> SecondPositions{};
  // The edit a refused OK would focus; 0 none.
  int32_t FocusTag = 0;
  // Why OK refused a value no state has (the user is told it, unlike a text
  // that is no number); empty otherwise.
  std::string RefusalText;
  // The lines OK left out because no state lies on them; empty when none.
  std::string LeftOutText;
  std::string MacroLine;

  void FormActivate();
  // Adapts the dialog to the selected substance, then its Reference box.
  void ListBox1Click();
  // The Reference box: shown for a high-accuracy fluid with the fluid's
  // option (0 DFT, 1 NBP, 2 ASH, 3 IIR), hidden otherwise.
  bool ReferenceVisible = false;
  int32_t ReferenceItem = 0;
  void FixReference();
  // The user chose item 0..3 of the Reference list: the fluid's option for
  // the run; the next compile or plot makes its objects anew.
  void ReferenceListChange(int32_t item);
  // The radio buttons: 0, 1, 2, 3, 5, 6.
  void ChoosePlotType(uint8_t plotType);
  // The description a user property file gives its substance; empty for the
  // built-in ones, whose descriptions live in the help.
  std::string FluidInfoText() const;
  // A click on a group's caption strip (group 1 or 2): every line with a
  // value takes the opposite of the first such line's check, and the mark
  // in the caption follows.
  void ToggleGroup(int group);
  std::array<std::string, 3> GroupMarks{"", "X", "X"};  // by group
  // The diagrams the radio buttons offer now (none for moist air).
  std::vector<uint8_t> OfferedPlotTypes() const;

  enum class TOkResult { Refused, NoPlot, Plotted };
  // Builds the plot (not yet stored); remembers and records on success.
  TOkResult OKBtnClick(int32_t tabHeight, std::unique_ptr<TMPR>& plot);

 private:
  void AdaptToFluid();
  bool CollectSecondIsolines();
  bool CheckIsolines(TSubstance& object, const std::string& substance);
  // Beeps and puts the focus on the edit of `tag`; with a box's name, says
  // that the text typed there is not a number.
  TOkResult Refuse(int32_t tag, const std::string& typed = {}, const std::string& box = {});
};

// Appends a finished plot to the model's plots and shows it through the
// window's hook; returns its number.
int32_t StorePropertyPlot(std::unique_ptr<TMPR> plot);
// Installed by the plot window: loads plot n, brings the window up.
extern void (*ShowPropertyPlot)(int32_t n);

// The PROPPLOT path: the choices already in PropPlotMemory, the pressure
// text when given; the same as the dialog's OK. Returns the plot number, 0
// when none was made; a value no state has leaves its refusal pending, and
// `leftOut` takes the note of lines drawn without.
int32_t RunPropertyPlot(const std::string* pressureText, int32_t tabHeight,
                        std::string* leftOut = nullptr);

}  // namespace kyv
