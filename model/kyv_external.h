/* The calling convention of external routine libraries: shared objects that
   the user library loads with dlopen. A library written in C or C++ includes
   this header and exports its routines with C linkage. */
#ifndef KYV_EXTERNAL_H
#define KYV_EXTERNAL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Mode -1 asks for the usage text: the routine writes it into `text` (at most
   `capacity` bytes, the terminating zero included) and computes nothing.
   Otherwise `mode` is 0 and `text` may carry a string argument in and an
   error text out; a non-empty text on return is reported as the call's error. */

/* A function: one value from `inputCount` inputs. */
typedef double (*KyvExternalFunction)(char* text, int32_t capacity, int32_t mode,
                                      const double* inputs, int32_t inputCount);

/* A procedure of a .DLP library (or of a "DLPNames" list): `outputCount` values
   from `inputCount` inputs. */
typedef void (*KyvExternalProcedure)(char* text, int32_t capacity, int32_t mode,
                                     const double* inputs, int32_t inputCount,
                                     double* outputs, int32_t outputCount);

/* A procedure of a .FDL library (or of an "FDLNames" list), in the FORTRAN
   form: every count by address. `status` is 0 on entry; a non-zero status on
   return is a failure, described by `text` when the routine wrote one. */
typedef void (*KyvFortranProcedure)(char* text, int32_t textLength, int32_t* status,
                                    int32_t* inputCount, const double* inputs,
                                    int32_t* outputCount, double* outputs);

/* The name lists of a .DLL that holds several routines, exported as
   "DLFNames" (functions), "DLPNames" (C procedures) and "FDLNames" (FORTRAN
   procedures): the names, separated by commas, written into `buffer` of
   `capacity` bytes. Returns the length of the whole list; a list that does
   not fit (length >= capacity) is refused. */
typedef int32_t (*KyvNameList)(char* buffer, int32_t capacity);

#ifdef __cplusplus
}
#endif

#endif
