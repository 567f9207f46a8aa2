#!/usr/bin/env bash
# Shows the installed Velto.vst3 to VST2 hosts, which look for plain .so files in ~/.vst (most
# hosts) or ~/.lxvst (Ardour's default): Velto.so in each becomes a link to the bundle's binary.
# The plug-in finds its resources through the link's target, so nothing else is copied. Each
# link is made beside its place and renamed over it, so a host scanning meanwhile sees the old
# link or the new one, never none.
set -euo pipefail
binary="$HOME/.vst3/Velto.vst3/Contents/x86_64-linux/Velto.so"
if [ ! -f "$binary" ]; then
  echo "link-vst2: no installed plug-in binary at $binary" >&2
  exit 1
fi
for folder in "$HOME/.vst" "$HOME/.lxvst"; do
  mkdir -p "$folder"
  temporary=$(mktemp -u "$folder/.Velto.so.XXXXXX")
  ln -s "$binary" "$temporary"
  mv -T "$temporary" "$folder/Velto.so"
  echo "VST2: $folder/Velto.so -> $binary"
done
