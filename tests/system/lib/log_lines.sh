# shellcheck shell=bash
# For scripts whose players write their output to $WORK/*.log: failing with
# what they wrote, and waiting for a line in one of them. Expects WORK;
# LOG_TAIL, when set, shows only that many last lines of each log.

fail() {
    echo "FAIL: $*"
    for f in "$WORK"/*.log; do
        [ -f "$f" ] || continue
        echo "--- $(basename "$f")"
        if [ -n "${LOG_TAIL:-}" ]; then tail -n "$LOG_TAIL" "$f"; else cat "$f"; fi
    done
    exit 1
}

now_ms() { date +%s%3N; }

# wait_for FILE REGEX SECONDS: as soon as the line is there; the bound is for
# a machine busy with other work, never a time the line is expected within.
wait_for() {
    local until=$(($(now_ms) + $3 * 1000))
    while [ "$(now_ms)" -lt "$until" ]; do
        grep -Eq "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}
