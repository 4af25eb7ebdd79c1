#!/usr/bin/env bash
# Installs what is missing, builds everything and starts scandesk on its built-in
# defaults (virtual camera, demo pages).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/build.sh"
bin="$top/build/bin"
if [[ ! -x "$bin/scandesk" ]]; then
  echo "scandesk is not built yet; the program folder $bin holds:"
  ls -1 "$bin"
  exit 0
fi
exec "$bin/scandesk"
