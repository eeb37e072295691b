#pragma once
// The program's main window with every document window installed, as
// RunProgram makes it before its message loop (without the splash box and
// the automation channel), over a test's program folder holding the stock
// data files; shown at 1000 x 700 with a new problem. Null when FormCreate
// refuses.

#include <filesystem>
#include <memory>

#include "app/new_problem.h"
#include "app/ui/main_window.h"
#include "platform/qt/gform.h"
#include "support/program_folder.h"

namespace kyv::testing {

inline std::unique_ptr<TKYV_D> StartProgramWindow(const TempProgramFolder& folder) {
  for (const char* name : {"KYV.DFT", "UNITS.TXT", "Constants.txt"})
    std::filesystem::copy_file(std::filesystem::path(KYV_PROGRAM_DIR) / name, folder.Dir() / name);
  InstallKeyAndFontHooks();
  for (auto& slot : WindowSlots) slot = nullptr;
  auto main = std::make_unique<TKYV_D>();
  if (!main->FormCreate()) return nullptr;
  main->RunCommand([&main] { InstallProgramWindows(*main); });
  NewProblem();
  main->resize(1000, 700);
  main->show();
  return main;
}

}  // namespace kyv::testing
