#pragma once
// Window tests share one QApplication for the whole test program.

#include <QApplication>

namespace kyv::testing {

inline void EnsureQApplication() {
  static int argc = 1;
  static char name[] = "kyv-test";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

}  // namespace kyv::testing
