#!/usr/bin/env bash
# Formats the project's own C and C++ sources (tracked and new files, never build/) with the
# style of .clang-format. With --check it changes nothing and fails when a file would change.
# The style is measured with clang-format 14 (Debian's); another version may lay out lines
# differently, so it is preferred when several are installed ($CLANG_FORMAT overrides).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=apply
case "${1:-}" in
  --check) mode=check ;;
  "") ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

tool="${CLANG_FORMAT:-}"
if [ -z "$tool" ]; then
  tool=clang-format
  command -v clang-format-14 >/dev/null && tool=clang-format-14
fi
if ! command -v "$tool" >/dev/null; then
  echo "format: $tool is not installed (make deps installs clang-format-14)" >&2
  exit 2
fi
case "$("$tool" --version)" in
  *" 14."*) ;;
  *) echo "format: $("$tool" --version) is not clang-format 14; its layout may differ" >&2 ;;
esac

files=()
while IFS= read -r -d '' file; do
  case "$file" in build/*) continue ;; esac
  [ -f "$file" ] && files+=("$file")  # a tracked file deleted in the work tree is left out
done < <(git ls-files -z --cached --others --exclude-standard -- '*.c' '*.cpp' '*.h')

if [ "$mode" = check ]; then
  if ! printf '%s\0' "${files[@]}" | xargs -0 "$tool" --style=file --dry-run -Werror; then
    echo "format: the files named above differ from .clang-format; make format rewrites them" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files follow .clang-format"
else
  printf '%s\0' "${files[@]}" | xargs -0 "$tool" --style=file -i
  echo "format: ${#files[@]} files formatted"
fi
