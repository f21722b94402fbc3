#!/usr/bin/env bash
# The dialog on a 1024x768 screen (a wine virtual desktop, which draws title
# bars as Windows does) at 96 and at 144 DPI, in each language:
# 1. every label, check box and button text fits its control, measured in the
#    template's font at the screen's DPI (the French data-path labels were
#    once cut);
# 2. the dialog stays whole inside the work area, at 144 DPI too;
# 3. at 144 DPI, the text windows of the documents stay inside the work area.
# The DPI and the desktop are the prefix's settings while this runs; they are
# put back at the end.
# Arguments: BUILD_DIR (the Windows tree) SOURCE_DIR.
source "$(dirname "$0")/lib/common.bash"
gui_begin labels_fit "$1" "$2"
export QEL_PROFILE='C:\windows\QEL-GUI-NONE.INI'

wine_reg() { (cd "$build" && "$run" reg "$@" </dev/null >/dev/null 2>&1); }
desktop_key='HKCU\Software\Wine\Explorer'
dpi_key='HKCU\Control Panel\Desktop'
restore_screen() {
  wine_reg delete "$desktop_key" /v Desktop /f
  wine_reg delete "$dpi_key" /v LogPixels /f
}
trap restore_screen EXIT
wine_reg add "$desktop_key\\Desktops" /v qel-1024 /d 1024x768 /f
wine_reg add "$desktop_key" /v Desktop /d qel-1024 /f

# check_place NAME WINDOW: the window whole inside the work area.
check_place() {
  local line left top right bottom work wl wt wr wb
  line=$(drive place "$2")
  read -r left top right bottom work < <(sed -E 's/^PLACE left=(-?[0-9]+) top=(-?[0-9]+) right=(-?[0-9]+) bottom=(-?[0-9]+) work=([^ ]+).*/\1 \2 \3 \4 \5/' <<<"$line")
  IFS=, read -r wl wt wr wb <<<"$work"
  if [ -z "$wb" ]; then fail "$1: no place: $line"; return; fi
  if [ "$top" -ge "$wt" ] && [ "$bottom" -le "$wb" ] && [ "$right" -le "$wr" ] && [ "$left" -ge "$wl" ]; then
    pass "$1 on the screen ($line)"
  else
    fail "$1 leaves the screen: $line"
  fi
}

for dpi in 96 144; do
  wine_reg add "$dpi_key" /v LogPixels /t REG_DWORD /d "$dpi" /f
  for case in "INSTALL.FIL|QEL Install*" "INSTALLD.FIL|QEL Installation*" "INSTALLF.FIL|Installation de QEL*"; do
    archive=${case%%|*}; dialog=${case#*|}
    fresh_work
    make_archive README.DOC=x
    [ "$archive" = INSTALL.FIL ] || mv "$work/INSTALL.FIL" "$work/$archive"
    start_setup_logged "$archive-$dpi"
    if output=$(drive fits "$dialog" 2>&1) && grep -q "dpi=$dpi " <<<"$output"; then
      pass "$archive at $dpi DPI: every text fits"
    else
      fail "$archive at $dpi DPI: $(grep -E 'CUT|ERROR' <<<"$output" | tr '\n' ' ') $(grep -o 'dpi=[0-9]*' <<<"$output" | head -1)"
    fi
    check_place "$archive's dialog at $dpi DPI" "$dialog"
    drive close "$dialog" >/dev/null
    end_status
  done
done

# --- 3. the text windows at 144 DPI ---------------------------------------------
dialog="QEL Install*"
fresh_work "$drive_c/GUI-FIT"
make_archive QEL.EXE=x
documents="DEVELOP.DOC VERSIONS.DOC PROBLEMS.DOC ISDN.DOC REGISTER.DOC FEATURES.DOC README.DOC"
for name in $documents; do printf '%s\r\n' "$name" >"$work/$name"; done
start_setup_logged documents
type_field 307 'C:\GUI-FIT'
drive click "$dialog" 1 >/dev/null
while kill -0 "$setup_pid" 2>/dev/null; do
  line=$(drive box 5 2>/dev/null) || continue
  case "$line" in
    *"README.DOC, etc."*) drive answer yes >/dev/null; break ;;
    *text=) sleep 0.2 ;;
    *) drive answer ok >/dev/null ;;
  esac
done
drive_until 30 wait README.DOC >/dev/null || fail "README.DOC not shown"
for name in $documents; do
  check_place "$name at 144 DPI" "$name"
  drive close "$name" >/dev/null
done
end_status; check_equal "ends with 0 after the documents" 0 "$status"
gui_end
