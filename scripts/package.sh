#!/usr/bin/env bash
# Builds the Debian package: set-up, build into BUILD_DIR (default build), then CPack.
# The package lands in BUILD_DIR as emblaro_<version>_<arch>.deb. Extra arguments go to cmake.
#   bash scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
bash scripts/setup.sh
bash scripts/build.sh "$@"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$build_dir"
