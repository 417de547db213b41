#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the cross-build need.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev  # the sanitizer and libFuzzer runtimes, only recommended by clang
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  liblcms2-dev libpng-dev
  libcairo2-dev libfontconfig-dev fonts-dejavu-core  # pictures of windows: drawing and the dialog font
  mingw-w64
  dpkg-dev  # dpkg-source unpacks and checks lcms2's source package for the cross-build
  clang-format-14  # make format, make format-check: the version .clang-format was measured with
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#packages[@]} packages present"
  exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "deps: installed ${missing[*]}"
