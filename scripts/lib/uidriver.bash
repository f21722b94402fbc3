# Bounded calls of the automation driver (tests/tools/uidriver) under wine, for the
# scripts that drive setup.exe: the GUI scenarios and the demo.
#   run=scripts/wine/run.sh driver=.../uidriver.exe; source scripts/lib/uidriver.bash
#
# A wine process can hang at its start and never return, so no single driver
# call is trusted with a long wait: every call is ended from outside when it
# overruns, and the long waits are many short ones.

DRIVE_CALL_LIMIT=${DRIVE_CALL_LIMIT:-60}   # seconds one call may take, wine's start included
DRIVE_POLL=2                               # seconds one short wait waits

uidriver_call() {   # uidriver_call COMMAND ARGUMENTS...: one bounded driver call
  timeout -k 5 "$DRIVE_CALL_LIMIT" "$run" "$driver" "$@"
}

# drive_until SECONDS COMMAND ARGUMENTS...: repeats "drive COMMAND ARGUMENTS 2"
# (wait, box or answer with a short timeout of its own) until it succeeds or
# SECONDS have passed; prints the successful call's output.
drive_until() {
  local seconds=$1 deadline output
  shift
  deadline=$((SECONDS + seconds))
  until output=$(drive "$@" "$DRIVE_POLL" 2>/dev/null); do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "ERROR no success within $seconds s: $*" >&2
      return 1
    fi
  done
  printf '%s\n' "$output"
}
