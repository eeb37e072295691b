#!/usr/bin/env python3
"""Scan of the saturated ends through kyv-solve: the saturated liquid and
vapour of each fluid at temperatures across its saturation line, each
property printed to 12 digits and typed back into every inverse pair (one
call a run). Each call must answer the state, or another whose own forward
values are its inputs.

  bench/saturated_ends_scan.py KYV_SOLVE [--fluid Steam_NBS ...] [--temperatures 60] [--jobs 3]

Without --fluid: Steam_NBS, Steam and the twelve Martin-Hou fluids.
"""

import argparse
import re
import sys
from concurrent.futures import ThreadPoolExecutor

import water_inverse_sweep

FUNCTION = {"T": "Temperature", "P": "Pressure", "h": "Enthalpy", "u": "IntEnergy", "s": "Entropy",
            "v": "Volume", "x": "Quality"}
PAIRS = [("T", "h"), ("T", "u"), ("T", "s"), ("T", "v"), ("P", "h"), ("P", "u"), ("P", "s"), ("P", "v"),
         ("h", "s"), ("h", "v"), ("u", "s"), ("u", "v"), ("s", "v")]
WATER = ["Steam_NBS", "Steam"]
MARTIN_HOU = ["R11", "R12", "R13", "R14", "R22_mh", "R114", "R500", "R502", "R134a_mh", "Ammonia_mh",
              "Propane_mh", "R508B"]
# Saturation lines scanned (K): water from its triple point to just below Tc.
WATER_RANGE = (273.16, 647.0)


def solve(kyv, text):
    return water_inverse_sweep.solve(kyv, text, timeout=300)


def saturation_range(kyv, fluid):
    """Temperatures (K) from the lowest the fluid answers to just below Tc."""
    if fluid in WATER:
        return WATER_RANGE
    values, err = solve(kyv, "tc = T_crit(%s)\n" % fluid)
    if err:
        raise SystemExit("%s: %s" % (fluid, err))
    # The range message names the lowest temperature the fluid answers.
    _, err = solve(kyv, "h = Enthalpy(%s, T=1, x=0)\n" % fluid)
    m = re.search(r"range is ([0-9.eE+-]+) < T", err or "")
    tmin = float(m.group(1)) if m else 0.5 * values["tc"]
    return tmin * 1.0001, values["tc"] * 0.999


def saturated_states(kyv, fluid, count):
    lo, hi = saturation_range(kyv, fluid)
    temperatures = ["%.9g" % (lo + (hi - lo) * (i + 0.37) / count) for i in range(count)]
    lines = []
    for i, t in enumerate(temperatures):
        for end in (0, 1):
            for k in "Phusv":
                lines.append("%s%d_%d = %s(%s, T=%s, x=%d)\n" % (k, i, end, FUNCTION[k], fluid, t, end))
    values, err = solve(kyv, "".join(lines))
    states = []
    for i, t in enumerate(temperatures):
        for end in (0, 1):
            st = {k: values.get("%s%d_%d" % (k, i, end)) for k in "Phusv"}
            if any(v is None for v in st.values()):
                continue
            st.update(T=float(t), x=end)
            states.append(st)
    if not states:
        raise SystemExit("%s: no saturated states (%s)" % (fluid, err))
    return states


def close(a, b, k):
    scale = 1.0 if k in "hus" else 0.0
    return abs(a - b) <= 1e-6 * max(abs(b), scale)


def typed(value):
    return "%.12g" % value


def untold_pressure(fluid, st, pair, err):
    """The Martin-Hou liquid's entropy, energy and volume are the saturated
    liquid's at any pressure: (T, s), (T, u) and (T, v) of a liquid end name
    no pressure, and say so (142)."""
    return (fluid in MARTIN_HOU and st["x"] == 0 and err.startswith("error 142:") and pair[0] == "T"
            and pair[1] in "suv")


def check(kyv, fluid, st, pair):
    """(call, None) when the call answers the state or another whose own
    values are its inputs; else (call, what went wrong)."""
    a, b = pair
    inputs = "%s=%s, %s=%s" % (a, typed(st[a]), b, typed(st[b]))
    main = "P" if a == "T" else "T"
    call = "%s(%s, %s)" % (FUNCTION[main], fluid, inputs)
    values, err = solve(kyv, "".join("r%s = %s(%s, %s)\n" % (k, FUNCTION[k], fluid, inputs) for k in (main, "x")))
    if err:
        return call, None if untold_pressure(fluid, st, pair, err) else err
    if close(values["r" + main], st[main], main):
        return call, None
    r = dict(st)
    r[main] = values["r" + main]
    r["x"] = values["rx"]
    other = [k for k in "TP" if k not in (a, b, main)]
    if other:
        more, err = solve(kyv, "r%s = %s(%s, %s)\n" % (other[0], FUNCTION[other[0]], fluid, inputs))
        if err and not (fluid in MARTIN_HOU and r["x"] == -100 and err.startswith("error 142:")):
            return call, err
        r[other[0]] = more.get("r" + other[0], float("nan"))
    # The answer's own values: a wet state's from T and x, a liquid whose
    # pressure is untold from its saturated liquid, else from T and P.
    if 0 <= r["x"] <= 1 or r["P"] != r["P"]:
        given = "T=%s, x=%s" % (typed(r["T"]), typed(min(max(r["x"], 0), 1)))
    else:
        given = "T=%s, P=%s" % (typed(r["T"]), typed(r["P"]))
    own = [k for k in (a, b) if k + "=" not in given]
    back, err = solve(kyv, "".join("%s_ = %s(%s, %s)\n" % (k, FUNCTION[k], fluid, given) for k in own))
    if not err and all(close(back[k + "_"], st[k], k) for k in own):
        return call, None
    return call, "answers T=%.10g P=%.10g x=%.6g (state T=%.10g P=%.10g)" % (
        r["T"], r["P"], r["x"], st["T"], st["P"])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kyv_solve")
    ap.add_argument("--fluid", action="append")
    ap.add_argument("--temperatures", type=int, default=60)
    ap.add_argument("--jobs", type=int, default=3)
    args = ap.parse_args()
    fluids = args.fluid or WATER + MARTIN_HOU
    bad_total = 0
    for fluid in fluids:
        states = saturated_states(args.kyv_solve, fluid, args.temperatures)
        jobs = [(st, pair) for st in states for pair in PAIRS]
        with ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(lambda j: (j, check(args.kyv_solve, fluid, *j)), jobs))
        bad = 0
        for (st, pair), (call, problem) in results:
            if problem:
                bad += 1
                print("%s [T=%.9g x=%d]: %s" % (call, st["T"], st["x"], problem))
        print("%s: %d saturated states, %d calls, %d wrong or refused" % (fluid, len(states), len(jobs), bad))
        sys.stdout.flush()
        bad_total += bad
    return 1 if bad_total else 0


if __name__ == "__main__":
    sys.exit(main())
