#!/usr/bin/env python3
"""Seeded sweep of the inverse property calls of the water families through
kyv-solve: random states in range, each inverse pair typed as 12-digit numbers
(one call a run, so no call is answered from the state another left), the
result compared with the state it came from.

  bench/water_inverse_sweep.py KYV_SOLVE [--fluid Steam_NBS] [--states 200] [--seed 1]
"""

import argparse
import math
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

UNITS = "$UNITS SI K kPa MASS"
# Inverse pairs and what each is asked for.
PAIRS = [("P", "h", "T"), ("P", "s", "T"), ("h", "s", "T"), ("T", "s", "P"), ("T", "h", "P"),
         ("P", "v", "T"), ("T", "v", "P"), ("h", "v", "T")]
FUNCTION = {"T": "Temperature", "P": "Pressure", "h": "Enthalpy", "s": "Entropy", "v": "Volume",
            "x": "Quality"}
# Sampled ranges: T in K, P in kPa (log-uniform), and the share of wet states.
RANGES = {"Steam_NBS": (273.16, 1273.15, 1.0, 100000.0, 0.2),
          "Steam": (273.16, 1273.15, 1.0, 100000.0, 0.2),
          "Water": (273.16, 1073.15, 1.0, 50000.0, 0.2)}


def solve(kyv, text, timeout=120):
    with tempfile.TemporaryDirectory(prefix="kyv-sweep-") as d:
        path = os.path.join(d, "m.txt")
        with open(path, "w") as f:
            f.write(UNITS + "\n" + text)
        r = subprocess.run([kyv, path], capture_output=True, text=True, timeout=timeout)
    values = {}
    for line in r.stdout.splitlines():
        parts = line.split("\t")
        if len(parts) >= 2:
            try:
                values[parts[0]] = float(parts[1])
            except ValueError:
                pass
    err = next((l for l in r.stdout.splitlines() if l.startswith("error")), None)
    return values, err


def state(kyv, fluid, rng):
    t_lo, t_hi, p_lo, p_hi, wet = RANGES[fluid]
    if rng.random() < wet:
        t = rng.uniform(t_lo, 640.0)
        x = rng.uniform(0.0, 1.0)
        given = "T=%.12g, x=%.12g" % (t, x)
    else:
        t = rng.uniform(t_lo, t_hi)
        p = math.exp(rng.uniform(math.log(p_lo), math.log(p_hi)))
        given = "T=%.12g, P=%.12g" % (t, p)
    text = "".join("%s_ = %s(%s, %s)\n" % (k, FUNCTION[k], fluid, given) for k in "Phsvx" if k + "=" not in given)
    values, err = solve(kyv, text)
    if err:
        return None
    st = {k: values.get(k + "_") for k in "Phsvx"}
    st["T"] = t
    if "P=" in given:
        st["P"] = p
    if "x=" in given:
        st["x"] = x
    st["given"] = given
    return st


def close(a, b, scale=1.0):
    return abs(a - b) <= 1e-6 * max(abs(b), scale)


def check(kyv, fluid, st, pair):
    """None when the call gives the state, or another state whose own forward
    values are the inputs (a wet state and a liquid may share them)."""
    a, b, out = pair
    inputs = "%s=%.12g, %s=%.12g" % (a, st[a], b, st[b])
    call = "%s(%s, %s)" % (FUNCTION[out], fluid, inputs)
    asked = [k for k in "TPx" if k not in (a, b)]
    values, err = solve(kyv, "".join("r%s = %s(%s, %s)\n" % (k, FUNCTION[k], fluid, inputs) for k in asked))
    if err:
        return call, err
    got = values["r" + out]
    if close(got, st[out]):
        return call, None
    r = dict(st)
    r.update({k: values["r" + k] for k in asked})
    given = "T=%.12g, x=%.12g" % (r["T"], r["x"]) if 0 <= r["x"] <= 1 else "T=%.12g, P=%.12g" % (r["T"], r["P"])
    back, err = solve(kyv, "".join("%s_ = %s(%s, %s)\n" % (k, FUNCTION[k], fluid, given)
                                    for k in (a, b) if k + "=" not in given))
    same = not err and all(close(back[k + "_"], st[k], 1.0 if k in "hs" else 0.0) for k in (a, b) if k + "_" in back)
    if same:
        return call, None
    return call, "off by %.2e (%.10g for %.10g)" % (abs(got - st[out]) / abs(st[out]), got, st[out])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kyv_solve")
    ap.add_argument("--fluid", default="Steam_NBS")
    ap.add_argument("--states", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=3)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    states = []
    while len(states) < args.states:
        st = state(args.kyv_solve, args.fluid, rng)
        if st:
            states.append(st)
    jobs = [(st, pair) for st in states for pair in PAIRS]
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda j: (j, check(args.kyv_solve, args.fluid, *j)), jobs))
    bad = 0
    for (st, pair), (call, problem) in results:
        if problem:
            bad += 1
            print("%s [%s x=%s]: %s" % (call, st["given"], st["x"], problem))
    print("%s: %d states, %d calls, %d wrong or refused" % (args.fluid, len(states), len(jobs), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
