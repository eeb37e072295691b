// The plot window's clipboard: text items and objects in the program's own
// formats, the whole plot as picture and bitmap by the preferences, the
// bitmap that cannot be made, and the JPEG file of the LaTeX report.

#include "plots/plot_clipboard.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/ui/plot_edit_commands.h"
#include "core/automation_state.h"
#include "core/byte_io.h"
#include "core/errors.h"
#include "core/options.h"
#include "platform/qt/display_helpers.h"
#include "plots/plot_records.h"
#include "plots/plot_scenes.h"
#include "plots/ui/plot_editor.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/plot_pictures.h"
#include "support/fake_user_interface.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Exercises copy, cut and paste through a real plot form, sending the menu item names to
// PlotEditItem and reading the result from the fake user interface's clipboard. Each test starts
// from one plot with a curve and two text items, put in the global plot list and shown by the
// form; the tests then work on the form's own working plot through Plot(). Copy takes the selected
// items if there are some and the whole plot otherwise. The later tests check bitmaps and JPEG
// files pixel by pixel, decoding the files with libjpeg. Options are global, so they are saved
// before a test and restored after it.
class PlotClipboardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::PinPlotFonts();
    // Qt allows no widget before the application object exists, so it is made before the first
    // TPlotForm.
    testing::EnsureQApplication();
  }
  void SetUp() override {
    saved = Options;
    Plots.PlotList.clear();
    auto plot = testing::BasePlot(80, 40, 480, 340);
    plot->Curves = {testing::SceneCurve(20, 10, 100)};
    plot->TextItems.push_back(testing::SceneText("Alpha", 100, 60));
    plot->TextItems.push_back(testing::SceneText("Beta", 100, 100));
    plot->PlotNumber = 1;
    Plots.PlotList.push_back(std::move(plot));
    form = std::make_unique<TPlotForm>();
    form->RebuildTabs(0);
    form->Show();
    // Rendering the canvas to a pixmap forces a paint at once, without waiting for the event loop.
    form->Canvas->grab();
  }
  void TearDown() override {
    // The form shows a plot of the list, so it goes before the list is emptied.
    form.reset();
    Plots.PlotList.clear();
    Options = saved;
  }
  TMPR& Plot() { return form->Working.Plot; }
  testing::FakeUserInterface ui;
  TOptions saved;
  std::unique_ptr<TPlotForm> form;
};

TEST_F(PlotClipboardTest, TwoTextItemsTravelAsACountAndTheirImagesAndPasteTenPixelsOn) {
  for (auto& t : Plot().TextItems) t.Selected = 1;
  PlotEditItem(*form, "Copy1");
  const auto content = ui.GetClipboardContent();
  ASSERT_EQ(content.Blocks.count(platform::kClipPlotTextItems), 1U);
  const std::string& block = content.Blocks.at(platform::kClipPlotTextItems);
  // A 4-byte count followed by one 152-byte record for each item: 4 + 304 = 308 bytes for two.
  ASSERT_EQ(block.size(), 4U + 2U * 152U);
  EXPECT_EQ(TByteReader(block).I32(), 2);
  std::array<uint8_t, kPlotTextItemSize> image{};
  EncodePlotTextItem(Plot().TextItems[1], image.data());
  // The second record starts at byte 4 + 152 = 156.
  EXPECT_EQ(block.substr(4 + 152, 152), std::string(reinterpret_cast<char*>(image.data()), 152));
  // Copying selected items puts no picture of the plot on the clipboard.
  EXPECT_TRUE(content.Svg.empty());
  const TSmallRect first = Plot().TextItems[0].Rect;
  PlotEditItem(*form, "Paste1");
  PlotEditItem(*form, "Paste1");
  ASSERT_EQ(Plot().TextItems.size(), 6U);
  // Items 2 and 3 come from the first paste, 4 and 5 from the second. Both pastes start from the
  // position held on the clipboard, so the shift stays 10 and does not grow to 20.
  for (std::size_t i : {2U, 4U}) {
    EXPECT_EQ(Plot().TextItems[i].Text, "Alpha");
    EXPECT_EQ(Plot().TextItems[i].Rect.Left, first.Left + 10);
    EXPECT_EQ(Plot().TextItems[i].Rect.Top, first.Top + 10);
  }
  EXPECT_EQ(NTextItemsSelected(Plot()), 0);
}

TEST_F(PlotClipboardTest, CuttingTextAfterPickingAnObjectCutsNothing) {
  Plot().TextItems[0].Selected = 1;
  // The kind last picked decides what is cut: the selected text stays while a line is the picked
  // kind and goes once text is.
  EXPECT_TRUE(CutPlotText(Plot(), pkLine).empty());
  EXPECT_EQ(Plot().TextItems.size(), 2U);
  EXPECT_EQ(CutPlotText(Plot(), pkText).size(), 1U);
  EXPECT_EQ(Plot().TextItems.size(), 1U);
}

TEST_F(PlotClipboardTest, ObjectsKeepTheirPictureThroughTheBlockAndCutComesBackByUndo) {
  TDrawingObject picture;
  picture.Kind = okPicture;
  picture.Rect = {20, 20, 60, 50};
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  picture.Picture = std::string("\x01\x00\x09\x00\x00\x03", 6);
  picture.Locked = 1;
  TDrawingObject line;
  line.Rect = {1, 2, 3, 4};
  std::vector<TDrawingObject> back;
  ASSERT_TRUE(ReadDrawingObjectsBlock(DrawingObjectsBlock({picture, line}), back));
  ASSERT_EQ(back.size(), 2U);
  EXPECT_EQ(back[0].Picture, picture.Picture);
  EXPECT_EQ(back[1].Rect, line.Rect);
  // A block cut short is refused, not read as far as it goes.
  EXPECT_FALSE(ReadDrawingObjectsBlock(DrawingObjectsBlock({picture}).substr(0, 100), back));
  // Selected by a press (which takes the undo), cut, then undone.
  picture.Locked = 0;
  // The object is placed directly, with no undo step of its own; the state that Undo1 brings back
  // is the one taken at the press.
  Plot().Objects = {picture};
  form->Canvas->grab();
  // (30, 30) lies inside the picture's rectangle, 20 to 60 by 20 to 50. The event is sent, not
  // posted, so it has been handled when the call returns.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 30), form->Canvas->mapToGlobal(QPointF(30, 30)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form->Canvas, &press);
  // For a release Qt lists the buttons still held, hence NoButton beside the LeftButton that was
  // let go.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 30), form->Canvas->mapToGlobal(QPointF(30, 30)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form->Canvas, &release);
  ASSERT_EQ(NObjectItemsSelected(Plot()), 1);
  PlotEditItem(*form, "Cut1");
  EXPECT_TRUE(Plot().Objects.empty());
  PlotEditItem(*form, "Undo1");
  ASSERT_EQ(Plot().Objects.size(), 1U);
  EXPECT_EQ(Plot().Objects[0].Picture, picture.Picture);
}

TEST_F(PlotClipboardTest, APictureFromAnotherProgramBecomesAPictureObjectFittedToTheWindow) {
  const TDrawingObject big = NewPastedPicture("emf", 2000, 1000, 700, 500, false, 1);
  EXPECT_EQ(big.Kind, okPicture);
  // The tighter of 700 / 2000 = 0.35 and 500 / 1000 = 0.5 scales both sides, giving 700 by 350
  // placed at (20, 20).
  EXPECT_EQ(big.Rect, (TSmallRect{20, 20, 720, 370}));
  // With the flag set the picture keeps its own size, even beyond the window.
  EXPECT_EQ(NewPastedPicture("emf", 2000, 1000, 700, 500, true, 1).Rect, (TSmallRect{20, 20, 2020, 1020}));
  // A picture that already fits is not enlarged.
  EXPECT_EQ(NewPastedPicture("emf", 100, 50, 700, 500, false, 1).Rect, (TSmallRect{20, 20, 120, 70}));
  // 20 + 40000 and 20 + 33000 both pass the largest signed 16-bit number, so right and bottom stop
  // at 32767.
  EXPECT_EQ(NewPastedPicture("emf", 40000, 33000, 700, 500, true, 1).Rect, (TSmallRect{20, 20, 32767, 32767}));
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  platform::ClipboardContent content;
  content.Png = png.toStdString();
  ui.SetClipboardContent(content);
  PlotEditItem(*form, "Paste1");
  ASSERT_EQ(Plot().Objects.size(), 1U);
  // The 40 by 30 image keeps its size: 20 + 40 = 60 and 20 + 30 = 50.
  EXPECT_EQ(Plot().Objects[0].Rect, (TSmallRect{20, 20, 60, 50}));
  EXPECT_FALSE(Plot().Objects[0].Picture.empty());
  // Pasting a foreign picture leaves the clipboard empty, so a second paste would find nothing.
  EXPECT_TRUE(ui.GetClipboardContent().Empty());
}

// Kept outside the test so that the recording lambda can reach it without a capture.
std::vector<std::string> recorded;

TEST_F(PlotClipboardTest, CopyingTheWholePlotWhileRecordingWritesTheMacroLine) {
  recorded.clear();
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = [](const std::string& line) { recorded.push_back(line); };
  PlotEditItem(*form, "Copy1");
  Plot().TextItems[0].Selected = 1;
  PlotEditItem(*form, "Copy1");  // items only: no line
  Automation.MacroRecording = false;
  Automation.AppendMacroLine = nullptr;
  EXPECT_EQ(recorded, (std::vector<std::string>{"Copy PlotWindow 1"}));
}

// Bytes that are not a PNG give a null image of width 0, which then fails the size checks.
QImage Png(const std::string& bytes) { return QImage::fromData(QByteArray::fromStdString(bytes), "PNG"); }

TEST_F(PlotClipboardTest, WholePlotCopiesFollowTheCopyFormAndResolution) {
  const QRect extent = PlotCopyExtent(Plot());
  struct Case {
    // 0 copies the picture, 1 the bitmap and 2 both.
    uint8_t copyAs;
    bool svg, png;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
  for (const Case& c : cases) {
    Options.CopyAs = c.copyAs;
    Options.ClipboardResolution = 0;
    // Emptied for each case, so that content left by the one before cannot satisfy the checks.
    ui.SetClipboardContent({});
    PlotEditItem(*form, "Copy1");
    const auto content = ui.GetClipboardContent();
    EXPECT_EQ(!content.Svg.empty(), c.svg) << int(c.copyAs);
    EXPECT_EQ(!content.Png.empty(), c.png) << int(c.copyAs);
    if (c.svg) {
      // The picture is drawn at 6 times the screen size.
      EXPECT_NE(content.Svg.find("width=\"" + std::to_string((extent.width() + 10) * 6)), std::string::npos);
    }
    if (c.png) {
      const QImage bitmap = Png(content.Png);
      // Resolution 0 draws at 3 times the screen size, with 50 pixels added to the width and 25 to
      // the height before scaling: an extent 400 wide gives 3 x 450 = 1350.
      EXPECT_EQ(bitmap.width(), 3 * (extent.width() + 50));
      EXPECT_EQ(bitmap.height(), 3 * (extent.height() + 25));
    }
  }
  Options.CopyAs = 0;
  // A surface plot is copied as a bitmap even though CopyAs 0 asks for the picture alone.
  Plot().Curves[0].Kind = kSurfacePlot;
  PlotEditItem(*form, "Copy1");
  EXPECT_TRUE(ui.GetClipboardContent().Svg.empty());
  EXPECT_FALSE(ui.GetClipboardContent().Png.empty());
}

TEST_F(PlotClipboardTest, ABitmapTooLargeShowsMessage199AndKeepsThePicture) {
  Options.CopyAs = 2;
  Options.ClipboardResolution = 4;
  // An item this far to the right stretches the copied extent to about 3000 pixels, too much for a
  // bitmap at this resolution.
  Plot().TextItems[0].Rect = {3000, 60, 3040, 80};
  PlotEditItem(*form, "Copy1");
  ASSERT_EQ(ui.boxes.size(), 1U);
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(199));
  EXPECT_FALSE(ui.GetClipboardContent().Svg.empty());
  EXPECT_TRUE(ui.GetClipboardContent().Png.empty());
}

TEST_F(PlotClipboardTest, BitmapIsBlackAndWhiteOrSixteenColours) {
  Options.CopyInColor = 0;
  EXPECT_EQ(PlotBitmap(Plot(), 1).format(), QImage::Format_Mono);
  Options.CopyInColor = 1;
  const QImage color = PlotBitmap(Plot(), 1);
  EXPECT_EQ(color.format(), QImage::Format_Indexed8);
  EXPECT_EQ(color.colorCount(), 16);
  // The plot is drawn: black pixels on the frame's left edge.
  const QRect extent = PlotCopyExtent(Plot());
  // Scaled by the same factor 1 as the bitmap, so the frame's coordinates are also pixel positions
  // in it.
  const TMPR scaled = ScaledPlot(Plot(), extent, 1);
  EXPECT_EQ(QColor(color.pixel(scaled.Frame.Left, (scaled.Frame.Top + scaled.Frame.Bottom) / 2)), QColor(Qt::black));
}

// An image decoded to plain bytes, without padding between rows. With 3 components pixel (2, 1) of
// a 100 wide image starts at byte (100 + 2) x 3 = 306; with 1 component the single grey value
// serves for red, green and blue. The position must lie inside the image.
struct Decoded {
  int width = 0, height = 0, components = 0;
  std::vector<uint8_t> pixels;  // rows of width * components bytes
  QColor At(int x, int y) const {
    const uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * components;
    return components == 3 ? QColor(p[0], p[1], p[2]) : QColor(p[0], p[0], p[0]);
  }
};

// Reads the file with libjpeg itself, since the number of components in the file is part of what
// the tests check. A file that cannot be opened gives a size of 0 by 0 and no pixels.
Decoded DecodeJpeg(const std::string& path) {
  Decoded d;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return d;
  jpeg_decompress_struct info{};
  jpeg_error_mgr err{};
  // The error manager has to be in place before the decompressor is created, because creating it
  // can already report an error.
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  d.width = static_cast<int>(info.output_width);
  d.height = static_cast<int>(info.output_height);
  d.components = info.output_components;
  std::vector<uint8_t> row(static_cast<std::size_t>(info.output_width) * info.output_components);
  while (info.output_scanline < info.output_height) {
    // Each call reads one row and advances output_scanline, which ends the loop.
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&info, &r, 1);
    d.pixels.insert(d.pixels.end(), row.begin(), row.end());
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(f);
  return d;
}

TEST_F(PlotClipboardTest, JpegHasTheBitmapsSizeAndIsGreyWithoutColour) {
  const std::string path = (std::filesystem::temp_directory_path() / "kyv_plot_jpeg_test.jpg").string();
  const QRect extent = PlotCopyExtent(Plot());
  for (uint8_t color : {0, 1}) {
    Options.CopyInColor = color;
    Options.ClipboardResolution = 0;
    ASSERT_TRUE(WritePlotJpeg(Plot(), path, 80));
    const Decoded d = DecodeJpeg(path);
    EXPECT_EQ(d.width, 3 * (extent.width() + 50));
    EXPECT_EQ(d.height, 3 * (extent.height() + 25));
    EXPECT_EQ(d.components, color ? 3 : 1);
  }
  std::filesystem::remove(path);
  // A folder that does not exist is reported by the return value.
  EXPECT_FALSE(WritePlotJpeg(Plot(), "/nonexistent-dir/x.jpg", 80));
}

// The report's picture goes to the file a link names, the link staying a
// link; a picture marked read-only is kept as it is.
TEST_F(PlotClipboardTest, AJpegGoesThroughALinkAndKeepsAReadOnlyFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "kyv_plot_jpeg_link";
  // Clears what an interrupted earlier run may have left; creating the link would fail if it were
  // still there.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The link's target does not exist yet, so the first write has to create it.
  fs::create_symlink(dir / "named.jpg", dir / "link.jpg");
  Options.CopyInColor = 1;
  ASSERT_TRUE(WritePlotJpeg(Plot(), (dir / "link.jpg").string(), 80));
  EXPECT_TRUE(fs::is_symlink(dir / "link.jpg"));
  EXPECT_EQ(DecodeJpeg((dir / "named.jpg").string()).components, 3);
  { std::ofstream((dir / "kept.jpg").string()) << "kept"; }
  fs::permissions(dir / "kept.jpg", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_FALSE(WritePlotJpeg(Plot(), (dir / "kept.jpg").string(), 80));
  // Still the four bytes of "kept": the refused write did not empty the file.
  EXPECT_EQ(fs::file_size(dir / "kept.jpg"), 4u);
  fs::remove_all(dir);
}

// The report's JPEG shows each curve in the colour the window shows it in,
// orange among them, which the 16-colour bitmap has no entry for.
TEST_F(PlotClipboardTest, AColouredJpegKeepsTheScreensCurveColours) {
  const std::string path = (std::filesystem::temp_directory_path() / "kyv_plot_colour_test.jpg").string();
  Options.CopyInColor = 1;
  Options.ClipboardResolution = 0;
  TMPR plot = Plot();
  // The extent depends on the text items, so they are removed before it is measured; this also
  // keeps text away from the sampled point.
  plot.TextItems.clear();
  plot.Descriptor.WhiteBackground = 0;  // the window's grey stays off the picture
  TPlotCurve& curve = plot.Curves.front();
  // A flat line, looked for at half the frame's height.
  std::fill(curve.Y.begin(), curve.Y.end(), 50);
  curve.LineType = 3;
  const QRect extent = PlotCopyExtent(plot);
  // The factor 3 matches resolution 0, so x and y below are pixel positions in the JPEG.
  const TMPR scaled = ScaledPlot(plot, extent, 3);
  const int x = (scaled.Frame.Left + scaled.Frame.Right) / 2;
  const int y = (scaled.Frame.Top + scaled.Frame.Bottom) / 2;
  for (int32_t index = 1; index <= 15; ++index) {
    curve.Color = static_cast<int16_t>(index);
    ASSERT_TRUE(WritePlotJpeg(plot, path, 95));
    const Decoded d = DecodeJpeg(path);
    ASSERT_EQ(d.components, 3);
    const QColor want = ColorIndexToColor(index);
    // Any real difference is smaller: three channels give at most 3 x 255 = 765.
    int nearest = 1 << 30;
    // Looks 6 pixels up and down, 2 screen pixels at this scale, and keeps the closest match, so
    // the line need not fall exactly on the computed row.
    for (int dy = -6; dy <= 6; ++dy) {
      const QColor got = d.At(x, y + dy);
      nearest = std::min(nearest, std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                                      std::abs(got.blue() - want.blue()));
    }
    // JPEG compression alters colours slightly, so a summed difference below 40 counts as equal.
    EXPECT_LT(nearest, 40) << "colour " << index << " " << want.name().toStdString();
    EXPECT_GE(d.At(2, 2).lightness(), 250);
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace kyv
