// The program's entry point.

#include "app/ui/main_window.h"

int main(int argc, char** argv) { return kyv::RunProgram(argc, argv); }
