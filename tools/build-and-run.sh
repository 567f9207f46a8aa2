#!/usr/bin/env bash
# The main job: builds Velto in Release, installs Velto.vst3 into ~/.vst3 (its binary linked as
# ~/.vst/Velto.so for VST2 hosts), drives the installed bundle through our own headless VST3 host
# (factory and class info, the quick checks, a demo render with a summary) and runs the
# benchmarks briefly. Needs no X server.
# Each step is one function, called once at the end in order.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${VELTO_JOBS:-$(nproc)}
build=build/release
out=$root/out
host=$build/tools/velto-vst3-host
bundle_name=Velto.vst3
install_folder=$HOME/.vst3
installed=$install_folder/$bundle_name
# Debian's interpreter, which the install script gives numpy; a python3 earlier on the PATH may lack it.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

step() {
  echo
  echo "== $*"
}

build_release() {
  step "Building in Release"
  # The test host is built with the tests' tree; only the bundle, the host and the benchmarks are built.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELTO_BUILD_TESTS=ON -DVELTO_BUILD_BENCHMARKS=ON >/dev/null
  cmake --build "$build" -j"$jobs" --target velto_vst3 velto-vst3-host velto-editor-render bench/all
}

install_bundle() {
  step "Installing $bundle_name into $install_folder"
  mkdir -p "$install_folder"
  # Copied whole beside the old bundle, then renamed into place: a host scanning the folder
  # meanwhile never finds a half-copied bundle (the hidden names do not end in .vst3).
  local staging retired
  staging=$(mktemp -d "$install_folder/.$bundle_name.new.XXXXXX")
  retired=$(mktemp -d "$install_folder/.$bundle_name.old.XXXXXX")
  cp -R "$build/vst3/$bundle_name/." "$staging/"
  chmod 755 "$staging"
  if [ -e "$installed" ] || [ -L "$installed" ]; then
    mv "$installed" "$retired/"
  fi
  mv -T "$staging" "$installed"
  rm -rf "$retired"
  echo "installed $installed"
}

link_vst2() {
  step "Showing the installed bundle to VST2 hosts"
  tools/link-vst2.sh
}

show_factory() {
  step "Factory and classes of the installed bundle"
  env -u DISPLAY "$host" info "$installed"
}

quick_checks() {
  step "Quick checks of the installed bundle (failures and the count)"
  local status=0
  env -u DISPLAY "$host" quick "$installed" >"$out/quick-checks.log" 2>&1 || status=$?
  grep -v '^PASS' "$out/quick-checks.log" || true
  echo "(every line: $out/quick-checks.log)"
  return "$status"
}

render_demo() {
  step "Rendering 10 s of generated guitar through two generated cabinets"
  "$python" tools/demo/make-demo-inputs.py "$out"
  env -u DISPLAY "$host" render --block 64 "$installed" "$out/velto-dry.wav" "$out/velto-demo.wav" \
    "$out/velto-demo-state.bin" | tee "$out/render.log"
}

summary() {
  step "Summary"
  echo "Installed bundle: $installed"
  echo "Dry input:        $out/velto-dry.wav"
  echo "Demo output:      $out/velto-demo.wav (cabinets: $out/velto-cabinet-a.wav, $out/velto-cabinet-b.wav)"
  tail -n 1 "$out/quick-checks.log" | sed 's/^/Quick checks:     /'
  cat "$out/render.log"
}

render_editor() {
  step "Drawing the editor with the demo state: whole, and with what it shows on request"
  # The kit opens an editor only on a window, so the drawing gets a private X server. The tool
  # names each picture it writes.
  (source tools/xvfb.sh && start_private_xvfb && "$build/tools/editorrender/velto-editor-render" --pictures "$out")
}

# LSP Impulse Responses, the plug-in the comparison benchmark measures Velto against: installed
# with the test command's dependencies, not with a musician's.
benchmark_peer_installed() {
  dpkg-query -W -f='${Status}' lsp-plugins-lv2 2>/dev/null | grep -q "install ok installed"
}

run_benchmarks() {
  step "Benchmarks, briefly"
  local skipped=""
  if [ ! -x "$build/bench/bench_PluginComparisonBenchmark" ] || ! benchmark_peer_installed; then
    skipped=bench_PluginComparisonBenchmark
    echo "== $skipped skipped: LSP Impulse Responses and lilv are not installed (tools/install-dependencies.sh --benchmark-peer)"
  fi
  for bench in "$build"/bench/bench_*; do
    [ -x "$bench" ] && [ "${bench##*/}" != "$skipped" ] || continue
    echo "== ${bench##*/}"
    # A brief run on a machine that may be busy: a missed speed target is reported, a wrong output still fails.
    "$bench" --benchmark_min_time=0.05 --report-target-misses
  done
}

mkdir -p "$out"
checks=0
build_release
install_bundle
link_vst2
show_factory
quick_checks || checks=$?
render_demo
render_editor
summary
run_benchmarks
exit "$checks"
