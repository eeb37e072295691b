// Display names, the colour and font numbering, small rectangles and the
// geometry of arrow heads and line-style samples.

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "core/display_geometry.h"
#include "core/display_names.h"
#include "core/options.h"

namespace kyv {

void PrintTo(const TDisplayRun& r, std::ostream* os) {
  *os << "{\"" << r.Utf8Text << "\" level " << r.Level << (r.Greek ? " greek" : "")
      << " accent " << static_cast<int>(r.Accent) << "}";
}

namespace {

class DisplayNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedShow_ = Options.ShowSubscripts;
    savedWidth_ = DisplayState.AverageCharWidth;
    Options.ShowSubscripts = 1;
  }
  void TearDown() override {
    Options.ShowSubscripts = savedShow_;
    DisplayState.AverageCharWidth = savedWidth_;
  }

 private:
  uint8_t savedShow_ = 0;
  int32_t savedWidth_ = 0;
};

TEST_F(DisplayNamesTest, FormattedNotationOfNames) {
  struct Case {
    const char* name;
    const char* formatted;
    bool isSymbol;
  };
  const Case cases[] = {
      {"beta_1", "b_1", true},
      {"T_infinity", "T_\xA5", false},
      {"T_INFINITY2", "T_\xA5" "2", false},
      {"v_dot", "v\\.", false},
      {"v_dot[2]", "v\\.[2]", false},
      {"x_dotty", "x_dotty", false},
      {"x_Bar", "x\\_", false},
      {"y_HAT_0", "y\\^_0", false},
      {"x|star", "x*", false},
      {"p|plus", "p|+", false},
      {"Omega", "w", true},
      {"OMEGA", "W", true},
      {"OMEGAX", "OMEGAX", false},
      {"ALPHA", "a", true},  // no capital form of its own
      {"DELTA", "D", true},
      {"Delta", "d", true},
      {"DeltaP", "d_@P", true},
      {"DELTAX_1", "D_@X_1", true},
      {"Delta_T_in", "d_T_in", true},
      {"ETA", "h", true},
      {"phi|2", "f|2", true},
      {"PSI_c", "Y_c", true},
      {"Pi", "Pi", false},
      {"Mass", "Mass", false},
  };
  for (const auto& c : cases) {
    std::string name = c.name;
    bool isSymbol = !c.isSymbol;
    FormatNameForDisplay(name, 255, isSymbol);
    EXPECT_EQ(name, c.formatted) << c.name;
    EXPECT_EQ(isSymbol, c.isSymbol) << c.name;
  }
}

TEST_F(DisplayNamesTest, FormattingIsCutToMaxAndOffWithoutThePreference) {
  std::string name = "Omega_inlet";
  bool isSymbol = false;
  FormatNameForDisplay(name, 4, isSymbol);
  EXPECT_EQ(name, "w_in");

  Options.ShowSubscripts = 0;
  name = "Omega_dot";
  isSymbol = true;
  FormatNameForDisplay(name, 3, isSymbol);
  EXPECT_EQ(name, "Omega_dot");
  EXPECT_FALSE(isSymbol);
}

TDisplayRun Piece(const char* utf8, int level = 0, bool greek = false,
                TAccent accent = TAccent::None) {
  return {utf8, greek, level, accent};
}

TEST_F(DisplayNamesTest, DisplayRunsOfNames) {
  struct Case {
    const char* name;
    std::vector<TDisplayRun> runs;
  };
  const Case cases[] = {
      {"alpha", {Piece("α", 0, true)}},
      {"T_1", {Piece("T"), Piece("1", -1)}},
      {"x_dot", {Piece("x", 0, false, TAccent::Dot)}},
      {"OMEGA_bar", {Piece("Ω", 0, true, TAccent::Bar)}},
      {"c_hat_2", {Piece("c", 0, false, TAccent::Hat), Piece("2", -1)}},
      {"Delta_T_in", {Piece("δ", 0, true), Piece("T", -1), Piece("in", -2)}},
      {"DeltaP", {Piece("δ", 0, true), Piece("P")}},
      {"T_infinity", {Piece("T"), Piece("∞", -1, true)}},
      {"x|star", {Piece("x"), Piece("*", 1)}},
      {"p|plus", {Piece("p"), Piece("+", 1)}},
      {"p|plus_1", {Piece("p"), Piece("plus", 1), Piece("1", -1)}},  // the suffix starts at "_"
      {"T_i|2", {Piece("T"), Piece("i", -1), Piece("2", 1)}},
      {"jtheta", {Piece("ϑ", 0, true)}},
      {"Caf\u00E9_x", {Piece("Café"), Piece("x", -1)}},
      // Letters whose last byte is the infinity's code stay whole.
      {"T_Хол", {Piece("T"), Piece("Хол", -1)}},
      {"Х_1", {Piece("Х"), Piece("1", -1)}},
      {"p_¥ĥ", {Piece("p"), Piece("¥ĥ", -1)}},
  };
  for (const auto& c : cases) EXPECT_EQ(NameDisplayRuns(c.name), c.runs) << c.name;

  Options.ShowSubscripts = 0;
  EXPECT_EQ(NameDisplayRuns("beta_1"), std::vector<TDisplayRun>{Piece("beta_1")});
}

TEST_F(DisplayNamesTest, EstimatedWidthSkipsSubscriptCodes) {
  DisplayState.AverageCharWidth = 7;
  struct Case {
    const char* name;
    int32_t chars;
  };
  const Case cases[] = {
      {"T_12", 2}, {"Mass", 4}, {"d_@P", 1}, {"v_.x", 1}, {"s'_x'", 5}, {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(EstimateNameWidth(c.name), 7 * c.chars) << c.name;

  Options.ShowSubscripts = 0;
  EXPECT_EQ(EstimateNameWidth("T_12"), 28);
}

TEST(DisplayColorsTest, ColorIndicesAndGrey) {
  struct Case {
    int32_t index;
    TRGBColor rgb;
  };
  const Case cases[] = {
      {0, {0, 0, 0}},       {1, {0, 0, 255}},       {3, {0, 128, 0}},
      {14, {192, 192, 192}}, {15, {255, 128, 64}},  {16, {255, 255, 255}},
      {17, {0, 0, 0}},      {-1, {0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorIndexToRGB(c.index), c.rgb) << c.index;

  EXPECT_EQ(ColorToGray({255, 128, 64}), (TRGBColor{160, 160, 160}));
  EXPECT_EQ(ColorToGray({5, 0, 0}), (TRGBColor{2, 2, 2}));  // 1.5 rounds up
  EXPECT_EQ(ColorToGray({255, 255, 255}), (TRGBColor{255, 255, 255}));
}

TEST(DisplayFontsTest, FaceNamesAndSizes) {
  const char* faces[] = {"Arial",           "Arial",        "Times New Roman",
                         "Courier New",     "Symbol",       "Century SchoolBk",
                         "Bookman Old Style", "MS Sans Serif", "Symbol"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(FontIndexToName(i), faces[i]) << i;
  EXPECT_EQ(FontIndexToName(9), "");
  EXPECT_EQ(FontIndexToName(-1), "");

  const int32_t points[] = {9, 8, 9, 10, 11, 12, 14, 9};
  for (int code = 0; code < 8; ++code) EXPECT_EQ(FontSizeCodeToPoints(code), points[code]) << code;

  const int saved = AppState.ScreenPixelsPerInch;
  AppState.ScreenPixelsPerInch = 96;
  EXPECT_EQ(FontSizeToPixels(5), -16);
  AppState.ScreenPixelsPerInch = 120;
  EXPECT_EQ(FontSizeToPixels(3), -17);  // 16.67 pixels
  AppState.ScreenPixelsPerInch = saved;

  EXPECT_EQ(PackFontStyle(true, false, true), 5);
  const TFontStyle s = UnpackFontStyle(6);
  EXPECT_FALSE(s.Bold);
  EXPECT_TRUE(s.Italic);
  EXPECT_TRUE(s.Underline);
}

TEST(DisplayFontsTest, ItemFontDescriptions) {
  struct Case {
    int32_t fontIndex, style;
    uint8_t rotation;
    int32_t height, escapement, weight;
    bool italic, underline;
    int32_t describedIndex;
    const char* face;
  };
  // size 10 at scale 1.5, angle 30 degrees
  const Case cases[] = {
      {2, 7, 2, -15, 300, 700, true, true, 2, "Times New Roman"},
      {0, 3, 1, -15, 900, 700, true, false, 0, "Arial"},
      {3, 9, 0, -15, 0, 400, false, false, 3, "Courier New"},  // stray bits: not bold
      {2, 8, 0, -15, 0, 400, false, false, 8, "Symbol"},
      {8, 7, 0, -15, 0, 400, false, false, 8, "Symbol"},
  };
  for (const auto& c : cases) {
    const TFontDescription d = DescribeItemFont(c.fontIndex, 10, 1.5L, 30, c.rotation, 4, c.style);
    SCOPED_TRACE(::testing::Message() << "font " << c.fontIndex << " style " << c.style);
    EXPECT_EQ(d.Height, c.height);
    EXPECT_EQ(d.Escapement, c.escapement);
    EXPECT_EQ(d.Weight, c.weight);
    EXPECT_EQ(d.Italic, c.italic);
    EXPECT_EQ(d.Underline, c.underline);
    EXPECT_EQ(d.FontIndex, c.describedIndex);
    EXPECT_EQ(d.FaceName, c.face);
    EXPECT_EQ(d.ColorIndex, 4);
  }
}

TEST(SmallRectTest, RoundTripsSignExtendsAndCutsTo16Bits) {
  TSmallRect r;
  SetSmallRect(r, -1, 2, 300, -32768);
  const TRect wide = SmallRectToRect(r);
  EXPECT_EQ(wide.Left, -1);
  EXPECT_EQ(wide.Top, 2);
  EXPECT_EQ(wide.Right, 300);
  EXPECT_EQ(wide.Bottom, -32768);
  EXPECT_EQ(RectToSmallRect(wide), r);

  EXPECT_EQ(RectToSmallRect(TRect{70000, -70000, 65535, 32768}),
            (TSmallRect{4464, -4464, -1, -32768}));

  OffsetSmallRect(r, 10, -5);
  EXPECT_EQ(r, (TSmallRect{9, -3, 310, 32763}));  // -32768 - 5 wraps like the 16-bit field
}

TEST(ArrowHeadTest, HeadPointsAlongAxesAndSlopes) {
  struct Case {
    TPixelPoint tail, tip;
    int16_t width;
    long double scale;
    TPixelPoint left, right, notch;
  };
  const Case cases[] = {
      {{0, 10}, {100, 10}, 2, 1.5L, {91, 7}, {91, 13}, {96, 10}},  // notch at L/2 in integers
      {{100, 10}, {0, 10}, 2, 1.5L, {9, 13}, {9, 7}, {4, 10}},
      {{5, 0}, {5, 50}, 2, 1.0L, {7, 44}, {3, 44}, {5, 47}},
      {{0, 0}, {30, 40}, 5, 1.0L, {25, 25}, {17, 31}, {24, 32}},  // notch at 0.7 L
      {{7, 7}, {7, 7}, 5, 1.0L, {7, 7}, {7, 7}, {7, 7}},
  };
  for (const auto& c : cases) {
    const TArrowHead h = ComputeArrowHead(c.tail, c.tip, c.width, c.scale);
    SCOPED_TRACE(::testing::Message() << "tip " << c.tip.X << "," << c.tip.Y);
    EXPECT_EQ(h.Tip, c.tip);
    EXPECT_EQ(h.Left, c.left);
    EXPECT_EQ(h.Right, c.right);
    EXPECT_EQ(h.Notch, c.notch);
  }
}

TEST(LineStyleSampleTest, SolidAndDashedSegments) {
  const TRect rect{0, 0, 40, 10};
  using Segs = std::vector<std::pair<int32_t, int32_t>>;
  struct Case {
    int32_t style, penWidth;
    Segs xs;
  };
  const Case cases[] = {
      {1, 1, {{5, 35}}},
      {3, 2, {{5, 35}}},
      {2, 1, {{5, 10}, {13, 18}, {21, 26}, {29, 34}}},
      {5, 2, {{5, 10}, {13, 18}, {21, 26}, {29, 34}}},
      {6, 2, {{5, 17}, {21, 33}}},
      {0, 0, {}},
      {7, 0, {}},
  };
  for (const auto& c : cases) {
    const TLineStyleSample s = LineStyleSampleSegments(c.style, rect);
    EXPECT_EQ(s.PenWidth, c.penWidth) << c.style;
    Segs xs;
    for (const auto& seg : s.Segments) {
      EXPECT_EQ(seg.From.Y, 5);
      EXPECT_EQ(seg.To.Y, 5);
      xs.emplace_back(seg.From.X, seg.To.X);
    }
    EXPECT_EQ(xs, c.xs) << c.style;
  }
  // Dashes stop at the margin.
  EXPECT_EQ(LineStyleSampleSegments(4, TRect{0, 0, 30, 10}).Segments.back().To.X, 25);
}

}  // namespace
}  // namespace kyv
