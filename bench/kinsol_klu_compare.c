/* The reference solve that the whole "kyv-solve" runs of bench_kyv_solve
 * are compared with: SUNDIALS KINSOL with the KLU sparse direct solver on
 * the same equations as the scaled models of tests/support/scaled_models.h,
 * written out in C with their analytic Jacobian.
 *
 *   kinsol_klu_compare grid K     the 5-point grid of K x K unknowns
 *   kinsol_klu_compare chain N    the chain of N unknowns
 *   options: --newton             a fresh Jacobian at every iteration
 *                                 (KINSOL's default reuses it for up to 10)
 *            --quiet              no values printed
 *
 * As kyv-solve does, it starts every unknown at the default guess 1, stops
 * when the largest residual is below 1E-6 (the default relative-residual
 * criterion; the right sides are 0, so it is the absolute residual), and
 * prints one "name<TAB>value<TAB>" line per unknown. The counts of
 * iterations, Jacobians and residual evaluations go to standard error.
 *
 * KLU orders its matrix by AMD, as kyv-solve orders its blocks (KLU's own
 * default is COLAMD), and bench_kyv_solve runs this driver with glibc's
 * heap on huge pages (GLIBC_TUNABLES=glibc.malloc.hugetlb=1), as kyv-solve
 * gives its own heap: the two run on equal terms.
 *
 * Built only when the SUNDIALS and KLU libraries are found; not run in CI. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <kinsol/kinsol.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_klu.h>
#include <sunmatrix/sunmatrix_sparse.h>

typedef struct {
  int grid;     /* 1: K x K grid, 0: chain */
  sunindextype k; /* grid side, or chain length */
  sunindextype n; /* unknowns */
  double scale; /* (k - 1)^2 */
} Model;

/* The neighbours of unknown p that lie inside the model, in ascending order. */
static int Neighbours(const Model* m, sunindextype p, sunindextype out[4]) {
  int count = 0;
  if (m->grid) {
    const sunindextype i = p / m->k, j = p % m->k;
    if (i > 0) out[count++] = p - m->k;
    if (j > 0) out[count++] = p - 1;
    if (j + 1 < m->k) out[count++] = p + 1;
    if (i + 1 < m->k) out[count++] = p + m->k;
  } else {
    if (p > 0) out[count++] = p - 1;
    if (p + 1 < m->n) out[count++] = p + 1;
  }
  return count;
}

static int Residuals(N_Vector x, N_Vector f, void* data) {
  const Model* m = (const Model*)data;
  const double* u = N_VGetArrayPointer(x);
  double* r = N_VGetArrayPointer(f);
  const double centre = m->grid ? 4.0 : 2.0;
  for (sunindextype p = 0; p < m->n; ++p) {
    sunindextype nb[4];
    const int count = Neighbours(m, p, nb);
    double sum = 0;
    for (int q = 0; q < count; ++q) sum += u[nb[q]];
    const double v = u[p];
    r[p] = (sum - centre * v) * m->scale - (v * v * v + v) + 1;
  }
  return 0;
}

static int Jacobian(N_Vector x, N_Vector f, SUNMatrix J, void* data, N_Vector t1, N_Vector t2) {
  (void)f;
  (void)t1;
  (void)t2;
  const Model* m = (const Model*)data;
  const double* u = N_VGetArrayPointer(x);
  sunindextype* start = SUNSparseMatrix_IndexPointers(J);
  sunindextype* column = SUNSparseMatrix_IndexValues(J);
  double* value = SUNSparseMatrix_Data(J);
  const double centre = m->grid ? 4.0 : 2.0;
  sunindextype e = 0;
  for (sunindextype p = 0; p < m->n; ++p) {
    sunindextype nb[4];
    const int count = Neighbours(m, p, nb);
    start[p] = e;
    int placed = 0;
    for (int q = 0; q <= count; ++q) {
      /* The diagonal goes between the lower and the upper neighbours. */
      if (!placed && (q == count || nb[q] > p)) {
        column[e] = p;
        value[e++] = -centre * m->scale - 3 * u[p] * u[p] - 1;
        placed = 1;
      }
      if (q < count) {
        column[e] = nb[q];
        value[e++] = m->scale;
      }
    }
  }
  start[m->n] = e;
  return 0;
}

static int Usage(void) {
  fprintf(stderr, "usage: kinsol_klu_compare grid K | chain N [--newton] [--quiet]\n");
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  Model m;
  m.grid = strcmp(argv[1], "grid") == 0;
  if (!m.grid && strcmp(argv[1], "chain") != 0) return Usage();
  m.k = atol(argv[2]);
  if (m.k < 2) return Usage();
  m.n = m.grid ? m.k * m.k : m.k;
  m.scale = (double)(m.k - 1) * (double)(m.k - 1);
  int newton = 0, quiet = 0;
  for (int a = 3; a < argc; ++a) {
    if (strcmp(argv[a], "--newton") == 0)
      newton = 1;
    else if (strcmp(argv[a], "--quiet") == 0)
      quiet = 1;
    else
      return Usage();
  }

  SUNContext context;
  if (SUNContext_Create(NULL, &context) != 0) return 1;
  N_Vector x = N_VNew_Serial(m.n, context);
  N_Vector ones = N_VNew_Serial(m.n, context);
  N_VConst(1.0, x);
  N_VConst(1.0, ones);
  const sunindextype nonzeros = m.n * (m.grid ? 5 : 3);
  SUNMatrix J = SUNSparseMatrix(m.n, m.n, nonzeros, CSR_MAT, context);
  SUNLinearSolver solver = SUNLinSol_KLU(x, J, context);
  void* kinsol = KINCreate(context);
  if (!x || !ones || !J || !solver || !kinsol) return 1;
  if (SUNLinSol_KLUSetOrdering(solver, 0) != 0) return 1; /* AMD */
  int ok = KINInit(kinsol, Residuals, x) == KIN_SUCCESS &&
           KINSetUserData(kinsol, &m) == KIN_SUCCESS &&
           KINSetLinearSolver(kinsol, solver, J) == KIN_SUCCESS &&
           KINSetJacFn(kinsol, Jacobian) == KIN_SUCCESS &&
           KINSetFuncNormTol(kinsol, 1e-6) == KIN_SUCCESS &&
           KINSetMaxSetupCalls(kinsol, newton ? 1 : 10) == KIN_SUCCESS;
  const int flag = ok ? KINSol(kinsol, x, KIN_NONE, ones, ones) : -1;
  long iterations = 0, jacobians = 0, residuals = 0;
  KINGetNumNonlinSolvIters(kinsol, &iterations);
  KINGetNumJacEvals(kinsol, &jacobians);
  KINGetNumFuncEvals(kinsol, &residuals);
  fprintf(stderr, "flag %d, iterations %ld, Jacobians %ld, residual evaluations %ld\n", flag,
          iterations, jacobians, residuals);
  if (flag < 0) return 1;

  if (!quiet) {
    const double* u = N_VGetArrayPointer(x);
    for (sunindextype p = 0; p < m.n; ++p) {
      if (m.grid)
        printf("u[%ld,%ld]\t%.15g\t\n", (long)(p / m.k + 1), (long)(p % m.k + 1), u[p]);
      else
        printf("y[%ld]\t%.15g\t\n", (long)(p + 1), u[p]);
    }
  }
  KINFree(&kinsol);
  SUNLinSolFree(solver);
  SUNMatDestroy(J);
  N_VDestroy(x);
  N_VDestroy(ones);
  SUNContext_Free(&context);
  return 0;
}
