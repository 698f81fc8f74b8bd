# Sourced by the scripts that run sanitized programs (test.sh's runner, soak.sh, fuzz.sh).
# clang-14's leak checker now and then crashes in its own tracer at exit after a clean run (on
# some machines the same run again and again, more often under load): it prints "Tracer caught
# signal" and the process fails though nothing in it went wrong. Such a run may be played again;
# any other failure stands.

# True when the log's one fault is that crash: the tracer's message and no report of a memory
# error, undefined behaviour or leak. EXTRA (a grep -E pattern) names the caller's own failure
# lines (a failed test, a broken monkey rule), which also rule a replay out.
lsan_tracer_crash_only() {
  local log="$1" extra="${2:-}"
  local faults="ERROR: AddressSanitizer|ERROR: libFuzzer|ERROR: LeakSanitizer: detected|runtime error|SUMMARY: UndefinedBehaviorSanitizer"
  [ -n "$extra" ] && faults="$faults|$extra"
  grep -q "Tracer caught signal" "$log" && ! grep -qE "$faults" "$log"
}
