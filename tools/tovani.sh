#!/usr/bin/env bash
# Installs what is missing, builds, and then starts the editor or runs every test.
#   bash tools/tovani.sh start
#   bash tools/tovani.sh test
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build}
DEBIAN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
  pybind11-dev python3-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei fonts-noto-color-emoji
  xvfb xauth
  chromium nodejs npm
)

install_missing() {
  local missing=()
  for pkg in "${DEBIAN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  # Node and npm may come from elsewhere than Debian; then they are not missing.
  if command -v node >/dev/null && command -v npm >/dev/null; then
    missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
  fi
  local wanted=()
  for pkg in "${missing[@]}"; do [ -n "$pkg" ] && wanted+=("$pkg"); done
  if [ ${#wanted[@]} -gt 0 ]; then
    echo "正在安装：${wanted[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${wanted[@]}"
  fi
  if [ -f tests/browser/package.json ]; then
    # The browser tests' driver needs Node.js 20 or newer.
    if [ "$(node -p 'process.versions.node.split(".")[0]')" -lt 20 ]; then
      echo "浏览器测试需要 Node.js 20 或更新的版本，这台机器上是 $(node --version)。" >&2
      exit 1
    fi
    (cd tests/browser && if [ -f package-lock.json ]; then npm ci --no-audit --no-fund --silent; else npm install --no-audit --no-fund --silent; fi)
  fi
}

build() {
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)"
}

case "${1:-}" in
  start)
    install_missing
    build
    exec "$BUILD_DIR/bin/tovani"
    ;;
  test)
    install_missing
    build
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
    ;;
  *)
    echo "用法：bash tools/tovani.sh start | test" >&2
    exit 2
    ;;
esac
