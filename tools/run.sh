#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kinoptic with the given arguments.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKN_TESTS=OFF -DKN_BENCH=OFF >/dev/null
cmake --build "$top/build"
# The window program (kinoptic-info is built and installed beside it).
if [ -x "$top/build/app/kinoptic" ]; then
  exec "$top/build/app/kinoptic" "$@"
elif [ -x "$top/build/tools/kinoptic-info" ]; then
  # Without a file there is nothing to probe: show how to use it.
  [ $# -eq 0 ] && set -- --help
  exec "$top/build/tools/kinoptic-info" "$@"
else
  echo "Built. No program to start yet." >&2
fi
