#!/usr/bin/env bash
# Start-up to the sign-in panel against an empty Qt window, each to its first
# paint, side by side in one run: median wall time and peak resident memory of
# whole processes.
#   bench/startup/run.sh [build dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-15}
export QT_QPA_PLATFORM=offscreen
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/bench/bench_startup_app" --prepare "$data"

python3 - "$runs" "$build/bench/bench_startup_empty" "$build/bench/bench_startup_app" "$data" <<'PY'
import os, statistics, subprocess, sys, time, resource
runs, empty, app, data = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
def once(cmd):
    t = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t
    err = p.stderr.read().decode()
    if "did not reach" in err:
        sys.exit("start-up failed: " + err)
    return wall, usage.ru_maxrss
once([empty]); once([app, data])  # warm-up
e, a = [], []
for _ in range(runs):
    e.append(once([empty])); a.append(once([app, data]))
med = lambda xs, i: statistics.median(x[i] for x in xs)
print(f"empty window : {med(e,0)*1000:7.1f} ms  {med(e,1)/1024:6.1f} MiB")
print(f"start-up     : {med(a,0)*1000:7.1f} ms  {med(a,1)/1024:6.1f} MiB")
print(f"ratio        : time {med(a,0)/med(e,0):.2f} (goal <= 1.6)  memory {med(a,1)/med(e,1):.2f} (goal <= 1.4)")
PY
