#!/usr/bin/env bash
# Builds the Debian package from BUILD_DIR into BUILD_DIR/package-lint (apart from the one that
# `make deb` leaves in BUILD_DIR) and fails when lintian reports an error in it.
#   scripts/lint_package.sh BUILD_DIR [LINTIAN]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
lintian=${2:-lintian}
out="$build/package-lint"
rm -rf "$out" && mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/*.deb)
status=0
"$lintian" --fail-on error "$deb" >"$out/lintian.log" 2>&1 || status=$?
# Root is warned about, not refused; the warning is no finding.
grep -v 'running with root privileges' "$out/lintian.log" || true
exit "$status"
