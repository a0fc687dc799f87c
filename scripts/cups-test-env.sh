#!/bin/sh
# Print system for the tests: a private cupsd (no systemd) with queues whose
# backend copies every job, unfiltered, to /var/spool/marvendo-copy/<queue>/.
#   scripts/cups-test-env.sh start   start cupsd if needed, install backend and queues
#   scripts/cups-test-env.sh stop    stop the cupsd this script started
# Both are idempotent. Must run as root.
set -eu

QUEUES="MarvendoA MarvendoB Marvendo-Grupo Marvendo-Soak"
BACKEND=/usr/lib/cups/backend/marvendo-copy
# A backend that always fails, for tests of print failures on queues of their own.
FAILING_BACKEND=/usr/lib/cups/backend/marvendo-fail
SPOOL=/var/spool/marvendo-copy
PIDFILE=/run/marvendo-cups-test.pid
LOG=/var/log/marvendo-cupsd.log

# lpstat -r exits 0 even when the scheduler is down: read what it says.
scheduler_running() {
    lpstat -r 2>/dev/null | grep -q "scheduler is running"
}

install_backend() {
    # Runs as the cups user (mode 0755); the job is $6 or stdin.
    cat >"$BACKEND.tmp" <<'EOF'
#!/bin/sh
# marvendo-copy: writes each job's document unchanged to a folder per queue.
if [ $# -eq 0 ]; then echo 'direct marvendo-copy "Unknown" "Marvendo copying backend"'; exit 0; fi
umask 022
dir="/var/spool/marvendo-copy/${PRINTER:-unknown}"
mkdir -p "$dir" && out="$dir/job-$1.pdf" && tmp="$dir/.job-$1.part"
if [ $# -ge 6 ]; then cat "$6" >"$tmp"; else cat >"$tmp"; fi && mv "$tmp" "$out" || exit 1
EOF
    chmod 0755 "$BACKEND.tmp"
    mv "$BACKEND.tmp" "$BACKEND"
    cat >"$FAILING_BACKEND.tmp" <<'EOF'
#!/bin/sh
# marvendo-fail: reports a device fault and fails every job.
if [ $# -eq 0 ]; then echo 'direct marvendo-fail "Unknown" "Marvendo failing backend"'; exit 0; fi
echo "ERROR: Impressora sem comunicação (falha de teste)" >&2
exit 1
EOF
    chmod 0755 "$FAILING_BACKEND.tmp"
    mv "$FAILING_BACKEND.tmp" "$FAILING_BACKEND"
    mkdir -p "$SPOOL"
    chmod 1777 "$SPOOL"
}

start_scheduler() {
    mkdir -p /run/cups /var/spool/cups/tmp /var/cache/cups
    # Foreground cupsd in its own session: its pid is ours to keep and stop.
    setsid cupsd -f >>"$LOG" 2>&1 </dev/null &
    echo $! >"$PIDFILE"
    i=0
    until scheduler_running; do
        i=$((i + 1))
        if [ "$i" -gt 100 ]; then
            echo "cupsd did not start; see $LOG" >&2
            exit 1
        fi
        sleep 0.1
    done
}

add_queues() {
    for q in $QUEUES; do
        # Raw queue: the file the program sent reaches the backend unfiltered.
        lpadmin -p "$q" -v "marvendo-copy:/$q" -m raw \
            -o printer-error-policy=abort-job 2>/dev/null
        cupsenable "$q"
        cupsaccept "$q"
        mkdir -p "$SPOOL/$q"
        chmod 1777 "$SPOOL/$q"
    done
}

start() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "cups-test-env.sh: must run as root" >&2
        exit 1
    fi
    install_backend
    scheduler_running || start_scheduler
    add_queues
    echo "cupsd running; queues: $QUEUES; jobs copied to $SPOOL/<queue>/"
}

stop() {
    [ -f "$PIDFILE" ] || return 0
    pid=$(cat "$PIDFILE")
    # A stale file may name a pid reused by another program: cupsd only.
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "cupsd" ] && kill "$pid" 2>/dev/null; then
        i=0
        while kill -0 "$pid" 2>/dev/null && [ "$i" -lt 50 ]; do
            i=$((i + 1))
            sleep 0.1
        done
    fi
    rm -f "$PIDFILE"
}

case "${1:-}" in
    start) start ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
