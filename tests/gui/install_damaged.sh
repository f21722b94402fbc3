#!/usr/bin/env bash
# End to end on the real setup.exe: an upgrade from a distribution whose
# archive came damaged (the data of its last entry changed in the middle).
# The whole archive is checked before anything is written, so the error box
# comes and the earlier installation stays exactly as it was: every file
# byte-identical, no file added.
# Arguments: BUILD_DIR (the Windows tree) SOURCE_DIR.
source "$(dirname "$0")/lib/common.bash"
gui_begin install_damaged "$1" "$2"
dialog="QEL Install*"
export QEL_PROFILE='C:\windows\QEL-GUI-NONE.INI'   # no earlier installation noted

dest="$drive_c/DMG-QEL"
rm -rf "$work" "$dest" && mkdir -p "$work" "$dest/OPTIONS"
cp "$build/installer/setup.exe" "$work/"
printf 'read me, 3.07\r\n' >"$work/README.DOC"

# The earlier installation, version 3.06.
printf 'QEL 3.06 program' >"$dest/QEL.EXE"
printf 'read me, 3.06\r\n' >"$dest/README.DOC"
printf 'QPA3.06\nTerminal="ANSI"\n' >"$dest/OPTIONS/STANDARD.QPA"
before=$(cd "$dest" && find . -type f -exec sha256sum {} + | sort)

# Fifteen entries, deflated; the last one's data damaged after writing.
python3 - "$work/INSTALL.FIL" <<'PY'
import random, sys, zipfile
path = sys.argv[1]
rng = random.Random(21)
files = [("QEL.EXE", b"QEL 3.07 program" * 100), ("README.DOC", b"read me, 3.07\r\n"),
         ("OPTIONS/STANDARD.QPA", b'QPA3.07\nDownloadPath="DOWNLOAD"\n')]
files += [("HELP%02d.DOC" % i, bytes(rng.choice(b"abcdefgh \r\n") for _ in range(20000))) for i in range(12)]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
    for name, data in files:
        archive.writestr(name, data)
with zipfile.ZipFile(path) as archive:
    last = archive.infolist()[-1]
with open(path, "r+b") as f:
    f.seek(last.header_offset + 26)
    name_length = int.from_bytes(f.read(2), "little")
    extra_length = int.from_bytes(f.read(2), "little")
    middle = last.header_offset + 30 + name_length + extra_length + last.compress_size // 2
    f.seek(middle)
    damaged = bytes(b ^ 0xA5 for b in f.read(16))
    f.seek(middle)
    f.write(damaged)
PY

start_setup_logged damaged
type_field 307 'C:\DMG-QEL'
drive click "$dialog" 1 >/dev/null
answer_boxes
check_equal "error box first" "An error occurred during install - installation aborted!" "$(sed -n 1p <<<"$boxes")"
if grep -q "^All files processed" <<<"$boxes"; then fail "success reported"; else pass "no success box"; fi
end_status; check_equal "failed run ends with 2" "2" "$status"
after=$(cd "$dest" && find . -type f -exec sha256sum {} + | sort)
check_equal "earlier installation untouched, nothing added" "$before" "$after"
check_equal "no new directory" "./OPTIONS" "$(cd "$dest" && find . -mindepth 1 -type d)"

gui_end
