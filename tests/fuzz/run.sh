#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS seconds
# (default 600) from the seed corpus, in a corpus copy under the build tree.
# Usage: tests/fuzz/run.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
seconds=${1:-600}
build=${2:-build-fuzz}
cd "$(dirname "$0")/../.."
root=$PWD
targets="fuzz_fen fuzz_handshake fuzz_game_lines fuzz_book_compile fuzz_book_probe fuzz_uci_lines fuzz_xboard_lines"

probe_fuzzer() {
    local dir
    dir=$(mktemp -d)
    printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n' > "$dir/p.cpp"
    clang++ -fsanitize=fuzzer,address,undefined "$dir/p.cpp" -o "$dir/p" >/dev/null 2>&1
    local rc=$?
    rm -rf "$dir"
    return $rc
}

if ! command -v clang++ >/dev/null 2>&1 || ! probe_fuzzer; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get install -y -q clang libclang-rt-14-dev >/dev/null 2>&1 ||
            { apt-get update -q >/dev/null 2>&1 &&
              apt-get install -y -q clang libclang-rt-14-dev >/dev/null 2>&1; } || true
    fi
fi
if ! command -v clang++ >/dev/null 2>&1 || ! probe_fuzzer; then
    echo "fuzz: SKIPPED, clang++ with libFuzzer is not available on this machine"
    exit 0
fi

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTESSALINE_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
for t in $targets; do
    # Absolute paths: the targets change into a private working directory.
    mkdir -p "$build/corpus/$t"
    echo "fuzz: $t for ${seconds}s"
    ( cd "$build" && ASAN_OPTIONS=detect_leaks=0 "./$t" -max_total_time="$seconds" -timeout=20 \
        -rss_limit_mb=2048 -print_final_stats=1 "$root/$build/corpus/$t" "$root/tests/fuzz/corpus/$t" ) \
        > "$build/$t.log" 2>&1 || { echo "fuzz: $t FAILED"; tail -n 60 "$build/$t.log"; exit 1; }
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|cov: " "$build/$t.log" | tail -n 3 | sed "s/^/  /"
done
echo "fuzz: all targets ran clean"
