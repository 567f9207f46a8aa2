#!/usr/bin/env bash
# Checks link-vst2.sh in a throw-away home: no installed binary is an error that links nothing;
# the links in ~/.vst and ~/.lxvst point at the installed binary and replace an older link or
# file in their place.
set -euo pipefail
script="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail() { echo "FAIL $1" >&2; exit 1; }

if HOME="$home" "$script" 2>/dev/null; then fail "a missing binary is refused"; fi
[ ! -e "$home/.vst/Velto.so" ] && [ ! -e "$home/.lxvst/Velto.so" ] || fail "a refused link leaves nothing behind"

binary="$home/.vst3/Velto.vst3/Contents/x86_64-linux/Velto.so"
mkdir -p "$(dirname "$binary")" "$home/.vst" "$home/.lxvst"
echo binary > "$binary"
echo stale > "$home/.vst/Velto.so"
ln -s /nowhere "$home/.lxvst/Velto.so"
HOME="$home" "$script" >/dev/null
HOME="$home" "$script" >/dev/null
for folder in .vst .lxvst; do
  [ -L "$home/$folder/Velto.so" ] || fail "~/$folder/Velto.so is a link"
  [ "$(readlink -f "$home/$folder/Velto.so")" = "$(readlink -f "$binary")" ] || fail "~/$folder's link points at the installed binary"
  [ "$(ls -A "$home/$folder")" = "Velto.so" ] || fail "no temporary link is left in ~/$folder: $(ls -A "$home/$folder")"
done
echo "PASS link-vst2.sh"
