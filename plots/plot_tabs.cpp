// The plot window's working copy of the current plot and its tab commands on
// the plot list, without the window.

#include "plots/plot_tabs.h"

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/text_letters.h"
#include "diagram/plot_buttons.h"

namespace kyv {

namespace {

// Holds one plot apart from the list while it is edited, and reorders, copies and renumbers plots.
// LoadWorkingCopy takes a record out and makes it current; MPRFreshen writes the copy back.
// Numbers passed in are 1-based, list indices 0-based. MovePlot changes the order alone, so
// RenumberPlotButtons must run after it, while each record still carries its old PlotNumber.
int32_t PlotCount() { return static_cast<int32_t>(Plots.PlotList.size()); }

}  // namespace

void MPRFreshen(const TPlotWorkingCopy& copy, int32_t n, const TPlotWindowState& window) {
  if (n < 1 || n > PlotCount()) return;
  TMPR& p = *Plots.PlotList[n - 1];
  // Assigning the whole record would overwrite the stored Output, so it is put aside and restored.
  const TOutputChoice output = p.Output;
  p = copy.Plot;
  p.Output = output;
  p.Title = CutToCharacters(window.TabCaption, kPlotTextLength);
  p.PlotNumber = n;
  p.Descriptor.ToolBarVisible = window.ToolBarVisible;
  p.Descriptor.ToolBarLeft = window.ToolBarLeft;
  p.Descriptor.ToolBarTop = window.ToolBarTop;
  p.Descriptor.WindowHeight = window.Height;
  p.Descriptor.WindowWidth = window.Width;
  if (!p.IsSurfacePlot()) p.Mouse3D = {0, 0};
}

bool LoadWorkingCopy(TPlotWorkingCopy& copy, int32_t n) {
  if (n < 1 || n > PlotCount()) return false;
  const TMPR& p = *Plots.PlotList[n - 1];
  copy.Plot = p;
  const TSmallRect& r = p.Descriptor.PlotRect;
  copy.Plot.Frame = {r.Left, r.Right, r.Bottom, r.Top};
  copy.UndoDescriptor = p.Descriptor;
  copy.WorkingPlotNumber = n;
  // The global number is 0-based, WorkingPlotNumber 1-based: for n = 3 they hold 2 and 3.
  Plots.CurrentPlotNumber = n - 1;
  Plots.CurrentPlot = Plots.PlotList[n - 1].get();
  return true;
}

std::string PlotWindowCaption(const std::string& title, int32_t plotNumber) {
  return title.empty() ? CatalogueText(kMsgPlotWindow) + std::to_string(plotNumber) : title;
}

bool MovePlot(int32_t from, int32_t to) {
  const int32_t count = PlotCount();
  if (from < 1 || from > count || to < 1 || to > count) return false;
  auto plot = std::move(Plots.PlotList[from - 1]);
  Plots.PlotList.erase(Plots.PlotList.begin() + (from - 1));
  // The erase comes first, so `to` is the final position: moving 1 to 3 in A B C D gives B C A D.
  Plots.PlotList.insert(Plots.PlotList.begin() + (to - 1), std::move(plot));
  return true;
}

void RenumberPlotButtons() {
  for (TPlotButton& b : DiagramButtons) b.Renumbered = 0;
  for (int32_t i = 1; i <= PlotCount(); ++i) {
    TMPR& p = *Plots.PlotList[i - 1];
    // The flag stops a second match. After swapping plots 1 and 2, the button tagged 2 becomes 1;
    // unmarked, the next pass, looking for old number 1, would turn it back to 2.
    for (TPlotButton& b : DiagramButtons)
      if (b.Kind == kPlotWindowButton && b.Tag == p.PlotNumber && !b.Renumbered) {
        b.Tag = i;
        b.Renumbered = 1;
      }
    p.PlotNumber = i;
  }
}

void RemovePlotButtons(int32_t b) {
  for (TPlotButton& button : DiagramButtons) button.Renumbered = 0;
  // Walking backwards, the step after an erase lands on the element before the gap, so no button
  // is skipped.
  for (auto it = DiagramButtons.end(); it != DiagramButtons.begin();) {
    --it;
    if (it->Kind != kPlotWindowButton) continue;
    if (it->Tag == b) {
      it = DiagramButtons.erase(it);
    } else if (it->Tag > b) {
      --it->Tag;
    }
  }
}

int32_t DuplicatePlot(int32_t n) {
  if (n < 1 || n > PlotCount()) return 0;
  const TMPR& source = *Plots.PlotList[n - 1];
  auto copy = std::make_unique<TMPR>();
  copy->Frame = source.Frame;
  copy->Descriptor = source.Descriptor;
  copy->SavedRight = source.SavedRight;
  copy->SavedBottom = source.SavedBottom;
  copy->ClickedText = source.ClickedText;
  copy->TextItems = source.TextItems;
  copy->Curves = source.Curves;
  copy->Objects = source.Objects;  // pictures and all
  // The cut comes after the suffix is added, so a long title can lose part of "(copy)". Output is
  // not copied and keeps its default.
  copy->Title = CutToCharacters(source.Title + "(copy)", kPlotTextLength);
  Plots.PlotList.push_back(std::move(copy));
  const int32_t number = PlotCount();
  Plots.PlotList.back()->PlotNumber = number;
  return number;
}

}  // namespace kyv
