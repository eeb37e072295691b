// What a shell command prints on its standard output, for tests that read
// a written file back through a tool (pdftotext, pdfinfo).
#pragma once

#include <cstdio>
#include <string>

namespace kyv::testing {

inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace kyv::testing
