#!/usr/bin/env bash
# Checks link-vst2.sh in a throw-away home: no installed binary is an error that links nothing;
# the link points at the installed binary and replaces an older link or file in its place.
set -euo pipefail
script="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail() { echo "FAIL $1" >&2; exit 1; }

if HOME="$home" "$script" 2>/dev/null; then fail "a missing binary is refused"; fi
[ ! -e "$home/.vst/Velto.so" ] || fail "a refused link leaves nothing behind"

binary="$home/.vst3/Velto.vst3/Contents/x86_64-linux/Velto.so"
mkdir -p "$(dirname "$binary")" "$home/.vst"
echo binary > "$binary"
echo stale > "$home/.vst/Velto.so"
HOME="$home" "$script" >/dev/null
HOME="$home" "$script" >/dev/null
[ -L "$home/.vst/Velto.so" ] || fail "~/.vst/Velto.so is a link"
[ "$(readlink -f "$home/.vst/Velto.so")" = "$(readlink -f "$binary")" ] || fail "the link points at the installed binary"
[ "$(ls -A "$home/.vst")" = "Velto.so" ] || fail "no temporary link is left: $(ls -A "$home/.vst")"
echo "PASS link-vst2.sh"
