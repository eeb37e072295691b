// The Diagram written as a JPEG picture: three times the window's extent plus
// its margins, colour or grey as "Copy in color" says, read back through
// libjpeg's decompressor.

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/errors.h"
#include "core/options.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_form.h"
#include "support/fake_user_interface.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

struct Decoded {
  int width = 0;
  int height = 0;
  int components = 0;
  std::vector<uint8_t> pixels;
  const uint8_t* At(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * components]; }
};

Decoded DecodeJpeg(const std::string& path) {
  Decoded d;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return d;
  jpeg_decompress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  d.width = static_cast<int>(info.output_width);
  d.height = static_cast<int>(info.output_height);
  d.components = info.output_components;
  d.pixels.resize(static_cast<std::size_t>(d.width) * d.height * d.components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW r = d.pixels.data() + static_cast<std::size_t>(info.output_scanline) * d.width * d.components;
    jpeg_read_scanlines(&info, &r, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(f);
  return d;
}

class DiagramJpegTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }

  void SetUp() override {
    Diagram = TDiagramModel{};
    Diagram.DiagramEmpty = false;
    TDrawingObject box;
    box.Kind = okRectangle;
    box.Rect = {40, 30, 100, 80};
    box.LineColor = 0x0000FF;  // red, low byte first
    box.FillColor = 0x0000FF;
    box.FillStyle = 1;
    Diagram.Objects.push_back(box);
    form.Extent = QRect(0, 0, 200, 120);
    // One file per test: ctest runs the tests of this fixture side by side.
    path = (std::filesystem::temp_directory_path() /
            (std::string("kyv_diagram_jpeg_") +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jpg"))
               .string();
    std::filesystem::remove(path);
  }
  void TearDown() override {
    std::filesystem::remove(path);
    Diagram = TDiagramModel{};
    Options = TOptions{};
  }

  testing::FakeUserInterface ui;
  TDiagramForm form;
  std::string path;
};

TEST_F(DiagramJpegTest, ThreeTimesTheExtentInColourOrGrey) {
  for (uint8_t colour : {1, 0}) {
    Options.CopyInColor = colour;
    ASSERT_TRUE(form.MakeJPG(path, 90));
    const Decoded d = DecodeJpeg(path);
    EXPECT_EQ(d.width, 750);
    EXPECT_EQ(d.height, 435);
    ASSERT_EQ(d.components, colour ? 3 : 1);
    // The rectangle lands at three times its place; the margin stays white.
    const uint8_t* inside = d.At(3 * 70, 3 * 55);
    const uint8_t* margin = d.At(700, 400);
    if (colour) {
      EXPECT_GT(inside[0], 200);
      EXPECT_LT(inside[1], 60);
      EXPECT_LT(inside[2], 60);
    } else {
      EXPECT_NEAR(inside[0], 76, 12);  // the grey level of pure red
    }
    EXPECT_GT(margin[0], 240);
    // The model keeps its window places.
    EXPECT_EQ(Diagram.Objects[0].Rect.Left, 40);
    EXPECT_EQ(Diagram.Objects[0].Rect.Bottom, 80);
  }
  EXPECT_TRUE(ui.boxes.empty());
}

// The picture shows the Calculate button as the window and a printed page
// do, and grows to hold it when it stands beyond the items.
TEST_F(DiagramJpegTest, TheCalculateButtonIsInThePicture) {
  Options.CopyInColor = 1;
  Diagram.CalcButton.Visible = true;
  Diagram.CalcButton.Left = 120;
  Diagram.CalcButton.Top = 100;
  Diagram.CalcButton.Caption = "Calculate";
  ASSERT_TRUE(form.CalcButtonShown());
  const QSize button = form.CalcButton->sizeHint();
  ASSERT_GT(100 + button.height(), 120);  // its foot lies below the extent
  ASSERT_TRUE(form.MakeJPG(path, 95));
  const Decoded d = DecodeJpeg(path);
  EXPECT_EQ(d.height, 3 * (100 + button.height() + 25));
  // Light grey just inside its left edge, halfway down; white to its left.
  const uint8_t* face = d.At(3 * 120 + 8, 3 * 100 + 3 * button.height() / 2);
  const uint8_t* beside = d.At(3 * 120 - 8, 3 * 100 + 3 * button.height() / 2);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(face[k], 0xC0, 12) << k;
    EXPECT_GT(beside[k], 240) << k;
  }
}

TEST_F(DiagramJpegTest, QualityChangesTheFile) {
  Options.CopyInColor = 1;
  Diagram.Objects[0].FillStyle = 4;  // a hatch leaves detail to compress
  ASSERT_TRUE(form.MakeJPG(path, 10));
  const auto coarse = std::filesystem::file_size(path);
  ASSERT_TRUE(form.MakeJPG(path, 95));
  EXPECT_GT(std::filesystem::file_size(path), coarse);
}

// Through a link to the file it names, the link staying a link; a picture
// marked read-only is kept.
TEST_F(DiagramJpegTest, APictureGoesThroughALinkAndKeepsAReadOnlyFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(path).parent_path() / "kyv_diagram_jpeg_link";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::create_symlink(dir / "named.jpg", dir / "link.jpg");
  ASSERT_TRUE(form.MakeJPG((dir / "link.jpg").string(), 80));
  EXPECT_TRUE(fs::is_symlink(dir / "link.jpg"));
  EXPECT_GT(fs::file_size(dir / "named.jpg"), 0u);
  { std::ofstream((dir / "kept.jpg").string()) << "kept"; }
  fs::permissions(dir / "kept.jpg", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_FALSE(form.MakeJPG((dir / "kept.jpg").string(), 80));
  EXPECT_EQ(fs::file_size(dir / "kept.jpg"), 4u);
  fs::remove_all(dir);
}

TEST_F(DiagramJpegTest, ABitmapTooLargeShowsMessage199AndWritesNothing) {
  form.Extent = QRect(0, 0, 60000, 60000);
  EXPECT_FALSE(form.MakeJPG(path, 75));
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(199));
  EXPECT_EQ(ui.boxes[0].kind, 4);
  EXPECT_EQ(ui.beeps, 1);
}

}  // namespace
}  // namespace kyv
