#!/usr/bin/env bash
# Runs a start-up probe N times (default 10) on the current display and prints
# each run and the median start-up time and memory.
#   xvfb-run -a -s "-screen 0 1280x800x24" bench/startup/startup.sh build/bench/bin/startup_probe 10 [probe args]
set -euo pipefail
probe=$1; runs=${2:-10}; shift 2 || shift $#
out=$(for _ in $(seq "$runs"); do TOVANI_T0_NS=$(date +%s%N) "$probe" "$@" 2>/dev/null | grep '^startup_ms='; done)
echo "$out"
echo "$out" | tr ' =' '\n\n' | awk '
  /^startup_ms$/ {getline; t[n++]=$0} /^rss_kb$/ {getline; r[m++]=$0} /^hwm_kb$/ {getline; h[k++]=$0}
  function median(a, c,   i, j, x) { for (i = 0; i < c; i++) for (j = i + 1; j < c; j++) if (a[j] < a[i]) { x = a[i]; a[i] = a[j]; a[j] = x }; return a[int(c / 2)] }
  END { printf "median: startup_ms=%s rss_kb=%s hwm_kb=%s (%d runs)\n", median(t, n), median(r, m), median(h, k), n }'
