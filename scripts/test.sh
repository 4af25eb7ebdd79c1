#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/build.sh"
jobs=$(nproc 2>/dev/null || echo 2)
# Widget tests draw off screen; nothing here needs a display.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$top/build" --output-on-failure --parallel "$jobs" --timeout 600 "$@"
