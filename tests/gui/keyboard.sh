#!/usr/bin/env bash
# The dialog by keyboard, on the real setup.exe under wine: keys go to
# whichever control has the focus, and the caret stays where the program
# left it.
# 1. Typing into the destination character by character gives what was typed,
#    plus the completion of the first three characters, with the caret after it.
# 2. A destination filled from the earlier installation is selected when the
#    dialog opens: typing replaces it.
# 3. A destination that is no full path is refused with its box.
# 4. Esc during a long installation asks; No lets it finish with every file
#    right; Yes stops it between entries and names the folder.
# Arguments: BUILD_DIR (the Windows tree) SOURCE_DIR.
source "$(dirname "$0")/lib/common.bash"
gui_begin keyboard "$1" "$2"
dialog="QEL Install*"
export QEL_PROFILE='C:\windows\QEL-GUI-KEYS.INI'
profile="$drive_c/windows/QEL-GUI-KEYS.INI"

# Bulk entries make the extraction last long enough to be interrupted.
make_bulk_archive() {   # make_bulk_archive COUNT
  python3 - "$work" "$1" <<'PY'
import os, sys, zipfile
work, count = sys.argv[1], int(sys.argv[2])
tree = os.path.join(work, "tree")
os.makedirs(tree, exist_ok=True)
with zipfile.ZipFile(os.path.join(work, "INSTALL.FIL"), "w", zipfile.ZIP_DEFLATED) as archive:
    for i in range(count):
        name = "FILE%03d.DAT" % i
        with open(os.path.join(tree, name), "wb") as f:
            f.write(os.urandom(100000))
        archive.write(os.path.join(tree, name), name)
PY
}

fresh_work "$drive_c/GUI-KEYS" "$drive_c/GUI-KEYS-YES"
rm -f "$profile"
make_bulk_archive 150

# --- 1. typing stays where it is typed ---------------------------------------
start_setup_logged typing
program_dir=$(cd "$work" && "$run" winepath -w "$work" 2>/dev/null | tr -d '\r')
drive_dir=${program_dir:0:2}   # the drive the completion takes from the program's folder
for case in "QELKB|$program_dir\\QELKB" "\\QEL|$drive_dir\\QEL" "C:QEL|C:\\QEL" "QELKBZ:|$program_dir\\QELKBZ:"; do
  typed=${case%%|*}; expected=${case#*|}
  drive clear "$dialog" 307 >/dev/null
  drive keys "$dialog" "$typed" >/dev/null
  check_equal "typed $typed" "TEXT id=307 text=$expected" "$(drive text "$dialog" 307)"
done

# --- 3. no full path: refused -------------------------------------------------
drive click "$dialog" 1 >/dev/null
line=$(drive_until 30 answer ok)
check_equal "not a full path" "BOX title=Information text=The destination path must be a full path, such as C:\\QEL" "$line"
check_equal "focus back on the destination" "FOCUS id=307" "$(drive focus "$dialog")"
[ -e "$work/QELKBZ:" ] || [ -n "$(find "$work" -maxdepth 1 -name 'QELKB*')" ] &&
  fail "something was made in the distribution folder" || pass "nothing made in the distribution folder"
drive close "$dialog" >/dev/null
end_status; check_equal "closed before Install ends with 0" "0" "$status"

# --- 2. a filled destination is replaced by what is typed ----------------------
printf '[Quellane ]\r\nHomePath=C:\\QEL-KB\r\n' >"$profile"
start_setup_logged filled
check_equal "filled from the earlier installation" "TEXT id=307 text=c:\\qel-kb" "$(drive text "$dialog" 307)"
drive keys "$dialog" 'C:\GUI-KEYS' >/dev/null
check_equal "typing replaces it" "TEXT id=307 text=C:\\GUI-KEYS" "$(drive text "$dialog" 307)"
rm -f "$profile"

# --- 4. Esc during the installation: No, then it finishes ---------------------
drive - >/dev/null <<EOF2
click "$dialog" 1
keys "$dialog" {ESC}
EOF2
line=$(drive_until 60 answer no)
check_equal "Esc asks first" "BOX title=Information text=Do you really want to cancel the installation?^M^MThe files replaced so far stay replaced, and QEL stays incompletely installed until you run setup again." "$line"
answer_boxes
check_equal "No lets it finish" "All files processed - installation complete (QEL was added to your start menu)" "$(sed -n 1p <<<"$boxes")"
end_status; check_equal "finished run ends with 0" "0" "$status"
wrong=0
for i in $(seq -f %03g 0 149); do
  cmp -s "$work/tree/FILE$i.DAT" "$drive_c/GUI-KEYS/FILE$i.DAT" || wrong=$((wrong + 1))
done
check_equal "every file right after No" "0" "$wrong"

# --- 4. Esc during the installation: Yes stops it ------------------------------
start_setup_logged yes
drive clear "$dialog" 307 >/dev/null
drive keys "$dialog" 'C:\GUI-KEYS-YES' >/dev/null
drive - >/dev/null <<EOF2
click "$dialog" 1
keys "$dialog" {ESC}
EOF2
line=$(drive_until 60 answer yes)
line=$(drive_until 60 answer ok)
check_equal "aborted box names the folder" "BOX title=Information text=Installation aborted - QEL wasn't installed successfully!^M^MThe files installed so far remain in C:\\GUI-KEYS-YES" "$line"
end_status
count=$(find "$drive_c/GUI-KEYS-YES" -name 'FILE*.DAT' | wc -l)
if [ "$count" -lt 150 ]; then pass "Yes stopped it ($count of 150 files)"; else fail "all 150 files extracted after Yes"; fi
wrong=0
for f in "$drive_c/GUI-KEYS-YES"/FILE*.DAT; do
  [ -e "$f" ] || continue
  cmp -s "$work/tree/$(basename "$f")" "$f" || wrong=$((wrong + 1))
done
check_equal "files written before the stop are whole" "0" "$wrong"

gui_end
