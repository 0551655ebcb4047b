#!/usr/bin/env bash
# Takes docs/screenshot.png: the program listing the samples in a real xterm (80 by 25, under
# Xvfb), at its first page wait, as the user sees it (the cursor hidden there).
#
#   scripts/make_screenshot.sh [KAVORIN]     (default: build/kavorin)
set -euo pipefail
cd "$(dirname "$0")/.."
kavorin=$(realpath "${1:-build/kavorin}")
if ! command -v import >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq imagemagick
fi
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
cp -r examples "$work/run"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
for _ in $(seq 500); do [ -s "$work/display" ] && break; sleep 0.02; done
export DISPLAY=":$(cat "$work/display")"
LC_ALL=C.UTF-8 xterm -geometry 80x25 -title kavorin-screenshot -fa 'DejaVu Sans Mono' -fs 12 \
  -bg black -fg grey -b 0 -e sh -c "cd '$work/run' && echo \$\$ > '$work/pid' && exec '$kavorin'" &
for _ in $(seq 500); do [ -s "$work/pid" ] && break; sleep 0.02; done
pid=$(cat "$work/pid")
window=$(xdotool search --sync --name kavorin-screenshot | head -1)
xdotool windowfocus --sync "$window"

# A key wait: blocked in poll without a time limit, with more written than at the last one.
last=""
key_wait() {
  for _ in $(seq 1000); do
    read -r number _ _ timeout _ <"/proc/$pid/syscall" || true
    written=$(awk '/^wchar/ {print $2}' "/proc/$pid/io")
    if [ "$number" = 7 ] && [ "$timeout" = 0xffffffff ] && [ "$written" != "$last" ]; then
      last=$written
      return
    fi
    sleep 0.02
  done
  echo "the program does not wait for a key" >&2
  exit 1
}
key_wait
xdotool key Return
key_wait
import -window "$window" docs/screenshot.png
echo "docs/screenshot.png taken"
