// The shared object behind the shipped "JANAF.DLP": it gives the user library
// the procedure's name and usage text; the program serves the calls itself
// from the records appended to this file.
#include <cstring>

#include "model/kyv_external.h"

extern "C" __attribute__((visibility("default"))) void JANAF(char* text, int32_t capacity,
                                                            int32_t mode, const double*, int32_t,
                                                            double*, int32_t) {
  static const char usage[] = "CALL JANAF('Substance',T:CP,H,S)";
  if (mode == -1 && capacity > 0) {
    std::strncpy(text, usage, static_cast<std::size_t>(capacity) - 1);
    text[capacity - 1] = '\0';
  }
}
