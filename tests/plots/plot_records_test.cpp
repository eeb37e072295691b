// The plot section of a model file: the records' images field by field,
// round trips of whole plots and the refusal of damaged sections.

#include "plots/plot_records.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/byte_io.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/text_codec.h"
#include "files/plot_section.h"
#include "plots/plot_model.h"
#include "support/model_fixture.h"

namespace kyv {
namespace {

// Writes plots to the bytes of a model file's plot section and reads them back. The image tests
// encode single records and compare chosen offsets in hexadecimal; the fixture's tests go through
// the global plot list, which Written turns into bytes and Read fills again from them. Several
// tests compute positions inside the section, so they depend on the order of its parts: counts,
// curve image size, curve images with their data, text items, then drawing objects with their
// pictures. Damaged input must make Read return false and set an error code.
std::string Hex(const uint8_t* p, std::size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

class PlotRecordsTest : public testing::ModelTest {
 protected:
  // The base class sets up first and tears down last; the plot list is emptied in between at both
  // ends, so no test sees another's plots.
  void SetUp() override {
    ModelTest::SetUp();
    Plots.PlotList.clear();
  }
  void TearDown() override {
    Plots.PlotList.clear();
    ModelTest::TearDown();
  }
  static std::string Written() {
    TByteWriter w;
    WritePlots(w);
    return w.Bytes();
  }
  // Reading replaces the plot list and does not add to it: one plot written and read back leaves
  // one plot.
  static bool Read(const std::string& bytes) {
    TByteReader r(bytes);
    return ReadPlots(r, 9.0L, true);
  }
};

// Three points without error arrays, so the data behind the curve's image takes 2 x 3 x 10 = 60
// bytes; the offsets computed in later tests count on this.
TPlotCurve Curve(Extended xMin, Extended xMax) {
  TPlotCurve c;
  c.X = {1, 2, 3};
  c.Y = {10, 20, 30};
  c.XMin = xMin, c.XMax = xMax, c.XInterval = 1;
  c.YMin = 0, c.YMax = 40, c.YInterval = 10;
  c.XName = "x", c.YName = "y";
  return c;
}

TEST(PlotRecordImages, FieldsLieAtTheirOffsets) {
  TPlotCurve c = Curve(0, 10);
  c.TableKind = 1;
  c.YAxis = 2;
  c.XAxis = 2;
  c.Symbol = 17;
  c.YErrors = {1, 1, 1};
  c.YName = "Pressure";
  std::array<uint8_t, kPlotCurveSize> image{};
  EncodePlotCurve(c, image.data());
  EXPECT_EQ(Hex(image.data() + 0, 2), "03 00");           // point count
  // A six-byte real with its exponent first: 8A is 138 - 129 = 9, and the top bit of the last byte
  // is the sign, so this is -1.951 x 512 = -999.
  EXPECT_EQ(Hex(image.data() + 130, 6), "8A 00 00 00 C0 F9");  // -999: no parameter
  EXPECT_EQ(Hex(image.data() + 141, 8), "00 00 00 00 01 00 00 00");  // y error array only
  EXPECT_EQ(Hex(image.data() + 149, 4), "01 00 02 00");    // table kind, y axis
  EXPECT_EQ(Hex(image.data() + 171, 2), "11 00");          // symbol
  EXPECT_EQ(Hex(image.data() + 208, 2), "02 00");          // x axis
  EXPECT_EQ(Hex(image.data() + 232, 4), "FF FF FF FF");
  // A length byte and then the text. The field runs from 99 to 129, which leaves 30 bytes for the
  // name before the parameter at 130.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data() + 99), 9), "\x08Pressure");
  EXPECT_EQ(GetExt(image.data() + 36), 10.0L);
  EXPECT_EQ(GetExt(image.data() + 222), 10.0L);             // y interval

  TPlotTextItem t;
  t.Text = "Legend";
  t.Rect = {10, 20, 999, 999};
  t.LegendCurve = 2;
  t.Visibility = -1;
  t.Angle = 45;
  t.LinkedVariable = 7;
  std::array<uint8_t, kPlotTextItemSize> text{};
  EncodePlotTextItem(t, text.data());
  EXPECT_EQ(Hex(text.data() + 81, 8), "0A 00 14 00 E7 03 E7 03");
  EXPECT_EQ(Hex(text.data() + 101, 2), "02 00");
  // Visibility is stored as a four-byte float: BF800000, low byte first, is -1.
  EXPECT_EQ(Hex(text.data() + 109, 4), "00 00 80 BF");
  EXPECT_EQ(Hex(text.data() + 118, 2), "2D 00");
  EXPECT_EQ(Hex(text.data() + 127, 5), "01 01 00 07 00");
  // Decoding must give back the whole item, which also covers the fields whose bytes are not
  // looked at above.
  EXPECT_EQ(DecodePlotTextItem(text.data()), t);

  TPlotDescriptor d;
  d.PlotRect = {50, 40, 450, 340};
  d.MajorTickLength = -6;
  d.WindowHeight = 440;
  d.RightYOffset = 12;
  d.TrackBars[5] = 9;
  std::array<uint8_t, kPlotDescriptorSize> desc{};
  EncodePlotDescriptor(d, true, desc.data());
  EXPECT_EQ(Hex(desc.data() + 55, 4), "01 00 FA FF");      // reserved 1, major tick
  EXPECT_EQ(Hex(desc.data() + 70, 6), "01 00 00 00 01 01");  // first curve, band legend, tool bar
  EXPECT_EQ(Hex(desc.data() + 354, 2), "B8 01");
  EXPECT_EQ(Hex(desc.data() + 364, 2), "0C 00");
  EXPECT_EQ(Hex(desc.data() + 386, 4), "09 00 00 00");
  EXPECT_EQ(DecodePlotDescriptor(desc.data()), d);
}

TEST_F(PlotRecordsTest, APlotWrittenAndReadIsWrittenAgainByteForByte) {
  TMPR& plot = CreateMPRPtr(20);
  plot.Title = "Flow";
  TPlotCurve c = Curve(0, 4);
  c.TableKind = 1;
  c.YErrorBars = 1;
  c.YErrors = {0.5L, 0.25L, 0.125L};
  plot.Curves.push_back(c);
  TPlotCurve second = Curve(0, 4);
  second.CurveNumber = 2;
  second.YAxis = 2;
  second.ParameterValue = 2.5L;
  plot.Curves.push_back(second);
  plot.TextItems.push_back(NewTextItem(&plot, "x_1_2 = 5", 0, 1, 0, 12, 0, 1, 1));
  TDrawingObject box = NewDrawingObject(plot.Objects, 1);
  box.Rect = {60, 60, 120, 90};
  plot.Objects.push_back(box);
  TDrawingObject picture = NewDrawingObject(plot.Objects, 3);
  // The length is given so that the picture is taken as raw bytes and not as text.
  picture.Picture.assign("\x01\x02\x03", 3);
  plot.Objects.push_back(picture);

  const std::string first = Written();
  ASSERT_TRUE(Read(first));
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  const TMPR& back = *Plots.PlotList[0];
  EXPECT_EQ(back.Title, "Flow");
  ASSERT_EQ(back.Curves.size(), 2u);
  EXPECT_EQ(back.Curves[0].YErrors, c.YErrors);
  EXPECT_TRUE(back.Curves[0].XErrors.empty());  // N zeros were written in its place
  EXPECT_EQ(back.Curves[1].ParameterValue, 2.5L);
  EXPECT_EQ(back.Curves[1].YAxis, 2);
  ASSERT_EQ(back.TextItems.size(), 1u);
  EXPECT_EQ(back.TextItems[0].Text, "x_1_2 = 5");
  ASSERT_EQ(back.Objects.size(), 2u);
  EXPECT_EQ(back.Objects[0].Rect, (TSmallRect{60, 60, 120, 90}));
  EXPECT_EQ(back.Objects[1].Picture, std::string("\x01\x02\x03", 3));
  EXPECT_EQ(back.Objects[0].Size, 0);  // a new box has no rounding
  EXPECT_EQ(back.Objects[0].SingleArrow, 1);
  EXPECT_EQ(back.Descriptor, plot.Descriptor);
  // Writing what was read must give the same bytes, so a field lost or changed on the way shows up
  // even if no check above names it.
  EXPECT_EQ(Written(), first);

  // Three curve images: the error-bar copy after the first, with N zeros for x.
  EXPECT_EQ(Hex(reinterpret_cast<const uint8_t*>(first.data()) + 2, 2), "03 00");
  // Two 2-byte words, the second being the curve count, then the 4-byte image size, the first
  // image and its 60 bytes of data. The size stands once for all curves, so the copy's image
  // follows directly.
  const std::size_t block = 2 + 2 + 4 + kPlotCurveSize + 60;
  const auto* copy = reinterpret_cast<const uint8_t*>(first.data()) + block;
  EXPECT_EQ(GetI16(copy + 153), -1);
  // The copy's data are the errors: three x values of ten bytes, all zero, and then the y errors
  // from byte 30 on.
  EXPECT_EQ(GetExt(copy + kPlotCurveSize), 0.0L);
  EXPECT_EQ(GetExt(copy + kPlotCurveSize + 30), 0.5L);
}

// A plot's title, its curves' names and its texts keep a letter of any
// script through the model file: what fits is read back as written, and a
// name too long for its field is cut between letters.
TEST_F(PlotRecordsTest, NamesAndTextsKeepTheLettersOfEveryScript) {
  struct Case {
    const char* script;
    const char* letter;
    // Letters outside plain text cost more than their UTF-8 bytes: 28 bytes would hold 14 two-byte
    // Greek letters, yet 12 fit.
    int fits;  // letters a 30-byte name field holds after "x_"
  };
  for (const Case& k :
       {Case{"plain", "d", 28}, Case{"Greek", "\u03BB", 12}, Case{"Cyrillic", "\u0434", 12},
        Case{"Chinese", "\u957F", 8}, Case{"beyond U+FFFF", "\U0001D70B", 6}}) {
    SCOPED_TRACE(k.script);
    // The plot read back in the previous case is still in the list and would be written along with
    // the new one.
    Plots.PlotList.clear();
    auto times = [&](int n) {
      std::string out;
      for (int i = 0; i < n; ++i) out += k.letter;
      return out;
    };
    TMPR& plot = CreateMPRPtr(20);
    plot.Title = "T_" + times(5);
    TPlotCurve c = Curve(0, 4);
    c.XName = "x_" + times(k.fits);
    // One letter more than fits; it must come back with exactly that letter gone and no part of it
    // left.
    c.YName = "y_" + times(k.fits + 1);
    c.ZName = "z_" + times(3), c.ColorName = "c_" + times(3);
    plot.Curves.push_back(c);
    plot.TextItems.push_back(NewTextItem(&plot, "t = " + times(5), 0, 1, 0, 12, 0, 1, 1));
    ASSERT_TRUE(Read(Written()));
    ASSERT_EQ(Plots.PlotList.size(), 1u);
    const TMPR& back = *Plots.PlotList[0];
    EXPECT_EQ(back.Title, plot.Title);
    ASSERT_EQ(back.Curves.size(), 1u);
    EXPECT_EQ(back.Curves[0].XName, c.XName);
    EXPECT_EQ(back.Curves[0].YName, "y_" + times(k.fits));
    EXPECT_EQ(back.Curves[0].ZName, c.ZName);
    EXPECT_EQ(back.Curves[0].ColorName, c.ColorName);
    ASSERT_EQ(back.TextItems.size(), 1u);
    EXPECT_EQ(back.TextItems[0].Text, "t = " + times(5));
  }
}

TEST_F(PlotRecordsTest, APlotWithoutTextItemsKeepsItsTabCaption) {
  TMPR& plot = CreateMPRPtr(0);
  plot.Curves.push_back(Curve(0, 4));
  const std::string bytes = Written();
  const std::size_t texts = 2 + 2 + 4 + kPlotCurveSize + 60;
  // One text item is written although the plot has none. The reader gives the title back and
  // leaves the item list empty, as checked below.
  EXPECT_EQ(GetI16(reinterpret_cast<const uint8_t*>(bytes.data()) + texts), 1);
  ASSERT_TRUE(Read(bytes));
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  EXPECT_EQ(Plots.PlotList[0]->Title, "Plot 1");
  EXPECT_TRUE(Plots.PlotList[0]->TextItems.empty());
}

TEST_F(PlotRecordsTest, CurvesOnOneAxisReadBackWithTheFirstCurvesScale) {
  TMPR& plot = CreateMPRPtr(0);
  plot.Curves.push_back(Curve(0, 4));
  // Shares the first curve's x axis, so its range of -100 to 100 and interval of 50 give way to 0
  // to 4 and 1 on reading.
  TPlotCurve other = Curve(-100, 100);
  other.XInterval = 50;
  other.YMin = 5;
  other.YAxis = 2;  // its own y axis keeps its range
  plot.Curves.push_back(other);
  ASSERT_TRUE(Read(Written()));
  const TPlotCurve& c = Plots.PlotList[0]->Curves[1];
  EXPECT_EQ(c.XMin, 0);
  EXPECT_EQ(c.XMax, 4);
  EXPECT_EQ(c.XInterval, 1);
  EXPECT_EQ(c.YMin, 5);
}

TEST_F(PlotRecordsTest, APlotWithoutCurvesIsDroppedAndTheNextOneRead) {
  CreateMPRPtr(0).TextItems.push_back(NewTextItem(nullptr, "lonely", 0, 0, 0, 12, 0, 0, 0));
  CreateMPRPtr(0).Curves.push_back(Curve(0, 4));
  Plots.PlotList[1]->Title = "Second";
  ASSERT_TRUE(Read(Written()));
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  EXPECT_EQ(Plots.PlotList[0]->Title, "Second");
  // Plots are numbered as they stand after the drop, so the second one written becomes number 1.
  EXPECT_EQ(Plots.PlotList[0]->PlotNumber, 1);
}

// Damage at a known place of a one-curve plot: each is refused with the
// read-error message, nothing read past the section.
TEST_F(PlotRecordsTest, DamagedCountsAndSizesAreRefused) {
  CreateMPRPtr(0).Curves.push_back(Curve(0, 4));
  Plots.PlotList[0]->Objects.push_back(NewDrawingObject({}, 3));
  const std::string good = Written();
  const std::size_t curve = 2 + 2;  // the curve image's size
  const std::size_t texts = curve + 4 + kPlotCurveSize + 60;
  // Room for one text item is counted though the plot has none, because the writer puts one in.
  const std::size_t objects = texts + 2 + kPlotTextItemSize;
  // The picture's 4-byte size follows the record of its object.
  const std::size_t picture = objects + 2 + kDrawingObjectSize;
  struct Case {
    const char* what;
    std::size_t at;
    // Built with an explicit length, since a plain literal would end at its first zero byte. Low
    // bytes come first: 00 80 is 32768, one above the limit, and 00 70 promises 28672 objects.
    std::string bytes;
  } cases[] = {
      {"point count above 32767", curve + 4, std::string("\x00\x80", 2)},
      {"curve image larger than the record", curve, std::string("\x0D\x02\x00\x00", 4)},
      {"curve image smaller than the record", curve, std::string("\xB4\x00\x00\x00", 4)},
      {"negative text count", texts, std::string("\xFF\xFF", 2)},
      {"text count beyond the file", texts, std::string("\x00\x10", 2)},
      {"negative object count", objects, std::string("\xFE\xFF", 2)},
      {"object count beyond the file", objects, std::string("\x00\x70", 2)},
      {"negative picture size", picture, std::string("\xFF\xFF\xFF\xFF", 4)},
      {"picture beyond the file", picture, std::string("\x00\x00\x01\x00", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    // As many bytes go in as come out, so the rest of the section stays at its place and just one
    // field is wrong.
    bad.replace(c.at, c.bytes.size(), c.bytes);
    // Without this the code 368 could be left over from the case before.
    ClearError();
    EXPECT_FALSE(Read(bad));
    EXPECT_EQ(Err.CalcErrorCode, 368);
  }
  ClearError();
  // The undamaged section must still be read, which shows that the refusals came from the damage
  // alone.
  EXPECT_TRUE(Read(good));
}

TEST_F(PlotRecordsTest, CreationDefaultsComeFromThePlotOptions) {
  Options.PlotLeft = 40, Options.PlotTop = 30, Options.PlotWidth = 400, Options.PlotHeight = 300;
  Options.MajorTickSize = -6;
  TMPR& plot = CreateMPRPtr(22);
  // Left, right, bottom, top. The argument 22 moves the plot down: top 30 + 22 = 52, bottom 52 +
  // 300 = 352, right 40 + 400 = 440. PlotRect holds the same edges in the order left, top, right,
  // bottom.
  EXPECT_EQ(plot.Frame, (TPlotFrame{40, 440, 352, 52}));
  EXPECT_EQ(plot.Descriptor.PlotRect, (TSmallRect{40, 52, 440, 352}));
  EXPECT_EQ(plot.Descriptor.MajorTickLength, -6);
  EXPECT_EQ(plot.Descriptor.WindowHeight, 452);
  EXPECT_EQ(plot.Descriptor.WindowWidth, 520);
  EXPECT_EQ(plot.Descriptor.ToolBarLeft, 460);
  EXPECT_EQ(plot.Title, "Plot 1");
  const TPlotTextItem t = NewTextItem(&plot, "T", 0, 0, 0, 12, 0, 0, 0);
  // A new item carries 999 as right and bottom in place of a size.
  EXPECT_EQ(t.Rect, (TSmallRect{215, 67, 999, 999}));
  EXPECT_TRUE(DisposePlot(1));
  // The number is no longer in use, so a second disposal reports false.
  EXPECT_FALSE(DisposePlot(1));
  // Options is global; the sizes set above must not reach the tests that follow.
  Options = TOptions{};
}

}  // namespace
}  // namespace kyv
