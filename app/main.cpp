// The program's entry point. The main window is not there yet: for now the
// program says what it can do and shows the message box of the desktop layer.

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/app_state.h"
#include "app/char_conventions.h"
#include "app/errors.h"
#include "app/startup.h"
#include "app/text_codec.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_user_interface.h"

int main(int argc, char** argv) {
  bool demo = argc > 1 && std::strcmp(argv[1], "--demo-box") == 0;
  std::puts(
      "Kyv: the foundation is in place (messages, number formatting and parsing,\n"
      "checked arithmetic, property-unit conversion). The main window, the\n"
      "Equations window and solving arrive with the next steps.\n"
      "Run scripts/test to see every check pass; 'scripts/run --demo-box' shows a\n"
      "message box from the catalogue.");

  std::error_code ec;
  kyv::AppState.ProgramDir =
      std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
  std::string separator = kyv::FromQString(QLocale::system().decimalPoint());
  kyv::Chars.DecimalSeparator = separator.size() == 1 ? separator[0] : '\0';
  if (!kyv::StartupInit()) {
    // Without a window the box went unseen: say on the console why the program stops.
    std::string text = kyv::GetMessageText(kyv::Err.CalcErrorCode);
    std::fprintf(stderr, "%s\n", kyv::Cp1252ToUtf8(text).c_str());
    return 1;
  }
  if (!demo) return 0;
  QApplication app(argc, argv);
  kyv::QtUserInterface ui;
  kyv::platform::SetUserInterface(&ui);
  kyv::SetError(310, "x");
  kyv::ShowMessageBox(kyv::GetMessageText(310), 0, true);
  return 0;
}
