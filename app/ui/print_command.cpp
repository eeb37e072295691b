// File > Print: the Print dialog over the windows that can print.

#include <QMdiSubWindow>

#include "app/session.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "files/ui/print_dialog.h"
#include "files/ui/print_surface.h"

namespace kyv {

void TKYV_D::InstallPrinting() {
  InstallQtPrintSurface();
  PrintModelFileName = [] { return Session.ModelFileName; };
  PrintWindows[1] = {
      [this] { return EquationForm != nullptr; },
      [this] {
        return EquationForm && EquationForm->parentWidget() &&
               EquationForm->parentWidget()->isVisible();
      },
      [this] {
        if (EquationForm) EquationForm->PrintOnEngine();
      }};
}

void TKYV_D::Print1Click() {
  TPrintDlg dialog(this);
  dialog.exec();
}

}  // namespace kyv
