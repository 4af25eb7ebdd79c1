#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The compiler cache and the cache of built models belong to the account
# that runs this; they are found before the tests get accounts of their own.
cache_home="${XDG_CACHE_HOME:-$HOME/.cache}"
export CCACHE_DIR="${CCACHE_DIR:-$cache_home/ccache}"
export VELLOX_MODEL_CACHE="${VELLOX_MODEL_CACHE:-$cache_home/vellox/models}"
"$top/scripts/build.sh"
jobs=$(nproc 2>/dev/null || echo 2)

# CTest runs as a fresh account: an empty home and XDG folders of its own,
# removed afterwards, so that no run reads or leaves files in the account
# that runs it (each test program also makes one of its own under TMPDIR,
# which stays short: local socket paths hold 107 bytes).
account=$(mktemp -d "${TMPDIR:-/tmp}/vellox-ctest-XXXXXX")
trap 'chmod -R u+rwx "$account" 2>/dev/null || true; rm -rf "$account"' EXIT
mkdir -m 700 "$account/home" "$account/runtime"
# Widget tests draw off screen; nothing here needs a display. The time
# limit only catches a hang: the heaviest tests (page recognition under
# AddressSanitizer) take minutes when the machine is shared.
env HOME="$account/home" \
  XDG_CONFIG_HOME="$account/home/.config" \
  XDG_DATA_HOME="$account/home/.local/share" \
  XDG_CACHE_HOME="$account/home/.cache" \
  XDG_RUNTIME_DIR="$account/runtime" \
  QT_QPA_PLATFORM=offscreen \
  ctest --test-dir "$top/build" --output-on-failure --parallel "$jobs" --timeout 1500 "$@"
