#!/usr/bin/env bash
# Sets up this machine (Debian 12: missing packages, npm ci), builds Tessaline and runs every
# suite: native (ctest), front end (vitest, typecheck), browser (Chromium), end to end (Xvfb +
# WebKitWebDriver). Exits non-zero when any suite fails.
#   ./test.sh              set up, build, run every suite
#   ./test.sh --build-only set up and build (used by run.sh)
set -uo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
MODE=${1:-all}

say() { printf '\n==> %s\n' "$*"; }
die() { printf 'test.sh: %s\n' "$*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    die "need root (or sudo) to run: $*"; fi
}

# --- Debian packages -------------------------------------------------------------------------
PACKAGES=(build-essential cmake ninja-build pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev webkit2gtk-driver
  libbrotli-dev nlohmann-json3-dev libgtest-dev libsecret-1-dev libicu-dev
  libxtst-dev python3-gi gir1.2-javascriptcoregtk-4.1
  xvfb xauth chromium procps
  dbus-daemon gnome-keyring libsecret-tools)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

setup_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do installed "$p" || missing+=("$p"); done
  # Node and npm: any installed build will do (a vendor build of nodejs carries its own npm).
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
  if [ ${#missing[@]} -eq 0 ]; then
    say "Debian packages: all present"
    return
  fi
  say "Installing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q || die "apt-get update failed"
  as_root apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null || die "apt-get install failed"
}

check_node() {
  local version major minor
  version=$(node -p 'process.versions.node') || die "node does not run"
  major=${version%%.*}; minor=${version#*.}; minor=${minor%%.*}
  if [ "$major" -lt 20 ] || { [ "$major" -eq 20 ] && [ "$minor" -lt 19 ]; }; then
    die "Node $version is too old for the front-end build (Vite needs 20.19 or later)"
  fi
}

# --- npm -------------------------------------------------------------------------------------
setup_npm() {
  # npm records what it installed in node_modules/.package-lock.json; skip when that is newer
  # than the committed lock.
  if [ -f node_modules/.package-lock.json ] && [ node_modules/.package-lock.json -nt package-lock.json ] &&
     [ node_modules/.package-lock.json -nt package.json ]; then
    say "npm: node_modules is up to date"
    return
  fi
  say "npm ci"
  npm ci --no-audit --no-fund </dev/null || die "npm ci failed"
}

# --- build -----------------------------------------------------------------------------------
build() {
  say "Building (cmake, $BUILD_DIR)"
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || die "cmake configure failed"
  fi
  cmake --build "$BUILD_DIR" -j"$(nproc)" || die "build failed"
}

setup_packages
check_node
setup_npm
build
[ "$MODE" = "--build-only" ] && exit 0

# --- suites ----------------------------------------------------------------------------------
FAILED=()
suite() {
  local name=$1; shift
  say "$name"
  if "$@"; then echo "--- $name: ok"; else echo "--- $name: FAILED"; FAILED+=("$name"); fi
}

has_tests() { [ -d "$1" ] && find "$1" -name '*.test.mjs' -o -name '*.test.js' | grep -q .; }

suite "native (ctest)" ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
suite "front end (vitest)" npx vitest run --config frontend/vitest.config.ts
suite "typecheck (tsc)" npx tsc -p frontend/tsconfig.json
if has_tests tests/browser; then
  FRONTEND_DIST="$BUILD_DIR/frontend/dist" suite "browser (chromium)" node --test --test-concurrency=1 tests/browser/
fi
if has_tests tests/e2e; then
  export TESSALINE_BINARY="$BUILD_DIR/tessaline"
  suite "end to end (Xvfb + WebKitWebDriver)" \
    xvfb-run -a -s '-screen 0 1920x1200x24 -nolisten tcp' node --test --test-concurrency=1 tests/e2e/
fi

echo
if [ ${#FAILED[@]} -gt 0 ]; then
  echo "test.sh: failed suites: ${FAILED[*]}"
  exit 1
fi
echo "test.sh: every suite passed"
