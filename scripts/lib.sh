# shellcheck shell=bash
set -euo pipefail
# Shared helpers for the set-up scripts; source it, do not run it.
#   ensure_packages [PACKAGE...]    installs what scripts/packages.txt lists (or
#                                   the Debian packages named) and dpkg does not
#                                   have yet
#   configure_and_build DIR [ARGS]  configures DIR with CMake and Ninja (extra
#                                   ARGS go to cmake) and builds it
#   telvane_median                  the median of the numbers on standard input
# TELVANE_REPO_ROOT names the repository's top folder.

TELVANE_REPO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The packages of scripts/packages.txt, one a line, comments and blanks dropped.
telvane_package_list() {
    sed -e 's/#.*//' -e 's/[[:space:]]//g' "$TELVANE_REPO_ROOT/scripts/packages.txt" | grep -v '^$'
}

# Prints each package named (without arguments: each listed one) that dpkg does
# not report as installed.
telvane_missing_packages() {
    local package status packages=("$@")
    if [[ ${#packages[@]} -eq 0 ]]; then
        mapfile -t packages < <(telvane_package_list)
    fi
    for package in "${packages[@]}"; do
        status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
        if [[ "$status" != "install ok installed" ]]; then
            echo "$package"
        fi
    done
}

# Installs the missing packages, those of scripts/packages.txt or the ones named
# (apt-get update once per shell first), through sudo when not root. Does
# nothing when every package is there.
ensure_packages() {
    local missing
    mapfile -t missing < <(telvane_missing_packages "$@")
    if [[ ${#missing[@]} -eq 0 ]]; then
        return 0
    fi
    local as_root=()
    if [[ "$(id -u)" -ne 0 ]]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "Missing packages: ${missing[*]}; run this script as root or install sudo." >&2
            return 1
        fi
        as_root=(sudo)
    fi
    echo "Installing: ${missing[*]}" >&2
    if [[ -z "${TELVANE_APT_UPDATED:-}" ]]; then
        "${as_root[@]}" apt-get update
        TELVANE_APT_UPDATED=1
    fi
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
}

# Parallel build jobs: $TELVANE_JOBS when set, else the number of processors.
telvane_jobs() {
    echo "${TELVANE_JOBS:-$(nproc)}"
}

# The median of the numbers on standard input, one a line ("-" for none).
telvane_median() {
    sort -g | awk '{ v[NR] = $1 }
        END {
            if (NR == 0) print "-"
            else if (NR % 2) print v[(NR + 1) / 2]
            else print (v[NR / 2] + v[NR / 2 + 1]) / 2
        }'
}

configure_and_build() {
    local dir="$1"
    shift
    cmake -G Ninja -S "$TELVANE_REPO_ROOT" -B "$dir" "$@"
    ninja -C "$dir" -j "$(telvane_jobs)"
}
