// Cut, Copy, Paste and Delete in the Diagram window through the Edit menu:
// what lands on the clipboard, where pasted items go, and the pictures and
// text that other programs offer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTest>
#include <QTextCursor>

#include "app/ui/main_window.h"
#include "diagram/diagram_clipboard.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/drop_down.h"
#include "diagram/ui/hot_area_form.h"
#include "diagram/ui/rich_text_edit.h"
#include "diagram/rich_text.h"
#include "platform/qt/metafile_player.h"
#include "support/diagram_window_fixture.h"

namespace kyv {
namespace {

TDrawingObject Box(int16_t l, int16_t t, int16_t r, int16_t b, bool selected) {
  TDrawingObject o;
  o.Kind = okRectangle;
  o.Rect = {l, t, r, b};
  o.Selected = selected ? 1 : 0;
  return o;
}

std::string Png(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

class DiagramClipboardWindowTest : public testing::DiagramWindowFixture {
 protected:
  void SetUp() override {
    DiagramWindowFixture::SetUp();
    main->DiagramWindow1Click();
    form->SetEditMode(true);
  }
  platform::ClipboardContent Clipboard() { return ui.GetClipboardContent(); }
  void OpenEditMenu() {
    for (QAction* a : main->menuBar()->actions())
      if (a->text() == "&Edit") emit a->menu()->aboutToShow();
  }
  void Trigger(const char* item) {
    OpenEditMenu();
    ASSERT_TRUE(main->Item(item)->isEnabled()) << item;
    main->Item(item)->trigger();
  }
};

TEST_F(DiagramClipboardWindowTest, CopiedItemsPasteIntoAChildWindowTenPixelsOnAndSelected) {
  Equations("T = 300");
  main->DiagramWindow1Click();
  AddItem(dkInput, "T", 40);
  Diagram.TextItems[0].DropDown = TDropDown{2, {"300", "350", "400"}};
  Diagram.TextItems[0].Text = "400";
  Diagram.TextItems[0].Selected = 1;
  Diagram.Objects = {Box(10, 10, 40, 40, false)};
  form->Relayout();
  QTest::qWait(1);
  const TSmallRect copied = Diagram.TextItems[0].Rect;

  Trigger("Copy1");
  const platform::ClipboardContent content = Clipboard();
  EXPECT_EQ(content.Blocks.count(platform::kClipDiagramItems), 1U);
  EXPECT_EQ(content.Blocks.count(platform::kClipDrawingObjects), 0U);  // the box was not selected
  EXPECT_FALSE(content.Png.empty());
  EXPECT_FALSE(content.Svg.empty());
  // The picture has no box: it shows the chosen entry after the label.
  EXPECT_NE(content.Svg.find(">400<"), std::string::npos) << content.Svg;
  EXPECT_TRUE(MetafileValid(content.Blocks.at(platform::kClipEnhancedMetafile)));
  EXPECT_EQ(Diagram.TextItems[0].Selected, 0);  // a copy ends with nothing selected

  Diagram.HotAreas.push_back({"Pump", {100, 100, 150, 150}, 1, 0, 0});
  THotAreaForm* child = CreateHotAreaWindow(1);
  ASSERT_NE(child, nullptr);
  child->Paste();
  ASSERT_EQ(Diagram.TextItems.size(), 2U);
  const TDiagramTextItem& pasted = Diagram.TextItems[1];
  EXPECT_EQ(pasted.Window, 1);
  EXPECT_EQ(pasted.Selected, 1);
  EXPECT_EQ(pasted.Rect.Left, copied.Left + 10);
  EXPECT_EQ(pasted.Rect.Top, copied.Top + 10);
  EXPECT_EQ(pasted.VarIndex, Index("T"));
  ASSERT_TRUE(pasted.DropDown);
  EXPECT_EQ(pasted.DropDown->Lines.size(), 3U);
  EXPECT_EQ(pasted.DropDown->Selected, 2);
  EXPECT_TRUE(child->HasSelection());
  EXPECT_FALSE(form->HasSelection());

  // The child window shows the pasted list with its entries and choice.
  child->show();
  QTest::qWait(20);
  QApplication::processEvents();
  const auto boxes = child->Canvas->findChildren<TDropDownBox*>();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0]->isVisible());
  EXPECT_EQ(boxes[0]->count(), 3);
  EXPECT_EQ(boxes[0]->currentIndex(), 2);
  EXPECT_EQ(boxes[0]->pos().y(), copied.Top + 10);
}

TEST_F(DiagramClipboardWindowTest, AFormattedTextIsCopiedAloneAsItsTextAndCutWhole) {
  TDrawingObject text;
  text.Kind = okFormattedText;
  text.Rect = {20, 20, 200, 80};
  text.RichText = "{\\rtf1 Inlet {\\b valve}\\par open}";
  text.Selected = 1;
  Diagram.Objects = {Box(10, 10, 40, 40, true), text};
  Trigger("Cut1");
  const platform::ClipboardContent content = Clipboard();
  EXPECT_EQ(content.Rtf, text.RichText);
  EXPECT_EQ(content.Text, "Inlet valve\r\nopen");
  EXPECT_TRUE(content.Blocks.empty());
  ASSERT_EQ(Diagram.Objects.size(), 1U);  // the box was not copied, so it stays
  EXPECT_EQ(Diagram.Objects[0].Kind, okRectangle);
}

TEST_F(DiagramClipboardWindowTest, DeleteLeavesTheClipboardAloneAndCutFillsIt) {
  platform::ClipboardContent before;
  before.Text = "kept";
  ui.SetClipboardContent(before);
  Diagram.Objects = {Box(10, 10, 40, 40, true), Box(60, 10, 90, 40, false)};
  Trigger("Clear1");
  ASSERT_EQ(Diagram.Objects.size(), 1U);
  EXPECT_EQ(Diagram.Objects[0].Rect.Left, 60);
  EXPECT_EQ(Clipboard().Text, "kept");
  EXPECT_TRUE(Clipboard().Blocks.empty());

  Diagram.Objects[0].Selected = 1;
  Trigger("Cut1");
  EXPECT_TRUE(Diagram.Objects.empty());
  const platform::ClipboardContent cut = Clipboard();
  EXPECT_TRUE(cut.Text.empty());
  std::vector<TDrawingObject> objects;
  ASSERT_TRUE(ReadClipObjects(cut.Blocks.at(platform::kClipDrawingObjects), objects));
  ASSERT_EQ(objects.size(), 1U);
  EXPECT_EQ(objects[0].Rect.Left, 60);

  // Pasted back it lands 10 pixels on, selected.
  Trigger("Paste1");
  ASSERT_EQ(Diagram.Objects.size(), 1U);
  EXPECT_EQ(Diagram.Objects[0].Rect.Left, 70);
  EXPECT_EQ(Diagram.Objects[0].Selected, 1);
}

TEST_F(DiagramClipboardWindowTest, CopyWithNothingSelectedPutsOnlyAPictureOfTheWholeWindow) {
  Diagram.Objects = {Box(10, 10, 40, 40, false)};
  form->Relayout();
  OpenEditMenu();
  EXPECT_EQ(main->Item("Copy1")->text().toStdString(), CatalogueText(520));
  Trigger("Copy1");
  const platform::ClipboardContent content = Clipboard();
  EXPECT_EQ(content.Blocks.count(platform::kClipDrawingObjects), 0U);
  EXPECT_EQ(content.Blocks.count(platform::kClipDiagramItems), 0U);
  const QImage picture = QImage::fromData(QByteArray::fromStdString(content.Png), "PNG");
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(61, 61));  // from the window's corner, 20 pixels beyond the box
  EXPECT_NE(picture.pixel(10, 25), QColor(Qt::white).rgb());  // the box's left side
  EXPECT_EQ(picture.pixel(25, 25), QColor(Qt::white).rgb());
}

TEST_F(DiagramClipboardWindowTest, TextAndAPictureFromAnotherProgramAskWhichToPaste) {
  platform::ClipboardContent offered;
  offered.Text = "Pump";
  offered.Png = Png(5000, 100);  // wider than the largest bitmap drawn
  ui.SetClipboardContent(offered);
  ui.answers = {platform::mrCancel, platform::mrYes, platform::mrNo};

  // Only a Diagram being set up is pasted into.
  form->SetEditMode(false);
  OpenEditMenu();
  EXPECT_FALSE(main->Item("Paste1")->isEnabled());
  form->SetEditMode(true);

  Trigger("Paste1");
  ASSERT_EQ(ui.boxes.size(), 1U);
  EXPECT_EQ(ui.boxes[0].text,
            "The clipboard contains information in both text and picture formats.  Do you wish to paste the text?");
  EXPECT_EQ(ui.boxes[0].kind, 8);
  EXPECT_TRUE(Diagram.Objects.empty());

  Trigger("Paste1");
  ASSERT_EQ(Diagram.Objects.size(), 1U);
  EXPECT_EQ(Diagram.Objects[0].Kind, okFormattedText);
  EXPECT_EQ(Diagram.Objects[0].Rect, (TSmallRect{20, 20, 400, 200}));
  EXPECT_NE(Diagram.Objects[0].RichText.find("Pump"), std::string::npos);

  Trigger("Paste1");
  ASSERT_EQ(Diagram.Objects.size(), 2U);
  const TDrawingObject& picture = Diagram.Objects[1];
  EXPECT_EQ(picture.Kind, okPicture);
  EXPECT_EQ(picture.Selected, 1);
  const QSize client = form->Scroll->viewport()->size();
  EXPECT_EQ(picture.Rect.Left, 20);
  EXPECT_EQ(picture.Rect.Top, 20);
  EXPECT_EQ(picture.Rect.Right - 20, client.width());  // shrunk to the client area
  EXPECT_EQ(picture.Rect.Bottom - 20, static_cast<int>(std::lround(100.0 * client.width() / 5000)));
  EXPECT_EQ(MetafileSize(picture.Picture), QSize(5000, 100));  // its own size, whatever its bitmap
}

// Characters chosen in a formatted text travel as rich text through the
// program's clipboard, whichever way the copy is asked for, and paste where
// another formatted text's cursor stands; a whole formatted text pasted into
// another window becomes a formatted text there.
TEST_F(DiagramClipboardWindowTest, PartOfAFormattedTextCopiesAsRichTextAndPastesIntoAnother) {
  TDrawingObject source;
  source.Kind = okFormattedText;
  source.Rect = {20, 20, 300, 80};
  source.RichText = "{\\rtf1 Inlet {\\b valve} open}";
  TDrawingObject target = source;
  target.Rect = {20, 100, 300, 160};
  target.RichText = "{\\rtf1 Shut}";
  Diagram.Objects = {source, target};
  form->Relayout();
  TmyRichEdit* from = form->RichTexts->EditorOf(0);
  TmyRichEdit* to = form->RichTexts->EditorOf(1);
  ASSERT_TRUE(from && to);
  auto select = [](TmyRichEdit* edit, int start, int end) {
    QTextCursor c(edit->document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
  };
  auto boldRuns = [](const std::string& rtf) {
    std::vector<std::pair<std::string, bool>> runs;
    for (const TRichParagraph& p : ReadRichText(rtf).Paragraphs)
      for (const TRichRun& r : p.Runs) runs.emplace_back(r.Text, r.Format.Bold);
    return runs;
  };
  using Runs = std::vector<std::pair<std::string, bool>>;

  // Ctrl+C in the editor: "n va" with its bold part.
  select(from, 4, 8);
  QTest::keyClick(from, Qt::Key_C, Qt::ControlModifier);
  platform::ClipboardContent copied = Clipboard();
  EXPECT_EQ(boldRuns(copied.Rtf), (Runs{{"t ", false}, {"va", true}}));
  EXPECT_EQ(copied.Text, "t va");

  // The Edit menu's Copy with the object selected takes only the chosen characters too.
  select(from, 6, 11);
  Diagram.Objects[0].Selected = 1;
  Trigger("Copy1");
  copied = Clipboard();
  EXPECT_EQ(boldRuns(copied.Rtf), (Runs{{"valve", true}}));
  EXPECT_TRUE(copied.Blocks.empty());
  EXPECT_EQ(Diagram.Objects.size(), 2U);

  // Paste with the other formatted text selected goes in at its cursor.
  Diagram.Objects[1].Selected = 1;
  select(to, 4, 4);
  Trigger("Paste1");
  EXPECT_EQ(Diagram.Objects.size(), 2U);
  EXPECT_EQ(boldRuns(Diagram.Objects[1].RichText), (Runs{{"Shut", false}, {"valve", true}}));

  // The editor's own Cut takes the characters out of the source.
  select(from, 0, 6);
  QTest::keyClick(from, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Clipboard().Text, "Inlet ");
  EXPECT_EQ(ReadRichText(Diagram.Objects[0].RichText).PlainText(), "valve open");

  // A whole formatted text pasted into a child window is one there, 10 pixels on.
  form->UnselectAll();
  select(from, 0, 0);
  Diagram.Objects[0].Selected = 1;
  Trigger("Copy1");
  Diagram.HotAreas.push_back({"Pump", {100, 100, 150, 150}, 1, 0, 0});
  THotAreaForm* child = CreateHotAreaWindow(1);
  ASSERT_NE(child, nullptr);
  child->SetEditMode(true);
  child->Paste();
  ASSERT_EQ(Diagram.Objects.size(), 3U);
  const TDrawingObject& pasted = Diagram.Objects[2];
  EXPECT_EQ(pasted.Kind, okFormattedText);
  EXPECT_EQ(pasted.Window, 1);
  EXPECT_EQ(boldRuns(pasted.RichText), (Runs{{"valve", true}, {" open", false}}));
}

TEST_F(DiagramClipboardWindowTest, DeleteOfAFormattedTextKeepsItsTextOnTheClipboard) {
  TDrawingObject text;
  text.Kind = okFormattedText;
  text.Rect = {20, 20, 200, 80};
  text.RichText = "{\\rtf1 Note}";
  text.Selected = 1;
  Diagram.Objects = {Box(10, 10, 40, 40, true), text};
  Trigger("Clear1");
  EXPECT_EQ(Clipboard().Rtf, text.RichText);
  ASSERT_EQ(Diagram.Objects.size(), 1U);  // the box stays, as Cut leaves it
  EXPECT_EQ(Diagram.Objects[0].Kind, okRectangle);
}

}  // namespace
}  // namespace kyv
