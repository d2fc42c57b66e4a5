# shellcheck shell=bash
# What bench/process-start and bench/compare-start share; source it, do not run
# it. Both time whole processes: the wall time from the shell's clock
# ($EPOCHREALTIME, microseconds) around the process, the peak resident memory
# from /usr/bin/time (%M).
#   process_runs                  the timed runs asked for: $TELVANE_RUNS, else
#                                 the default given; fails on anything but a
#                                 whole number of 1 or more
#   process_build TARGET...       configures build-rel (a release build) when
#                                 needed and builds the targets
#   process_root DATA COUNT       prints the cached data root of COUNT contacts
#                                 of DATA (demo or imported), making it first
#                                 when missing
#   process_cards COUNT           prints the cached file of the COUNT vCards
#                                 the imported roots are made from
#   process_timed FIGURES CMD...  runs CMD (its output to $scratch/output) and
#                                 writes "MILLISECONDS KIB" to FIGURES; fails
#                                 as CMD fails
#   process_start ROOT FIGURES    one start of build-rel/telvane on ROOT in its
#                                 screenshot mode; the figures go to FIGURES
# The caller sets $scratch, a private temporary folder removed at its exit.

# shellcheck source=SCRIPTDIR/../scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"

process_build_dir="$TELVANE_REPO_ROOT/build-rel"

process_runs() {
    local runs="${TELVANE_RUNS:-$1}"
    if [[ ! "$runs" =~ ^[1-9][0-9]*$ ]]; then
        echo "TELVANE_RUNS must be a whole number of 1 or more." >&2
        return 2
    fi
    echo "$runs"
}

process_build() {
    if [[ ! -f "$process_build_dir/build.ninja" ]]; then
        cmake -G Ninja -S "$TELVANE_REPO_ROOT" -B "$process_build_dir" -DCMAKE_BUILD_TYPE=Release >&2
    fi
    ninja -C "$process_build_dir" -j "$(telvane_jobs)" "$@" >&2
}

# Roots and card files are made in a side name and renamed when complete, so
# an interrupted fill never passes for a finished one. The demo roots keep
# their old place (process-roots/N); the imported ones are imported-N.
process_root() {
    local data="$1" count="$2" root
    case "$data" in
        demo) root="$process_build_dir/process-roots/$count" ;;
        imported) root="$process_build_dir/process-roots/imported-$count" ;;
        *) echo "unknown data: $data" >&2; return 2 ;;
    esac
    if [[ ! -d "$root" ]]; then
        local partial="$root.partial"
        rm -rf "$partial"
        mkdir -p "$partial"
        echo "Making a data root of $count $data contacts in $root" >&2
        if [[ "$data" == imported ]]; then
            "$process_build_dir/telvane-demo-data" "$partial" "$count" --imported >&2
        else
            "$process_build_dir/telvane-demo-data" "$partial" "$count" >&2
        fi
        mv "$partial" "$root"
    fi
    echo "$root"
}

process_cards() {
    local count="$1"
    local file="$process_build_dir/process-roots/cards-$count.vcf"
    if [[ ! -f "$file" ]]; then
        mkdir -p "$(dirname "$file")"
        "$process_build_dir/telvane-demo-data" --cards "$file.partial" "$count" >&2
        mv "$file.partial" "$file"
    fi
    echo "$file"
}

process_timed() {
    local figures="$1"
    shift
    local start end status=0
    start="$EPOCHREALTIME"
    /usr/bin/time -f "%M" -o "$figures.memory" "$@" >"$scratch/output" 2>&1 || status=$?
    end="$EPOCHREALTIME"
    if [[ $status -ne 0 ]]; then
        return "$status"
    fi
    awk -v start="$start" -v end="$end" -v memory="$(tail -n 1 "$figures.memory")" \
        'BEGIN { printf "%.3f %d\n", (end - start) * 1000, memory }' >"$figures"
}

# The program runs on Qt's offscreen platform with a configuration and runtime
# folder of its own under $scratch; once its window is up it saves a picture
# and ends. Fails, with what the program wrote, when it saved none.
process_start() {
    local root="$1" figures="$2"
    local shot="$scratch/shot.png"
    mkdir -p "$scratch/config" "$scratch/runtime"
    chmod 700 "$scratch/runtime"
    rm -f "$shot"
    if ! process_timed "$figures" env TELVANE_ROOT="$root" TELVANE_SCREENSHOT="$shot" QT_QPA_PLATFORM=offscreen \
        XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" "$process_build_dir/telvane" \
        || [[ ! -s "$shot" ]]; then
        echo "The program did not start and save its picture on $root:" >&2
        cat "$scratch/output" >&2
        return 1
    fi
}

