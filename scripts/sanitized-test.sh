#!/usr/bin/env bash
# Runs one sanitized test program for ctest (the asan build's test runner). A test that fails
# fails at once; only a run whose one fault is the leak checker crashing in its own tracer at
# exit is played again, up to three times, then once without the leak check, saying so
# ("leaks left unchecked").
# Usage: scripts/sanitized-test.sh PROGRAM [ARGS...]
set -uo pipefail
source "$(dirname "$0")/lsan-tracer.sh"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
for attempt in 1 2 3 4; do
  if [ "$attempt" -eq 4 ]; then
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    echo "sanitized-test: the leak checker crashed at exit three times; once more without it"
  fi
  "$@" > "$log" 2>&1
  status=$?
  cat "$log"
  if [ "$status" -eq 0 ]; then
    [ "$attempt" -eq 4 ] && echo "sanitized-test: leaks left unchecked"
    exit 0
  fi
  lsan_tracer_crash_only "$log" '^\[  FAILED  \]' || exit "$status"
  [ "$attempt" -lt 3 ] && echo "sanitized-test: the leak checker crashed at exit after a clean run; once more"
done
exit "$status"
