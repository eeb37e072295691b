// The Plots menu's commands that make, overlay and delete plots from tables,
// and the tool-bar buttons that share them.
#include "app/ui/plot_menu_commands.h"

#include <QMenu>
#include <QTabBar>

#include "app/ui/command_table.h"
#include "app/ui/main_window.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "platform/qt/gform.h"
#include "plots/plot_editing.h"
#include "plots/plot_model.h"
#include "plots/plot_undo_link.h"
#include "plots/ui/contour_setup_dialog.h"
#include "plots/ui/curve_fit_dialogs.h"
#include "plots/ui/delete_plot_dialog.h"
#include "plots/ui/modify_axis_dialog.h"
#include "plots/ui/modify_plot_dialog.h"
#include "plots/ui/plot_editor.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/plot_setup_dialog.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

bool AnyTableWindow() {
  for (int32_t kind = tkParametric; kind <= tkIntegral; ++kind)
    if (Tables.Display(kind).Exists) return true;
  return false;
}

}  // namespace

void PlotCommandStates(TKYV_D* main) {
  const bool table = AnyTableWindow();
  const bool plots = !Plots.PlotList.empty();
  if (auto* newPlot = main->findChild<QMenu*>(QStringLiteral("NewPlotWindow1")))
    newPlot->menuAction()->setEnabled(table && (CommandBuilt("XYPlot1") || CommandBuilt("BarPlot1") ||
                                                CommandBuilt("ContourPlot1")));
  main->SetEnabled("OverlayPlot1", table && plots);
  main->SetEnabled("OverlayPlotButton1", table && plots);
  for (const char* name : {"ModifyPlot1", "ModifyAxes1", "ShowToolBar1", "DeletePlotWindow1", "AddPlotTextButton1",
                           "PlotWindowButton"})
    main->SetEnabled(name, plots);
  // The caption says what the command will do to the plot window in front.
  if (QAction* toolBar = main->Item("ShowToolBar1")) {
    const bool shown = plots && ThePlotForm && ActiveChildForm.data() == ThePlotForm && ThePlotForm->Editor &&
                       ThePlotForm->Working.Plot.Descriptor.ToolBarVisible != 0;
    toolBar->setText(QString::fromStdString(CatalogueText(shown ? kMsgHideToolBar : kMsgShowToolBar)));
  }
}

void InstallPlotMenuCommands(TKYV_D* main) {
  auto bind = [main](const char* item, auto command) {
    if (QAction* action = main->Item(item))
      QObject::connect(action, &QAction::triggered, main,
                       [main, command] { main->RunCommand([main, command] { command(main); }); });
  };
  // The dialog needs a table to offer.
  bind("XYPlot1", [](QWidget* w) {
    if (AnyTableWindow()) RunPlotSetup(w, false, false);
  });
  bind("BarPlot1", [](QWidget* w) {
    if (AnyTableWindow()) RunPlotSetup(w, true, false);
  });
  // Without a table the dialog opens with OK disabled, which says why.
  bind("ContourPlot1", [](QWidget* w) { RunContourSetup(w); });
  bind("OverlayPlot1", [](QWidget* w) {
    if (!AnyTableWindow() || Plots.PlotList.empty() || !ThePlotForm) return;
    Plots.CurrentPlotNumber = ThePlotForm->PlotTabControl->currentIndex();
    RunPlotSetup(w, false, true);
  });
  bind("DeletePlotWindow1", [](QWidget* w) { RunDeletePlot(w); });
  // The lower x axis first; the dialog switches between the axes.
  bind("ModifyAxes1", [](QWidget* w) { RunModifyAxis(w, 1); });
  bind("ModifyPlot1", [](QWidget* w) { RunModifyPlot(w); });
  bind("CurveFit1", [](QWidget* w) { RunCurveFit(w); });
  bind("ShowToolBar1", [](QWidget*) {
    if (Plots.PlotList.empty() || !ThePlotForm || !ThePlotForm->Editor) return;
    ThePlotForm->Editor->ToggleToolBar();
    ThePlotForm->Show();
    ThePlotForm->raise();
  });
  if (QAction* overlay = main->Item("OverlayPlot1"))
    for (QObject* owner : overlay->associatedObjects())
      if (auto* menu = qobject_cast<QMenu*>(owner))
        QObject::connect(menu, &QMenu::aboutToShow, main, [main] { PlotCommandStates(main); });
  // Curve Fit works on the plot window's current plot, so it waits for one.
  if (QAction* fit = main->Item("CurveFit1"))
    for (QObject* owner : fit->associatedObjects())
      if (auto* menu = qobject_cast<QMenu*>(owner))
        QObject::connect(menu, &QMenu::aboutToShow, fit, [fit] {
          fit->setEnabled(ThePlotForm && !Plots.PlotList.empty() &&
                          ThePlotForm->Working.WorkingPlotNumber > 0);
        });

  // The plot dialogs reach the plot window's one-step undo through these.
  ClearPlotUndo = [] {
    if (ThePlotForm) ClearUndo(ThePlotForm->Working);
  };
  MakePlotUndo = [](uint8_t bits) {
    if (ThePlotForm) MakeUndo(ThePlotForm->Working, bits);
  };
  // A double click on an axis of the plot.
  if (ThePlotForm && ThePlotForm->Editor)
    ThePlotForm->Editor->ModifyAxisHook = [main](int32_t axis) {
      main->RunCommand([main, axis] { RunModifyAxis(main, axis); });
    };
  // A double click inside the plot rectangle.
  if (ThePlotForm && ThePlotForm->Editor)
    ThePlotForm->Editor->ModifyPlotHook = [main] { main->RunCommand([main] { RunModifyPlot(main); }); };
}

}  // namespace kyv
