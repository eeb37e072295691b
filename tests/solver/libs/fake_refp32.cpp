/* A stand-in for the external fluid-property library: appends each call to
   the file named by KYV_FAKE_REFP_LOG and answers W[i] = i, with a quality of
   0.5 and, for function 19.01, a molar mass of 20 + the first fraction. */
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void REFP32(char* s, int32_t* length,
                                                             int32_t* ierr, int32_t* n, double* x,
                                                             int32_t* nout, double* w) {
  (void)length;
  (void)nout;
  if (const char* log = std::getenv("KYV_FAKE_REFP_LOG")) {
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%d %d", *ierr, *n);
      for (int32_t i = 0; i < *n; ++i) std::fprintf(f, " %g", x[i]);
      std::fprintf(f, " | %s\n", *ierr == -1 ? s : "");
      std::fclose(f);
    }
  }
  if (*ierr == -1) return;
  for (int32_t i = 0; i < 500; ++i) w[i] = i + 1;
  if (x[0] == 19.01) {
    w[*n - 1] = 20 + x[1];
  } else {
    w[10] = 0.5;
  }
  *ierr = 0;
}
