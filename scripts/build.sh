#!/usr/bin/env bash
# Configures and builds the whole project into build/ (program folder: build/bin).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

"$top/scripts/install-deps.sh"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Paths below the checkout are hashed relative to it, so that clones in
# other folders share the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}"
jobs=${BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}

if [[ ! -f build/build.ninja ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}"
fi
cmake --build build --parallel "$jobs"
