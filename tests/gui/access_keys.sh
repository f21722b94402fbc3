#!/usr/bin/env bash
# Access keys on the real setup.exe under wine, in each language: Alt and a
# label's letter puts the focus on that label's own field, Alt and a check
# box's letter ticks it, Alt and the Install letter presses Install (here
# with no destination: its box), Alt and the Cancel letter ends the dialog.
# Arguments: BUILD_DIR (the Windows tree) SOURCE_DIR.
source "$(dirname "$0")/lib/common.bash"
gui_begin access_keys "$1" "$2"
export QEL_PROFILE='C:\windows\QEL-GUI-NONE.INI'

# ARCHIVE|DIALOG|LABEL-KEYS (letter=field ...)|CHECK-BOX KEY|EARLIER-PATH KEY|INSTALL KEY|CANCEL KEY
languages=(
  "INSTALL.FIL|QEL Install*|d=307 o=311 l=310 s=312 u=318 w=319|a|e|i|c"
  "INSTALLD.FIL|QEL Installation*|n=307 o=311 l=310 s=312 u=318 w=319|b|k|i|a"
  "INSTALLF.FIL|Installation de QEL*|d=307 o=311 j=310 s=312 e=318 r=319|q|c|i|a"
)
for case in "${languages[@]}"; do
  IFS='|' read -r archive dialog label_keys check_key earlier_key install_key cancel_key <<<"$case"
  fresh_work
  make_archive README.DOC=x
  [ "$archive" = INSTALL.FIL ] || mv "$work/INSTALL.FIL" "$work/$archive"
  start_setup_logged "$archive"

  # Each label's key, then where the focus is: one driver run.
  script="" expected=""
  for pair in $label_keys; do
    script+="keys \"$dialog\" {ALT+${pair%%=*}}"$'\n'"focus \"$dialog\""$'\n'
    expected+="FOCUS id=${pair#*=}"$'\n'
  done
  check_equal "$archive: each label's key reaches its field" "$expected" "$(drive - <<<"$script" 2>&1)"$'\n'

  drive keys "$dialog" "{ALT+$check_key}" >/dev/null
  grep -q '^CONTROL id=300 .* checked=1 ' <<<"$(drive controls "$dialog")" &&
    pass "$archive: the check box's key ticks it" || fail "$archive: {ALT+$check_key} did not tick 300"
  drive keys "$dialog" "{ALT+$earlier_key}" >/dev/null
  check_equal "$archive: the earlier path's key, once enabled" "FOCUS id=302" "$(drive focus "$dialog")"

  drive clear "$dialog" 307 >/dev/null
  drive keys "$dialog" "{ALT+$install_key}" >/dev/null
  drive_until 30 answer ok >/dev/null && pass "$archive: Install's key presses it (no destination: its box)" ||
    fail "$archive: {ALT+$install_key} showed no box"
  drive keys "$dialog" "{ALT+$cancel_key}" >/dev/null
  end_status; check_equal "$archive: Cancel's key ends the dialog with 0" 0 "$status"
done
gui_end
