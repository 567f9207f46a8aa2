#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and benchmark Velto. With
# --benchmark-peer, also the plug-in the comparison benchmark measures Velto against (LSP Impulse
# Responses) and lilv to host it: the test command asks for them, a musician's install does not.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev libzita-convolver-dev
  zlib1g-dev
  libsndfile1-dev sox zip unzip
  python3 python3-numpy python3-scipy python3-cairo
  locales libsoxr-dev
  juce-modules-source-data fst-dev
  libcairo2-dev libpango1.0-dev libfontconfig-dev libx11-dev libxtst-dev
  # Liberation Sans stands for Arial; DejaVu Sans, WenQuanYi Micro Hei (CJK), Symbola (emoji,
  # outlines cairo draws offscreen) and the Noto fonts (Thai, Devanagari and the other scripts of
  # India and South-East Asia, Ethiopic, ...) supply the characters it lacks.
  fonts-liberation fonts-dejavu-core fonts-wqy-microhei fonts-symbola fonts-noto-core
  xvfb xauth x11-utils
)

case "${1:-}" in
  --benchmark-peer) packages+=(liblilv-dev lsp-plugins-lv2) ;;
  "") ;;
  *) echo "usage: $0 [--benchmark-peer]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
