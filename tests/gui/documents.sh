#!/usr/bin/env bash
# The documents after "Yes" to the documents question, on the real setup.exe
# under wine, read by keyboard:
# 1. the newest text window has the keyboard in its text: typed keys and
#    PageDown reach the document, not the install dialog hidden behind it;
# 2. a text window activated by its title bar gives the keyboard to its text,
#    and the dialog behind the documents takes no keys, even activated;
# 3. a document of 40 KB is shown whole;
# 4. closing the last window ends setup.exe with 0.
# Arguments: BUILD_DIR (the Windows tree) SOURCE_DIR.
source "$(dirname "$0")/lib/common.bash"
gui_begin documents "$1" "$2"
dialog="QEL Install*"
export QEL_PROFILE='C:\windows\QEL-GUI-NONE.INI'

fresh_work "$drive_c/GUI-DOCS"
make_archive QEL.EXE=x
# Numbered lines: DEVELOP.DOC of 40,000 bytes, README.DOC long enough to scroll.
python3 - "$work" <<'PY'
import os, sys
def lines(count, width):
    return b"".join(b"%05d %s\r\n" % (i, b"-" * (width - 8)) for i in range(count))
develop = lines(40000 // 64 + 1, 64)[:40000]
open(os.path.join(sys.argv[1], "DEVELOP.DOC"), "wb").write(develop)
open(os.path.join(sys.argv[1], "README.DOC"), "wb").write(lines(300, 40))
PY

start_setup_logged documents
type_field 307 'C:\GUI-DOCS'
drive click "$dialog" 1 >/dev/null
asked=0
while kill -0 "$setup_pid" 2>/dev/null; do
  line=$(drive box 5 2>/dev/null) || continue
  case "$line" in
    *"README.DOC, etc."*) drive answer yes >/dev/null; asked=1; break ;;
    *text=) sleep 0.2 ;;
    *) drive answer ok >/dev/null ;;
  esac
done
check_equal "documents question asked" 1 "$asked"
drive_until 30 wait README.DOC >/dev/null || fail "README.DOC not shown"
drive_until 30 wait DEVELOP.DOC >/dev/null || fail "DEVELOP.DOC not shown"

# --- 1. the keys go to the newest document -------------------------------------
check_equal "keyboard in the text of the newest window" "FOCUS id=257" "$(drive focus README.DOC)"
drive keys README.DOC 'abc{PGDN}' >/dev/null
check_equal "the hidden dialog took no keys" "TEXT id=307 text=C:\\GUI-DOCS" "$(drive text "$dialog" 307)"
line=$(drive scroll README.DOC 257)
[ "${line##*line=}" -gt 0 ] 2>/dev/null && pass "PageDown scrolled README.DOC" || fail "PageDown did not scroll README.DOC: $line"

# --- 2. activated by its title bar ---------------------------------------------
check_equal "DEVELOP.DOC at its start" "SCROLL id=257 line=0" "$(drive scroll DEVELOP.DOC 257)"
before=$(drive scroll README.DOC 257)
drive - >/dev/null <<EOF
activate DEVELOP.DOC
keys DEVELOP.DOC {PGDN}{PGDN}
EOF
line=$(drive scroll DEVELOP.DOC 257)
[ "${line##*line=}" -gt 0 ] 2>/dev/null && pass "activated DEVELOP.DOC takes PageDown" ||
  fail "PageDown did not reach the activated DEVELOP.DOC: $line"
check_equal "README.DOC left alone" "$before" "$(drive scroll README.DOC 257)"
# The dialog behind them takes no keys, even when clicked.
drive - >/dev/null <<EOF
activate "$dialog"
keys "$dialog" {TAB}x
EOF
check_equal "the activated dialog took no keys" "TEXT id=307 text=C:\\GUI-DOCS" "$(drive text "$dialog" 307)"
focus=$(drive focus "$dialog" 2>&1)
grep -qE 'FOCUS id=(1|2|3[0-9][0-9])$' <<<"$focus" && fail "a control of the dialog took the keyboard: $focus" ||
  pass "no control of the dialog took the keyboard"
drive activate DEVELOP.DOC >/dev/null
check_equal "back in the document" "FOCUS id=257" "$(drive focus DEVELOP.DOC)"

# --- 3. shown whole ------------------------------------------------------------
expected=$(python3 -c 'import sys; sys.stdout.write(open(sys.argv[1], "rb").read().decode().replace("\r", "^M").replace("\n", "^J"))' "$work/DEVELOP.DOC")
shown=$(drive text DEVELOP.DOC 257)
shown=${shown#TEXT id=257 text=}
check_equal "DEVELOP.DOC shown whole (${#expected} characters)" "${#expected}" "${#shown}"
[ "$shown" = "$expected" ] && pass "DEVELOP.DOC shown as it is" || fail "DEVELOP.DOC's text differs"

# --- 4. the last window closed ends the program ---------------------------------
drive close DEVELOP.DOC >/dev/null
drive close README.DOC >/dev/null
end_status; check_equal "ends with 0 after the last document" 0 "$status"
gui_end
