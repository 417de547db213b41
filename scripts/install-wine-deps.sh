#!/usr/bin/env bash
# Installs what only `make wine-check` needs: Debian's Wine (64-bit) to run the Windows build,
# iproute2 to bring up the loopback of the check's own network namespace.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(wine wine64 iproute2)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "wine deps: all ${#packages[@]} packages present"
  exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
echo "wine deps: installed ${missing[*]}"
