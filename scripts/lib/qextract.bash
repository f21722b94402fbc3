# Options and builds of qextract for the scripts that time or compare it:
# bench/run.sh, bench/legacy.sh and scripts/reference.sh.
#   source "$(dirname "$0")/../scripts/lib/qextract.bash"

QEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# parse_options ROW... -- ARGUMENTS...: ROW is "--name VARIABLE METAVAR" for
# an option that takes a value, "--name VARIABLE=VALUE" for one that sets
# VARIABLE to VALUE. Anything else prints the usage made of the rows and
# ends the script with status 2.
parse_options() {
    local rows=() row name variable metavar found usage="usage: $0"
    while [[ $1 != -- ]]; do rows+=("$1"); shift; done
    shift
    for row in "${rows[@]}"; do
        read -r name variable metavar <<<"$row"
        usage+=" [$name${metavar:+ $metavar}]"
    done
    while [[ $# -gt 0 ]]; do
        found=0
        for row in "${rows[@]}"; do
            read -r name variable metavar <<<"$row"
            [[ $1 == "$name" ]] || continue
            if [[ -z $metavar ]]; then
                printf -v "${variable%%=*}" %s "${variable#*=}"
                shift
            elif [[ $# -ge 2 ]]; then
                printf -v "$variable" %s "$2"
                shift 2
            else
                break
            fi
            found=1
            break
        done
        [[ $found == 1 ]] || { echo "$usage" >&2; exit 2; }
    done
}

# bench_begin ROW... -- ARGUMENTS...: the benchmarks' start. Options
# --baseline REF, --runs N and the given rows (see parse_options); then
# QEXTRACT (default: build/native's, built when missing), BASE_BIN (qextract
# built from the baseline ref, or empty), RUNS (default 5) and BENCH_DIR
# (default /tmp/qel-bench, made).
bench_begin() {
    BENCH_DIR=${BENCH_DIR:-/tmp/qel-bench}
    RUNS=${RUNS:-5}
    QEXTRACT=${QEXTRACT:-$QEL_ROOT/build/native/tools/qextract}
    BASELINE=""
    parse_options "--baseline BASELINE REF" "--runs RUNS N" "$@"
    if [[ ! -x $QEXTRACT ]]; then
        echo "building qextract in build/native"
        build_qextract "$QEL_ROOT" "$QEL_ROOT/build/native"
    fi
    BASE_BIN=""
    [[ -z $BASELINE ]] || BASE_BIN=$(qextract_of_ref "$BASELINE")
    mkdir -p "$BENCH_DIR"
}

# build_qextract SOURCE BUILD [CMAKE OPTIONS...]: configures BUILD and builds
# its qextract (BUILD/tools/qextract), quietly.
build_qextract() {
    local source=$1 build=$2
    shift 2
    cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null &&
        cmake --build "$build" -j2 --target qextract >/dev/null
}

# qextract_of_ref REF: prints the path of qextract built from the git ref,
# out/refs/qextract-COMMIT, building it in a temporary worktree once per commit.
qextract_of_ref() (
    set -euo pipefail
    local sha bin tmp
    sha=$(git -C "$QEL_ROOT" rev-parse --verify "$1^{commit}")
    bin=$QEL_ROOT/out/refs/qextract-$sha
    if [[ ! -x $bin ]]; then
        echo "building qextract from $1 (${sha:0:12})" >&2
        mkdir -p "$QEL_ROOT/out/refs"
        tmp=$(mktemp -d)
        trap 'git -C "$QEL_ROOT" worktree remove --force "$tmp/src" 2>/dev/null || true; rm -rf "$tmp"' EXIT
        git -C "$QEL_ROOT" worktree add --detach --quiet "$tmp/src" "$sha"
        build_qextract "$tmp/src" "$tmp/build" -DQEL_TESTS=OFF
        cp "$tmp/build/tools/qextract" "$bin.part"
        mv "$bin.part" "$bin"
    fi
    echo "$bin"
)
