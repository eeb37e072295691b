// The whole "kyv-solve" process on the large models, as a user running it
// meets it: start-up, reading the file, compile, solve and printing, in a
// process of its own each time, its output thrown away. Start-up, the
// first touch of the heap and the loader count here, and no in-process
// benchmark sees them.
//
// Time per iteration: the wall time of the process. Counters: cpu_ms, its
// CPU time (user and system, what "perf stat" calls task-clock) as mean and
// minimum; page_faults, its minor page faults; max_rss_mb, the largest
// peak resident set of its runs; goal_ms, where one is set,
// the figure its CPU time should stay under on the 8-core Debian 12
// reference machine. Measured (load about 8): chain of 10,000 cpu_ms 40.0
// (minimum 38.5), reverse-typed chain of 10,000 19.7 (18.3), grid 30 x 30
// 8.7, grid 70 x 70 53.5, grid 100 x 100 151 (134.5). After the one-pass
// compile of plain equations and the evaluator's one-table dispatch (load
// about 2): chain of 10,000 32.4 (29.6), reverse-typed chain about 17.
// After the 176-byte equation record with its side record, 8-byte direct
// steps, tagged name slots and the one-walk plain compile (load about 1.4):
// chain of 10,000 26.9 (25.1), reverse-typed chain 13.3 (12.2), grid 30 x 30
// 7.1, grid 70 x 70 46.9, grid 100 x 100 117.7 (106.8); maximum resident set
// of the chain 28.9 -> 20.3 MB.
//
// On equal terms with the reference: KLU ordering by AMD as kyv-solve does
// (its default is COLAMD) and its heap on huge pages as kyv-solve's is (the
// earlier figures below ran it on COLAMD and 4 KB pages, which flattered
// kyv-solve). RelWithDebInfo, both pinned to one core, five paired rounds,
// median of the rounds' mean CPU ms (smallest single run), load about 1:
//   grid 100 x 100  kyv-solve 154.1 (130.3), KINSOL+KLU 61.1 (48.5);
//                   paired 2.50 times (2.46 to 2.57)
//   chain 10,000    kyv-solve  52.0 (42.3),  KINSOL+KLU 30.3 (19.5);
//                   paired 1.72 times (1.54 to 1.94)
// Instructions (callgrind): grid 784 M against 238 M, chain 231 M against
// 66 M. KINSOL keeps its Jacobian for up to ten steps (grid: one Jacobian in
// nine iterations; chain: two in eleven); kyv-solve's Newton method forms
// and factors a fresh one at every step (grid: three). With a fresh Jacobian
// every step (--newton) KINSOL takes 453 M on the grid, where one KLU
// factorisation costs about 150 M against about 128 M of kyv-solve's own; so
// about 330 M of the grid's gap is the method, and the rest the blocking
// (92 M, its row-to-column matching 70 M), the compile of the 10,000 texts
// (85 M) and the difference Jacobian (71 M).
//
// Before and after the factorisation's column updates two doubles at a
// time and its L laid out without sorting, the matching's marks kept by
// starting row, one walk of each equation's code for the blocking and the
// first pass, the direct form's dispatch and guarded run in line, and the
// compile's names found once: instructions (callgrind) grid 784 -> 501 M,
// chain 231 -> 201 M. Seven paired rounds of 10 runs, each program pinned
// to one core, load 3 to 5, task-clock ms median (smallest), KINSOL+KLU on
// equal terms beside, with its default Jacobian reuse and with a fresh
// Jacobian at every step (--newton, the work kyv-solve does per step):
//   grid 100 x 100  138.4 (90.6) -> 110.0 (76.8), KINSOL 57.0 (44.3),
//                   KINSOL --newton 76.4 (61.4); paired 1.88 times
//                   KINSOL (1.73 to 2.12), 1.43 times --newton (1.16 to 1.65)
//   chain 10,000     54.5 (49.8) -> 50.8 (47.5), KINSOL 27.8 (23.6),
//                   KINSOL --newton 25.8 (22.7); paired 1.76 times
//                   KINSOL (1.51 to 2.15)
// Where the method sets the floor, grid (501 M): the three factorisations
// 251 M with the AMD order (20 M, once) -- each about 77 M with its
// substitutions, against 152 M for KLU's first factorisation and 124 M for
// each refactorisation (KINSOL takes one by default, three with --newton,
// whose whole run is 454 M against kyv-solve's 501); the compile of the 10,000
// texts 72 M; the first pass and the blocking 67 M; the difference Jacobian
// 59 M (150,000 evaluations of interpreted equations, where KINSOL calls an
// analytic Jacobian written in C); residuals and damping 24 M. Chain (201
// M, KINSOL 67 M): compile 60 M, factorisations 40 M (AMD 9 M), difference
// Jacobian 33 M, first pass and blocking 22 M, residuals and damping 22 M.
// Only the factorisation and the residuals have counterparts in KINSOL's run;
// the rest is what typed equations solved by this method cost.
//
// BM_KinsolKlu runs the same models through KINSOL with KLU (bench/
// kinsol_klu_compare.c) when those libraries were found. Paired runs, median
// of 15, load about 30 (every figure two to three times an idle one):
// before and after the double factors of large blocks and the incidence
// pool sized once, against KINSOL+KLU, CPU ms (max resident set MB):
//   grid 30 x 30    39.3 (10.0) -> 37.7 (9.9),  KINSOL 22.0 (3.2)
//   grid 50 x 50    58.3 (14.2) -> 49.3 (11.5), KINSOL 40.1 (5.1)
//   grid 70 x 70   105.1 (19.9) -> 69.1 (16.0), KINSOL 72.4 (8.2)
//   grid 100 x 100 235.3 (31.8) -> 126.0 (26.8), KINSOL 143.5 (15.0)
//   chain 10,000    63.9 (22.2) -> 68.2 (20.7), KINSOL 42.6 (5.1)
// A start-up alone ("x = 1") costs about 30 ms at that load.
//
// The Steam_IAPWS model of 10,000 property calls (steam_enthalpy_10000),
// before and after its calls and string constants moved from the side
// record into the equation record and the code and constants were cut to
// their final size; 15 paired runs, load about 9, CPU ms median (minimum),
// max resident set MB median (largest): 170 (140), 21.3 (22.0) -> 150 (140),
// 18.2 (18.9); peak heap 13.1 -> 9.8 MB. Its goal of 15 MB is not reached:
// "x = 1" alone holds 6.3 MB, the heap grows in 2 MB huge pages, and what
// is left is mostly the variable records (224 bytes each, 2.2 MB) and the
// equation records (192 bytes, 2.0 MB) that the solver reads.
//
// Before and after the 32-byte incidence entries, the factorisation's work
// arrays held once, one walk of the equations for the incidence, the heap's
// huge pages from its first boundary, the library folders listed once and
// the Helmholtz plans made at first use. Five paired rounds, load 7 to 10,
// median CPU ms (max resident set MB, page faults), KINSOL+KLU beside:
//   chain 10,000    80.4 (22.1, 560) -> 68.2 (20.1, 226), KINSOL 62.7 (5.5)
//   grid 30 x 30    50.5 (10.1, 588) -> 38.2 (8.1, 221),  KINSOL 25.8 (3.6)
//   grid 100 x 100 185.0 (27.9, 576) -> 148.8 (26.1, 230), KINSOL 162.5 (15.0)
// Paired with the KINSOL run of its round: chain 1.35 -> 1.21 times
// KINSOL's CPU, grid 100 x 100 1.06 -> 0.93 (at load 2 to 3 the chain reads
// 1.3 to 1.6 times, the grid about 1.0). Kernel page clearing went from 15
// to 4 % of the chain's profile. Of the grid's 26 MB, 6.3 are the loaded
// program, 9.3 the heap before blocking (the compiled model, its text and
// the start-up tables), 3.7 the incidence, the direct rows and Newton's
// vectors, 4.7 the factors (195,000 entries each of L and U), 0.9 their
// work arrays, the rest the last huge page's unused part.
//
// Before and after the message catalogue converted at first ask, the
// Helmholtz term tables made at first use, the value text without the
// logarithm and library calls, the difference Jacobian taking each row's
// direct form once and the direct forms polling the break key at every
// 256th evaluation. "perf stat" task-clock on one pinned core, 15 paired
// rounds of 10 runs each, load 2 to 3, median CPU ms (page faults),
// KINSOL+KLU beside; instructions from callgrind:
//   chain 10,000   33.6 (207) -> 32.7 (206), KINSOL 24.1 (1240);
//                  paired per round 1.395 -> 1.359 times KINSOL's CPU;
//                  233.4 -> 231.8 million instructions (the printing's
//                  logarithm, a slow x87 instruction, counts as one)
//   "x = 1"        6.2 -> 5.9 (within the noise at this load; 199 -> 196
//                  page faults in a quiet run), 3.94 -> 3.37 million
//                  instructions; KINSOL's chain of 10 3.1
// The value text alone: 170 -> 88 ns a value (10,000 values printed). The
// target of 1.2 times KINSOL is not reached: a process that loads the C++
// runtime starts in about 3.6 ms against 1.6 for a C one (the runtime's
// relocations), the compile of the 10,000 equation texts is a third of the
// chain's instructions (KINSOL has its equations compiled in C), and the
// heap of 20 MB against KINSOL's 5 is cleared page by page by the kernel.
//
// The Steam_IAPWS model and the grid of 100 x 100, before and after each
// blocking step's work arrays given back as the step ends, variable records
// from a pool, an equation's one string constant kept in its list's own
// room, a whole file read without doubling its buffer, and the laid-out
// factors' last array made in the room of their pattern and tree. Seven
// paired rounds of 10 runs, load about 1, median CPU ms (max resident set
// MB as /usr/bin/time prints it in KB, / 1000), KINSOL+KLU beside:
//   steam_enthalpy_10000  123.6 (18.35) -> 123.1 (16.26)
//   grid 100 x 100         91.2 (26.56) -> 88.8 (24.33), KINSOL 95.9 (15.19)
// Paired with its round's KINSOL run the grid reads 0.96 -> 0.98 times its
// CPU; callgrind counts 785.8 -> 787.0 M instructions on the grid (the
// pattern and tree are made twice) and 537.8 -> 533.8 M on the steam
// model. The heap grows in 2 MB huge pages, so a resident set falls only
// when the heap's peak drops below a 2 MB boundary: measured from the
// heap's first boundary, the steam model's peak went from 10.35 to 9.75 MB
// (five huge pages instead of six), the grid's from 18.15 to 17.86 (nine
// instead of ten). Their goals, 15 and 20 MB, need those peaks under 8 and
// 14 MB: what is left at the peaks is live, and dense (under 0.1 MB of
// freed room). Steam: variable records 2.2 MB, equation records 1.9, code
// and constants 1.9, equation texts 0.8 and the Equations text 0.7,
// property calls 0.6, the blocking's lists 0.5 and the first pass's work
// 0.6. Grid: the factors 4.6 MB, variable records 2.2, code and constants
// 2.2, equation records 1.9, the incidence 1.7, the direct rows 1.4, the
// texts 2.0 and Newton's and the factorisation's vectors 1.8. "x = 1"
// holds 7.7 MB, 2 MB of it the first huge page. The huge pages stay: a
// 4 KB page's first touch costs 15 to 30 us on this machine (16 MB touched
// page by page 60 to 120 ms, in huge pages 1.3 to 3 ms), and without them
// the grid's CPU time doubled (117 -> 235 ms, 4,800 page faults).
//
// Before and after the heap's first huge page taken without a collapse
// (the collapse sent a TLB shootdown to every processor the process had
// run on: about a millisecond unpinned, little when pinned to one core),
// the emptied block below the heap's first boundary kept out of use (small
// blocks then start in the huge pages: about 10 page faults fewer) and the
// property and help folders listed once for all their patterns (a listing
// costs about a tenth of a millisecond on this machine). Unpinned "perf
// stat" task-clock, paired rounds (15 of 10 runs; grid 21 of 3, steam 9 of
// 5), load about 1, median (minimum) CPU ms, KINSOL+KLU beside:
//   "x = 1"                8.82 (7.98) -> 6.89 (5.92), KINSOL's chain of 10 4.94 (3.46)
//   chain 10,000           45.40 (33.94) -> 40.14 (28.57), KINSOL 22.43 (21.34)
//   grid 100 x 100         128.8 (93.5) -> 100.8 (81.8), KINSOL 120.1 (88.3)
//   steam_enthalpy_10000   136.2 (129.3) -> 132.7 (125.2)
// Page faults: "x = 1" 227 -> 217, chain 235 -> 224, grid 239 -> 226. The
// resident sets are unchanged within the 150 KB by which they vary from
// run to run. Medians and minimums lie far apart on this virtual machine:
// a fresh page's first touch costs from a few to tens of microseconds from
// run to run, and other series read the chain at 1.35 to 1.47 times
// KINSOL's CPU and the grid at 0.95 to 1.04. Of the chain's difference,
// about 3 ms is start-up (a C program with SUNDIALS starts in about 4 ms,
// a C++ one that prints its name in 4.2, kyv-solve in 6 to 7); the rest is
// the compile of the 10,000 texts (a third of the 221 M instructions) and
// the 130,000 evaluations of the difference Jacobians and residual passes.
//
// Before and after the work of each Newton step that the method does not
// need was cut: the ordered factorisation reads each row once a step for
// its scale, its entries and its rounding; the pivot test finds its
// columns' difference steps in one array filled once a step, in the room
// of the refinement's residual; the factors' arrays laid out from the
// structure are not set to 0 before they are written; the runs of chained
// steps are found once per structure, not at every step; the back
// substitution reads U's columns' values by column; a complete
// factorisation publishes its permutations without clearing them; the
// matching passes over a column whose rows are all matched; and the
// blocks' direct forms are kept for the runs of a table, Min/Max,
// uncertainty or an integration that keep the incidence lists (a plain
// solve builds them once, as before). Instructions by callgrind, million,
// whole process printing its values, on a copy of kyv-solve and its
// program folder (JANAF.DLP too) with the debug sections stripped
// (objcopy --strip-debug: valgrind 3.19 cannot read the split DWARF):
//   valgrind --tool=callgrind ./kyv-solve grid100.txt (chain.txt)
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 valgrind --tool=callgrind
//       kinsol_klu_compare grid 100 --newton (chain 10000 --newton)
//                                        grid 100 x 100   chain 10,000
//   kyv-solve, whole                     505.1 -> 489.2   202.8 -> 201.0
//   compile of the texts                  82.5              66.7
//   first pass and blocking               67.3 -> 65.4      22.1
//     of which the matching               41.6 -> 39.7       2.6
//   factorisation and substitution,
//     3 steps                            251.9 -> 237.8     40.1 -> 38.2
//     of which Prepare (the AMD order,
//     once: 19.6 and 8.7)                 26.7 -> 24.7      14.3 -> 12.9
//   difference Jacobian                   58.9              33.4
//   direct forms, once a solve             8.9               7.4
//   KINSOL+KLU --newton, whole           489.9              73.5
// The grid reads 0.999 times KINSOL --newton's instructions (1.031
// before), the chain 2.73 (2.76); "x = 1" 3.5 million against 0.9 for
// KINSOL's chain of 10, unchanged (half of it the dynamic loader binding
// the C++ runtime, which stays shared: see tools/CMakeLists.txt).
// The results are those of before, byte for byte: scripts/replay-kyv-solve
// ran the 689 recorded kyv-solve calls of the e2e tests and the large
// models of the solver benchmarks (grids of 5 to 100, chains of 10 to
// 10,000, the reverse chain, the steam model) with both builds, 0 differ.
// Maximum resident set unchanged (grid 24.3 to 24.6 MB, chain 20.0 to
// 20.5 from run to run, before as after). The chain's gap is not in the
// factorisation: its compile alone (66.7 M) is nine tenths of KINSOL's
// whole run, its difference Jacobian and residuals interpret 160,000
// evaluations in extended precision where KINSOL calls an analytic
// Jacobian in C, and its AMD order (8.7 M) and symbolic layout (about
// 8 M) are made once. CPU ms (perf stat task-clock), both
// pinned to one core, paired rounds (chain 7 of 5 runs, grid 7 of 3), on
// no quiet core (load 17 to 27: every figure well above an idle one),
// median (minimum), KINSOL --newton beside:
//   chain 10,000    107.2 (70.6) -> 105.2 (77.7), KINSOL 86.4 (57.3);
//                   paired 1.21 -> 1.26 times KINSOL
//   grid 100 x 100  261.8 (182.7) -> 234.8 (164.7), KINSOL 204.8 (133.9);
//                   paired 1.26 -> 1.10 times KINSOL
// At this load the chain's CPU times are within their noise; the
// instructions carry the comparison.
//
// Before and after a chain's block takes the order AMD gives a path
// without running AMD (AMD takes the end with the larger number and walks
// to the other, where the last two come far end first; tests/solver/
// minimum_degree_order_test.cpp holds it to AMD's own order on chains of
// every numbering) and lays out its factors from the path's known pattern
// instead of two walks of the block; the block's order made out of line,
// out of the registers of Prepare's loops; the pivot's contradiction test
// and the row's rounding taken in line; a refactorisation's multipliers
// written straight into L (copied from a work array, each run of steps
// took a block move, on the grid 14 M); the Newton move clamping the
// variable it holds without a call, and a row's residual taken in line;
// and kyv-solve's test of a line for plain ASCII made eight bytes at a
// time. Instructions by callgrind,
// million, whole process, as above (KINSOL measured again: unchanged):
//                                        grid 100 x 100   chain 10,000
//   kyv-solve, whole                     489.0 -> 474.0   200.8 -> 187.4
//   compile of the texts                  82.6              66.8
//   first pass and blocking               65.4              22.1
//     of which the matching               39.7               2.6
//   factorisation and substitution,
//     3 steps                            237.8 -> 223.8    38.2 -> 25.7
//     of which Prepare (the AMD order,
//     once: 19.6, and 8.7 -> none)        24.7 -> 24.8      12.9 -> 5.4
//   difference Jacobian                   59.0 -> 58.9      33.4
//   direct forms, once a solve             8.9               7.4
//   residuals, damping and moves          17.1 -> 16.4      15.8 -> 15.2
//   printing of the values                 7.2 -> 6.7        7.1 -> 6.7
//   KINSOL+KLU --newton, whole           489.9              73.5
// The grid reads 0.968 times KINSOL --newton's instructions (0.998
// before), the chain 2.55 (2.73); "x = 1" 3.29 million, unchanged. The
// results are those of before, byte for byte: scripts/replay-kyv-solve ran
// the 689 recorded calls of the e2e tests and the 11 large models with both
// builds, 0 of 700 differ. The chain's target of 1.5 times (110 M) is not
// reached: its compile alone (66.8 M) is 0.91 of KINSOL's whole run, and
// the 130,000 evaluations of its difference Jacobians and residual passes
// (32.5 M in the direct forms' steps, about 250 instructions each, 12
// steps of extended arithmetic and the evaluator's bookkeeping around
// them) have no counterpart in KINSOL's analytic Jacobian; what is left of
// the factorisation (25.7 M for three steps, a third of it the extended
// refinement and the rows' rounding) is under KINSOL's linear work. A
// threaded dispatch of the direct forms' steps (a jump from each step to
// the next through a table of addresses) was tried and dropped: g++ keeps
// no x87 value in a register across computed jumps, and every step then
// loaded and stored its top of stack (32.5 -> 32.8 M). CPU ms (perf stat
// task-clock), pinned to one core, paired rounds (chain 15 of 10 runs,
// grid 11 of 5), median of the rounds' means (smallest run), KINSOL
// --newton beside; at load 4 to 5 (no quiet core), before the Newton
// move's and the residual's changes (0.4 % of the instructions):
//   chain 10,000    58.1 (41.9) -> 53.3 (35.1), KINSOL 39.9 (25.5);
//                   paired 1.52 -> 1.37 times KINSOL (1.03 to 1.95)
//   grid 100 x 100  168.5 (102.6) -> 160.1 (102.4), KINSOL 108.4 (76.7);
//                   paired 1.43 -> 1.37 times KINSOL (1.03 to 1.85)
// and after the move's, at load 10 to 15:
//   chain 10,000    105.3 (70.3) -> 97.7 (58.2), KINSOL 98.6 (61.1);
//                   paired 1.10 -> 0.99 times KINSOL (0.71 to 1.49)
//   grid 100 x 100  211.5 (142.9) -> 190.2 (136.3), KINSOL 205.0 (148.2);
//                   paired 1.00 -> 1.00 times KINSOL (0.73 to 1.17)
// The rounds spread over a factor of two at these loads, and the heavier
// one presses the ratios towards 1: the instructions carry the comparison.
//
// Before and after the compile's per-statement work was cut: a
// statement's blanks stripped sixteen characters at a time, a blank beside
// a delimiter dropped without leaving that walk; the room of a statement
// handed on to the next line read instead of given back and taken again;
// the five statement handlers turning a statement away on its first
// character before the rest of each makes its frame; the leading and
// trailing blanks, the control characters and the comment marks of a
// statement found in line and in three comparisons a block; the plain
// walk's loops ending on the text's closing NUL; and the model file looked
// at eight bytes a step for a byte that asks for its conversion.
// Instructions by callgrind, million, the same stripped copies as above,
// the program folder and the models' folder holding nothing else (a
// listed folder counts: every file more in the program folder costs
// "x = 1" about 40,000):
//                                        grid 100 x 100   chain 10,000
//   kyv-solve, whole                     488.9 -> 480.6   200.7 -> 193.9
//   reading the model file                                   5.2 -> 4.1
//   compile of the texts                  82.6 -> 76.0     66.8 -> 61.3
//   of the chain's compile: the lines read and the statement
//     reader with its handlers                              10.2 -> 7.6
//   the blanks stripped                                      7.7 -> 5.7
//   the plain walk, the variables made and their names
//     looked up (code and constants allocated)              37.0 -> 36.1
//   the equation records and their texts                     4.1 -> 4.1
//   kyv-solve --check chain.txt                              75.0 -> 68.1
//   "x = 1"                                3.09 -> 3.09
// The grid reads 0.981 times KINSOL --newton's instructions (489.9), the
// chain 2.64 (73.5). The chain's compile is 6,100 instructions an
// equation, not the half of 6,700 asked for: what is left is spread over
// the walk that turns the text into code (about 2,200 an equation, some
// 40 a character), the new variable each equation brings (850: its
// record, its names, its hash slot and its array's units), three heap
// blocks a record (its text, code and constants: 560), the statement
// reader and its handlers (about 760) and the blank strip (570); no one
// step holds more than a tenth of it. Kept byte for byte: the 689
// recorded kyv-solve calls of the e2e tests and the large models (grids
// of 5 to 100, chains of 10 to 10,000, the reverse chain, the steam
// model) replayed with both builds, 0 differ.
//
// Both of the two changes above together (the chain's path order and the
// per-step work, the compile's per-statement work), callgrind as above,
// million, whole process: grid 100 x 100 465.3 (0.950 times KINSOL
// --newton's 489.9), chain 10,000 180.2 (2.45 times its 73.5; of it the
// compile about 61, the difference Jacobians 33.4, the blocking 17.8, the
// direct forms 7.4 and Prepare 5.4), "x = 1" 3.08.
//
// Before and after five cuts made side by side: the compile's blank strip
// taken into the plain walk, the statement compiled where the reader holds
// it and an ASCII model file's bytes taken as its text without a copy; the
// difference Jacobian's and the residual sweeps' direct-form runs made in
// bunches with nothing around each run's steps (a run that would poll the
// break key, warn or fail is taken alone as before), squares and cubes as
// one or two products; the incidence walk passing over operators and names
// met again in their row, the blocking's renumbering, relinking and
// dropping of earlier blocks' entries in one pass, guesses without links
// inside their limits taken without the full check; a path's factors laid
// out from the path, the refinement's residuals kept in place, a kept pivot
// of an eighth of its row's largest entry passed without the extended
// product, a row's scale settled in doubles well inside their range; the
// units file read at the first use of a unit when every line reads without
// a message, the table of names made zeroed in one step, and the value
// lines made in place and written 64 KB at a time. Callgrind as above,
// million, whole process (KINSOL+KLU --newton: grid 489.9, chain 73.5):
//                                        grid 100 x 100   chain 10,000
//   kyv-solve, whole                     465.3 -> 431.7   180.2 -> 153.9
//   compile of the texts                  76.0 -> 72.5     61.3 -> 58.2
//   first pass and blocking               65.4 -> 56.6     22.1 -> 15.9
//     of which the matching               39.7 -> 39.3      2.6 -> 2.3
//   factorisation and substitution,
//     3 steps                            223.8 -> 219.3    25.7 -> 20.1
//   difference Jacobian                   58.9 -> 49.7     33.4 -> 29.1
//   residual sweeps (4)                   13.5 -> 11.5     12.2 -> 10.1
//   direct forms, once a solve             8.9 -> 8.0       7.4 -> 6.7
//   printing the values                    6.7 -> 4.2       6.7 -> 4.3
//   "x = 1"                                3.08 -> 2.49 (its own part 1.20
//                                          -> 0.60; the loader's 1.8 stays)
// The grid reads 0.881 times KINSOL --newton's instructions, the chain
// 2.09 (1.5 was the aim). What the chain keeps above the reference is work
// KINSOL's run has no counterpart for: the compile of 10,000 typed texts
// (about 5,800 instructions an equation: the walk that turns a text into
// code about 1,840, the new variable each brings 840, three heap blocks a
// record 560, the statement reader's layers 1,300), the first pass and
// blocking, and 130,000 interpreted evaluations in extended precision
// (about 190 instructions a run, most of it the dispatch between steps)
// where KINSOL calls a Jacobian compiled in C. The results are those of
// before, byte for byte: scripts/replay-kyv-solve over the 689 recorded
// kyv-solve calls and the 11 large models, 700 runs, 0 differ.
// CPU ms (perf stat task-clock), each program pinned to one core, seven
// paired rounds of 10 runs, load about 2, median of the rounds' means
// (smallest), KINSOL+KLU --newton beside:
//   chain 10,000     51.4 (43.6) -> 45.4 (43.6), KINSOL 30.9 (29.8);
//                    paired 1.55 -> 1.41 times KINSOL (1.28 to 1.79)
//   grid 100 x 100  124.3 (121.4) -> 121.7 (108.2), KINSOL 87.5 (80.8);
//                    paired 1.43 -> 1.37 times KINSOL (1.25 to 1.54)
// Not the 1.2 aimed at: the grid's instructions are below KINSOL's, its
// time is not (extended-precision arithmetic and loads through the records
// of the variables in the evaluations and the pivot tests).
//
// Before and after seven cuts made side by side: the plain walk reading
// each operand in one loop over a table of name characters and their upper
// case, with operator codes on its stack; a line that is one plain
// statement read where it stands (one scan finds its end and anything that
// asks for the general reader); a new variable's record not zeroed before
// its fields are set, names hashed eight bytes at a time and the elements
// of one array finding their entry without a look-up; the direct-form runs
// holding the top two values of their stack in registers (an 80-bit value
// stored and read back at once is not forwarded) and a residual sweep
// taking each row's scale from its run; each column's variable found once
// a block for the difference Jacobian, its step tested in one comparison
// where it stays inside its own limits; the pivot test looking up a
// column's difference step only for a pivot the smallest step could leave
// within rounding, a path's rows of one entry without the set-up of the
// unrolled loops; the matching's marks by stamp and its search in a
// routine of its own (the same visits in the same order), the incidence
// entries written by place. Callgrind as above, million, whole process
// (KINSOL+KLU --newton: grid 489.9, chain 73.5):
//                                        grid 100 x 100   chain 10,000
//   kyv-solve, whole                     431.7 -> 401.6   153.9 -> 134.4
//   compile of the texts                  72.5 -> 58.1     58.2 -> 45.8
//   first pass and blocking               56.6 -> 45.1     15.9 -> 13.9
//     of which the matching (its set-up
//     now inside the blocking's own
//     routine: estimated)                 39.3 -> 29.0      2.3 -> 1.3
//   factorisation and substitution,
//     3 steps                            219.3 -> 217.6    20.1 -> 16.8
//   difference Jacobian                   49.7 -> 47.8     29.1 -> 28.0
//   residual sweeps (4)                   11.5 -> 11.6     10.1 -> 9.9
//   direct forms, once a solve             8.0 -> 7.8       6.7 -> 6.7
//   printing the values                    4.2 -> 4.2       4.3 -> 4.3
//   "x = 1"                                2.49 -> 2.49
// The grid reads 0.820 times KINSOL --newton's instructions, the chain
// 1.83 (1.5 was the aim): of the chain's 134.4, the compile is 4,600
// instructions an equation (the walk 1,150, the new variable 640, the
// record's three heap blocks, the statement layers), the difference
// Jacobian's 90,000 runs about 310 instructions each with the work around
// them and the residual sweeps' 40,000 about 250. The results are those of
// before, byte for byte: scripts/replay-kyv-solve over the 689 recorded
// kyv-solve calls and the 11 large models, 700 runs, 0 differ (also with
// the sanitizer build). CPU ms (perf stat task-clock), each program pinned
// to one core, nine paired rounds of 10 runs, load about 0.6 (the quietest
// of these measurements: the figures above ran at about 2), median of the
// rounds' means (smallest), KINSOL+KLU --newton beside:
//   chain 10,000     33.7 (31.9) -> 30.7 (27.0), KINSOL 23.6 (22.1);
//                    paired 1.43 -> 1.23 times KINSOL (1.03 to 1.41)
//   grid 100 x 100   89.3 (86.0) -> 75.5 (70.2), KINSOL 64.5 (62.2);
//                    paired 1.35 -> 1.15 times KINSOL (1.10 to 1.22)
// The grid is within the 1.2 aimed at, the chain just above it. Of the
// chain's time (perf record -e cpu-clock) the evaluations' runs and what is
// around them take about a quarter, the kernel zeroing the heap's huge
// pages about 3 % and the loader binding the shared C++ runtime about 4 %.
//
// Before and after eight cuts made side by side: the difference Jacobian
// of a block whose rows are all in direct form swept a column at a time
// (each column's value moved once for the rows that name it, from a plan
// of its runs made at the block's first step; the same runs on the same
// values, so the same bits); a block's direct forms written in one pass
// into room made once, its residual sweep taking in one pass each
// residual, the row's step and the largest relative residual; the
// factorisation's path rows of one step taken directly, a path's factors
// laid out from its order, the refinement's correction added as the second
// substitution writes it out; the blocking's walk of the code passing over
// operators four words at a time and its work arrays grown unset; the plain
// walk's tables in one block and whole numbers read without the general
// conversion; the statement handlers asked only of a statement that can
// open a block and the keyboard polled every 64th statement, the model file
// read into a buffer not cleared first; a new record's slot taken in line;
// the value text's digits made with integers where the result is provably
// printf's. Callgrind as above, million, whole process (KINSOL+KLU
// --newton: grid 489.9, chain 73.5):
//                                        grid 100 x 100   chain 10,000
//   kyv-solve, whole                     401.8 -> 381.0   134.6 -> 116.0
//   compile of the texts                  58.3 -> 55.0     45.9 -> 42.8
//   first pass and blocking               45.1 -> 44.3     13.9 -> 13.1
//   factorisation and substitution,
//     3 steps                            217.6 -> 217.1    16.8 -> 15.4
//   difference Jacobian                   47.8 -> 38.4     28.0 -> 21.1
//   residual sweeps (4)                   11.6 -> 10.6      9.9 -> 8.9
//   direct forms, once a solve             7.8 -> 5.5       6.7 -> 4.6
//   printing the values                    4.2 -> 2.5       4.3 -> 2.5
//   "x = 1"                                2.49 -> 2.47
// (The compile here is the compile routine less the solve it calls; the
// table before took it otherwise, 45.8 for the same chain.) The grid reads
// 0.778 times KINSOL --newton's instructions, the chain 1.58 (1.5 is the
// aim): of the chain's 116.0, the compile is 4,300 instructions an
// equation (the walk 1,065, three heap blocks at about 180 each, the new
// variable 620, the statement layers about 900), the Jacobian's 90,000 runs
// about 170 each (most of it the dispatch between steps) with 50 around
// each, the residual sweeps' 40,000 runs about 220. The results are those
// of before, byte for byte: scripts/replay-kyv-solve, 700 runs, 0 differ.
// CPU ms (perf stat task-clock), each program pinned to one core, paired
// rounds of 10 runs, load about 1.3, median of the rounds' means
// (smallest), KINSOL+KLU --newton beside; two sets, 9 and 15 rounds:
//   chain 10,000     26.3 (23.5) -> 22.8 (20.5), KINSOL 21.7 (18.2);
//                    paired 1.25 -> 1.10 times KINSOL (0.92 to 1.31)
//                    36.4 (24.7) -> 32.6 (22.0), KINSOL 26.3 (19.8);
//                    paired 1.26 -> 1.15 times KINSOL (1.02 to 1.26)
//   grid 100 x 100   63.0 (55.3) -> 60.2 (52.4), KINSOL 59.3 (54.2);
//                    paired 1.16 -> 1.06 times KINSOL (0.85 to 1.36)
//                    94.2 (60.3) -> 91.4 (60.8), KINSOL 72.2 (51.7);
//                    paired 1.18 -> 1.12 times KINSOL (1.00 to 1.99)
// Both within the 1.2 aimed at in CPU; the chain's instructions not yet.
//
// Before and after five more cuts made side by side: the compile reading
// the text where the document holds it instead of a copy, asking whether a
// statement can open a block once, the display order's keys made in place
// and the high-byte scan 64 bytes a step; a new variable's record built
// with its spelling and key, a plain equation's code and numbers assigned
// once, the table of recent names four times larger (the grid's row of 100
// equations before); the second guess check left out where the first pass
// tried nothing and no variable takes a guess or limit from another, three
// Newton and blocking arrays grown unset; the column sweep told once that
// every row ends in its "=", its plan made in one walk, its finite test four
// values at a time; the refactorisation, the full factorisation and the
// substitution each out of line, a path's rows reading their rounding from
// the block's equations. Callgrind as above, million, whole process
// (KINSOL+KLU --newton: grid 489.9, chain 73.5):
//                                        grid 100 x 100   chain 10,000
//   kyv-solve, whole                     381.0 -> 371.0   116.0 -> 109.5
//   compile of the texts                  55.0 -> 50.5     42.8 -> 40.4
//   first pass and blocking               44.3 -> 43.9     13.1 -> 12.7
//   factorisation and substitution,
//     3 steps                            217.1 -> 215.6    15.4 -> 14.6
//   difference Jacobian                   38.4 -> 35.6     21.1 -> 19.1
//   residual sweeps (4)                   10.6 -> 10.6      8.9 -> 8.9
//   direct forms, once a solve             5.5 -> 5.5       4.6 -> 4.6
//   printing the values                    2.5 -> 2.5       2.5 -> 2.5
//   "x = 1"                                2.47 -> 2.47
// The grid reads 0.757 times KINSOL --newton's instructions, the chain
// 1.489 (aim: 1.5). The results are those of before, byte for byte:
// scripts/replay-kyv-solve, 700 runs, 0 differ (and under the sanitizers).
// CPU ms as above, on a host whose times for one program ranged over two
// to one from round to round (no core was quiet: the first rounds of a
// set ran near the times of the paragraph before, the later ones at up to
// twice them), four sets of 15, 15, 9 and 9 rounds, medians of the paired
// ratios:
//   chain 10,000     after/before 1.01, 1.00, 1.00, 0.99;
//                    after/KINSOL 1.47, 1.32, 1.35, 1.18
//                    (before/KINSOL 1.44, 1.36, 1.34, 1.21)
//   grid 100 x 100   after/before 0.99, 1.00, 0.98, 1.01;
//                    after/KINSOL 1.18, 1.14, 1.17, 1.21
//                    (before/KINSOL 1.19, 1.15, 1.13, 1.21)
// On such a host the CPU ratios say no more than that the two builds are
// level; the quiet-core figures are those of the paragraph before.
//
// The models are those of the solver benchmarks (tests/support/
// scaled_models.h): the scaled non-linear chain, the chain typed from its
// last equation to its first (solved by the first pass alone), and the
// scaled 5-point grid.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/process_run.h"
#include "tests/support/scaled_models.h"

namespace {

namespace fs = std::filesystem;
using namespace kyv::bench;

// A folder of its own for the model files, removed when the run ends.
class TModelFolder {
 public:
  TModelFolder() {
    std::string pattern = (fs::temp_directory_path() / "kyv_bench_XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TModelFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // The model written under this name once; empty when it cannot be written.
  std::string Model(const std::string& name, const std::string& (*text)()) {
    if (path_.empty()) return {};
    const fs::path file = path_ / name;
    if (!fs::exists(file)) {
      std::ofstream out(file, std::ios::binary);
      out << text();
      if (!out) return {};
    }
    return file.string();
  }

 private:
  fs::path path_;
};

TModelFolder& Folder() {
  static TModelFolder folder;
  return folder;
}

// The kyv-solve to measure: the one built beside this benchmark, or the one
// KYV_SOLVE_PROGRAM names (an earlier build, for figures side by side).
const char* KyvSolveProgram() {
  const char* other = std::getenv("KYV_SOLVE_PROGRAM");
  return other && *other ? other : KYV_SOLVE;
}

void BM_KyvSolve(benchmark::State& state, const char* name, const std::string& (*text)(),
                 double goalMs) {
  const std::string model = Folder().Model(name, text);
  if (model.empty()) {
    state.SkipWithError("the model file could not be written");
    return;
  }
  MeasureRuns(state, [&] { return RunProcess(KyvSolveProgram(), {model}); }, goalMs,
              "the model was not solved");
}

const std::string& Chain10000() {
  static const std::string text = kyv::testing::ScaledChain(10000);
  return text;
}
const std::string& ReverseChain10000() {
  static const std::string text = kyv::testing::ReverseChain(10000);
  return text;
}
// What bench/steam_enthalpy_model.sh writes: one property call per
// equation, its inputs known numbers.
const std::string& SteamEnthalpy10000() {
  static const std::string text = [] {
    std::string t;
    for (int i = 1; i <= 10000; ++i) {
      const std::string n = std::to_string(i);
      t += "h[" + n + "] = Enthalpy(Steam_IAPWS, T=300+" + n + "/100, P=100+" + n + "/1000)\n";
    }
    return t;
  }();
  return text;
}
const std::string& Grid30() {
  static const std::string text = kyv::testing::ScaledGrid(30);
  return text;
}
const std::string& Grid50() {
  static const std::string text = kyv::testing::ScaledGrid(50);
  return text;
}
const std::string& Grid70() {
  static const std::string text = kyv::testing::ScaledGrid(70);
  return text;
}
const std::string& Grid100() {
  static const std::string text = kyv::testing::ScaledGrid(100);
  return text;
}

BENCHMARK_CAPTURE(BM_KyvSolve, chain_10000, "chain.txt", &Chain10000, 30.0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_KyvSolve, reverse_chain_10000, "reverse.txt", &ReverseChain10000, 25.0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
// Goal: 20 us an equation, and under 15 MB resident.
BENCHMARK_CAPTURE(BM_KyvSolve, steam_enthalpy_10000, "steam.txt", &SteamEnthalpy10000, 200.0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_KyvSolve, grid_30, "grid30.txt", &Grid30, 0.0)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KyvSolve, grid_50, "grid50.txt", &Grid50, 0.0)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KyvSolve, grid_70, "grid70.txt", &Grid70, 80.0)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KyvSolve, grid_100, "grid100.txt", &Grid100, 200.0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef KYV_KINSOL_COMPARE
// The same models solved by KINSOL with KLU (bench/kinsol_klu_compare.c),
// whole process as above, as the reference of the figures of kyv-solve. Its
// heap goes on huge pages as kyv-solve's does (the driver orders by AMD as
// kyv-solve does), so the two are compared on equal terms.
void BM_KinsolKlu(benchmark::State& state, const char* kind, const char* size) {
  MeasureRuns(state, [&] {
    return RunProcess(KYV_KINSOL_COMPARE, {kind, size}, {"GLIBC_TUNABLES=glibc.malloc.hugetlb=1"});
  }, 0, "the model was not solved");
}

// The same with a fresh Jacobian and factorisation at every iteration, as
// kyv-solve's Newton method takes them: the reference for the work both do
// per step, apart from KINSOL's Jacobian reuse.
void BM_KinsolKluNewton(benchmark::State& state, const char* kind, const char* size) {
  MeasureRuns(state, [&] {
    return RunProcess(KYV_KINSOL_COMPARE, {kind, size, "--newton"},
                      {"GLIBC_TUNABLES=glibc.malloc.hugetlb=1"});
  }, 0, "the model was not solved");
}
BENCHMARK_CAPTURE(BM_KinsolKluNewton, chain_10000, "chain", "10000")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_KinsolKluNewton, grid_100, "grid", "100")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_CAPTURE(BM_KinsolKlu, chain_10000, "chain", "10000")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_KinsolKlu, grid_30, "grid", "30")
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KinsolKlu, grid_50, "grid", "50")
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KinsolKlu, grid_70, "grid", "70")
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KinsolKlu, grid_100, "grid", "100")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

}  // namespace
