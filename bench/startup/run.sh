#!/usr/bin/env bash
# Start-up to the sign-in panel against an empty Qt window, each to its first
# paint, side by side in one run (in shuffled order each round): median time
# from launch to that paint, the whole process's time to exit beside it, and
# peak resident memory.
#   bench/startup/run.sh [build dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-15}
export QT_QPA_PLATFORM=offscreen
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# A desktop session always has one; without it Qt warns at every start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$data/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
"$build/bench/bench_startup_app" --prepare "$data"

python3 - "$runs" "$build/bench/bench_startup_empty" "$build/bench/bench_startup_app" "$data" <<'PY'
import os, random, statistics, subprocess, sys, time
runs, empty, app, data = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
def once(cmd):
    # The same clock as the program's steady_clock (CLOCK_MONOTONIC).
    t = time.monotonic_ns()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(p.pid, 0)
    end = time.monotonic_ns()
    out, err = p.stdout.read().decode(), p.stderr.read().decode()
    if "did not reach" in err or "ready " not in out:
        sys.exit("start-up failed: " + err)
    ready = int(out.split("ready ")[1].split()[0])
    return (ready - t) / 1e9, (end - t) / 1e9, usage.ru_maxrss
once([empty]); once([app, data])  # warm-up
e, a = [], []
for _ in range(runs):
    pair = [(e, [empty]), (a, [app, data])]
    random.shuffle(pair)
    for results, cmd in pair:
        results.append(once(cmd))
med = lambda xs, i: statistics.median(x[i] for x in xs)
print(f"empty window : ready {med(e,0)*1000:6.1f} ms  exit {med(e,1)*1000:6.1f} ms  {med(e,2)/1024:5.1f} MiB")
print(f"start-up     : ready {med(a,0)*1000:6.1f} ms  exit {med(a,1)*1000:6.1f} ms  {med(a,2)/1024:5.1f} MiB")
print(f"ratio        : time {med(a,0)/med(e,0):.2f} (goal <= 1.6; to exit {med(a,1)/med(e,1):.2f})"
      f"  memory {med(a,2)/med(e,2):.2f} (goal <= 1.4)")
PY
