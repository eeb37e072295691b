// Writes the stock defaults file "KYV.DFT" of a fresh installation into the
// folder named on the command line. The build runs it for the program folder.

#include <cstdio>
#include <string>

#include "core/app_state.h"
#include "core/defaults_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kyv_write_defaults FOLDER\n");
    return 2;
  }
  kyv::AppState.ProgramDir = argv[1];
  kyv::SetStockDefaults();
  if (!kyv::WriteDefaultsFile()) {
    std::fprintf(stderr, "kyv_write_defaults: cannot write %s/%s\n", argv[1],
                 kyv::kDefaultsFileName);
    return 1;
  }
  return 0;
}
