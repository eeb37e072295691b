#!/usr/bin/env python3
"""Seeded sweep of the inverse property calls of the water families through
kyv-solve: random states in range, each inverse pair typed as 12-digit numbers
(one call a run, so no call is answered from the state another left), the
result compared with the state it came from. Besides states across the range
it draws wet states near the critical point (for Water up to its 200 bar),
vapours within 1 % below the dew line and liquids within 1 % above it. Each
run draws a fresh seed and prints it; --seed S takes one again.

  bench/water_inverse_sweep.py KYV_SOLVE [--fluid Steam_NBS] [--states 200] [--seed S]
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
# Every inverse pair the functions accept and what each is asked for (h with
# u none); a wet state's quality with each of the others too.
PAIRS = [("P", "h", "T"), ("P", "s", "T"), ("h", "s", "T"), ("T", "s", "P"), ("T", "h", "P"),
         ("P", "v", "T"), ("T", "v", "P"), ("h", "v", "T"), ("T", "u", "P"), ("P", "u", "T"),
         ("u", "s", "T"), ("u", "v", "T"), ("s", "v", "T"), ("h", "u", "T")]
WET_PAIRS = [("P", "x", "T"), ("h", "x", "T"), ("u", "x", "T"), ("s", "x", "T"), ("v", "x", "T")]
REFUSED = {"Water": {("h", "u")}, "Steam": {("h", "u")}, "Steam_NBS": {("h", "u")}}
FUNCTION = {"T": "Temperature", "P": "Pressure", "h": "Enthalpy", "u": "IntEnergy", "s": "Entropy",
            "v": "Volume", "x": "Quality"}
# The top of the wet states drawn near the critical point: Water's
# correlations stop at 200 bar (638.9 K on the line).
WET_TOP = {"Water": 638.8, "Steam": 646.5, "Steam_NBS": 646.5}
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


def saturation_pressure(kyv, fluid, t):
    values, err = solve(kyv, "p_ = Pressure(%s, T=%.12g, x=0)\n" % (fluid, t))
    return None if err else values.get("p_")


def state(kyv, fluid, rng):
    t_lo, t_hi, p_lo, p_hi, wet = RANGES[fluid]
    top = WET_TOP[fluid]
    band = rng.random()
    if band < wet:
        # A quarter of the wet states within 40 K of the top of the dome.
        t = rng.uniform(top - 40, top) if rng.random() < 0.25 else rng.uniform(t_lo, top)
        x = rng.uniform(0.0, 1.0)
        given = "T=%.12g, x=%.12g" % (t, x)
    elif band < wet + 0.2:
        # Within 1 % of the line: a vapour below it or a liquid above it.
        t = rng.uniform(t_lo, top)
        ps = saturation_pressure(kyv, fluid, t)
        if ps is None:
            return None
        side = -1 if rng.random() < 0.5 else 1
        p = float("%.12g" % (ps * (1 + side * rng.uniform(1e-4, 1e-2))))
        given = "T=%.12g, P=%.12g" % (t, p)
    else:
        t = rng.uniform(t_lo, t_hi)
        p = math.exp(rng.uniform(math.log(p_lo), math.log(p_hi)))
        given = "T=%.12g, P=%.12g" % (t, p)
    text = "".join("%s_ = %s(%s, %s)\n" % (k, FUNCTION[k], fluid, given) for k in "Phusvx" if k + "=" not in given)
    values, err = solve(kyv, text)
    if err:
        return None
    st = {k: values.get(k + "_") for k in "Phusvx"}
    st["T"] = t
    if "P=" in given:
        st["P"] = p
    if "x=" in given:
        st["x"] = x
    st["given"] = given
    return st


def close(a, b, scale=1.0):
    return abs(a - b) <= 1e-6 * max(abs(b), scale)


def typed(k, value):
    return "%s=%.12g" % (k, value)


def check(kyv, fluid, st, pair):
    """None when the call gives the state, or another state whose own forward
    values are the inputs (a wet state and a liquid may share them)."""
    a, b, out = pair
    inputs = "%s, %s" % (typed(a, st[a]), typed(b, st[b]))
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
    same = not err and all(close(back[k + "_"], st[k], 1.0 if k in "hus" else 0.0) for k in (a, b) if k + "_" in back)
    if same:
        return call, None
    return call, "off by %.2e (%.10g for %.10g)" % (abs(got - st[out]) / abs(st[out]), got, st[out])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kyv_solve")
    ap.add_argument("--fluid", default="Steam_NBS")
    ap.add_argument("--states", type=int, default=200)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--jobs", type=int, default=3)
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else int.from_bytes(os.urandom(4), "little")
    print("seed %d" % seed, flush=True)
    rng = random.Random(seed)
    states = []
    while len(states) < args.states:
        st = state(args.kyv_solve, args.fluid, rng)
        if st:
            states.append(st)
    refused = REFUSED.get(args.fluid, set())
    jobs = [(st, pair) for st in states
            for pair in PAIRS + (WET_PAIRS if 0 <= st["x"] <= 1 else [])
            if pair[:2] not in refused]
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda j: (j, check(args.kyv_solve, args.fluid, *j)), jobs))
    bad = 0
    for (st, pair), (call, problem) in results:
        if problem:
            bad += 1
            print("%s [%s x=%s]: %s" % (call, st["given"], st["x"], problem))
    print("%s: %d states, %d calls, %d wrong or refused (seed %d)" % (args.fluid, len(states), len(jobs), bad, seed))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
