// The metafile player on small pictures built record by record.

#include "platform/qt/metafile_player.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diagram/drawing_object.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// A WMF written word by word: a placeable header of 200 x 100 units at 96
// per inch, the standard header, then the records.
class TWmf {
 public:
  void Record(uint16_t function, std::vector<uint16_t> params) {
    records_.push_back(static_cast<uint16_t>(3 + params.size()));
    records_.push_back(0);
    records_.push_back(function);
    records_.insert(records_.end(), params.begin(), params.end());
  }
  static std::vector<uint16_t> Color(uint32_t c) {
    return {static_cast<uint16_t>(c & 0xFFFF), static_cast<uint16_t>(c >> 16)};
  }
  std::string Bytes() const {
    std::vector<uint16_t> words{0xCDD7, 0x9AC6, 0, 0, 0, 200, 100, 96, 0, 0};
    uint16_t sum = 0;
    for (uint16_t w : words) sum ^= w;
    words.push_back(sum);
    const auto total = static_cast<uint32_t>(9 + records_.size() + 3);
    for (uint16_t w : {uint16_t{1}, uint16_t{9}, uint16_t{0x0300}, static_cast<uint16_t>(total & 0xFFFF),
                       static_cast<uint16_t>(total >> 16), uint16_t{3}, uint16_t{20}, uint16_t{0},
                       uint16_t{0}})
      words.push_back(w);
    words.insert(words.end(), records_.begin(), records_.end());
    for (uint16_t w : {uint16_t{3}, uint16_t{0}, uint16_t{0}}) words.push_back(w);
    std::string s;
    for (uint16_t w : words) s += {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
    return s;
  }
  std::size_t RecordsOffset() const { return 22 + 18; }

 private:
  std::vector<uint16_t> records_;
};

// A red rectangle, an unknown record before it, and "Hi" in blue.
std::string RectangleAndText() {
  TWmf wmf;
  auto brush = TWmf::Color(0x0000FF);
  wmf.Record(0x02FC, {0, brush[0], brush[1], 0});  // solid red brush
  wmf.Record(0x012D, {0});
  wmf.Record(0x0999, {7, 7, 7, 7, 7});            // no such record
  wmf.Record(0x041B, {90, 90, 10, 10});            // bottom, right, top, left
  auto blue = TWmf::Color(0xFF0000);
  wmf.Record(0x0209, {blue[0], blue[1]});
  wmf.Record(0x0102, {1});                         // transparent background
  std::vector<uint16_t> font{static_cast<uint16_t>(-40), 0, 0, 0, 700, 0, 0, 0};
  for (int k = 0; k < 16; ++k) font.push_back(0);
  wmf.Record(0x02FB, font);
  wmf.Record(0x012D, {1});
  wmf.Record(0x0521, {2, static_cast<uint16_t>('H' | ('I' << 8)), 30, 110});  // "HI" at (110, 30)
  return wmf.Bytes();
}

QImage Play(const std::string& bytes, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  DrawMetafile(painter, bytes, QRectF(QPointF(0, 0), QSizeF(size)));
  return image;
}

int CountPixels(const QImage& image, QRect area, bool (*match)(QRgb)) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += match(image.pixel(x, y)) ? 1 : 0;
  return n;
}

TEST(MetafilePlayer, WmfRectangleAndTextPlayPastAnUnknownRecord) {
  testing::EnsureQApplication();
  const std::string bytes = RectangleAndText();
  EXPECT_EQ(MetafileKindOf(bytes), TMetafileKind::Wmf);
  EXPECT_EQ(MetafileSize(bytes), QSize(200, 100));
  const QImage image = Play(bytes, QSize(200, 100));
  EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_GT(CountPixels(image, QRect(105, 25, 95, 60),
                        [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 80; }),
            40);
  // Scaled to twice the size, the rectangle scales with it.
  const QImage big = Play(bytes, QSize(400, 200));
  EXPECT_EQ(big.pixel(170, 170), qRgb(255, 0, 0));
  EXPECT_EQ(big.pixel(175, 25), qRgb(255, 0, 0));
  EXPECT_EQ(big.pixel(185, 25), qRgb(255, 255, 255));
}

// A created object takes the lowest free slot, also after deletes, and a
// picture that fills the object table keeps drawing with what it holds.
TEST(MetafilePlayer, WmfObjectsTakeTheLowestFreeSlotUntilTheTableIsFull) {
  testing::EnsureQApplication();
  const auto brush = [](TWmf& wmf, uint32_t colour) {
    auto c = TWmf::Color(colour);
    wmf.Record(0x02FC, {0, c[0], c[1], 0});
  };
  TWmf wmf;
  brush(wmf, 0x0000FF);               // slot 0 red
  brush(wmf, 0x00FF00);               // slot 1 green
  brush(wmf, 0xFF0000);               // slot 2 blue
  wmf.Record(0x01F0, {1});            // delete slot 1
  brush(wmf, 0x00FFFF);               // yellow takes slot 1
  wmf.Record(0x012D, {1});
  wmf.Record(0x041B, {40, 40, 10, 10});
  for (int k = 0; k < 65536; ++k) brush(wmf, 0x808080);  // fills the table, the rest refused
  wmf.Record(0x012D, {2});
  wmf.Record(0x041B, {40, 90, 10, 60});
  wmf.Record(0x01F0, {0});
  brush(wmf, 0xFF00FF);               // magenta takes the freed slot 0
  wmf.Record(0x012D, {0});
  wmf.Record(0x041B, {40, 140, 10, 110});
  const QImage image = Play(wmf.Bytes(), QSize(200, 100));
  EXPECT_EQ(image.pixel(25, 25), qRgb(255, 255, 0));
  EXPECT_EQ(image.pixel(75, 25), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(125, 25), qRgb(255, 0, 255));
}

TEST(MetafilePlayer, BrokenPicturesDrawAGreyBox) {
  testing::EnsureQApplication();
  const std::string good = RectangleAndText();
  std::string longRecord = good;
  longRecord[40] = '\x10';  // the first record claims more words than remain
  longRecord[41] = '\x27';
  const std::string cut = good.substr(0, 60);
  std::string noHeader = good;
  noHeader[22 + 2] = 2;  // a header of two words
  for (const std::string& bad : {longRecord, cut, noHeader, std::string("EMF"), std::string()}) {
    EXPECT_FALSE(MetafileValid(bad));
    const QImage image = Play(bad, QSize(60, 40));
    EXPECT_EQ(image.pixel(30, 20), QColor(Qt::lightGray).rgb());
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
  }
}

TEST(MetafilePlayer, BitmapEmfPlaysBackItsPixelsAtItsSize) {
  testing::EnsureQApplication();
  QImage source(5, 3, QImage::Format_RGB32);  // odd width: padded rows
  source.fill(qRgb(0, 128, 0));
  for (int y = 0; y < 3; ++y) source.setPixel(4, y, qRgb(0, 0, 255));
  source.setPixel(0, 0, qRgb(255, 0, 0));
  const std::string emf = BitmapEmf(source);
  EXPECT_EQ(MetafileKindOf(emf), TMetafileKind::Emf);
  ASSERT_TRUE(MetafileValid(emf));
  EXPECT_EQ(MetafileSize(emf), QSize(5, 3));
  const QImage image = Play(emf, QSize(50, 30));
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(25, 15), qRgb(0, 128, 0));
  EXPECT_EQ(image.pixel(45, 25), qRgb(0, 0, 255));
  // A bitmap record whose sizes run past the record is skipped, not read.
  std::string bad = emf;
  bad[88 + 60] = '\x7F';
  EXPECT_TRUE(MetafileValid(bad));
  EXPECT_EQ(Play(bad, QSize(50, 30)).pixel(25, 15), qRgb(255, 255, 255));
}

// Every single damaged byte and every cut of a good picture plays or shows
// the grey box; none reads past its bytes.
TEST(MetafilePlayer, DamagedPicturesNeverReadPastTheirBytes) {
  testing::EnsureQApplication();
  QImage source(3, 2, QImage::Format_RGB32);
  source.fill(qRgb(10, 20, 30));
  for (const std::string& good : {RectangleAndText(), BitmapEmf(source)}) {
    for (std::size_t k = 0; k < good.size(); ++k) {
      for (char value : {'\xFF', '\x7F', '\0'}) {
        std::string bad = good;
        bad[k] = value;
        Play(bad, QSize(24, 16));
      }
      Play(good.substr(0, k), QSize(24, 16));
    }
  }
  SUCCEED();
}

// The damaged pictures of the fixtures (cases.txt: name, "grey" or "plays",
// pixels to check): a bitmap whose colour table is short draws its missing
// entries black, and a header with sizes past an int's range is no picture.
TEST(MetafilePlayer, DamagedPictureFixturesDrawWhatTheirTableSays) {
  testing::EnsureQApplication();
  const std::filesystem::path folder = std::filesystem::path(KYV_TEST_FIXTURES) / "damaged" / "picture";
  std::ifstream cases(folder / "cases.txt");
  ASSERT_TRUE(cases) << folder;
  std::string line;
  int checked = 0;
  while (std::getline(cases, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, expected, pixel;
    std::getline(fields, name, '\t');
    std::getline(fields, expected, '\t');
    SCOPED_TRACE(name);
    std::ifstream in(folder / name, std::ios::binary);
    ASSERT_TRUE(in);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const QImage image = Play(bytes, QSize(40, 20));
    if (expected == "grey") {
      EXPECT_FALSE(MetafileValid(bytes));
      const QSize size = MetafileSize(bytes);  // from the header, which may be sound
      EXPECT_TRUE(size == QSize() || (size.width() >= 0 && size.height() >= 0))
          << size.width() << " x " << size.height();
      EXPECT_EQ(image.pixel(20, 10), QColor(Qt::lightGray).rgb());
      EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    } else {
      EXPECT_EQ(expected, "plays");
      EXPECT_TRUE(MetafileValid(bytes));
      EXPECT_EQ(MetafileSize(bytes), QSize(40, 20));
      while (fields >> pixel) {  // x,y=RRGGBB
        int x = 0, y = 0;
        unsigned rgb = 0;
        ASSERT_EQ(std::sscanf(pixel.c_str(), "%d,%d=%x", &x, &y, &rgb), 3) << pixel;
        EXPECT_EQ(image.pixel(x, y), 0xFF000000u | rgb) << pixel;
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(DrawingObjectRecord, EveryByteSurvivesReadingAndWriting) {
  std::array<uint8_t, kDrawingObjectSize> image{};
  for (std::size_t k = 0; k < image.size(); ++k) image[k] = static_cast<uint8_t>(k * 37 + 11);
  TDrawingObject object;
  ReadDrawingObjectRecord(image.data(), object);
  EXPECT_EQ(DrawingObjectRecord(object), image);
  // The fields sit where the files put them.
  object = TDrawingObject{};
  object.Kind = okEllipse;
  object.Rect = {5, -6, 700, 8};
  object.FillColor = 0x00AABBCC;
  object.Window = 4;
  object.FillStyle = 3;
  object.Transparent = 1;
  const auto r = DrawingObjectRecord(object);
  EXPECT_EQ(r[0], 2);
  EXPECT_EQ(r[7], 0xFA);
  EXPECT_EQ(r[8], 0xFF);
  EXPECT_EQ(r[9] | (r[10] << 8), 700);
  EXPECT_EQ(r[17], 0xCC);
  EXPECT_EQ(r[57], 4);
  EXPECT_EQ(r[65], 3);
  EXPECT_EQ(r[77], 1);
  EXPECT_EQ(r[95] | (r[96] << 8) | (r[97] << 16) | (r[98] << 24), 0x3F800000);  // 1.0
}

}  // namespace
}  // namespace kyv
