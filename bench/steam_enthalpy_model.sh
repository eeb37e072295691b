#!/usr/bin/env bash
# Writes the property-call model to standard output: N equations
# h[i] = Enthalpy(Steam_IAPWS, T=..., P=...) whose temperature and pressure
# are known numbers (a variable each would pass the 10,000-variable limit).
# Usage: steam_enthalpy_model.sh [N]
set -euo pipefail
n="${1:-10000}"
awk -v n="$n" 'BEGIN {
  for (i = 1; i <= n; i++)
    printf "h[%d] = Enthalpy(Steam_IAPWS, T=300+%d/100, P=100+%d/1000)\n", i, i, i
}'
