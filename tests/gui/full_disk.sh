#!/usr/bin/env bash
# End to end on the real setup.exe with the destination on a nearly full
# drive E: (a small tmpfs): the user's options file of 10,753 bytes in
# E:\qel\OPTIONS, and only a few pages free.
# 1. Yes to the options question, two pages free: the backup does not fit, so
#    the user's file stays whole, no backup is left, and the error box comes
#    instead of the success box.
# 2. No to the options question, two pages free: the converted options file
#    does not fit; the file stays as it was, and the error box comes.
# 3. No, five pages free: the converted file fits once, and it lands whole.
# Mounting needs root; elsewhere the scenario is skipped.
# Arguments: BUILD_DIR (the Windows tree) SOURCE_DIR.
source "$(dirname "$0")/lib/common.bash"
[ "$(id -u)" -eq 0 ] || gui_skip "mounting a small drive needs root"
command -v mount >/dev/null && command -v umount >/dev/null || gui_skip "no mount command"
gui_begin full_disk "$1" "$2"
dialog="QEL Install*"
export QEL_PROFILE='C:\windows\QEL-GUI-NONE.INI'   # no earlier installation noted
PAGE=4096

mountpoint -q "$work/edrive" 2>/dev/null && umount "$work/edrive"   # left by an interrupted run
fresh_work
edrive="$work/edrive"
mkdir -p "$edrive"
letter="$(dirname "$drive_c")/dosdevices/e:"
saved_letter=""
[ -L "$letter" ] && saved_letter=$(readlink "$letter")
cleanup() {
  mountpoint -q "$edrive" && umount "$edrive"
  rm -f "$letter"
  [ -n "$saved_letter" ] && ln -s "$saved_letter" "$letter"
}
trap cleanup EXIT
mount -t tmpfs -o size=256k none "$edrive" || gui_skip "tmpfs cannot be mounted here"
rm -f "$letter" && ln -s "$edrive" "$letter"

python3 - "$work" <<'PY'
import os, sys, zipfile
work = sys.argv[1]
default = b'QPA3.07\nDownloadPath="DOWNLOAD"\nUploadPath="UPLOAD"\nCapturePath="LOG"\nScriptPath="SCRIPT"\nOptsPath="OPTIONS"\n'
with zipfile.ZipFile(os.path.join(work, "INSTALL.FIL"), "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("OPTIONS/STANDARD.QPA", default)
# The user's options: 10,753 bytes with CR LF line ends, naming old directories.
text = b'QPA3.00\r\nDownloadPath="D:\\OLD\\DL"\r\nScriptPath="D:\\OLD\\SCRIPT"\r\n'
i = 0
while len(text) < 10753 - 60:
    text += b'Setting%04d="user value"\r\n' % i
    i += 1
text += b'Note="' + b'x' * (10753 - len(text) - 9) + b'"\r\n'
assert len(text) == 10753
open(os.path.join(work, "users.qpa"), "wb").write(text)
PY

# The drive holds the user's options file and a filler that leaves PAGES pages free.
prepare_drive() {   # prepare_drive PAGES
  find "$edrive" -mindepth 1 -delete
  mkdir -p "$edrive/qel/OPTIONS"
  cp "$work/users.qpa" "$edrive/qel/OPTIONS/STANDARD.QPA"
  local free=$(( $(stat -f -c '%a' "$edrive") * $(stat -f -c '%S' "$edrive") ))
  head -c $((free - $1 * PAGE)) /dev/zero >"$edrive/filler"
  free=$(( $(stat -f -c '%a' "$edrive") * $(stat -f -c '%S' "$edrive") ))
  [ "$free" -eq $(($1 * PAGE)) ] || fail "drive prepared with $free bytes free, not $(($1 * PAGE))"
}

# Runs setup.exe into E:\qel; the options question gets ANSWER, the
# documents question No. The boxes' texts go to $boxes.
install_answering() {   # install_answering TAG yes|no
  start_setup_logged "$1"
  type_field 307 'E:\qel'
  drive click "$dialog" 1 >/dev/null
  answer_boxes "$2"
  end_status
}

error_box="An error occurred during install - installation aborted!"
success_box="All files processed - installation complete (QEL was added to your start menu)"

check_failed_visibly() {   # check_failed_visibly CASE
  check_equal "$1: error box" "1" "$(grep -cxF "$error_box" <<<"$boxes")"
  check_equal "$1: no success box" "0" "$(grep -cxF "$success_box" <<<"$boxes")"
  check_equal "$1: failed run ends with 2" "2" "$status"
  cmp -s "$work/users.qpa" "$edrive/qel/OPTIONS/STANDARD.QPA" && pass "$1: the user's options file whole" ||
    fail "$1: the user's options file changed ($(stat -c %s "$edrive/qel/OPTIONS/STANDARD.QPA") bytes)"
  check_equal "$1: nothing else in OPTIONS" "STANDARD.QPA" "$(ls "$edrive/qel/OPTIONS" | tr '\n' ' ' | sed 's/ $//')"
}

# --- 1. backup on a full drive --------------------------------------------------------
prepare_drive 2
install_answering backup yes
check_failed_visibly "backup"

# --- 2. conversion on a full drive ------------------------------------------------------
prepare_drive 2
install_answering convert-full no
check_failed_visibly "conversion without room"

# --- 3. conversion with room for one copy -------------------------------------------------
prepare_drive 5
install_answering convert-room no
check_equal "conversion: success box" "1" "$(grep -cxF "$success_box" <<<"$boxes")"
check_equal "conversion: run ends with 0" "0" "$status"
converted="$edrive/qel/OPTIONS/STANDARD.QPA"
check_equal "conversion: new directories" 'DownloadPath="DOWNLOAD"' "$(tr -d '\r' <"$converted" | sed -n 2p)"
check_equal "conversion: every line kept" "$(tr -d '\r' <"$work/users.qpa" | wc -l)" "$(tr -d '\r' <"$converted" | wc -l)"
check_equal "conversion: last line whole" "$(tr -d '\r' <"$work/users.qpa" | tail -1)" "$(tr -d '\r' <"$converted" | tail -1)"

gui_end
