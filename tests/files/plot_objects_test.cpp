// Drawing objects of a plot through the model file's plot section: every
// byte of their records and of their pictures comes back as it was.
#include <gtest/gtest.h>

#include "core/byte_io.h"
#include "files/plot_section.h"
#include "plots/plot_model.h"

namespace kyv {
namespace {

TEST(PlotObjectsTest, RecordsAndPicturesAreWrittenBackUnchanged) {
  Plots = TPlotState{};
  auto plot = std::make_unique<TMPR>();
  plot->Title = "Flow";
  TPlotCurve curve;  // a plot without curves is not stored
  curve.X = {1, 2};
  curve.Y = {3, 4};
  plot->Curves.push_back(curve);
  TDrawingObject line;
  line.Kind = okLine;
  line.Rect = {10, -20, 300, 40};
  line.ArrowStyle = 4;
  line.Size = 7;
  line.Reserved21[5] = 0xAB;       // bytes this program has no use for
  line.Reserved79[3] = 0x5C;
  TDrawingObject picture;
  picture.Kind = okPicture;
  picture.Rect = {0, 0, 64, 32};
  picture.Picture = std::string("\xD7\xCD\xC6\x9A\0\0picture bytes\0\xFF", 22);
  picture.GraphicRef = 1;
  picture.PictureSize = 22;  // the byte count of its picture
  plot->Objects = {line, picture};
  Plots.PlotList.push_back(std::move(plot));

  TByteWriter first;
  WritePlots(first);
  TByteReader reader(first.Bytes());
  ASSERT_TRUE(ReadPlots(reader, 6.399L, true));
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  const auto& objects = Plots.PlotList[0]->Objects;
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(DrawingObjectRecord(objects[0]), DrawingObjectRecord(line));
  EXPECT_EQ(objects[0].Reserved21[5], 0xAB);
  EXPECT_EQ(objects[1].Picture, picture.Picture);
  EXPECT_EQ(DrawingObjectRecord(objects[1]), DrawingObjectRecord(picture));
  Plots = TPlotState{};
}

}  // namespace
}  // namespace kyv
