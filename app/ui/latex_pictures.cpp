// Installs the LaTeX report's Diagram picture: the main Diagram window through
// its JPEG export.

#include "app/ui/latex_pictures.h"

#include "core/options.h"
#include "diagram/ui/diagram_form.h"
#include "report/latex_report.h"

namespace kyv {

void InstallLatexDiagramPicture() {
  LatexPictureHooks.MakeDiagramJPG = [](const std::string& path, int32_t quality, bool color) {
    TDiagramForm* form = MainDiagramForm();
    if (!form) return false;
    // The report's colour choice holds for its picture only; the user's
    // preference comes back afterwards.
    const uint8_t savedColor = Options.CopyInColor;
    Options.CopyInColor = color ? 1 : 0;
    const bool written = form->MakeJPG(path, quality);
    Options.CopyInColor = savedColor;
    return written;
  };
}

}  // namespace kyv
