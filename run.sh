#!/usr/bin/env bash
# Sets up this machine and builds Tessaline (as ./test.sh does), then opens it.
#   ./run.sh [FILE...]
# The working folder is kept, so a relative FILE names a file where you are.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/test.sh" --build-only
exec "${BUILD_DIR:-$here/build}/tessaline" "$@"
