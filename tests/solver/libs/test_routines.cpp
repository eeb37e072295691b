/* External routines for the evaluator's tests: a shared object with name
   lists, built as TESTEXT.DLL. */
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "model/kyv_external.h"

namespace {

int32_t Fill(char* buffer, int32_t capacity, const char* names) {
  const auto length = static_cast<int32_t>(std::strlen(names));
  if (length < capacity) std::memcpy(buffer, names, static_cast<size_t>(length) + 1);
  return length;
}

int countedRuns = 0;
int statusRuns = 0;

}  // namespace

extern "C" {

int32_t DLFNames(char* buffer, int32_t capacity) {
  return Fill(buffer, capacity, "MULT,ECHO,COMPLAIN,INLIB,THROWS");
}
int32_t DLPNames(char* buffer, int32_t capacity) { return Fill(buffer, capacity, "COUNTED"); }
int32_t FDLNames(char* buffer, int32_t capacity) { return Fill(buffer, capacity, "FSTAT,FTHROWS"); }

/* The product of the inputs. */
double MULT(char*, int32_t, int32_t, const double* inputs, int32_t count) {
  double p = 1;
  for (int32_t i = 0; i < count; ++i) p *= inputs[i];
  return p;
}

/* Leaves its string argument as it came: not an error. */
double ECHO(char*, int32_t, int32_t, const double* inputs, int32_t count) {
  return count > 0 ? inputs[0] : 0;
}

/* Complains about its input in the text buffer. */
double COMPLAIN(char* text, int32_t capacity, int32_t, const double*, int32_t) {
  std::strncpy(text, "Pressure is out of range", static_cast<size_t>(capacity));
  return 1;
}

/* 1 when the working folder is the library's: it holds the marker file. */
double INLIB(char*, int32_t, int32_t, const double*, int32_t) {
  return access("inlib.marker", F_OK) == 0 ? 1 : 0;
}

double THROWS(char*, int32_t, int32_t, const double*, int32_t) {
  throw std::runtime_error("no");
}

/* s = a + b, p = a*b and the number of runs so far. */
void COUNTED(char*, int32_t, int32_t, const double* inputs, int32_t inputCount, double* outputs,
             int32_t outputCount) {
  ++countedRuns;
  if (inputCount < 2 || outputCount < 3) return;
  outputs[0] = inputs[0] + inputs[1];
  outputs[1] = inputs[0] * inputs[1];
  outputs[2] = countedRuns;
}

/* Fails with status 3 at its first run; afterwards gives the number of runs. */
void FSTAT(char*, int32_t, int32_t* status, int32_t*, const double*, int32_t* outputCount,
           double* outputs) {
  ++statusRuns;
  if (statusRuns == 1) {
    *status = 3;
    return;
  }
  if (*outputCount > 0) outputs[0] = statusRuns;
}

void FTHROWS(char*, int32_t, int32_t*, int32_t*, const double*, int32_t*, double*) {
  throw std::runtime_error("no");
}

}  // extern "C"
