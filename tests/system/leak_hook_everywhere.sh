#!/usr/bin/env bash
# Every program the build makes carries the leak checker's suppressions: in a
# sanitizer build one without them stops at exit on the libraries' own
# never-freed state, and a program added later must not be the one missed.
# usage: leak_hook_everywhere.sh BUILD_DIR
set -uo pipefail
BUILD_DIR=$(cd "${1:?usage: leak_hook_everywhere.sh BUILD_DIR}" && pwd)
command -v nm >/dev/null || { echo "FAIL: nm is missing (binutils)" >&2; exit 1; }

checked=0 missing=()
# The build's own output folders, not CMake's probes of the compiler.
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  checked=$((checked + 1))
  grep -q ' T __lsan_default_suppressions$' < <(nm "$file" 2>/dev/null) || missing+=("${file#"$BUILD_DIR"/}")
done < <(find "$BUILD_DIR" -path "$BUILD_DIR/CMakeFiles" -prune -o -path '*/CMakeFiles/*' -prune -o \
  -type f -perm -u+x -print0)

[ "$checked" -gt 0 ] || { echo "FAIL: no programs found in $BUILD_DIR" >&2; exit 1; }
[ "${#missing[@]}" -eq 0 ] || { echo "FAIL: without the leak suppressions: ${missing[*]}" >&2; exit 1; }
echo "PASS: all $checked programs carry the leak suppressions"
