#!/usr/bin/env bash
# End to end on the real setup.exe: the destination's VESKWIN.DLL is held
# open by another running program (others may read it, not replace it), so
# the new library beside setup.exe cannot be copied over it. The old library
# stays as it was, no temporary file is left, and the run ends with the
# error box instead of the success box.
# Arguments: BUILD_DIR (the Windows tree) SOURCE_DIR.
source "$(dirname "$0")/lib/common.bash"
gui_begin held_library "$1" "$2"
dialog="QEL Install*"
export QEL_PROFILE='C:\windows\QEL-GUI-NONE.INI'   # no earlier installation noted

dest="$drive_c/GUI-HELD"
fresh_work "$dest" && mkdir -p "$dest"
printf 'new library\r\n' >"$work/VESKWIN.DLL"
printf 'old library\r\n' >"$dest/VESKWIN.DLL"
make_archive "QEL.EXE=program"

# The holder keeps the file open until its standard input is closed.
coproc holder { cd "$build" && exec timeout -k 5 300 "$run" "$driver" hold 'C:\GUI-HELD\VESKWIN.DLL' 2>&1; }
holder_pid=$holder_PID
holder_in=${holder[1]}
release() { [ -n "${holder_in:-}" ] && exec {holder_in}>&- && holder_in=""; wait "$holder_pid" 2>/dev/null; }
trap 'release' EXIT
read -r -t 120 line <&"${holder[0]}"
check_equal "library held" 'HELD path=C:\GUI-HELD\VESKWIN.DLL' "${line%$'\r'}"

start_setup_logged held
type_field 307 'C:\GUI-HELD'
drive click "$dialog" 1 >/dev/null
answer_boxes
end_status; check_equal "failed run ends with 2" "2" "$status"
check_equal "error box" "An error occurred during install - installation aborted!" "$(sed -n 1p <<<"$boxes")"
check_equal "no success box" "0" "$(grep -c '^All files processed' <<<"$boxes")"
release
check_equal "old library kept" "old library" "$(tr -d '\r' <"$dest/VESKWIN.DLL")"
check_equal "no temporary file left" "" "$(find "$dest" -maxdepth 1 -iname '~QELCOPY*')"

gui_end
