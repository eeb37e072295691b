/* A shared object whose name list does not fit the loader's buffer. */
#include "model/kyv_external.h"

extern "C" {

int32_t DLPNames(char* buffer, int32_t capacity) {
  (void)buffer;
  return capacity + 10;
}

}  // extern "C"
