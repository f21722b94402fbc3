#!/usr/bin/env bash
# End to end on the real setup.exe: archive entries named "-x" and "-d", as
# options of the extraction call are written. Each entry call must select
# just its entry: "-x" must not turn the rest of the call into an exclusion
# list (which extracted every other entry flat into the destination,
# replacing the user's top-level A.QRX), "-d" must not name a second target
# (which made a directory "-d" beside setup.exe). The installation succeeds
# with both files in the destination under their own names.
# Arguments: BUILD_DIR (the Windows tree) SOURCE_DIR.
source "$(dirname "$0")/lib/common.bash"
gui_begin entry_names "$1" "$2"
dialog="QEL Install*"
export QEL_PROFILE='C:\windows\QEL-GUI-NONE.INI'   # no earlier installation noted

dest="$drive_c/GUI-NAMES"
fresh_work "$dest" && mkdir -p "$dest"
printf 'my own script\r\n' >"$dest/A.QRX"
make_archive $'-x=named like an option\r\n' $'-d=named like the target option\r\n' \
  $'SCRIPT/A.QRX=sample script\r\n' $'OPTIONS/STANDARD.QPA=QPA3.07\nDownloadPath="DOWNLOAD"\n' \
  "LOG/dummy.tmp=" "QEL.EXE=program"

start_setup_logged names
type_field 307 'C:\GUI-NAMES'
drive click "$dialog" 1 >/dev/null
answer_boxes
end_status; check_equal "run ends with 0" "0" "$status"
check_equal "success box" "All files processed - installation complete (QEL was added to your start menu)" "$(sed -n 1p <<<"$boxes")"
check_equal "-x installed as itself" "named like an option" "$(tr -d '\r' <"$dest/-x" 2>/dev/null)"
check_equal "-d installed as itself" "named like the target option" "$(tr -d '\r' <"$dest/-d" 2>/dev/null)"
check_equal "script in the script directory" "sample script" "$(tr -d '\r' <"$dest/SCRIPT/A.QRX" 2>/dev/null)"
check_equal "the user's top-level A.QRX kept" "my own script" "$(tr -d '\r' <"$dest/A.QRX" 2>/dev/null)"
strays=$(find "$dest" -maxdepth 1 \( -iname standard.qpa -o -iname dummy.tmp \) | wc -l)
check_equal "no entries flat in the destination" "0" "$strays"
[ -e "$work/-d" ] && fail "a directory -d beside setup.exe" || pass "nothing made beside setup.exe"

gui_end
