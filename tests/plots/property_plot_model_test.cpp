// The Property Plot dialog's model and the plot it assembles, played against
// the real substance families: the diagrams each family offers, the isoline
// values that reach the curves and labels, refusals, remembered choices, the
// macro path, and the scales, titles and labels of the finished record.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/substance_types.h"
#include "core/automation_state.h"
#include "core/display_geometry.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "macros/macro_propplot.h"
#include "plots/plot_records.h"
#include "plots/plot_geometry.h"
#include "plots/property_plot_assembly.h"
#include "plots/property_plot_model.h"
#include "plots/property_plot_readout.h"

namespace kyv {
namespace {

int32_t FluidIndex(const std::string& name) {
  for (int32_t i = 1; i <= PropertyTables.FluidCount; ++i)
    if (PropertyTables.FluidTable[i].Name == name) return i;
  return 0;
}

class PropertyPlotModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
    InstallSubstanceTypes();
    ClearError();
    UnitSystem = TUnitSystem{};
    PropPlotMemory = TPropPlotMemory{};
    Plots.PropPlotFluidIndex = -1;
    Plots.PlotList.clear();
  }
  void TearDown() override {
    UnitSystem = TUnitSystem{};
    PropPlotMemory = TPropPlotMemory{};
    Plots.PropPlotFluidIndex = -1;
    Plots.PlotList.clear();
    ClearError();
  }
  // The model opened on a substance and a diagram.
  TPropPlotModel Open(const std::string& name, uint8_t plotType = kPlotTS) {
    TPropPlotModel m;
    m.FormActivate();
    m.Selected = ItemOf(m, name);
    m.ListBox1Click();
    if (plotType != kPlotPsy && m.PlotType != plotType) m.ChoosePlotType(plotType);
    return m;
  }
  static int32_t ItemOf(const TPropPlotModel& m, const std::string& name) {
    for (size_t i = 0; i < m.Items.size(); ++i)
      if (m.Items[i] == name) return static_cast<int32_t>(i);
    ADD_FAILURE() << name << " is not in the list";
    return 0;
  }
  static void UncheckAll(TPropPlotModel& m) {
    for (int k = 1; k <= 6; ++k) m.FirstChecks[k] = m.SecondChecks[k] = false;
  }
  static const TPlotTextItem* Label(const TMPR& p, const std::string& text) {
    for (const auto& t : p.TextItems)
      if (t.Text == text) return &t;
    return nullptr;
  }
};

TEST_F(PropertyPlotModelTest, EachFamilyOffersItsDiagrams) {
  const std::vector<uint8_t> five = {kPlotTS, kPlotTV, kPlotPV, kPlotPH, kPlotHS};
  std::vector<uint8_t> six = five;
  six.push_back(kPlotTH);
  struct Row {
    const char* name;
    std::vector<uint8_t> types;
  };
  for (const Row& r : {Row{"Air", five}, Row{"Water", five}, Row{"Steam_NBS", five},
                       Row{"R22_mh", five}, Row{"Nitrogen", six}, Row{"AirH2O", {}}}) {
    SCOPED_TRACE(r.name);
    TPropPlotModel m = Open(r.name);
    EXPECT_EQ(m.OfferedPlotTypes(), r.types);
  }
  TPropPlotModel m = Open("AirH2O");
  EXPECT_EQ(m.PlotType, kPlotPsy);
  EXPECT_FALSE(m.QualityVisible);
  EXPECT_EQ(m.FirstCaption, "wb=");
  EXPECT_EQ(m.LowText, "0.0");
  EXPECT_EQ(m.HighText, "40.0");
  EXPECT_EQ(m.PressureText, "101.3");
  m.Selected = ItemOf(m, "R22_mh");
  m.ListBox1Click();
  EXPECT_EQ(m.PlotType, kPlotTS);
  EXPECT_TRUE(m.QualityVisible);
  EXPECT_EQ(m.FirstCaption, "P =");
  EXPECT_EQ(m.FirstUnits, " [kPa]");
  // A T-h choice does not survive a substance without T-h.
  m.Selected = ItemOf(m, "Nitrogen");
  m.ListBox1Click();
  m.ChoosePlotType(kPlotTH);
  m.Selected = ItemOf(m, "Water");
  m.ListBox1Click();
  EXPECT_EQ(m.PlotType, kPlotTS);
}

// The bracketed units and the digits of legend values follow the pressure
// code and the kJ flag in SI; English keeps psia or atm and Btu.
TEST_F(PropertyPlotModelTest, AxisUnitsLabelsFollowPressureCodeAndKJ) {
  auto units = [](int english, int molar, int code, int kJ) {
    TUnitSystem u;
    u.English = static_cast<uint8_t>(english);
    u.Molar = static_cast<uint8_t>(molar);
    u.PressureCode = static_cast<uint8_t>(code);
    u.KJ = static_cast<uint8_t>(kJ);
    return u;
  };
  struct Case {
    TUnitSystem u;
    int32_t kind;
    const char* label;
    int32_t digits;
  } const cases[] = {
      {units(0, 0, 0, 1), 2, " [kPa]", 0},       {units(0, 0, 1, 1), 2, " [bar]", 2},
      {units(0, 0, 2, 1), 2, " [Pa]", 0},        {units(0, 0, 3, 1), 2, " [MPa]", 3},
      {units(1, 0, 0, 1), 2, " [psia]", 1},      {units(1, 0, 1, 1), 2, " [atm]", 2},
      {units(0, 0, 0, 0), 3, " [J/kg]", 0},      {units(0, 1, 0, 0), 3, " [J/kmol]", 0},
      {units(0, 0, 0, 1), 3, " [kJ/kg]", 0},     {units(0, 0, 0, 0), 5, " [J/kg-K]", 3},
      {units(0, 1, 0, 0), -5, " [J/kmol-K]", 3}, {units(1, 0, 0, 0), 3, " [Btu/lb\\dm\\]", 0},
      {units(0, 0, 2, 0), -6, " [m3/kg]", 3},    {units(0, 0, 2, 0), 13, "", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    UnitSystem = c.u;
    int32_t digits = -1;
    EXPECT_EQ(PropertyAxisUnitsLabel(c.kind, digits), c.label);
    EXPECT_EQ(digits, c.digits);
  }
  UnitSystem = units(0, 0, 2, 0);
  TPropPlotModel ts = Open("Nitrogen", kPlotTS);
  EXPECT_EQ(ts.FirstUnits, " [Pa]");
  TPropPlotModel ph = Open("Nitrogen", kPlotPH);
  EXPECT_EQ(ph.SecondUnits, " [J/kg-K]");
}

// A diagram drawn in MPa and J through the same isolines is the kPa and kJ
// diagram with its pressure and energy axes scaled, for every family of
// substances.
TEST_F(PropertyPlotModelTest, DiagramsInMPaAndJAreTheKPaDiagramsScaled) {
  struct Diagram {
    uint8_t type;
    Extended x, y;              // the MPa-and-J axis per the kPa-and-kJ one
    Extended first, second;     // the same for the values of the two line groups
  } const diagrams[] = {{kPlotTS, 1000, 1, 0.001L, 1}, {kPlotPH, 1000, 0.001L, 1, 1000}};
  auto scaled = [](const std::string& text, Extended factor) {
    if (text.empty()) return text;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.12Lg", std::stold(text) * factor);
    return std::string(buffer);
  };
  for (const char* fluid : {"Air", "Water", "Steam_NBS", "R12", "Nitrogen"}) {
    for (const Diagram& d : diagrams) {
      SCOPED_TRACE(std::string(fluid) + " " + std::to_string(d.type));
      std::unique_ptr<TMPR> plots[2];
      std::array<std::string, 7> first, second;
      for (int k = 0; k < 2; ++k) {
        UnitSystem = TUnitSystem{};
        if (k == 1) {
          UnitSystem.PressureCode = kPressureMPa;
          UnitSystem.KJ = 0;
        }
        PropPlotMemory = TPropPlotMemory{};
        Plots.PropPlotFluidIndex = -1;
        TPropPlotModel m = Open(fluid, d.type);
        if (k == 0) {
          first = m.FirstTexts;
          second = m.SecondTexts;
        } else {
          for (size_t i = 0; i < first.size(); ++i) {
            m.FirstTexts[i] = scaled(first[i], d.first);
            m.SecondTexts[i] = scaled(second[i], d.second);
          }
        }
        ASSERT_EQ(m.OKBtnClick(0, plots[k]), TPropPlotModel::TOkResult::Plotted);
      }
      const TMPR &kPa = *plots[0], &MPa = *plots[1];
      ASSERT_EQ(MPa.Curves.size(), kPa.Curves.size());
      for (size_t c = 0; c < kPa.Curves.size(); ++c) {
        const TPlotCurve &a = kPa.Curves[c], &b = MPa.Curves[c];
        ASSERT_EQ(b.X.size(), a.X.size()) << "curve " << c;
        for (size_t i = 0; i < a.X.size(); ++i) {
          EXPECT_NEAR(static_cast<double>(b.X[i]), static_cast<double>(a.X[i] * d.x),
                      1E-6 * std::fabs(static_cast<double>(a.X[i] * d.x)) + 1E-9)
              << "curve " << c << " point " << i;
          EXPECT_NEAR(static_cast<double>(b.Y[i]), static_cast<double>(a.Y[i] * d.y),
                      1E-6 * std::fabs(static_cast<double>(a.Y[i] * d.y)) + 1E-9)
              << "curve " << c << " point " << i;
        }
      }
    }
  }
}

TEST_F(PropertyPlotModelTest, CaptionClickSwitchesTheLinesWithValues) {
  TPropPlotModel m = Open("Air");
  m.FirstTexts[2] = "";
  m.FirstChecks[3] = false;
  m.ToggleGroup(1);  // line 1 was checked: every line with a value goes off
  EXPECT_EQ(m.GroupMarks[1], " ");
  for (int k = 1; k <= 6; ++k) EXPECT_FALSE(m.FirstChecks[k]) << k;
  m.ToggleGroup(1);
  EXPECT_EQ(m.GroupMarks[1], "X");
  const std::array<bool, 7> on = {false, true, false, true, true, false, false};
  EXPECT_EQ(m.FirstChecks, on);
}

TEST_F(PropertyPlotModelTest, RoundIsolineValue) {
  struct Row {
    int32_t d;
    Extended x, expected;
  } rows[] = {{2, 57.3L, 60}, {1, 1234.5L, 1200}, {2, 0.0571L, 0.057L}, {2, 23, 25},
              {2, 0.01234L, 0.012L}, {2, 0, 0}, {2, -57.3L, -60}, {3, -150.4L, -155}};
  for (const Row& r : rows) EXPECT_NEAR(RoundIsolineValue(r.d, r.x), r.expected, 1e-12L) << r.x;
  // The ends of a fraction's range come back as themselves, not an ulp
  // beyond, where the fraction's check would refuse them.
  for (const Extended x : {1.0L, 0.5L, 0.2L, 100.0L}) EXPECT_EQ(RoundIsolineValue(2, x), x) << x;
}

TEST_F(PropertyPlotModelTest, IdealGasWithNoLineCheckedMakesNoPlot) {
  TPropPlotModel m = Open("Air");
  UncheckAll(m);
  std::unique_ptr<TMPR> plot;
  EXPECT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::NoPlot);
  EXPECT_EQ(plot, nullptr);
  EXPECT_EQ(Plots.PropPlotFluidIndex, -1);
}

TEST_F(PropertyPlotModelTest, EachLineTakesItsOwnValueAndSecondGroupValuesAreRounded) {
  TPropPlotModel m = Open("Air");
  UncheckAll(m);
  m.FirstChecks[1] = m.FirstChecks[3] = true;
  m.FirstTexts[1] = "150";
  m.FirstTexts[2] = "999";
  m.FirstTexts[3] = "700";
  m.SecondChecks[1] = m.SecondChecks[2] = true;
  m.SecondTexts[1] = "0.01234";
  m.SecondTexts[2] = "23";
  std::unique_ptr<TMPR> plot;
  ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted);
  std::vector<Extended> params;
  for (const auto& c : plot->Curves) params.push_back(c.ParameterValue);
  ASSERT_EQ(params.size(), 4u);
  EXPECT_EQ(params[0], 150);
  EXPECT_EQ(params[1], 700);
  EXPECT_NEAR(params[2], 0.012L, 1e-12L);
  EXPECT_EQ(params[3], 25);
  EXPECT_EQ(plot->Curves[3].TableKind, -16);
  // Every second-group label but the last is bare; the last carries units.
  EXPECT_NE(Label(*plot, " 0.012 "), nullptr);
  EXPECT_NE(Label(*plot, " 25 m3/kg "), nullptr);
  EXPECT_NE(Label(*plot, " 150 kPa "), nullptr);
  EXPECT_EQ(plot->Title, "T-s: Air");
  // One isobar alone still records the substance and the unit options.
  UncheckAll(m);
  m.FirstChecks[1] = true;
  ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted);
  ASSERT_EQ(plot->Curves.size(), 1u);
  EXPECT_EQ(plot->Descriptor.PropPlotSubstance, FluidIndex("Air"));
  EXPECT_EQ(plot->Descriptor.PropPlotOptions, 1 | 2 | 4 | 8 | 16);
  UnitSystem.English = 1;
  UnitSystem.AbsTemperature = 1;
  UnitSystem.Molar = 1;
  UnitSystem.PressureCode = 1;
  EXPECT_EQ(PropPlotOptions(), 1);
}

TEST_F(PropertyPlotModelTest, PsychrometricRangeIsCheckedAndKeptExactly) {
  TPropPlotModel m = Open("AirH2O", kPlotPsy);
  m.LowText = "10";
  m.HighText = "10";
  std::unique_ptr<TMPR> plot;
  EXPECT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Refused);
  EXPECT_EQ(m.FocusTag, kHighTemperatureEdit);
  EXPECT_EQ(plot, nullptr);
  m.HighText = "33";
  ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted);
  for (const auto& c : plot->Curves) {
    EXPECT_EQ(c.XMin, 10);
    EXPECT_EQ(c.XMax, 33);
  }
  EXPECT_EQ(plot->Curves.front().TableKind, -51);
  EXPECT_EQ(plot->Title, "Psychrometric Plot");
  EXPECT_NE(Label(*plot, "Pressure = 101.3 [kPa]       "), nullptr);
  EXPECT_NE(Label(*plot, "Humidity Ratio"), nullptr);
}

TEST_F(PropertyPlotModelTest, ReopeningShowsTheLastChoicesUntilTheUnitsChange) {
  TPropPlotModel m = Open("R22_mh", kPlotPH);
  const TPropPlotModel first = m;
  m.FirstTexts[2] = "-5";
  m.FirstChecks[1] = false;
  std::unique_ptr<TMPR> plot;
  ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted);
  TPropPlotModel again;
  again.FormActivate();
  EXPECT_EQ(again.Items[again.Selected], "R22_mh");
  EXPECT_EQ(again.PlotType, kPlotPH);
  // An unchecked line reopens empty.
  std::array<std::string, 7> shown = m.FirstTexts;
  shown[1].clear();
  EXPECT_EQ(again.FirstTexts, shown);
  EXPECT_EQ(again.FirstTexts[2], "-5");
  EXPECT_EQ(again.FirstChecks, m.FirstChecks);
  EXPECT_EQ(again.SecondTexts, m.SecondTexts);
  ForgetPropPlotFluid();
  TPropPlotModel fresh;
  fresh.FormActivate();
  EXPECT_EQ(fresh.Selected, 0);
  TPropPlotModel defaults = Open("R22_mh", kPlotPH);
  EXPECT_EQ(defaults.FirstTexts, first.FirstTexts);
  EXPECT_EQ(defaults.FirstChecks, first.FirstChecks);
  EXPECT_NE(defaults.FirstTexts[2], "-5");
}

TEST_F(PropertyPlotModelTest, MacroLineOfATHPlot) {
  TPropPlotModel m = Open("Nitrogen", kPlotTH);
  UncheckAll(m);
  m.FirstChecks[1] = true;
  m.FirstTexts[1] = "1000";
  std::unique_ptr<TMPR> plot;
  ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted);
  EXPECT_EQ(m.MacroLine, "PropPlot Nitrogen TH 1 1000 0 DoQLines");
  EXPECT_EQ(plot->Title, "T-h: Nitrogen");
}

TEST_F(PropertyPlotModelTest, MacroPathGivesTheDialogsRecords) {
  TPropPlotModel m = Open("Water");
  std::unique_ptr<TMPR> plot;
  ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted);
  EXPECT_EQ(plot->Title, "T-s: Water");
  const int32_t n = RunPropertyPlot(nullptr, 0);
  ASSERT_EQ(n, 1);
  const TMPR& replay = *Plots.PlotList[0];
  ASSERT_EQ(replay.Curves.size(), plot->Curves.size());
  std::vector<uint8_t> a(kPlotCurveSize), b(kPlotCurveSize);
  for (size_t i = 0; i < replay.Curves.size(); ++i) {
    EncodePlotCurve(plot->Curves[i], a.data());
    EncodePlotCurve(replay.Curves[i], b.data());
    EXPECT_EQ(a, b) << "curve " << i;
    EXPECT_EQ(plot->Curves[i].X, replay.Curves[i].X);
    EXPECT_EQ(plot->Curves[i].Y, replay.Curves[i].Y);
  }
  EXPECT_EQ(replay.TextItems, plot->TextItems);
  std::vector<uint8_t> d1(kPlotDescriptorSize), d2(kPlotDescriptorSize);
  EncodePlotDescriptor(plot->Descriptor, true, d1.data());
  EncodePlotDescriptor(replay.Descriptor, true, d2.data());
  EXPECT_EQ(d1, d2);
}

// A recorded line replays to the records the dialog made.
TEST_F(PropertyPlotModelTest, RecordedMacroLineReplaysTheSamePlot) {
  struct Row {
    const char* name;
    uint8_t type;
  } rows[] = {{"R22_mh", kPlotPH}, {"Air", kPlotPV}, {"AirH2O", kPlotPsy}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Plots.PlotList.clear();
    TPropPlotModel m = Open(r.name, r.type);
    m.FirstChecks[2] = false;
    if (r.type == kPlotPsy) m.PressureText = "90";
    std::unique_ptr<TMPR> plot;
    ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted);
    // The remembered choices must come from the line, not from this OK.
    PropPlotMemory = TPropPlotMemory{};
    Plots.PropPlotFluidIndex = -1;
    std::string upper = m.MacroLine;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(RunPropPlot(upper, m.MacroLine));
    ASSERT_EQ(Plots.PlotList.size(), 1u) << m.MacroLine;
    const TMPR& replay = *Plots.PlotList[0];
    ASSERT_EQ(replay.Curves.size(), plot->Curves.size());
    std::vector<uint8_t> a(kPlotCurveSize), b(kPlotCurveSize);
    for (size_t i = 0; i < replay.Curves.size(); ++i) {
      EncodePlotCurve(plot->Curves[i], a.data());
      EncodePlotCurve(replay.Curves[i], b.data());
      EXPECT_EQ(a, b) << "curve " << i;
      EXPECT_EQ(plot->Curves[i].Y, replay.Curves[i].Y);
    }
    EXPECT_EQ(replay.TextItems, plot->TextItems);
  }
}

TEST_F(PropertyPlotModelTest, LogAxesByDiagram) {
  struct Row {
    const char* name;
    uint8_t type;
    bool secondOnly;
    uint8_t xlog, ylog;
  } rows[] = {{"Water", kPlotTS, false, 0, 0}, {"Water", kPlotTV, false, 1, 0},
              {"Water", kPlotPV, false, 1, 1}, {"Air", kPlotPV, true, 1, 1},
              {"R22_mh", kPlotPH, false, 0, 1},  {"Water", kPlotHS, false, 0, 0},
              {"Nitrogen", kPlotTH, false, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + PropPlotMacroWord(r.type));
    TPropPlotModel m = Open(r.name, r.type);
    if (r.secondOnly)
      for (int k = 1; k <= 6; ++k) m.FirstChecks[k] = false;
    std::unique_ptr<TMPR> plot;
    ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted);
    for (const auto& c : plot->Curves) {
      EXPECT_EQ(c.XLog, r.xlog);
      EXPECT_EQ(c.YLog, r.ylog);
      EXPECT_LT(c.XMin, c.XMax);
      EXPECT_LT(c.YMin, c.YMax);
    }
  }
}

TEST_F(PropertyPlotModelTest, WaterDomeStartsWhereItsValuesMap) {
  TPropPlotModel m = Open("Water");
  std::unique_ptr<TMPR> plot;
  ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted);
  const TMPR& p = *plot;
  const TPlotCurve& liquid = p.Curves[0];
  EXPECT_EQ(liquid.TableKind, -11);
  EXPECT_EQ(liquid.LineType, 3);
  EXPECT_EQ(p.Curves[1].YFormat, 2);
  const Extended s = liquid.X.front(), t = liquid.Y.front();
  EXPECT_EQ(AxisValueToPixel(p, 1, s), ValueToPixel(CurveAxis(liquid, p.Frame, 1), s));
  EXPECT_EQ(AxisValueToPixel(p, 2, t), ValueToPixel(CurveAxis(liquid, p.Frame, 2), t));
  // The axes hold every point of every curve.
  for (const auto& c : p.Curves)
    for (size_t i = 0; i < c.X.size(); ++i) {
      EXPECT_GE(c.X[i], c.XMin);
      EXPECT_LE(c.X[i], c.XMax);
    }
  EXPECT_NE(Label(p, "s [kJ/kg-K]"), nullptr);
  EXPECT_NE(Label(p,
                  "T [\u00B0"
                  "C]"),
            nullptr);
}

TEST_F(PropertyPlotModelTest, IdealGasIsothermOnPhIsLabelledUpright) {
  TPropPlotModel m = Open("Air", kPlotPH);
  UncheckAll(m);
  m.FirstChecks[1] = m.FirstChecks[2] = true;
  m.FirstTexts[1] = "300";
  m.FirstTexts[2] = "500";
  std::unique_ptr<TMPR> plot;
  ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted);
  const TMPR& p = *plot;
  ASSERT_EQ(p.Curves.size(), 2u);
  const TPlotCurve& c = p.Curves[0];
  const size_t n = c.X.size();
  const TPlotTextItem* label = Label(p,
                                     " 300\u00B0"
                                     "C ");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Orientation, 1);
  const int32_t x = ValueToPixel(CurveAxis(c, p.Frame, 1), c.X[0]) + 8;
  const int32_t y = ValueToPixel(CurveAxis(c, p.Frame, 2), c.Y[n / 2 - 1]);
  EXPECT_EQ(label->Rect.Left, x - DisplayState.AverageCharWidth * 7 / 4);
  EXPECT_EQ(label->Rect.Top, y - DisplayState.LineHeight / 4);
}

TEST_F(PropertyPlotModelTest, ReadoutShowsTheStateInThePlotsUnits) {
  TPropPlotModel m = Open("R22_mh", kPlotPH);
  std::unique_ptr<TMPR> plot;
  ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted);
  const TMPR& p = *plot;
  const TPlotCurve* quality = nullptr;
  for (const auto& c : p.Curves)
    if (c.TableKind == -44 && !quality) quality = &c;
  ASSERT_NE(quality, nullptr);
  ASSERT_GT(quality->X.size(), 3u);
  // Read in English units: the plot's own SI units are used, then put back.
  UnitSystem.English = 1;
  UnitSystem.Molar = 1;
  const TUnitSystem before = UnitSystem;
  const bool conversion = PropertyUnits.PropertyUnitConversion;
  const Extended h = quality->X[2], P = quality->Y[2];
  std::string text = "X=" ;
  PropertyReadoutValues(FluidIndex("R22_mh"), -41, text, h, P, p);
  EXPECT_EQ(text.rfind("X=   T=", 0), 0u) << text;
  EXPECT_NE(text.find("   v="), std::string::npos) << text;
  EXPECT_NE(text.find("   x=0.2 "), std::string::npos) << text;
  EXPECT_NE(text.find("   s="), std::string::npos) << text;
  EXPECT_NE(text.find("kJ/kg-K"), std::string::npos) << text;
  EXPECT_EQ(UnitSystem.English, before.English);
  EXPECT_EQ(UnitSystem.Molar, before.Molar);
  EXPECT_EQ(PropertyUnits.PropertyUnitConversion, conversion);
  // Far right of the dome: superheated vapour has no quality.
  const TPlotCurve& vapour = p.Curves[1];
  ASSERT_EQ(vapour.TableKind, -42);
  text.clear();
  PropertyReadoutValues(FluidIndex("R22_mh"), -41, text, vapour.X[3] + 80, vapour.Y[3], p);
  EXPECT_NE(text.find("   T="), std::string::npos) << text;
  EXPECT_EQ(text.find("   x="), std::string::npos) << text;
  EXPECT_EQ(UnitSystem.English, 1);
}

TEST_F(PropertyPlotModelTest, PsychrometricReadoutOnlyBelowSaturation) {
  TPropPlotModel m = Open("AirH2O", kPlotPsy);
  std::unique_ptr<TMPR> plot;
  ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted);
  std::string text = "X=10   Y=0.05";
  PropertyReadoutValues(FluidIndex("AirH2O"), -51, text, 10, 0.05L, *plot);
  EXPECT_EQ(text, "X=10   Y=0.05");
  PropertyReadoutValues(FluidIndex("AirH2O"), -51, text, 25, 0.01L, *plot);
  EXPECT_EQ(text.rfind("T=25.0 \u00B0"
                       "C   w=0.01 ",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("   rh=0."), std::string::npos) << text;
  EXPECT_NE(text.find("   WB="), std::string::npos) << text;
  EXPECT_EQ(UnitSystem.English, 0);
}

TEST(PropertyPlotScale, LinearAndLogarithmicRanges) {
  TAxisChoice s = ChooseAxisScale(0, 37, false);
  EXPECT_EQ(s.Min, 0);
  EXPECT_EQ(s.Max, 40);
  EXPECT_EQ(s.Count, 8);
  EXPECT_EQ(s.Digits, 0);
  EXPECT_EQ(s.Style, 1);
  // Nothing to trim: a count of 5 is still taken as 10.
  s = ChooseAxisScale(0, 5, false);
  EXPECT_EQ(s.Min, 0);
  EXPECT_EQ(s.Max, 5);
  EXPECT_EQ(s.Count, 10);
  s = ChooseAxisScale(0.0123L, 47.0L, true);
  EXPECT_NEAR(s.Min, 0.01L, 1e-15L);
  EXPECT_NEAR(s.Max, 100, 1e-12L);
  EXPECT_EQ(s.Count, 5);
  EXPECT_EQ(s.Style, 0);
}

// A first set longer than the six lines the dialog holds does not shift the
// second set's count onto its seventh value.
TEST_F(PropertyPlotModelTest, MacroLineWithMoreThanSixValuesKeepsTheSecondSet) {
  ASSERT_TRUE(RunPropPlot("PROPPLOT WATER TS 7 100 200 500 1000 2000 5000 10000 2 0.01 1",
                          "PropPlot Water TS 7 100 200 500 1000 2000 5000 10000 2 0.01 1"));
  EXPECT_EQ(PropPlotMemory.LastIsolineTexts[6], "5000");
  EXPECT_EQ(PropPlotMemory.LastIsolineTexts[11], "0.01");
  EXPECT_EQ(PropPlotMemory.LastIsolineTexts[12], "1");
  EXPECT_EQ(PropPlotMemory.LastIsolineChecks[13], 0);
}

// A value no state of the substance has is refused before any curve is
// asked for, naming the line and why, with its edit to be corrected; a
// valid line beside it changes nothing. Every family, every diagram.
TEST_F(PropertyPlotModelTest, AValueNoStateHasIsRefusedWithItsReason) {
  struct Row {
    const char* name;
    uint8_t type;
    int group;  // 1 the first isoline group, 2 the second
    const char* typed;
    const char* line;
    const char* reason;
  } rows[] = {
      {"Argon", kPlotTS, 1, "-5", "P = -5 [kPa]", "an absolute pressure is above 0 [kPa]."},
      {"R134a", kPlotTS, 1, "-5", "P = -5 [kPa]", "an absolute pressure is above 0 [kPa]."},
      {"Steam_IAPWS", kPlotTV, 1, "0", "P = 0 [kPa]", "an absolute pressure is above 0 [kPa]."},
      {"Ammonia", kPlotTV, 1, "0", "P = 0 [kPa]", "an absolute pressure is above 0 [kPa]."},
      {"R134a", kPlotPH, 1, "-300",
       "T = -300 [\u00B0"
       "C]",
       "an absolute temperature is above -273.15 [\u00B0"
       "C]."},
      {"Nitrogen", kPlotTH, 1, "-1", "P = -1 [kPa]", "an absolute pressure is above 0 [kPa]."},
      {"Water", kPlotHS, 1, "-2", "P = -2 [kPa]", "an absolute pressure is above 0 [kPa]."},
      {"R22_mh", kPlotPV, 1, "-280",
       "T = -280 [\u00B0"
       "C]",
       "an absolute temperature is above -273.15 [\u00B0"
       "C]."},
      {"Air", kPlotPV, 1, "-274",
       "T = -274 [\u00B0"
       "C]",
       "an absolute temperature is above -273.15 [\u00B0"
       "C]."},
      {"Air", kPlotTS, 1, "0", "P = 0 [kPa]", "an absolute pressure is above 0 [kPa]."},
      {"Steam", kPlotTS, 2, "-3", "v = -3 [m3/kg]", "a specific volume is above 0 [m3/kg]."},
      {"AirH2O", kPlotPsy, 2, "1.5", "rh = 1.5", "the value must lie between 0 and 1."},
      {"AirH2O", kPlotPsy, 1, "-300",
       "wb = -300 [\u00B0"
       "C]",
       "an absolute temperature is above -273.15 [\u00B0"
       "C]."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + PropPlotMacroWord(r.type) + r.typed);
    TPropPlotModel m = Open(r.name, r.type);
    auto& texts = r.group == 1 ? m.FirstTexts : m.SecondTexts;
    auto& checks = r.group == 1 ? m.FirstChecks : m.SecondChecks;
    texts[2] = r.typed;
    checks[2] = true;
    std::unique_ptr<TMPR> plot;
    ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Refused);
    EXPECT_EQ(plot, nullptr);
    EXPECT_EQ(m.RefusalText, std::string(r.line) + " names no state of " + r.name +
                                 " that a property plot can draw: " + r.reason);
    EXPECT_EQ(m.FocusTag, r.group == 1 ? 2 : 12);
  }
}

// The substance's own range refuses what lies beyond it, in its own words.
TEST_F(PropertyPlotModelTest, AValueBeyondTheSubstancesRangeIsRefusedWithThatRange) {
  TPropPlotModel m = Open("Water", kPlotPV);
  m.FirstTexts[1] = "900";
  std::unique_ptr<TMPR> plot;
  ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Refused);
  EXPECT_EQ(
      m.RefusalText.rfind("T = 900 [\u00B0"
                          "C] names no state of Water that a property plot can draw: "
                          "Temperature is out of range.  The allowable range is T <= 1144.26 K",
                          0),
      0u)
      << m.RefusalText;
}

// A volume beyond the substance's equations is named as a volume, not as the
// pressure of the state the check solved on the way.
TEST_F(PropertyPlotModelTest, AVolumeBeyondTheSubstancesRangeIsNamedAsAVolume) {
  TPropPlotModel m = Open("R134a", kPlotTS);
  m.SecondTexts[2] = "1E30";
  m.SecondChecks[2] = true;
  std::unique_ptr<TMPR> plot;
  ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Refused);
  EXPECT_EQ(m.RefusalText,
            "v = 1.000E+30 [m3/kg] names no state of R134a that a property plot can draw: the "
            "specific volume 1.000E+30 [m3/kg] lies beyond the range of its property equations.");
  EXPECT_EQ(m.FocusTag, 12);
}

// A text that is no number is refused with a message naming it and its box.
TEST_F(PropertyPlotModelTest, ATextThatIsNoNumberIsNamed) {
  struct Row {
    const char* name;
    uint8_t type;
    int group;
    int focus;
    const char* message;
  } rows[] = {
      {"R134a", kPlotTS, 1, 2,
       "\"abc\" typed for P is not a number.  Type a number, or clear the box."},
      {"R134a", kPlotPH, 2, 12,
       "\"abc\" typed for s is not a number.  Type a number, or clear the box."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.message);
    TPropPlotModel m = Open(r.name, r.type);
    (r.group == 1 ? m.FirstTexts : m.SecondTexts)[2] = " abc";
    (r.group == 1 ? m.FirstChecks : m.SecondChecks)[2] = true;
    std::unique_ptr<TMPR> plot;
    ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Refused);
    EXPECT_EQ(m.RefusalText, r.message);
    EXPECT_EQ(m.FocusTag, r.focus);
  }
}

// A line on which the substance has no state is left out and named; the
// others are drawn, and the curves' last failed solve is no failure.
TEST_F(PropertyPlotModelTest, ALineWithoutStatesIsLeftOutAndNamed) {
  TPropPlotModel m = Open("Argon", kPlotPV);
  const std::string valid = m.SecondTexts[1];
  UncheckAll(m);
  m.FirstChecks[1] = true;
  m.FirstTexts[1] = "-150";
  m.SecondChecks[1] = m.SecondChecks[2] = true;
  m.SecondTexts[1] = valid;
  m.SecondTexts[2] = "200";
  std::unique_ptr<TMPR> plot;
  ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted);
  EXPECT_EQ(m.LeftOutText,
            "The property plot of Argon was drawn without s = 200 [kJ/kg-K], on which Argon has no "
            "state.");
  for (const TPlotCurve& c : plot->Curves) EXPECT_GE(c.PointCount(), 2);
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

// A relative humidity of 1, the saturation line of the chart, is drawn.
TEST_F(PropertyPlotModelTest, PsychrometricLineOfRelativeHumidityOneIsDrawn) {
  TPropPlotModel m = Open("AirH2O", kPlotPsy);
  UncheckAll(m);
  m.SecondTexts[1] = "0.5";
  m.SecondTexts[2] = "1";
  m.SecondChecks[1] = m.SecondChecks[2] = true;
  std::unique_ptr<TMPR> plot;
  ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted) << m.RefusalText;
  EXPECT_EQ(m.LeftOutText, "");
  int drawn = 0;
  for (const TPlotCurve& c : plot->Curves)
    if (c.ParameterValue == 1 && c.PointCount() >= 2) ++drawn;
  EXPECT_EQ(drawn, 1);
}

// An isobar below the fluid's triple-point pressure is drawn through the
// states the fluid's own functions accept, its vapour from the triple
// temperature up, and no lower (such isobars were drawn flat far below the
// triple point, stretching the axis to -200 C; then left out altogether,
// Ammonia's at 1 kPa with them, though the fluid answers them).
TEST_F(PropertyPlotModelTest, IsobarsBelowTheTriplePointKeepToTheFluidsStates) {
  const struct {
    const char* Name;
    uint8_t Type;
    std::vector<const char*> Pressures;  // kPa
    double LowestT;                      // C, the triple point
  } rows[] = {
      {"R32", kPlotTS, {"0.001", "0.01", "100"}, -136.9},
      {"R134a", kPlotTH, {"0.1", "500"}, -103.3},
      {"Ammonia", kPlotTS, {"1", "100"}, -77.7},
      {"Water", kPlotTS, {"1", "100"}, -0.01},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    TPropPlotModel m = Open(r.Name, r.Type);
    UncheckAll(m);
    m.QualityChecked = false;
    for (size_t i = 0; i < r.Pressures.size(); ++i) {
      m.FirstTexts[i + 1] = r.Pressures[i];
      m.FirstChecks[i + 1] = true;
    }
    std::unique_ptr<TMPR> plot;
    ASSERT_EQ(m.OKBtnClick(0, plot), TPropPlotModel::TOkResult::Plotted) << m.RefusalText;
    EXPECT_EQ(m.LeftOutText, "");
    size_t isobars = 0;
    for (const TPlotCurve& c : plot->Curves) {
      if (c.ParameterValue == kNoParameter) continue;
      ++isobars;
      EXPECT_GE(c.PointCount(), 2) << c.ParameterValue;
      for (const Extended t : c.Y) EXPECT_GE(static_cast<double>(t), r.LowestT - 0.5);
    }
    EXPECT_EQ(isobars, r.Pressures.size());
  }
}

}  // namespace
}  // namespace kyv
