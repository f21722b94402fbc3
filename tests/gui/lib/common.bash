# Shared by the GUI scenarios in tests/gui/: each one drives the real
# setup.exe under wine through the automation driver (uidriver.exe).
#   source "$(dirname "$0")/lib/common.bash"
#   gui_begin NAME BUILD_DIR SOURCE_DIR   # sets build, run, driver, work, drive_c
#   ... checks ...
#   gui_end                               # summary line and exit status

source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/uidriver.bash"

gui_begin() {
  set -u
  build=$(cd "$2" && pwd)
  run="$3/scripts/wine/run.sh"
  driver="$build/tests/tools/uidriver.exe"
  work="$build/gui_work/$1"
  local prefix=${QEL_WINEPREFIX:-$build/wineprefix}
  drive_c="$prefix/drive_c"
  failures=0
  # The prefix complete and its desktop up before setup.exe and the driver
  # start together on it.
  "$3/scripts/wine/prefix.sh" warm "$prefix" "$driver" list || { echo "FAIL wine does not start"; exit 1; }
}

pass() { echo "ok   $1"; }
# A scenario that cannot run here says why and ends with the code that ctest
# reports as skipped (SKIP_RETURN_CODE of the gui_ tests).
gui_skip() { echo "SKIP $1"; exit 77; }
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

check_equal() {   # check_equal DESCRIPTION EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: expected [$2], got [$3]"; fi
}

check_line() {    # check_line DESCRIPTION EXPECTED-LINE OUTPUT: OUTPUT has that whole line
  if grep -qxF -- "$2" <<<"$3"; then
    pass "$1"
  else
    fail "$1: expected line: $2"
    echo "     got:"; sed 's/^/       /' <<<"$3"
  fi
}

drive() { (cd "$build" && uidriver_call "$@"); }

# Compares an installed file with the file it came from: bytes and time stamp
# (the archive keeps even seconds). The installed name may differ in case.
check_installed() {   # check_installed SOURCE INSTALLED-PATH LABEL
  local name target a b
  name=$(basename "$2" | sed 's/[][*?\\]/\\&/g')   # a name, not a pattern
  target=$(find "$(dirname "$2")" -maxdepth 1 -iname "$name" 2>/dev/null | head -1)
  if [ -z "$target" ]; then fail "$3 missing at $2"; return; fi
  if ! cmp -s "$1" "$target"; then fail "$3: bytes differ"; return; fi
  a=$(stat -c %Y "$1"); b=$(stat -c %Y "$target")
  if [ $((a - b)) -gt 2 ] || [ $((b - a)) -gt 2 ]; then fail "$3: time $b, archive $a"; return; fi
  pass "$3 in place"
}

end_status() {    # waits for setup.exe ($setup_pid, at most 60 seconds) and sets $status
  for _ in $(seq 600); do
    kill -0 "$setup_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$setup_pid" 2>/dev/null; then
    kill "$setup_pid"; status=timeout; return
  fi
  wait "$setup_pid"; status=$?
}

# Types a path into an edit of $dialog and reads it back; a field that does
# not read back as typed is cleared and typed again.
type_field() {    # type_field ID TEXT
  local attempt
  for attempt in 1 2 3; do
    drive clear "$dialog" "$1" >/dev/null 2>&1
    drive type "$dialog" "$1" "$2" >/dev/null
    [ "$(drive text "$dialog" "$1")" = "TEXT id=$1 text=$2" ] && return 0
    sleep 0.5
  done
  fail "could not type $2 into $1: $(drive text "$dialog" "$1")"
}

# Starts setup.exe from its distribution directory $work with its output in
# $work/stdout-TAG.log and stderr-TAG.log, and waits for $dialog.
start_setup_logged() {   # start_setup_logged TAG
  (cd "$work" && exec "$run" "$work/setup.exe" >"$work/stdout-$1.log" 2>"$work/stderr-$1.log") &
  setup_pid=$!
  drive_until 120 wait "$dialog" >/dev/null || fail "dialog did not open"
}

# Answers boxes until the documents question (answered No) or the end of
# setup.exe; the option-files question gets OPTIONS-ANSWER (default yes),
# other questions Yes, other boxes OK. The texts go to $boxes, one a line.
answer_boxes() {   # answer_boxes [OPTIONS-ANSWER]
  boxes=""
  local line text
  while kill -0 "$setup_pid" 2>/dev/null; do
    line=$(drive box 5 2>/dev/null) || continue
    text=${line#*text=}
    [ -n "$text" ] || { sleep 0.2; continue; }
    boxes+="$text"$'\n'
    case "$text" in
      *"README.DOC, etc."*) drive answer no >/dev/null; return ;;
      "Overwrite existing option files"*) drive answer "${1:-yes}" >/dev/null ;;
      *\?) drive answer yes >/dev/null ;;
      *) drive answer ok >/dev/null ;;
    esac
  done
}

# A fresh distribution directory $work with setup.exe, and the given
# directories removed.
fresh_work() {    # fresh_work [DIRECTORY...]
  rm -rf "$work" "$@" && mkdir -p "$work" && cp "$build/installer/setup.exe" "$work/"
}

# $work/INSTALL.FIL, deflated, with an entry per NAME=TEXT, in that order.
make_archive() {   # make_archive NAME=TEXT...
  python3 - "$work/INSTALL.FIL" "$@" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    for pair in sys.argv[2:]:
        name, text = pair.split("=", 1)
        archive.writestr(name, text.encode())
PY
}

gui_end() {
  if [ "$failures" -eq 0 ]; then echo "all passed"; else echo "$failures failed"; fi
  [ "$failures" -eq 0 ]
}
