#!/usr/bin/env bash
# Installation benchmark: the installation as the user waits for it.
# A product of 249 files, about 110 MB (text, program-like binaries, random
# data, at the top and in the data folders; scripts/lib/corpus.py product),
# packed by qelpack and installed by setup.exe under wine, timed from the
# Install click to the final box; and the same files installed by NSIS
# installers made with makensis (zlib, as the archive is deflated, and solid
# LZMA beside it), run with /S, timed from start to exit. Everything lies on
# a tmpfs mounted as drive T: of the bench's own wine prefix. Rounds
# alternate the installers; the best of each counts. The last line is
#   setup.exe/NSIS = R
# setup.exe's best time over the zlib NSIS installer's.
#
#   bench/install.sh [--runs N] [--build DIR] [--baseline-setup SETUP.EXE]
#
# --build: the Windows tree (default build/win) with setup.exe and the
# automation driver; --baseline-setup: another setup.exe timed in the same
# rounds. Needs root (the mount), makensis (Debian's nsis), an X display
# (scripts/with-display.sh) and build/native's qelpack.
set -euo pipefail

source "$(dirname "$0")/../scripts/lib/qextract.bash"
ROOT=$QEL_ROOT
RUNS=5
BUILD=$ROOT/build/win
BASE_SETUP=""
parse_options "--runs RUNS N" "--build BUILD DIR" "--baseline-setup BASE_SETUP PATH" -- "$@"
BENCH_DIR=${BENCH_DIR:-/tmp/qel-bench}
[[ $(id -u) -eq 0 ]] || { echo "bench/install.sh mounts a tmpfs: run it as root" >&2; exit 2; }
command -v makensis >/dev/null || { echo "makensis missing: apt-get install nsis" >&2; exit 2; }
[[ -n ${DISPLAY:-} ]] || { echo "no display: run it under scripts/with-display.sh" >&2; exit 2; }
BUILD=$(cd "$BUILD" && pwd)
SETUP=$BUILD/installer/setup.exe
QELPACK=$ROOT/build/native/tools/qelpack/qelpack
for program in "$SETUP" "$BUILD/tests/tools/uidriver.exe" "$QELPACK"; do
    [[ -f $program ]] || { echo "missing: $program" >&2; exit 2; }
done

work=$BENCH_DIR/install
product=$work/product
mkdir -p "$work"
if [[ ! -f $product.done || $ROOT/scripts/lib/corpus.py -nt $product.done ]]; then
    rm -rf "$product" "$work/packed" "$work"/nsis-*.exe
    python3 "$ROOT/scripts/lib/corpus.py" product "$product"
    touch "$product.done"
fi

# The distribution, made as a vendor makes it.
if [[ ! -f $work/packed/en/INSTALL.FIL ]]; then
    mkdir -p "$work/dist"
    "$QELPACK" "$product" "$work/dist" "$work/packed" --setup "$SETUP" >"$work/qelpack.log" 2>&1
fi

# The NSIS installers of the same files, into the same places below the
# destination as setup.exe's defaults.
nsis_installer() {  # NAME COMPRESSOR: makes $work/nsis-NAME.exe
    local script=$work/nsis-$1.nsi dir
    {
        echo "SetCompressor $2"
        echo "OutFile \"$work/nsis-$1.part\""
        echo 'InstallDir "T:\nsis"'
        echo 'RequestExecutionLevel user'
        echo 'Section'
        (cd "$product" && find . -type d | sort) | while read -r dir; do
            dir=${dir#.}
            echo "SetOutPath \"\$INSTDIR${dir//\//\\}\""
            echo "File \"$product$dir/*.*\""
        done
        echo 'SectionEnd'
    } >"$script"
    makensis -V1 "$script" >/dev/null && mv "$work/nsis-$1.part" "$work/nsis-$1.exe"
}
[[ -f $work/nsis-zlib.exe ]] || nsis_installer zlib zlib
[[ -f $work/nsis-lzma.exe ]] || nsis_installer lzma "/SOLID lzma"

# The bench's own prefix with one wineserver for the whole run, and drive T:
# a tmpfs.
export QEL_WINEPREFIX=$work/wineprefix WINEPREFIX=$work/wineprefix
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
run=$ROOT/scripts/wine/run.sh
driver=$BUILD/tests/tools/uidriver.exe
source "$ROOT/scripts/lib/uidriver.bash"
drive() { uidriver_call "$@"; }
"$ROOT/scripts/wine/prefix.sh" make "$WINEPREFIX"
wineserver -p 900 </dev/null >/dev/null 2>&1 || true   # one may be running already
"$ROOT/scripts/wine/prefix.sh" warm "$WINEPREFIX" "$driver" list
tdrive=$work/tdrive
letter=$WINEPREFIX/dosdevices/t:
mkdir -p "$tdrive"
mountpoint -q "$tdrive" && umount "$tdrive"
cleanup() {
    mountpoint -q "$tdrive" && umount "$tdrive"
    rm -f "$letter"
    wineserver -k >/dev/null 2>&1 || true
}
trap cleanup EXIT
mount -t tmpfs -o size=1g none "$tdrive"
rm -f "$letter" && ln -s "$tdrive" "$letter"
mkdir -p "$tdrive/dist" "$tdrive/base"
cp "$work/packed/en/INSTALL.FIL" "$work"/nsis-*.exe "$tdrive/"
cp "$work/packed/en/INSTALL.FIL" "$SETUP" "$tdrive/dist/"
[[ -z $BASE_SETUP ]] || cp "$work/packed/en/INSTALL.FIL" "$BASE_SETUP" "$tdrive/base/"

dialog="QEL Install*"
final_box="All files processed - installation complete (QEL was added to your start menu)"
export QEL_PROFILE='C:\windows\QEL-BENCH-NONE.INI'   # no earlier installation

# One installation by the setup.exe in FOLDER of T:, into T:\qel; prints the
# milliseconds from the Install click to the final box.
time_setup() {  # FOLDER
    rm -rf "$tdrive/qel"
    # Its output goes to files: on a character device such as /dev/null the
    # runtime writes unbuffered, a byte a call, which no user's run does.
    (cd "$tdrive/$1" && exec "$run" setup.exe >"$work/setup-stdout.log" 2>"$work/setup-stderr.log") &
    local pid=$! field out start end
    drive_until 120 wait "$dialog" >/dev/null
    for _ in 1 2 3; do
        drive clear "$dialog" 307 >/dev/null 2>&1
        drive type "$dialog" 307 'T:\qel' >/dev/null
        [[ $(drive text "$dialog" 307) == 'TEXT id=307 text=T:\qel' ]] && break
    done
    out=$(printf 'click "%s" 1 clock\nbox 300\nclock\n' "$dialog" | drive -)
    start=$(sed -n 's/^CLOCK ms=//p' <<<"$out" | head -1)
    end=$(sed -n 's/^CLOCK ms=//p' <<<"$out" | tail -1)
    if ! grep -qF "text=$final_box" <<<"$out"; then
        echo "setup.exe in $1 did not end with the final box: $out" >&2
        kill "$pid" 2>/dev/null
        exit 1
    fi
    # The final box, then the documents question if it comes; setup.exe ends.
    while kill -0 "$pid" 2>/dev/null; do
        line=$(drive box 2 2>/dev/null) || continue
        case $line in
            *\?) drive answer no >/dev/null ;;
            *) drive answer ok >/dev/null ;;
        esac
    done
    wait "$pid" || { echo "setup.exe in $1 failed" >&2; exit 1; }
    echo $((end - start))
}

# One silent NSIS installation into T:\nsis; prints its milliseconds.
time_nsis() {  # INSTALLER
    rm -rf "$tdrive/nsis"
    local start end
    start=$(date +%s%N)
    (cd "$tdrive" && "$run" "$1" /S '/D=T:\nsis' >"$work/nsis-stdout.log" 2>&1) || { echo "$1 failed" >&2; exit 1; }
    end=$(date +%s%N)
    [[ $(find "$tdrive/nsis" -type f | wc -l) == 249 ]] || { echo "$1 did not install 249 files" >&2; exit 1; }
    echo $(((end - start) / 1000000))
}

declare -A best
record() {  # NAME MILLISECONDS
    [[ -z ${best[$1]:-} || $2 -lt ${best[$1]} ]] && best[$1]=$2
    printf '  %-22s %6d ms\n' "$1" "$2"
}
echo "== installation of $(find "$product" -type f | wc -l) files, $(du -sm "$product" | cut -f1) MB," \
    "archive $(du -m "$work/packed/en/INSTALL.FIL" | cut -f1) MB, $RUNS rounds"
for round in $(seq "$RUNS"); do
    echo "round $round"
    record setup.exe "$(time_setup dist)"
    [[ -z $BASE_SETUP ]] || record "baseline setup.exe" "$(time_setup base)"
    record "NSIS zlib" "$(time_nsis nsis-zlib.exe)"
    record "NSIS lzma (solid)" "$(time_nsis nsis-lzma.exe)"
done
echo "best of $RUNS:"
for name in setup.exe "baseline setup.exe" "NSIS zlib" "NSIS lzma (solid)"; do
    [[ -n ${best[$name]:-} ]] && printf '  %-22s %6d ms\n' "$name" "${best[$name]}"
done
[[ -z $BASE_SETUP ]] || python3 -c "print('setup.exe/baseline = %.2f' % (${best[setup.exe]} / ${best["baseline setup.exe"]}))"
python3 -c "print('setup.exe/NSIS = %.2f' % (${best[setup.exe]} / ${best[NSIS zlib]}))"
