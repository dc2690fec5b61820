#!/usr/bin/env bash
# Installs what is missing, checks the includes against the layer map (tools/layers.txt),
# builds, and runs every test twice: a normal build, and a build under AddressSanitizer +
# UndefinedBehaviorSanitizer. The Release build that CONTRIBUTING.md documents is compiled too
# (not run again), so every documented build type compiles. The threaded test programs run
# once more under ThreadSanitizer. Warnings are errors in all four. Last, the Debian package
# is built outside the tree and checked (tools/check-package.sh).
# X11 tests need a display: without one, the run happens under xvfb-run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
# The layer map before any build: it takes a second.
python3 "$top/tools/check-layers.py" "$top"
jobs=$(nproc)

build_only() {  # name, extra cmake args...
  local dir="$top/build-$1"; shift
  cmake -S "$top" -B "$dir" -G Ninja -DKN_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_suite() {  # name, extra cmake args...
  local dir="$top/build-$1"
  build_only "$@"
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  else
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  fi
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run_suite test -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite asan -DCMAKE_BUILD_TYPE=Debug -DKN_SANITIZE=ON -DKN_BENCH=OFF
# Its own folder, so that a developer's build-rel keeps the options it was configured with.
# The programs and benchmarks: the tests were compiled optimised already, in the first build.
build_only release-check -DCMAKE_BUILD_TYPE=Release -DKN_TESTS=OFF

# ThreadSanitizer over the test programs whose code runs threads: core's threads and job pool,
# the platform's threads, windows, display and interface threads, the file chooser's thread, the
# toolkit's windows, probes side by side and the application. Only these are built; each runs
# whole, and the first race ends the run.
tsan_programs=(core/core_tests platform/platform_thread_test platform/platform_window_test
               platform/platform_display_test platform/platform_framework_test platform/platform_chooser_test
               gui/gui_tests video/video_tests app/app_tests)
tsan_dir="$top/build-tsan"
cmake -S "$top" -B "$tsan_dir" -G Ninja -DKN_WERROR=ON -DKN_TSAN=ON -DKN_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$tsan_dir" -j "$jobs" --target "${tsan_programs[@]##*/}"
# Some tests fork a child on purpose (death tests, a sandboxed child) while threads run.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$top/tools/tsan.supp}
tsan_failed=0
for program in "${tsan_programs[@]}"; do
  echo "ThreadSanitizer: $program"
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$tsan_dir/tests/$program" --gtest_brief=1 || tsan_failed=1
  else
    "$tsan_dir/tests/$program" --gtest_brief=1 || tsan_failed=1
  fi
done
[ "$tsan_failed" -eq 0 ] || { echo "ThreadSanitizer found a fault (above)" >&2; exit 1; }

# The Debian package: only the two programs, in Release, two jobs.
"$top/tools/check-package.sh"
