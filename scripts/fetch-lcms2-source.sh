#!/usr/bin/env bash
# Fetches Debian's source package of lcms2 and unpacks it into DEST (the cross-build compiles
# it). The package configuration of the machine stays as it is: a private apt configuration
# under DEST's parent folder takes the machine's own Debian package entries as source entries.
# apt checks the downloaded files against the archive's signed index, dpkg-source checks them
# again against the .dsc while it unpacks and applies Debian's patches. The version is the one
# of the installed liblcms2-dev, so that both builds run the same colour engine; any version
# when that package is missing. Does nothing when DEST is already complete.
#   scripts/fetch-lcms2-source.sh DEST
set -euo pipefail

readonly dest="$(realpath -m "${1:?usage: $0 DEST}")"
readonly stamp="$dest/.kelo-unpacked"
[ -f "$stamp" ] && exit 0

readonly work="$(dirname "$dest")/lcms2-apt"
fail() {
  printf 'fetch-lcms2-source: %s\n' "$*" >&2
  exit 1
}

# The machine's entries as source entries: "deb" lines of one-line lists become "deb-src",
# deb822 stanzas get the type "deb-src".
sources_write() {
  local parts="$1" file name
  rm -rf "$parts"
  mkdir -p "$parts"
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    name="$(basename "$file")"
    sed -n -E 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$file" >"$parts/${name%.list}-src.list"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    name="$(basename "$file")"
    sed -E 's/^Types:.*$/Types: deb-src/' "$file" >"$parts/${name%.sources}-src.sources"
  done
}

mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/download"
touch "$work/empty.list"
sources_write "$work/sources.list.d"
apt=(apt-get -q
  -o "Dir::Etc::sourcelist=$work/empty.list"
  -o "Dir::Etc::sourceparts=$work/sources.list.d"
  -o "Dir::State::Lists=$work/lists"
  -o "Dir::Cache=$work/cache"
  -o "Debug::NoLocking=1")

# A mirror without source entries only costs its own index; lcms2 is looked up afterwards.
"${apt[@]}" update || echo "fetch-lcms2-source: some source indexes could not be read" >&2

package=lcms2
version="$(dpkg-query -W -f='${source:Version}' liblcms2-dev 2>/dev/null || true)"
[ -n "$version" ] && package="lcms2=$version"
rm -rf "$work/download"
mkdir -p "$work/download"
(cd "$work/download" && "${apt[@]}" source --download-only "$package") || fail "no source package $package"

dsc=("$work"/download/lcms2_*.dsc)
[ -f "${dsc[0]}" ] || fail "no .dsc downloaded"
rm -rf "$dest"
dpkg-source --no-copy -x "${dsc[0]}" "$dest" || fail "dpkg-source refused ${dsc[0]}"
basename "${dsc[0]}" >"$stamp"
echo "fetch-lcms2-source: $(cat "$stamp") unpacked into $dest"
