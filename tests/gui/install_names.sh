#!/usr/bin/env bash
# End to end on the real setup.exe: names the file system reads otherwise
# than they are written.
# 1. Entries "PHONEBK." and "OPTIONS/STANDARD.QPA " over a destination that
#    holds the user's PHONEBK and options: Windows opens the user's files, so
#    the questions come and, answered Yes, the backups hold the user's bytes.
# 2. A destination of 250 characters behind which README.DOC does not fit:
#    the error box, and no file under a shortened name.
# Arguments: BUILD_DIR (the Windows tree) SOURCE_DIR.
source "$(dirname "$0")/lib/common.bash"
gui_begin install_names "$1" "$2"
dialog="QEL Install*"
export QEL_PROFILE='C:\windows\QEL-GUI-NONE.INI'   # no earlier installation noted

long_dir="L$(printf 'o%.0s' $(seq 98))N\\$(printf 'x%.0s' $(seq 146))"   # C:\ + 247 = 250 characters
long_unix="$drive_c/${long_dir//\\//}"
rm -rf "$work" "$drive_c/GUI-NAMES" "$drive_c/${long_dir%%\\*}" && mkdir -p "$work"
cp "$build/installer/setup.exe" "$work/"

# --- 1. trailing dot and blank over the user's files ----------------------------------
dest="$drive_c/GUI-NAMES"
mkdir -p "$dest/OPTIONS"
printf 'user phone book\r\n' >"$dest/PHONEBK"
printf 'QPA3.07\nTerminal="user"\n' >"$dest/OPTIONS/STANDARD.QPA"
make_archive "QEL.EXE=program" "PHONEBK.=new phone book" \
  "OPTIONS/STANDARD.QPA =QPA3.07
OptsPath=\"OPTIONS\"
"
start_setup_logged dots
type_field 307 'C:\GUI-NAMES'
drive click "$dialog" 1 >/dev/null
answer_boxes
check_equal "PHONEBK question" "1" "$(grep -c '^Overwrite .*PHONEBK with' <<<"$boxes")"
check_equal "option-files question" "1" "$(grep -c '^Overwrite existing option files' <<<"$boxes")"
check_equal "backups box" "1" "$(grep -c '^All intentionally overwritten files were backed up' <<<"$boxes")"
end_status; check_equal "run ends with 0" "0" "$status"
check_equal "PHONEB0 holds the user's phone book" "user phone book" "$(tr -d '\r' <"$dest/PHONEB0" 2>/dev/null)"
check_equal "STANDARD.0PA holds the user's options" 'QPA3.07
Terminal="user"' "$(tr -d '\r' <"$dest/OPTIONS/STANDARD.0PA" 2>/dev/null)"
check_equal "PHONEBK replaced" "new phone book" "$(cat "$dest/PHONEBK" 2>/dev/null)"

# --- 2. a destination of 250 characters -------------------------------------------------
make_archive "QEL.EXE=program" "README.DOC=read me"
start_setup_logged long
type_field 307 "C:\\$long_dir"
drive click "$dialog" 1 >/dev/null
answer_boxes
check_equal "error box" "An error occurred during install - installation aborted!" "$(sed -n 1p <<<"$boxes")"
end_status; check_equal "failed run ends with 2" "2" "$status"
cut=$(find "$long_unix" -maxdepth 1 -iname 'readme.do*' 2>/dev/null | head -1)
check_equal "no README.DOC, whole or cut" "" "$cut"

gui_end
