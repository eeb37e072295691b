// Part of printing: the printers, the "PDF file" pseudo-printer and the
// QPainter canvas that window print routines draw on.

#include "printing/ui/print_surface.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/options.h"
#include "platform/qt/qt_text.h"
#include "printing/ui/print_preview.h"

namespace kyv {

TPrintTarget PrintTarget;

namespace {

// Every PDF is laid out at 600 dots per inch, so that line counts do not
// depend on the machine.
constexpr int kPdfResolution = 600;

QPainter* ActiveCanvas = nullptr;

// A PDF goes to a file of its own beside the one asked for and replaces it
// only once written through, so that a failed write keeps the old document.
std::string TemporaryBeside(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string name = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(name.data());
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

// The PDF writer does not report a failed write; a document written through
// ends with its trailer.
bool EndsWithTrailer(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  if (size <= 0) return false;
  const std::streamoff tail = std::min<std::streamoff>(size, 32);
  std::string end(static_cast<std::size_t>(tail), '\0');
  in.seekg(size - tail);
  in.read(end.data(), tail);
  return in && end.find("%%EOF") != std::string::npos;
}

// Puts the written PDF in place of the file asked for; 0, or the I/O result
// that says why not (the old file is then kept).
int32_t PlacePdf(const std::string& temporary, const std::string& target) {
  if (!EndsWithTrailer(temporary)) {
    std::remove(temporary.c_str());
    return 101;  // cut short: the disk or the file size limit is full
  }
  struct stat st {};
  ::chmod(temporary.c_str(), ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  if (std::rename(temporary.c_str(), target.c_str()) == 0) return 0;
  const int error = errno;
  std::remove(temporary.c_str());
  return IOResultFromErrno(error);
}

QFont ToQFont(const TPrintFont& f, QPaintDevice* device) {
  QFont font(QString::fromStdString(f.Face));
  if (device) font = QFont(font, device);
  font.setPixelSize(std::max(1, f.Height < 0 ? -f.Height : f.Height * 4 / 5));
  font.setWeight(f.Weight >= 700 ? QFont::Bold : QFont::Normal);
  font.setItalic(f.Italic);
  return font;
}

class TQtPrintSurface : public TPrintSurface {
 public:
  int32_t Begin(const std::string& title, int32_t copies) override {
    // The system's default printer is asked for at the first job, not at start-up.
    if (PrintTarget.PrinterName.empty()) PrintTarget.PrinterName = DefaultPrinterName();
    const bool pdf = PrintTarget.PrinterName == kPdfPrinterName;
    if (pdf) {
      printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer_->setOutputFormat(QPrinter::PdfFormat);
      printer_->setResolution(kPdfResolution);
      if (PrintTarget.PdfFileName.empty()) return kErrPrinter;
      // The file a link names, and never one the user may not write.
      pdfFile_ = WritableTarget(PrintTarget.PdfFileName);
      if (pdfFile_.empty() || (pdfTemporary_ = TemporaryBeside(pdfFile_)).empty())
        return IOFailureMessage(IOResultFromErrno(errno), kErrPrinter);
      printer_->setOutputFileName(PathToQString(pdfTemporary_));
      printer_->setFullPage(true);
    } else {
      const QPrinterInfo info = QPrinterInfo::printerInfo(ToQString(PrintTarget.PrinterName));
      if (info.isNull()) return kErrPrinter;
      printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    printer_->setPageOrientation(PrintTarget.Landscape ? QPageLayout::Landscape
                                                       : QPageLayout::Portrait);
    printer_->setDocName(ToQString(title));
    printer_->setCopyCount(copies);
    if (!painter_.begin(printer_.get())) return kErrPrinter;
    painter_.setFont(ToQFont({"Arial", -75, 400, false}, printer_.get()));
    painter_.setPen(Qt::black);
    painter_.setBackgroundMode(Qt::TransparentMode);
    ActiveCanvas = &painter_;
    return 0;
  }
  int32_t PageWidthPixels() const override { return printer_->width(); }
  int32_t PageHeightPixels() const override { return printer_->height(); }
  double PhysicalWidthMM() const override {
    return printer_->pageLayout().fullRect(QPageLayout::Millimeter).width();
  }
  double PhysicalHeightMM() const override {
    return printer_->pageLayout().fullRect(QPageLayout::Millimeter).height();
  }
  bool Landscape() const override {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape;
  }
  void SelectFont(const TPrintFont& font) override {
    painter_.setFont(ToQFont(font, printer_.get()));
    painter_.setPen(Qt::black);
  }
  TPrintTextMetrics TextMetrics() const override {
    const QFontMetrics fm = painter_.fontMetrics();
    return {fm.ascent() + fm.descent(), std::max(0, fm.leading()), fm.averageCharWidth()};
  }
  int32_t TextWidth(const std::string& text) const override {
    return painter_.fontMetrics().horizontalAdvance(ToQString(text));
  }
  void DrawText(int32_t x, int32_t y, const std::string& text) override {
    painter_.drawText(QPoint(x, y + painter_.fontMetrics().ascent()), ToQString(text));
  }
  void SetTextColor(uint32_t rgb) override { painter_.setPen(QColor::fromRgb(rgb)); }
  void NewPage() override { printer_->newPage(); }
  void ErasePage() override {
    painter_.save();
    painter_.fillRect(QRect(0, 0, printer_->width(), printer_->height()), Qt::white);
    painter_.restore();
  }
  void Abort() override {
    ActiveCanvas = nullptr;
    if (painter_.isActive()) painter_.end();
    // An unfinished PDF is no document: leave none behind (the file it was
    // to replace stays).
    if (!pdfTemporary_.empty()) std::remove(pdfTemporary_.c_str());
    pdfTemporary_.clear();
  }
  void End() override {
    ActiveCanvas = nullptr;
    if (painter_.isActive()) painter_.end();
    if (pdfTemporary_.empty()) return;
    const int32_t failure = PlacePdf(pdfTemporary_, pdfFile_);
    pdfTemporary_.clear();
    if (failure == 0) return;
    ShowIOErrorMessage(failure);
    // The same message stays pending, so that a macro's PRINT stops with it.
    SetIOError(failure);
  }
  ~TQtPrintSurface() override {
    if (!pdfTemporary_.empty()) std::remove(pdfTemporary_.c_str());
  }

 private:
  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;
  std::string pdfFile_;
  std::string pdfTemporary_;
};

}  // namespace

std::vector<std::string> PrinterNames() {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames())
    names.push_back(name.toStdString());
  names.push_back(kPdfPrinterName);
  return names;
}

std::string DefaultPrinterName() {
  const QString name = QPrinterInfo::defaultPrinterName();
  return name.isEmpty() ? std::string(kPdfPrinterName) : name.toStdString();
}

QPainter* PrintCanvas() { return ActiveCanvas; }

QFont PrintFontOn(const TPrintFont& font, QPaintDevice* device) { return ToQFont(font, device); }

void SetPreviewCanvas(QPainter* canvas) { ActiveCanvas = canvas; }

void InstallQtPrintSurface() {
  CreatePrintSurface = [](bool preview) -> std::unique_ptr<TPrintSurface> {
    if (preview) return CreatePreviewSurface();
    return std::make_unique<TQtPrintSurface>();
  };
  PrintAltKeyDown = [] { return (QApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0; };
  PrintDateTimeText = [] {
    return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString();
  };
}

}  // namespace kyv
