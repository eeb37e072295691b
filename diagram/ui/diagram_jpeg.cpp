// The Diagram written as a JPEG picture (the LaTeX report's Diagram): the
// window is drawn three times its size onto a bitmap through the export
// mapping and handed to the one JPEG writer.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>

#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/drawing_object_paint.h"
#include "model/compile_state.h"
#include "platform/jpeg_writer.h"

namespace kyv {

namespace {

constexpr int32_t kExportScale = 3;
// Beyond this many pixels a side the picture is not attempted: the export
// coordinates are 16-bit and the bitmap would not fit in memory anyway.
constexpr int64_t kLargestSide = 32767;

}  // namespace

bool TDiagramForm::MakeJPG(const std::string& name, int32_t quality) {
  QRect extent = Extent;
  if (extent.isEmpty()) {
    // Never painted (the window stayed hidden): paint once off screen so
    // that the extent is the one the window would show.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter p(&scratch);
    PaintDiagram(p, QRect());
    extent = Extent;
  }
  // The buttons are part of the picture the reader sees, as on a printed page.
  const std::vector<std::pair<QRect, QString>> buttons = PictureButtons();
  for (const auto& button : buttons) extent |= button.first;
  const int64_t width = int64_t{kExportScale} * (extent.width() + 50);
  const int64_t height = int64_t{kExportScale} * (extent.height() + 25);
  QImage bitmap;
  if (width <= kLargestSide && height <= kLargestSide)
    bitmap = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (bitmap.isNull()) {
    ShowMessageBox(GetMessageText(kMsgNoBitmapMemory), 4, true);
    return false;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bitmap.fill(Qt::white);
  const auto window = static_cast<int16_t>(WindowNumber);
  ScaleObjectsForExport(Diagram, window, kExportScale, extent.top(), true);
  ScaleTextItemsForExport(Diagram, window, kExportScale, extent.top(), true);
  {
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    TObjectPaintContext objects;
    objects.DrawScale = kExportScale;
    objects.RichTextSource = EditMode();
    objects.Picture = true;
    objects.Handles = false;
    for (const TDrawingObject& o : Diagram.Objects)
      if (o.Window == window) DrawDrawingObject(painter, o, objects);
    const TLayoutContext big{Options.ShowSubscripts != 0, Compile.SolutionAvailable, false, kExportScale};
    for (const TDiagramTextItem& item : Diagram.TextItems)
      if (item.Window == window && !item.Pending) painter_.PrintItem(painter, item, big, true);
    // Placed by the export mapping of the items around them.
    for (const auto& [place, caption] : buttons)
      DrawPictureButton(painter,
                        QRect(place.left() * kExportScale, place.top() * kExportScale - extent.top(),
                              place.width() * kExportScale, place.height() * kExportScale),
                        kExportScale, caption);
  }
  ScaleTextItemsForExport(Diagram, window, kExportScale, extent.top(), false);
  ScaleObjectsForExport(Diagram, window, kExportScale, extent.top(), false);

  const bool colour = Options.CopyInColor != 0;
  // Through a link to the file it names; a file marked read-only is kept.
  const std::string target = WritableTarget(name);
  const bool written =
      !target.empty() &&
      platform::WriteJpeg(target, bitmap.width(), bitmap.height(), colour ? 3 : 1, quality,
                          [&](int32_t row, uint8_t* line) {
                            const auto* pixels =
                                reinterpret_cast<const QRgb*>(bitmap.constScanLine(row));
                            for (int x = 0; x < bitmap.width(); ++x) {
                              if (colour) {
                                line[3 * x] = static_cast<uint8_t>(qRed(pixels[x]));
                                line[3 * x + 1] = static_cast<uint8_t>(qGreen(pixels[x]));
                                line[3 * x + 2] = static_cast<uint8_t>(qBlue(pixels[x]));
                              } else {
                                line[x] = static_cast<uint8_t>(qGray(pixels[x]));
                              }
                            }
                          });
  QApplication::restoreOverrideCursor();
  return written;
}

}  // namespace kyv
