#!/usr/bin/env bash
# A distribution made by the tree's qelpack.exe, installed by setup.exe under
# wine through the automation driver:
# 1. qelpack refuses a tree with a folder setup.exe cannot place, writing
#    nothing; it lays out a tree with data-directory entries (sub-folders,
#    placeholders, a read-only file, names with blanks and brackets) and
#    warns about the documents DIST_DIR lacks; a second run gives the same
#    archive;
# 2. setup.exe installs it into data directories partly outside the
#    destination: every file of the tree is at its place with its bytes and
#    time, the read-only file read-only, the placeholder under the
#    destination deleted by the clean-up, the documents copied.
# Arguments: BUILD_DIR (the Windows tree) SOURCE_DIR.
source "$(dirname "$0")/lib/common.bash"
gui_begin install_qelpack "$1" "$2"
dialog="QEL Install*"
export QEL_PROFILE='C:\windows\QEL-GUI-NONE.INI'   # no earlier installation noted
qelpack=$build/tools/qelpack/qelpack.exe
packed=$work/out/en

# qelpack.exe under wine from $work, so that relative paths reach it.
pack() {   # pack TREE OUT; the output in $work/qelpack-OUT.log, the status in $status
  (cd "$work" && "$run" "$qelpack" "$1" dist "$2" --setup setup.exe) >"$work/qelpack-$2.log" 2>&1
  status=$?
}

rm -rf "$work" "$drive_c/GUI-QP" "$drive_c/GUI-QP-DATA" && mkdir -p "$work/dist"
cp "$build/installer/setup.exe" "$work/"
printf 'read me\r\n' >"$work/dist/README.DOC"
printf 'features\r\n' >"$work/dist/FEATURES.DOC"
(
  cd "$work" && mkdir -p tree/LOG tree/OPTIONS tree/SCRIPT/RXSAMPLE/MODEM "tree/SCRIPT/SUB DIR" \
    tree/UPLOAD/SENT tree/DOWNLOAD/IN bad/DOCS
  head -c 150000 /dev/urandom >tree/QEL.EXE
  printf 'phone book\r\n' >tree/PHONEBK
  printf 'help, read-only\r\n' >tree/QEL.HLP && chmod a-w tree/QEL.HLP
  : >tree/LOG/dummy.tmp
  printf 'keys\n' >tree/OPTIONS/STANDARD.QKY
  for i in $(seq 400); do echo "fee line $i"; done >tree/OPTIONS/STANDARD.FEE
  printf 'event\n' >tree/SCRIPT/QELEVENT.QRX
  printf 'dial\n' >tree/SCRIPT/RXSAMPLE/MODEM/DIAL.QRX
  printf 'bracket\n' >"tree/SCRIPT/RXSAMPLE/RX[1].QRX"
  printf 'blanks\n' >"tree/SCRIPT/SUB DIR/A B.QRX"
  : >tree/UPLOAD/dummy.tmp
  printf 'sent before\n' >tree/UPLOAD/SENT/OLD.TXT
  : >tree/DOWNLOAD/dummy.tmp
  head -c 70000 /dev/urandom >tree/DOWNLOAD/IN/NEW.BIN
  printf 'misplaced\n' >bad/DOCS/A.TXT
)

# --- 1. qelpack ------------------------------------------------------------------
pack bad refused
check_equal "a tree with DOCS/ refused" "1" "$status"
check_line "the rule named" "qelpack: error [top-level-folder]: DOCS/: a folder at the top of the tree must be LOG, OPTIONS, SCRIPT, UPLOAD or DOWNLOAD: setup.exe puts the files of any other folder into the destination without their folders" "$(tr -d '\r' <"$work/qelpack-refused.log")"
[ -e "$work/refused" ] && fail "refused run wrote nothing" || pass "refused run wrote nothing"

pack tree out
check_equal "qelpack succeeds" "0" "$status"
log=$(tr -d '\r' <"$work/qelpack-out.log")
check_line "verified" "qelpack: INSTALL.FIL in out\\en, tested and listed by the engine: as the tree" "$log"
check_line "a missing document named" "qelpack: warning [document]: DEVELOP.DOC: missing from DIST_DIR: setup.exe copies it into the destination and offers to show it" "$log"
check_line "entries" "  entries    14 of at most 249" "$log"
for name in INSTALL.FIL setup.exe README.DOC FEATURES.DOC qelpack-report.txt; do
  [ -f "$packed/$name" ] && pass "$name in the distribution" || fail "$name missing from the distribution"
done
pack tree again
cmp -s "$packed/INSTALL.FIL" "$work/again/en/INSTALL.FIL" && pass "a second run gives the same archive" ||
  fail "a second run gives another archive"

# --- 2. setup.exe --------------------------------------------------------------------
work=$packed   # setup.exe starts from the distribution's folder
start_setup_logged qelpack
type_field 307 'C:\GUI-QP'
type_field 318 'C:\GUI-QP-DATA\UP'
type_field 319 'C:\GUI-QP-DATA\DL'
drive click "$dialog" 1 >/dev/null
answer_boxes
check_equal "first final box" "All files processed - installation complete (QEL was added to your start menu)" \
  "$(sed -n 1p <<<"$boxes")"
end_status; check_equal "setup.exe ends with 0" "0" "$status"

dest=$drive_c/GUI-QP
installed_place() {   # installed_place ENTRY: where setup.exe puts it
  case "$1" in
    UPLOAD/*) echo "$drive_c/GUI-QP-DATA/UP/${1#*/}" ;;
    DOWNLOAD/*) echo "$drive_c/GUI-QP-DATA/DL/${1#*/}" ;;
    *) echo "$dest/$1" ;;   # LOG, OPTIONS and SCRIPT below the destination, like the top level
  esac
}
tree=$build/gui_work/install_qelpack/tree
while IFS= read -r entry; do
  if [ "$entry" = LOG/dummy.tmp ]; then
    [ -e "$dest/LOG/dummy.tmp" ] && fail "placeholder under the destination deleted" ||
      pass "placeholder under the destination deleted"
    continue
  fi
  check_installed "$tree/$entry" "$(installed_place "$entry")" "$entry"
done < <(cd "$tree" && find . -type f | sed 's|^\./||' | sort)
[[ $(stat -c %A "$dest/QEL.HLP") != *w* ]] && pass "QEL.HLP read-only" || fail "QEL.HLP writable: $(stat -c %A "$dest/QEL.HLP")"
cmp -s "$packed/FEATURES.DOC" "$dest/FEATURES.DOC" && pass "document copied" || fail "FEATURES.DOC not copied"
chmod -R u+w "$dest" 2>/dev/null

gui_end
