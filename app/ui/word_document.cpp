// The program's own word processor for WORD: an in-process rich-text
// document that pastes the clipboard, takes text and saves as OpenDocument,
// HTML or plain text.

#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QUrl>
#include <cmath>

#include "app/ui/word_document.h"
#include "core/files.h"
#include "macros/macro_word.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"

namespace kyv {

namespace {

QString Suffix(const QString& name) { return QFileInfo(name).suffix().toLower(); }

// The OpenDocument and HTML writers take a document pixel for 1/96 inch.
constexpr double kDocumentDotsPerInch = 96;

// A pasted picture and the dots per inch it was drawn at.
struct TPicture {
  QImage Image;
  double DotsPerInch = kDocumentDotsPerInch;
};

// The width an SVG root states in millimetres (as its writer gives it), in
// inches; 0 when it states none.
double StatedSvgInches(const QByteArray& svg) {
  static const QRegularExpression width(QStringLiteral("<svg[^>]*\\swidth=\"([0-9.]+)mm\""));
  const QRegularExpressionMatch m = width.match(QString::fromUtf8(svg.left(4096)));
  return m.hasMatch() ? m.captured(1).toDouble() / 25.4 : 0;
}

TPicture SvgPicture(const QByteArray& bytes) {
  QSvgRenderer svg(bytes);
  if (!svg.isValid()) return {};
  // Drawn dot for dot as its writer made it; shown at the size it states.
  QSize size = svg.viewBox().size();
  const double inches = StatedSvgInches(bytes);
  if (size.isEmpty() || inches <= 0) size = svg.defaultSize();
  if (size.isEmpty()) size = QSize(600, 400);
  TPicture picture;
  picture.Image = QImage(size, QImage::Format_ARGB32);
  picture.Image.fill(Qt::white);
  QPainter painter(&picture.Image);
  svg.render(&painter);
  if (inches > 0 && size == svg.viewBox().size()) picture.DotsPerInch = size.width() / inches;
  return picture;
}

TPicture BitmapPicture(const std::string& png) {
  TPicture picture;
  picture.Image = QImage::fromData(QByteArray::fromStdString(png), "PNG");
  if (picture.Image.dotsPerMeterX() > 0) picture.DotsPerInch = picture.Image.dotsPerMeterX() * 0.0254;
  return picture;
}

// The bitmap types take the bitmap when there is one, the others the picture.
TPicture PictureOf(const platform::ClipboardContent& content, int32_t type) {
  const bool bitmapFirst = type == kPasteBitmap || type == kPasteDevice;
  if (bitmapFirst && !content.Png.empty()) return BitmapPicture(content.Png);
  if (!content.Svg.empty()) {
    TPicture picture = SvgPicture(QByteArray::fromStdString(content.Svg));
    if (!picture.Image.isNull()) return picture;
  }
  if (!content.Png.empty()) return BitmapPicture(content.Png);
  return {};
}

class TTextDocumentWord : public TWordProcessor {
 public:
  void FileNew() override {
    document_.clear();
    pictures_ = 0;
  }

  std::string FileOpen(const std::string& name) override {
    const QString path = PathToQString(name);
    const QString kind = Suffix(path);
    QFile file(path);
    if (kind != "htm" && kind != "html" && kind != "md" && kind != "txt")
      return "WORD can open HTML, Markdown and plain text files only: " + TextFromPath(name);
    if (!file.open(QIODevice::ReadOnly)) return "WORD could not read " + TextFromPath(name);
    const QString text = QString::fromUtf8(file.readAll());
    if (kind == "md")
      document_.setMarkdown(text);
    else if (kind == "txt")
      document_.setPlainText(text);
    else
      document_.setHtml(text);
    // A document ends with a paragraph mark: what follows starts a paragraph of its own.
    if (!document_.lastBlock().text().isEmpty()) {
      QTextCursor cursor(&document_);
      cursor.movePosition(QTextCursor::End);
      cursor.insertBlock();
    }
    return {};
  }

  void Paste(int32_t type) override {
    const platform::ClipboardContent content = platform::UI().GetClipboardContent();
    QTextCursor cursor(&document_);
    cursor.movePosition(QTextCursor::End);
    const bool wantsText = type == kPasteText || type == kPasteRtf;
    TPicture picture = wantsText ? TPicture{} : PictureOf(content, type);
    if (!picture.Image.isNull()) {
      const QString url = QString("kyv-picture-%1.png").arg(++pictures_);
      const int dotsPerMeter = static_cast<int>(std::lround(picture.DotsPerInch / 0.0254));
      picture.Image.setDotsPerMeterX(dotsPerMeter);
      picture.Image.setDotsPerMeterY(dotsPerMeter);
      document_.addResource(QTextDocument::ImageResource, QUrl(url), picture.Image);
      QTextImageFormat format;
      format.setName(url);
      const double documentPixels = kDocumentDotsPerInch / picture.DotsPerInch;
      format.setWidth(picture.Image.width() * documentPixels);
      format.setHeight(picture.Image.height() * documentPixels);
      cursor.insertImage(format);
      return;
    }
    cursor.insertText(ToQString(platform::UI().ClipboardText()));
  }

  void Insert(const std::string& text) override {
    QTextCursor cursor(&document_);
    cursor.movePosition(QTextCursor::End);
    if (text == "\r")
      cursor.insertBlock();
    else
      cursor.insertText(ToQString(text));
  }

  std::string FileSaveAs(const std::string& name) override {
    const QString path = PathToQString(name);
    const QString kind = Suffix(path);
    QByteArray bytes;
    bool saved = true;
    if (kind == "htm" || kind == "html" || kind == "txt") {
      bytes = (kind == "txt" ? document_.toPlainText() : document_.toHtml()).toUtf8();
    } else {
      // Any other name, ".doc" too, gets OpenDocument text.
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      QTextDocumentWriter writer(&buffer, "odf");
      saved = writer.write(&document_);
    }
    // Beside the old document and renamed over it: a failed save keeps it.
    saved = saved && WriteFileAtomically(name, std::string_view(bytes.constData(), bytes.size()));
    if (!saved) return "WORD could not save " + TextFromPath(name);
    saved_ = path;
    return {};
  }

  void SetVisible(bool visible) override {
    if (visible && !saved_.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(saved_).absoluteFilePath()));
  }

  bool Quit() override { return true; }

 private:
  QTextDocument document_;
  int pictures_ = 0;
  QString saved_;
};

}  // namespace

void InstallWordDocument() {
  CreateWordProcessor = [] { return std::make_unique<TTextDocumentWord>(); };
}

}  // namespace kyv
