#!/usr/bin/env bash
# A second setup.exe started while one runs ends with 0 and leaves one dialog:
# one setup per user session. Arguments: BUILD_DIR (the Windows tree) SOURCE_DIR.
source "$(dirname "$0")/lib/common.bash"
gui_begin second_start "$1" "$2"
dialog="QEL Install*"
export QEL_PROFILE='C:\windows\QEL-GUI-NONE.INI'
fresh_work; make_archive README.DOC=x
start_setup_logged first
(cd "$work" && exec "$run" "$work/setup.exe" >/dev/null 2>&1) & second=$!
for _ in $(seq 300); do kill -0 $second 2>/dev/null || break; sleep 0.1; done
kill -0 $second 2>/dev/null && fail "second start still runs" || { wait $second; check_equal "second start ends with 0" 0 $?; }
check_equal "one dialog" 1 "$(drive list | grep -c 'title=QEL Install')"
drive close "$dialog" >/dev/null; end_status
gui_end
