/* A shared object holding one external routine, named by ROUTINE. */
#include "model/kyv_external.h"

extern "C" {

double ROUTINE(char* text, int32_t capacity, int32_t mode, const double* inputs, int32_t count) {
  (void)capacity;
  if (mode == -1) {
    text[0] = 0;
    return 0;
  }
  return count > 0 ? inputs[0] * 2 : 0;
}

}  // extern "C"
