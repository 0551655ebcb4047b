#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, where they are missing.
set -euo pipefail
# strace: an end-to-end test makes reads of directories fail with its fault injection.
packages=(g++ cmake make pkg-config libunibilium-dev libvterm-dev
          ncurses-term libgtest-dev libgmock-dev libbenchmark-dev clang clang-format
          libclang-rt-14-dev dpkg-dev python3 lintian xvfb xfonts-base xterm xdotool x11-utils
          strace)
# The benchmarks' peers and tools: the programs the start is measured against, in a tmux pane;
# ncurses, which draws the same screens; valgrind for the instruction counts.
packages+=(tmux less dialog libncurses-dev valgrind)
# The terminal emulators the real-terminal tests run the program in, and the X tools they use
# (xset, xwd, a session bus): their recommended packages are not needed.
bare_packages=(rxvt-unicode stterm mlterm xfce4-terminal konsole kitty alacritty x11-xserver-utils
               x11-apps dbus)
missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing "${packages[@]}")
mapfile -t missing_bare < <(missing "${bare_packages[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_bare[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]} ${missing_bare[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
[ ${#missing[@]} -eq 0 ] || $sudo apt-get install -y -qq "${missing[@]}"
[ ${#missing_bare[@]} -eq 0 ] || $sudo apt-get install -y -qq --no-install-recommends "${missing_bare[@]}"
