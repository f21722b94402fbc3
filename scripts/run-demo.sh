#!/usr/bin/env bash
# Runs a complete installation of the demo distribution under wine and leaves
# screenshots in out/demo/. Needs an X display (scripts/demo.sh provides one)
# and a built Windows tree (build/win, or BUILD_DIR).
#
#   scripts/run-demo.sh [en|de|fr|all]      language; default: $LANG when it
#                                           is en, de or fr, else en
#
# For each language: out/demo/dist/LANG/ holds setup.exe beside the archive
# (INSTALL.FIL, INSTALLD.FIL or INSTALLF.FIL), the documents, the libraries
# and the icons, laid out by the tree's qelpack.exe from tools/demo/product/
# and tools/demo/dist/. setup.exe runs in its own wine
# prefix (out/demo/wineprefix), is driven by the automation driver: it types
# the destination C:\QEL-DEMO-LANG, presses Install, answers every box, opens
# the documents and closes their windows. It runs on a 1024x768 wine virtual
# desktop (title bars drawn as Windows draws them), once at 96 and once at
# 144 DPI. Screenshots, each of the virtual desktop: dialog-LANG-DPI.png (the
# dialog before Install), progress-LANG-DPI.png (during the run),
# documents-LANG-DPI.png (the text windows) and done-LANG-DPI.png (the last
# box); the 96 DPI ones also as dialog-LANG.png, progress-LANG.png,
# documents-LANG.png and done-LANG.png.
#
# Exit status 0 only when every language's installation completed: setup.exe
# ended by itself with status 0 after its last box. Otherwise (an error box,
# a setup.exe that had to be stopped, no dialog) the status is 1 and the
# error stream names the language and the boxes setup.exe showed.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$(cd "${BUILD_DIR:-build/win}" && pwd)
out=$source_dir/out/demo
run=$source_dir/scripts/wine/run.sh
driver=$build/tests/tools/uidriver.exe
setup_exe=$build/installer/setup.exe
qelpack=$build/tools/qelpack/qelpack.exe
export QEL_WINEPREFIX=$out/wineprefix

choice=${1:-}
if [ -z "$choice" ]; then
  case "${LANG:-}" in en|de|fr) choice=$LANG ;; *) choice=en ;; esac
fi
case "$choice" in
  all) languages="en de fr" ;;
  en|de|fr) languages=$choice ;;
  *) echo "usage: $0 [en|de|fr|all]" >&2; exit 2 ;;
esac
for needed in "$setup_exe" "$driver" "$qelpack"; do
  [ -f "$needed" ] || { echo "missing $needed: build the Windows tree first (scripts/build.sh)" >&2; exit 1; }
done
mkdir -p "$out"
source scripts/lib/uidriver.bash

# The prefix made completely before anything runs on it; one wineserver for
# the whole demo, its desktop brought up by one short program first.
scripts/wine/prefix.sh make "$QEL_WINEPREFIX"
WINEPREFIX=$QEL_WINEPREFIX wineserver -p 900
trap 'WINEPREFIX=$QEL_WINEPREFIX wineserver -k 2>/dev/null || true' EXIT

# The screen of a small Windows machine: a 1024x768 virtual desktop of the
# demo's own prefix, which draws title bars as Windows does.
use_virtual_desktop() {
  "$run" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v qel-demo /d 1024x768 /f >/dev/null 2>&1
  "$run" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d qel-demo /f >/dev/null 2>&1
}
# The screen's DPI for the programs started from now on.
set_screen_dpi() {   # set_screen_dpi DPI
  screen_dpi=$1
  "$run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
screen_dpi=96
use_virtual_desktop
scripts/wine/prefix.sh warm "$QEL_WINEPREFIX" "$driver" list

drive() { uidriver_call "$@"; }
# The virtual desktop (at the top left of the display) as NAME-DPI.png; at
# 96 DPI also under the name of old, NAME.png.
shot() {
  # The fields the typing filled are painted a moment after it.
  case $1 in dialog-*) sleep 0.5 ;; esac
  import -window root -crop 1024x768+0+0 +repage "$out/$1-$screen_dpi.png" &&
    echo "screenshot out/demo/$1-$screen_dpi.png"
  if [ "$screen_dpi" = 96 ]; then cp "$out/$1-$screen_dpi.png" "$out/$1.png"; fi
}

# Answers message boxes until the documents question or the end of setup:
# questions (texts ending in '?') get Yes, everything else OK. Prints each box
# and keeps it in $boxes_seen.
answer_boxes() {
  local line text
  while kill -0 "$setup_pid" 2>/dev/null; do
    line=$(drive box 5 2>/dev/null) || continue
    text=${line#*text=}
    if [ -z "$text" ]; then sleep 0.2; continue; fi   # caught while it opens
    echo "  $line"
    boxes_seen+="  $line"$'\n'
    case "$text" in
      *"README.DOC, etc."*)
        shot "done-$language"
        drive answer yes >/dev/null
        return 0 ;;
      *\?|*\?\ ) drive answer yes >/dev/null ;;
      *) drive answer ok >/dev/null ;;
    esac
  done
  return 1
}

run_language() {
  language=$1
  local dist=$out/dist/$language destination=C:\\QEL-DEMO-${language^^} dialog
  case "$language" in
    en) dialog="QEL Install*" ;;
    de) dialog="QEL Installation*" ;;
    fr) dialog="Installation de QEL*" ;;
  esac
  echo "== demo ($language): $dist"
  # qelpack runs under wine from the source folder, so relative paths reach it.
  "$run" "$qelpack" tools/demo/product tools/demo/dist out/demo/dist --lang "$language" \
    --setup "$(realpath --relative-to="$source_dir" "$setup_exe")"
  export QEL_PROFILE='C:\windows\QELDEMO.INI'   # no earlier installation noted
  # The engine's listing and the trace lines go to a log of their own.
  (cd "$dist" && exec "$run" setup.exe >"$out/setup-$language.log" 2>&1) &
  setup_pid=$!
  boxes_seen=""
  if ! drive_until 120 wait "$dialog" >/dev/null; then
    # A refused start shows its box instead of the dialog.
    boxes_seen+=$(drive answer ok 2 2>/dev/null | sed 's/^/  /') || true
    end_setup
    language_failed "no install dialog"
    return
  fi
  drive clear "$dialog" 307 >/dev/null || true
  drive type "$dialog" 307 "$destination" >/dev/null
  shot "dialog-$language"
  drive click "$dialog" 1 >/dev/null
  sleep 0.5
  shot "progress-$language"
  local completed=no
  if answer_boxes; then
    completed=yes
    drive_until 30 wait README.DOC >/dev/null && sleep 0.5
    shot "documents-$language"
    for doc in README.DOC FEATURES.DOC REGISTER.DOC ISDN.DOC PROBLEMS.DOC VERSIONS.DOC DEVELOP.DOC; do
      drive close "$doc" >/dev/null 2>&1 || true
    done
  fi
  end_setup
  local installed=$QEL_WINEPREFIX/drive_c/QEL-DEMO-${language^^}
  echo "installed into $installed:"
  (cd "$installed" 2>/dev/null && find . -type f | sort | sed 's/^\.\//  /') || echo "  (nothing)"
  if [ "$setup_status" != 0 ]; then
    language_failed "setup.exe ended with status $setup_status"
  elif [ "$completed" != yes ]; then
    language_failed "setup.exe ended without its last box"
  fi
}

# Waits for setup.exe (30 s at most, else it is stopped); its exit status,
# or "stopped", in $setup_status.
end_setup() {
  for _ in $(seq 300); do kill -0 "$setup_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$setup_pid" 2>/dev/null; then
    echo "setup.exe did not end; stopping it" >&2
    kill "$setup_pid" 2>/dev/null || true
    wait "$setup_pid" 2>/dev/null || true
    setup_status=stopped
    return
  fi
  setup_status=0
  wait "$setup_pid" 2>/dev/null || setup_status=$?
}

failed_languages=""
language_failed() {   # language_failed REASON: the failure and setup.exe's boxes on the error stream
  failed_languages+=" $language"
  {
    echo "demo ($language): the installation failed: $1"
    if [ -n "$boxes_seen" ]; then
      echo "setup.exe's boxes:"
      printf '%s\n' "$boxes_seen" | sed '/^$/d'
    else
      echo "setup.exe showed no box"
    fi
  } >&2
}

# One language at one DPI, each time into an empty destination.
run_language_at() {   # run_language_at LANG DPI
  set_screen_dpi "$2"
  rm -rf "$QEL_WINEPREFIX/drive_c/QEL-DEMO-${1^^}"
  run_language "$1"
}

for language in $languages; do
  for dpi in 96 144; do
    run_language_at "$language" "$dpi"
  done
done
set_screen_dpi 96
echo "screenshots in out/demo/"
if [ -n "$failed_languages" ]; then
  echo "demo: failed for$failed_languages" >&2
  exit 1
fi
