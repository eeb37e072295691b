// The main window's Edit menu on the plot window, plot copies to the
// clipboard, plot printing and the report's plot pictures.

#include "app/ui/plot_edit_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QTabBar>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "platform/qt/metafile_player.h"
#include "platform/user_interface.h"
#include "plots/plot_clipboard.h"
#include "plots/ui/plot_editor.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/plot_pictures.h"
#include "plots/ui/plot_print.h"
#include "printing/print_engine.h"
#include "printing/ui/print_dialog.h"
#include "printing/ui/print_surface.h"
#include "report/latex_report.h"

namespace kyv {

namespace {

// Cuts the selected text items and drawing objects out of the working plot and hands them to the
// clipboard; PlotEditItem uses it for Clear1 as well as Cut1. When nothing was taken out it
// returns before the clipboard, the saved flag or the selection is touched, so a cut without a
// selection leaves the old clipboard contents in place.
void CutToClip(TPlotForm& form) {
  TMPR& p = form.Working.Plot;
  std::vector<TPlotTextItem> texts;
  std::vector<TDrawingObject> objects;
  if (NTextItemsSelected(p) > 0) texts = CutPlotText(p, form.Editor->PickedKind);
  if (NObjectItemsSelected(p) > 0) objects = CutPlotObjects(p);
  if (texts.empty() && objects.empty()) return;
  AppState.ModelSaved = false;
  WriteClipboardItems(texts, objects);
  form.Editor->UnselectAll();
  form.MPRFreshen(form.Working.WorkingPlotNumber);
}

// A picture on the clipboard becomes a picture object, kept as the Diagram
// keeps new pictures; the clipboard is emptied.
bool PastePicture(TPlotForm& form) {
  // PNG bytes are tried first and SVG only when there are none, so PNG data that does not decode
  // gives false without a look at the SVG. False tells PlotEditItem to go on and look for copied
  // plot items.
  const platform::ClipboardContent content = platform::UI().GetClipboardContent();
  QImage image;
  if (!content.Png.empty()) {
    image = QImage::fromData(QByteArray::fromStdString(content.Png), "PNG");
  } else if (!content.Svg.empty()) {
    QSvgRenderer svg(QByteArray::fromStdString(content.Svg));
    if (svg.isValid()) {
      image = QImage(svg.defaultSize(), QImage::Format_RGB32);
      // An RGB32 image has no transparency and starts with undefined pixels, so the parts the SVG
      // leaves bare need this white ground.
      image.fill(Qt::white);
      QPainter painter(&image);
      svg.render(&painter);
    }
  }
  if (image.isNull()) return false;
  // The size passed on is that of the visible part of the scroll area, not of the whole canvas,
  // and the Ctrl key is read at the moment of the paste.
  const QSize client = form.Scroll->viewport()->size();
  const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
  form.Editor->UnselectAll();
  form.Working.Plot.Objects.push_back(NewPastedPicture(BitmapEmf(image), image.width(), image.height(),
                                                       client.width(), client.height(), ctrl,
                                                       static_cast<int16_t>(form.Working.WorkingPlotNumber)));
  // With the clipboard emptied, a second Paste finds no picture and does not add the same one
  // again.
  platform::UI().SetClipboardContent({});
  AppState.ModelSaved = false;
  form.MPRFreshen(form.Working.WorkingPlotNumber);
  form.Canvas->update();
  return true;
}

}  // namespace

// The index counts from 0, while WorkingPlotNumber counts from 1 and is 0 when no plot is shown.
// With three plots and three tabs, index 2 only moves the tab bar; with three plots and two tabs
// the tabs are out of step, and RebuildTabs(2) takes over instead.
void SelectPlotTab(TPlotForm& form, int32_t index) {
  if (form.PlotTabControl->count() == static_cast<int>(Plots.PlotList.size())) {
    if (form.PlotTabControl->currentIndex() != index) form.PlotTabControl->setCurrentIndex(index);
    return;
  }
  // Tabs not yet built for these plots: the plot shown keeps its edits.
  if (form.Working.WorkingPlotNumber >= 1) form.MPRFreshen(form.Working.WorkingPlotNumber);
  form.RebuildTabs(index);
}

// Needs a print canvas, so outside a print run it does nothing. The page geometry is copied from
// PrintState for each plot, because the plot starts wherever the print engine stands.
void PrintCurrentPlot(TPlotForm& form) {
  QPainter* canvas = PrintCanvas();
  if (!canvas || form.Working.WorkingPlotNumber < 1) return;
  form.MPRFreshen(form.Working.WorkingPlotNumber);
  // The flag has to be on while the plot is drawn and off again afterwards; CopyPlotToClip
  // brackets its drawing in the same way. A return added between the two assignments would leave
  // it on.
  form.Editor->DrawingToCanvas = true;
  TPlotPrintPage page;
  page.PageWidth = PrintState.PageWidth;
  page.PageHeight = PrintState.PageHeight;
  page.LeftMargin = PrintState.LeftMargin;
  page.RightMargin = PrintState.RightMargin;
  page.LineHeight = PrintState.PrintLineHeight;
  page.Dpi = PrintState.PrintDPIX;
  // PrintPlot gets the engine's line as it stands after the advance, read back from PrintState
  // rather than worked out from n.
  page.AdvanceLines = [](int32_t n) {
    AdvancePrintLine(n);
    return PrintState.PrintLine;
  };
  PrintPlot(*canvas, form.Working.Plot, page);
  form.Editor->DrawingToCanvas = false;
}

// The number in an item's text is the plot's place in the list plus 1, so an empty slot leaves a
// gap: with slots 0 and 2 filled the items are numbered 1 and 3. The items point at the Flag and
// Saved of each plot's output choice, so a change made through them is what PrintSelectedPlots
// reads.
std::vector<TSelectItem> PlotPrintItems() {
  std::vector<TSelectItem> items;
  for (std::size_t i = 0; i < Plots.PlotList.size(); ++i) {
    if (!Plots.PlotList[i]) continue;
    TOutputChoice& c = OutputChoice(Plots.PlotList[i].get());
    items.push_back({PlotItemText(Plots.PlotList[i]->Title, static_cast<int32_t>(i) + 1), &c.Flag, &c.Saved});
  }
  return items;
}

// Each chosen plot in tab order is made current (its linked data read
// again, as when its tab is picked) and printed, a line between two plots,
// or a new page with page breaks on; the plot that was current before is
// current again afterwards.
void PrintSelectedPlots(TPlotForm& form) {
  const int32_t before = Plots.CurrentPlotNumber;
  bool moved = false;
  bool printed = false;
  for (std::size_t i = 0; i < Plots.PlotList.size(); ++i) {
    // Leaves the loop rather than the function, so the plot that was current before is still
    // brought back below.
    if (PrintState.PreviewAction > 1) break;
    if (!Plots.PlotList[i] || !OutputChoice(Plots.PlotList[i].get()).Flag) continue;
    // The separator goes before a plot and depends on one having been printed, so neither the
    // first plot nor a skipped one causes a blank line or an empty page.
    if (printed) {
      if (PrintState.PageBreaks) NewPrintPage();
      else AdvancePrintLine(1);
    }
    SelectPlotTab(form, static_cast<int32_t>(i));
    // Stays false when the current plot was the only one printed, which saves a needless switch of
    // tabs at the end.
    moved = moved || static_cast<int32_t>(i) != before;
    PrintCurrentPlot(form);
    printed = true;
  }
  if (moved) SelectPlotTab(form, before);
}

// A selection is copied by CopyPlotSelection and ends the method there, without a macro line; the
// rest deals with the whole plot.
void CopyPlotToClip(TPlotForm& form) {
  TMPR& p = form.Working.Plot;
  if (CopyPlotSelection(p)) return;
  form.Editor->DrawingToCanvas = true;
  platform::ClipboardContent content;
  // The values are 0 for the picture, 1 for the bitmap and 2 for both, as the Preferences dialog
  // stores them. With 2, both tests below pass and the clipboard gets SVG and PNG together.
  const int32_t copyAs = p.IsSurfacePlot() ? 1 : Options.CopyAs;
  if (copyAs != 1) content.Svg = PlotPicture(p, p.Title).toStdString();
  if (copyAs != 0) {
    const QImage bitmap = PlotBitmap(p, BitmapScale(Options.ClipboardResolution));
    // A bitmap that cannot be made is reported, but a picture already prepared still goes to the
    // clipboard. If there is neither, the old clipboard contents stay.
    if (bitmap.isNull())
      ShowMessageBox(GetMessageText(kMsgNoBitmapMemory), 4, true);
    else
      content.Png = PngBytes(bitmap);
  }
  form.Editor->DrawingToCanvas = false;
  if (!content.Empty()) platform::UI().SetClipboardContent(content);
  if (Automation.MacroRecording) RecordMacroLine("Copy PlotWindow " + std::to_string(form.Working.WorkingPlotNumber));
}

// The items are told apart by their menu names, and an unknown name does nothing. Cut and Paste
// mark the model unsaved themselves, and only when something really changed.
void PlotEditItem(TPlotForm& form, const std::string& item) {
  if (item == "Undo1") {
    form.Editor->Undo();
  } else if (item == "Copy1") {
    CopyPlotToClip(form);
  } else if (item == "Cut1" || item == "Clear1") {
    CutToClip(form);
  } else if (item == "Paste1") {
    // A picture is finished completely by PastePicture, including the refresh and the selection,
    // so nothing below may run for it.
    if (PastePicture(form)) return;
    if (PastePlotItems(form.Working.Plot, static_cast<int16_t>(form.Working.WorkingPlotNumber)) > 0) {
      AppState.ModelSaved = false;
      form.MPRFreshen(form.Working.WorkingPlotNumber);
    }
    form.Editor->UnselectAll();
  }
}

// Undo and Copy need no more than a plot on show, since Copy falls back to the whole plot, while
// Cut and Clear need a selection. An unknown name counts as disabled.
bool PlotEditItemEnabled(TPlotForm& form, const std::string& item) {
  if (form.Working.WorkingPlotNumber == 0) return false;
  if (item == "Undo1" || item == "Copy1") return true;
  if (item == "Cut1" || item == "Clear1") return form.Editor->HasSelection();
  if (item == "Paste1") {
    const auto content = platform::UI().GetClipboardContent();
    return content.Blocks.count(platform::kClipPlotTextItems) || content.Blocks.count(platform::kClipDrawingObjects) ||
           !content.Png.empty() || !content.Svg.empty();
  }
  return false;
}

bool PlotCanPasteQuick(TPlotForm& form) {
  if (form.Working.WorkingPlotNumber == 0) return false;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data) return false;
  // Only the names of the offered formats are compared, so no clipboard data is fetched or decoded
  // to find the state.
  for (int32_t format : {platform::kClipPlotTextItems, platform::kClipDrawingObjects})
    if (data->hasFormat(QString::fromStdString(platform::ClipboardMimeType(format)))) return true;
  return data->hasImage() || data->hasFormat(QStringLiteral("image/svg+xml"));
}

std::string PlotEditItemCaption(TPlotForm& form, const std::string& item) {
  const TMPR& p = form.Working.Plot;
  const int32_t texts = NTextItemsSelected(p);
  const int32_t objects = NObjectItemsSelected(p);
  // One item gives the catalogue text as it is, and two or more add an "s" to it. Text items are
  // asked about before objects, so with both selected the caption counts the texts alone.
  auto counted = [](int32_t id, std::size_t n) { return CatalogueText(id) + (n > 1 ? "s" : ""); };
  if (item == "Copy1") {
    if (texts > 0) return counted(kMsgMenuCopyTextItem, static_cast<std::size_t>(texts));
    if (objects > 0) return counted(kMsgMenuCopyObject, static_cast<std::size_t>(objects));
    return CatalogueText(kMsgMenuCopyPlot);
  }
  if (item == "Cut1") {
    if (texts > 0) return counted(kMsgMenuCutTextItem, static_cast<std::size_t>(texts));
    if (objects > 0) return counted(kMsgMenuCutObject, static_cast<std::size_t>(objects));
    return CatalogueText(kMsgMenuCut);
  }
  if (item == "Paste1") {
    const auto content = platform::UI().GetClipboardContent();
    std::vector<TPlotTextItem> copiedTexts;
    std::vector<TDrawingObject> copiedObjects;
    // The block is decoded to learn how many items it holds; one that cannot be read or is empty
    // falls through to the next kind.
    if (auto b = content.Blocks.find(platform::kClipPlotTextItems); b != content.Blocks.end() &&
        ReadPlotTextItemsBlock(b->second, copiedTexts) && !copiedTexts.empty())
      return counted(kMsgMenuPasteTextItem, copiedTexts.size());
    if (auto b = content.Blocks.find(platform::kClipDrawingObjects); b != content.Blocks.end() &&
        ReadDrawingObjectsBlock(b->second, copiedObjects) && !copiedObjects.empty())
      return counted(kMsgMenuPasteObject, copiedObjects.size());
    // A picture becomes a single object when pasted, so the caption takes no count.
    if (!content.Png.empty() || !content.Svg.empty()) return CatalogueText(kMsgMenuPasteObject);
    return CatalogueText(kMsgMenuPaste);
  }
  return {};
}

void InstallPlotEditing(TPlotForm& form) {
  // These functions hold the form by reference and stay in a global table, so the form must live
  // as long as they can be called.
  PrintWindows[wsPlot] = {[] { return !Plots.PlotList.empty(); }, [&form] { return form.isVisible(); },
                          [&form] { PrintSelectedPlots(form); }, PlotPrintItems,
                          [] {
                            // The cast turns a negative plot number into a huge one, so this
                            // single comparison rejects both "no plot" and a number past the end.
                            const auto n = static_cast<std::size_t>(Plots.CurrentPlotNumber);
                            if (n < Plots.PlotList.size() && Plots.PlotList[n])
                              OutputChoice(Plots.PlotList[n].get()).Flag = 1;
                          }};
  form.Editor->ItemsCut = [](std::vector<TPlotTextItem> texts, std::vector<TDrawingObject> objects) {
    WriteClipboardItems(texts, objects);
  };
  // The plot index counts from 0 here, so with three plots 0 to 2 are accepted. The working copy
  // is stored first, so that the picture is drawn from the list with the latest edits in it.
  LatexPictureHooks.MakePlotJPG = [](int32_t plot, const std::string& path, int32_t quality, bool color) {
    if (StorePlotWorkingCopy) StorePlotWorkingCopy();
    if (plot < 0 || plot >= static_cast<int32_t>(Plots.PlotList.size())) return false;
    // WritePlotJpeg takes no color argument; the choice reaches it through Options. The user's own
    // setting is put back straight after the write, whether or not it succeeded.
    const uint8_t savedColor = Options.CopyInColor;
    Options.CopyInColor = color ? 1 : 0;
    const bool written = WritePlotJpeg(*Plots.PlotList[plot], path, quality);
    Options.CopyInColor = savedColor;
    return written;
  };
}

}  // namespace kyv
