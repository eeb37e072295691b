// Drawing of display names, fonts from the font description, arrow heads and
// line-style samples, rendered offscreen; key states; starting programs.

#include "platform/qt/display_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include "core/display_names.h"
#include "core/options.h"
#include "support/fake_user_interface.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Receives the documents that the program hands to the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void Open(const QUrl& url) { opened.push_back(url); }
};

class DisplayHelpersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    saved_ = Options;
    Options.ShowSubscripts = 1;
  }
  void TearDown() override {
    Options = saved_;
    DisplayState.Printing = false;
  }

  static constexpr int kBaseline = 60;

  // The name drawn at the base line kBaseline in a 24-pixel font.
  static QImage Render(const char* name) {
    QImage image(240, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("sans-serif"));
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(Qt::black);
    DrawDisplayName(painter, QPointF(10, kBaseline), NameDisplayRuns(name));
    return image;
  }

  // Rows of the topmost and bottommost dark pixel.
  static std::pair<int, int> InkRows(const QImage& image) {
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    return {top, bottom};
  }

  TOptions saved_;
};

TEST_F(DisplayHelpersTest, SubscriptsSuperscriptsAndAccentsMoveTheInk) {
  const auto [plainTop, plainBottom] = InkRows(Render("T1"));
  EXPECT_LE(plainBottom, kBaseline + 1);  // digits stand on the base line

  const auto [subTop, subBottom] = InkRows(Render("T_1"));
  EXPECT_GE(subBottom, kBaseline + 4) << "the subscript reaches below the base line";

  const auto [supTop, supBottom] = InkRows(Render("T|2"));
  EXPECT_LE(supTop, plainTop - 4) << "the superscript rises above the letter";

  const auto [xTop, xBottom] = InkRows(Render("x"));
  for (const char* accented : {"x_dot", "x_bar", "x_hat"}) {
    const auto [top, bottom] = InkRows(Render(accented));
    EXPECT_LE(top, xTop - 2) << accented;
    EXPECT_EQ(bottom, xBottom) << accented;
  }

  // Without the preference the name is drawn as typed.
  Options.ShowSubscripts = 0;
  EXPECT_LE(InkRows(Render("T_1")).second, kBaseline + 5);  // only the "_" line
  EXPECT_NE(Render("T_1"), Render("T1"));
}

TEST_F(DisplayHelpersTest, GreekNamesDrawTheLetter) {
  QImage expected(240, 100, QImage::Format_RGB32);
  expected.fill(Qt::white);
  {
    QPainter painter(&expected);
    QFont font(QStringLiteral("sans-serif"));
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(10, kBaseline), QStringLiteral("Ω"));
  }
  EXPECT_EQ(Render("OMEGA"), expected);
}

TEST_F(DisplayHelpersTest, FontsFromTheDescription) {
  struct Case {
    int32_t fontIndex, style;
    bool bold, italic, underline;
  };
  const Case cases[] = {
      {0, 3, true, true, false},
      {2, 4, false, false, true},
      {2, 8, false, false, false},  // the symbol face is always plain
      {8, 7, false, false, false},
  };
  for (const auto& c : cases) {
    const QFont font = ItemFont(DescribeItemFont(c.fontIndex, 20, 1.5L, 0, 0, 1, c.style));
    const QFontInfo info(font);
    SCOPED_TRACE(::testing::Message() << "font " << c.fontIndex << " style " << c.style);
    EXPECT_EQ(info.pixelSize(), 30);
    EXPECT_EQ(info.bold(), c.bold);
    EXPECT_EQ(info.italic(), c.italic);
    EXPECT_EQ(font.underline(), c.underline);
  }
  // "Courier New" keeps its even character widths wherever it is missing.
  for (int32_t index : {0, 2, 3}) {
    const QFontMetrics fm(ItemFont(DescribeItemFont(index, 16, 1, 0, 0, 0, 0)));
    EXPECT_EQ(fm.horizontalAdvance(QStringLiteral("iiii")) == fm.horizontalAdvance(QStringLiteral("WWWW")),
              index == 3)
        << index;
  }
}

TEST_F(DisplayHelpersTest, ItemFontColourTurnsBlackWhenPrintingWithoutColour) {
  struct Case {
    bool printing;
    uint8_t printInColor;
    QColor pen;
  };
  const Case cases[] = {
      {false, 0, QColor(255, 0, 0)},
      {true, 1, QColor(255, 0, 0)},
      {true, 0, QColor(Qt::black)},
  };
  for (const auto& c : cases) {
    DisplayState.Printing = c.printing;
    Options.PrintInColor = c.printInColor;
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    CreateItemFont(painter, 0, 12, 1, 0, 0, 2, 0);
    EXPECT_EQ(painter.pen().color(), c.pen) << c.printing << int(c.printInColor);
  }
}

TEST_F(DisplayHelpersTest, ArrowHeadStylesFillOrLeaveWhite) {
  struct Case {
    uint8_t style;
    QRgb inside;
  };
  const Case cases[] = {{1, qRgb(0, 0, 255)}, {2, qRgb(255, 255, 255)}, {4, qRgb(0, 0, 255)}};
  for (const auto& c : cases) {
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    DrawArrowHead(painter, {0, 30}, {90, 30}, 6, Qt::blue, c.style, 1);
    painter.end();
    // Tip at x 90, base at x 72: x 80 lies inside every style's shape.
    EXPECT_EQ(image.pixel(80, 30), c.inside) << int(c.style);
    EXPECT_EQ(image.pixel(50, 30), qRgb(128, 128, 128)) << int(c.style);
  }
}

TEST_F(DisplayHelpersTest, DashedSampleAlternatesInkAlongTheMiddle) {
  QImage image(60, 20, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QPainter painter(&image);
  DrawLineStyleSample(painter, 2, QRect(0, 0, 60, 20), false, 17);
  painter.end();
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));           // the frame
  EXPECT_EQ(image.pixel(3, 3), qRgb(255, 255, 255));     // filled white
  EXPECT_EQ(image.pixel(7, 10), qRgb(0, 0, 0));          // first dash, 5..10
  EXPECT_EQ(image.pixel(11, 10), qRgb(255, 255, 255));   // the gap
  EXPECT_EQ(image.pixel(14, 10), qRgb(0, 0, 0));         // second dash, 13..18
}

TEST_F(DisplayHelpersTest, EscapeStateFollowsTheKey) {
  WatchEscapeKey();
  QWidget widget;
  widget.show();
  QTest::keyPress(&widget, Qt::Key_Escape);
  EXPECT_TRUE(EscapeKeyDown());
  QTest::keyRelease(&widget, Qt::Key_Escape);
  EXPECT_FALSE(EscapeKeyDown());
}

class RunExternalProgramTest : public DisplayHelpersTest {
 protected:
  QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  std::string PathText(const char* name) const { return Path(name).toStdString(); }
  QTemporaryDir dir;
  testing::FakeUserInterface ui;
};

TEST_F(RunExternalProgramTest, StartsAProgramWithArgumentsAndWaitsWithoutAShell) {
  ASSERT_TRUE(dir.isValid());
  // The program's work is done when the call returns.
  const std::string script = "sleep 0.2; echo done > '" + PathText("out file") + "'";
  EXPECT_TRUE(RunExternalProgram("/bin/sh -c \"" + script + "\""));
  EXPECT_TRUE(QFile::exists(Path("out file")));

  // Shell syntax in the command line is handed on as plain arguments.
  EXPECT_TRUE(RunExternalProgram("/bin/echo x; touch " + PathText("evil")));
  EXPECT_FALSE(QFile::exists(Path("evil")));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(RunExternalProgramTest, ADocumentGoesToTheDesktop) {
  ASSERT_TRUE(dir.isValid());
  QFile doc(Path("notes.txt"));
  ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
  doc.close();
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  EXPECT_TRUE(RunExternalProgram(PathText("notes.txt")));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(Path("notes.txt")));
}

TEST_F(RunExternalProgramTest, FailuresShowTheirMessage) {
  ASSERT_TRUE(dir.isValid());
  QFile notProgram(Path("tool.EXE"));
  ASSERT_TRUE(notProgram.open(QIODevice::WriteOnly));
  notProgram.close();

  struct Case {
    std::string commandLine;
    std::string message;
  };
  const Case cases[] = {
      {"/no/such/prog.EXE", "File /no/such/prog.EXE was not found."},
      {"no-such-program-kyv --x", "File no-such-program-kyv --x was not found."},
      {PathText("tool.EXE"), "Error 13 encountered while trying to call " + PathText("tool.EXE") +
                                 ".  Please check to ensure that the program exists."},
  };
  for (const auto& c : cases) {
    ui.boxes.clear();
    ui.now += 2000;  // past the beep's one-second rate limit
    const int beeps = ui.beeps;
    EXPECT_FALSE(RunExternalProgram(c.commandLine)) << c.commandLine;
    ASSERT_EQ(ui.boxes.size(), 1u) << c.commandLine;
    EXPECT_EQ(ui.boxes[0].text, c.message);
    EXPECT_EQ(ui.boxes[0].kind, 0);
    EXPECT_GT(ui.beeps, beeps) << "a beep goes with the box";
  }
}

// Sets environment variables for a test's time and puts them back after.
class EnvironmentOverride {
 public:
  void Set(const char* name, const QByteArray& value) {
    if (!saved_.contains(name))
      saved_.insert(name, {qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, value);
  }
  ~EnvironmentOverride() {
    for (auto it = saved_.cbegin(); it != saved_.cend(); ++it)
      if (it.value().first)
        qputenv(it.key().constData(), it.value().second);
      else
        qunsetenv(it.key().constData());
  }

 private:
  QMap<QByteArray, std::pair<bool, QByteArray>> saved_;
};

class DesktopViewerTest : public RunExternalProgramTest {
 protected:
  // Writes a file below the test's folder, making its folders.
  void Write(const char* name, const QByteArray& text, bool executable = false) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QFileInfo(Path(name)).path()));
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    if (executable) file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Places in the test's folder alone: nothing there unless written.
  TDesktopViewerPlaces Places() const {
    return {{Path("apps")}, {Path("config")}, {Path("mailcap")}, {Path("bin")}, {}};
  }
  // A session whose environment points at the test's folder.
  void UseTestFolderAsDesktop(EnvironmentOverride& env) {
    // The MIME database stays where the system keeps it: the document's type
    // is read from it, and only the programs for that type are the test's.
    QString dataDirs = Path("data");
    const QString mime =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                               QStandardPaths::LocateDirectory);
    if (!mime.isEmpty() && QDir().mkpath(Path("system")) && QFile::link(mime, Path("system/mime")))
      dataDirs += ':' + Path("system");
    env.Set("XDG_DATA_HOME", Path("home-data").toUtf8());
    env.Set("XDG_DATA_DIRS", dataDirs.toUtf8());
    env.Set("XDG_CONFIG_HOME", Path("home-config").toUtf8());
    env.Set("XDG_CONFIG_DIRS", Path("config").toUtf8());
    env.Set("MAILCAPS", Path("mailcap").toUtf8());
    env.Set("PATH", Path("bin").toUtf8());
    env.Set("BROWSER", {});
  }
};

// The opener tries the desktop's applications for the type, then mailcap
// through run-mailcap, then web browsers: a PDF is refused at once only
// where none of them is there.
TEST_F(DesktopViewerTest, AViewerIsLookedForWhereTheOpenerLooks) {
  ASSERT_TRUE(dir.isValid());
  const QString pdf = QStringLiteral("application/pdf");
  EXPECT_FALSE(DesktopMayShow(pdf, Places())) << "an empty desktop";
  const struct {
    const char* file;
    const char* text;
    bool executable;
    bool mayShow;
  } cases[] = {
      {"apps/editor.desktop", "[Desktop Entry]\nMimeType=text/plain;\n", false, false},
      {"apps/viewers/reader.desktop", "[Desktop Entry]\nMimeType=image/png;application/pdf;\n",
       false, true},
      {"config/mimeapps.list", "[Removed Associations]\napplication/pdf=reader.desktop\n", false,
       false},
      {"config/mimeapps.list", "[Default Applications]\napplication/pdf=reader.desktop\n", false,
       true},
      {"apps/mimeinfo.cache", "[MIME Cache]\napplication/pdf=reader.desktop;\n", false, true},
      {"mailcap", "application/pdf; reader %s\n", false, false},  // no run-mailcap to read it
      {"bin/firefox", "#!/bin/sh\n", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.text);
    ASSERT_TRUE(QDir(dir.path()).removeRecursively() && QDir().mkpath(dir.path()));
    Write(c.file, c.text, c.executable);
    EXPECT_EQ(DesktopMayShow(pdf, Places()), c.mayShow);
  }
  // Mailcap counts with run-mailcap, for the type or its whole kind.
  for (const char* entry : {"application/pdf; reader %s\n", "application/*; reader %s\n"}) {
    ASSERT_TRUE(QDir(dir.path()).removeRecursively() && QDir().mkpath(dir.path()));
    Write("bin/run-mailcap", "#!/bin/sh\n", true);
    Write("mailcap", QByteArray("# viewers\n") + entry);
    EXPECT_TRUE(DesktopMayShow(pdf, Places())) << entry;
  }
  Write("mailcap", "image/png; shower %s\n");
  EXPECT_FALSE(DesktopMayShow(pdf, Places()));
  TDesktopViewerPlaces browser = Places();
  browser.Browser = QStringLiteral("some-browser");
  EXPECT_TRUE(DesktopMayShow(pdf, browser));
}

// A desktop's opener (xdg-open) runs apart from the program: only its exit
// code, once it ends, tells that it found no program for the document (3 no
// method, 4 the opening failed), and then the caller hears it; a viewer
// found, or a failure of another kind, says nothing. Where the desktop has
// nothing that could show the document, the opener is not started and the
// caller hears so at once.
TEST_F(DesktopViewerTest, AnOpenerThatFindsNoViewerIsHeardWhenItEnds) {
  ASSERT_TRUE(dir.isValid());
  QFile doc(Path("manual.pdf"));
  ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
  doc.close();
  EnvironmentOverride env;
  UseTestFolderAsDesktop(env);
  const QString opener = Path("opener");
  auto writeOpener = [&](int exit) {
    Write("opener",
          QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
              .arg(Path("asked"))
              .arg(exit)
              .toUtf8(),
          true);
    QFile::remove(Path("asked"));
  };

  writeOpener(0);
  int told = 0, ended = 0;
  EXPECT_FALSE(OpenDocument(
      PathText("manual.pdf"), [&told] { ++told; }, [&ended] { ++ended; }, opener));
  EXPECT_EQ(told, 1) << "no viewer on this desktop: told at once";
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(QFile::exists(Path("asked"))) << "the opener was started all the same";

  Write("data/applications/reader.desktop", "[Desktop Entry]\nMimeType=application/pdf;\n");
  const struct {
    int exit;
    bool told;
  } cases[] = {{0, false}, {3, true}, {4, true}, {1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit);
    writeOpener(c.exit);
    told = ended = 0;
    EXPECT_TRUE(OpenDocument(
        PathText("manual.pdf"), [&told] { ++told; }, [&ended] { ++ended; }, opener));
    EXPECT_EQ(told, 0) << "the opener has not answered yet";
    ASSERT_TRUE(QTest::qWaitFor([] { return qApp->findChildren<QProcess*>().isEmpty(); }, 20000));
    EXPECT_EQ(told, c.told ? 1 : 0);
    EXPECT_EQ(ended, 1);
    QFile asked(Path("asked"));
    ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(asked.readAll()), Path("manual.pdf"));
  }
}

}  // namespace
}  // namespace kyv

#include "display_helpers_test.moc"
