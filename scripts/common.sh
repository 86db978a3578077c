# Shared by the scripts of this folder. PRESET chooses the build: release (the default), debug, asan, tsan or fuzz.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${PRESET:-release}
build=$root/build/$preset

# Installs whatever scripts/packages.txt lists and the machine lacks.
install_packages() {
    local wanted missing as_root=()
    wanted=$(grep -v '^#' "$root/scripts/packages.txt" | sort -u)
    missing=$(comm -23 <(echo "$wanted") <(dpkg-query -W -f '${db:Status-Status} ${Package}\n' $wanted 2>/dev/null |
        sed -n 's/^installed //p' | sort -u))
    [ -n "$missing" ] || return 0
    echo "Installing missing packages:" $missing >&2
    [ "$(id -u)" = 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq >&2
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >&2
}

configure() {
    [ -f "$build/build.ninja" ] || cmake -S "$root" --preset "$preset" >&2
}

# build_quietly TARGET...: brings the targets up to date, showing the build's output only when it fails. As with every
# build here, CMAKE_BUILD_PARALLEL_LEVEL bounds the number of jobs.
build_quietly() {
    local log
    log=$(cmake --build "$build" --target "$@" 2>&1) || { echo "$log" >&2; return 1; }
}

# run_application BIN SCRIPT [ARG...]: deploys the script with the programs of the folder BIN, and runs it.
run_application() (
    # Stop here if no folder could be made: an empty name would deploy into the root of the machine.
    application=$(mktemp -d) || exit
    [ -d "$application" ] || exit 1
    trap 'rm -rf "$application"' EXIT
    cp "$1/RZExe" "$application/"
    ln -s "$1"/rz140*.so "$application/"
    ln -s "$2" "$application/RZExe.RZL"
    "$application/RZExe" "${@:3}"
)
