#!/usr/bin/env bash
# Installs what is missing, builds, and then starts the editor or runs every test.
#   bash tools/tovani.sh start
#   bash tools/tovani.sh test
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build}
# What building and running the editor needs.
BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev qt6-webengine-dev
  pybind11-dev python3-dev nlohmann-json3-dev libsimdjson-dev libseccomp-dev unicode-data
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei fonts-noto-color-emoji
  qt6-translations-l10n qt6-image-formats-plugins
)
# What the tests need besides: a private X server for the crash notice,
# Chromium driven from Node.js for the generated pages, the desktop
# tools that check the installed menu entry and file type, and what cpack
# needs to build the Debian package (dpkg-shlibdeps, file) and the checks of
# its metainfo and of the package; a session bus with AT-SPI and its Python
# bindings to read the window as a screen reader does.
TEST_PACKAGES=(xvfb xauth chromium nodejs npm desktop-file-utils shared-mime-info xdg-utils dpkg-dev file appstream lintian
  dbus at-spi2-core python3-pyatspi)

install_packages() {
  local missing=()
  for pkg in "$@"; do
    # Node.js and npm may come from elsewhere than Debian; then they are not missing.
    case "$pkg" in nodejs|npm) command -v "${pkg/nodejs/node}" >/dev/null && continue ;; esac
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "正在安装：${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Root installs directly; a user with sudo installs through it.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_test_tools() {
  install_packages "${TEST_PACKAGES[@]}"
  # npm ci only when the lock file changed since the last install.
  local stamp=tests/browser/node_modules/.tovani-lock
  if ! cmp -s tests/browser/package-lock.json "$stamp" 2>/dev/null; then
    (cd tests/browser && npm ci --no-audit --no-fund --silent)
    cp tests/browser/package-lock.json "$stamp"
  fi
}

build() {
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)"
}

case "${1:-}" in
  start)
    install_packages "${BUILD_PACKAGES[@]}"
    build
    exec "$BUILD_DIR/bin/tovani"
    ;;
  test)
    install_packages "${BUILD_PACKAGES[@]}"
    install_test_tools
    build
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
    ;;
  *)
    echo "用法：bash tools/tovani.sh start | test" >&2
    exit 2
    ;;
esac
