#!/usr/bin/env bash
# fuzz/run-all.sh [SECONDS] [BUILD_DIR]: builds the fuzz targets with clang and runs each for
# SECONDS (15 by default) from its seed corpus; fails on the first crash, leak of the parser
# aside. New inputs go to a scratch corpus in the build folder, never into the repository; a
# crashing input is kept as BUILD_DIR/fuzz/crash-<target>-* for the regression test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-15}
build=${2:-$root/build-fuzz}

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DZN_BUILD_APP=OFF -DZN_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" --target fuzzers

# Qt keeps caches alive until exit; leak reports would only be noise.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
# The cart, index, session and archive targets write a file per input: keep them off the disk.
[ -d /dev/shm ] && export TMPDIR=/dev/shm

failed=()
for seeds in "$root"/fuzz/corpus/*/; do
    target=$(basename "$seeds")
    scratch="$build/fuzz/corpus-$target"
    mkdir -p "$scratch"
    echo "fuzz: $target for ${seconds}s"
    if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz/crash-$target-" "$scratch" "$seeds" >"$build/fuzz/$target.log" 2>&1; then
        tail -n 40 "$build/fuzz/$target.log"
        failed+=("$target")
    else
        grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units' "$build/fuzz/$target.log" | tail -n 2
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: crashes in ${failed[*]}"
    exit 1
fi
