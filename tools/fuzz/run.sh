#!/bin/sh
# Builds the XML fuzz target with clang, libFuzzer and AddressSanitizer, and runs it.
#
#   tools/fuzz/run.sh [seconds] [build-dir]
#
# The whole tree below the target is compiled with coverage instrumentation
# (-fsanitize=fuzzer-no-link) so the fuzzer sees the parser's branches. The corpus starts
# from the seeds in tools/fuzz/seeds and grows in <build-dir>/corpus.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
seconds=${1:-180}
build=${2:-$top/build-fuzz}

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKN_TESTS=OFF -DKN_BENCH=OFF -DKN_WERROR=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" \
  -DCMAKE_PROJECT_INCLUDE="$here/FuzzTargets.cmake" >/dev/null
cmake --build "$build" --target xml_fuzz -j2

mkdir -p "$build/corpus"
"$build/xml_fuzz" "$build/corpus" "$here/seeds" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1
