// The LaTeX report's Diagram picture: the main Diagram window through its
// JPEG export, in the report's colour choice.
#pragma once

namespace kyv {

void InstallLatexDiagramPicture();

}  // namespace kyv
