#!/usr/bin/env bash
# Every label, check box and button text of the dialog fits its control in
# each language, measured in the template's font at the screen's DPI (the
# French data-path labels were once cut).
# Arguments: BUILD_DIR (the Windows tree) SOURCE_DIR.
source "$(dirname "$0")/lib/common.bash"
gui_begin labels_fit "$1" "$2"
export QEL_PROFILE='C:\windows\QEL-GUI-NONE.INI'
for case in "INSTALL.FIL|QEL Install*" "INSTALLD.FIL|QEL Installation*" "INSTALLF.FIL|Installation de QEL*"; do
  archive=${case%%|*}; dialog=${case#*|}
  fresh_work
  make_archive README.DOC=x
  [ "$archive" = INSTALL.FIL ] || mv "$work/INSTALL.FIL" "$work/$archive"
  start_setup_logged "$archive"
  if output=$(drive fits "$dialog" 2>&1); then
    pass "$archive: every text fits"
  else
    fail "$archive: $(grep -E 'CUT|ERROR' <<<"$output" | tr '\n' ' ')"
  fi
  drive close "$dialog" >/dev/null
  end_status
done
gui_end
