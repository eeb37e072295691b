/* A shared object listing several routines; F_MISSING is listed but not exported. */
#include <cstring>

#include "model/kyv_external.h"

extern "C" {

// Offers two lists of routine names and the routines F1, P1 and P2 to a loader. Both lists go
// through Fill, which returns the full length of the names even when they do not fit.
static int32_t Fill(char* buffer, int32_t capacity, const char* names) {
  int32_t length = (int32_t)strlen(names);
  // The extra byte is the closing zero, so a text as long as the capacity is not copied; the
  // caller sees that from the returned length.
  if (length < capacity) memcpy(buffer, names, (size_t)length + 1);
  return length;
}

int32_t DLFNames(char* buffer, int32_t capacity) { return Fill(buffer, capacity, "F1,F_MISSING"); }
int32_t DLPNames(char* buffer, int32_t capacity) { return Fill(buffer, capacity, "P1,P2"); }

double F1(char* text, int32_t capacity, int32_t mode, const double* inputs, int32_t count) {
  (void)text; (void)capacity; (void)mode; (void)inputs; (void)count;
  return 1;
}

void P1(char* text, int32_t capacity, int32_t mode, const double* inputs, int32_t inputCount,
        double* outputs, int32_t outputCount) {
  (void)text; (void)capacity; (void)mode; (void)inputs; (void)inputCount;
  if (outputCount > 0) outputs[0] = 1;
}

void P2(char* text, int32_t capacity, int32_t mode, const double* inputs, int32_t inputCount,
        double* outputs, int32_t outputCount) {
  P1(text, capacity, mode, inputs, inputCount, outputs, outputCount);
}

}  // extern "C"
