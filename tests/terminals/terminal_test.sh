#!/usr/bin/env bash
# The program in a real terminal emulator (80 by 25, under its own Xvfb, keys typed through
# xdotool, so that the terminal itself encodes them): the path typed with the editing keys must
# be saved as the user meant it, the listing must take its page waits and Escape, the run must
# end with status 0, and the terminal's state (asked by terminal_probe before and after, and an
# empty screen with its cursor as screenshots show it) must be the same after the run as before.
# The window is made wider and back while the listing waits. Skips (status 77) where the
# terminal, Xvfb or xdotool is not installed or no X server starts.
#
#   terminal_test.sh TERMINAL NUMLOCK KAVORIN PROBE EXAMPLES
#
# TERMINAL: xterm, urxvt, st, mlterm, xfce4-terminal, konsole, kitty, alacritty.
# NUMLOCK: off, or on (the X server's Num Lock switched on before the terminal starts).
set -u
terminal=$1
numlock=$2
kavorin=$3
probe=$4
examples=$5

source "$(dirname "$0")/x_session.sh"
work=$(mktemp -d)
fail() {
  echo "FAIL ($terminal, Num Lock $numlock): $*"
  [ -f "$work/run/default.pth" ] && echo "default.pth: $(od -An -c "$work/run/default.pth")"
  [ -f "$work/before" ] && [ -f "$work/after" ] && diff "$work/before" "$work/after"
  [ -n "${KEEP_WORK:-}" ] && echo "work: $work" && trap - EXIT && kill_started
  exit 1
}
xvfb_pid=""
terminal_pid=""
kill_started() {
  [ -n "$terminal_pid" ] && kill -- -"$terminal_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
cleanup() {
  kill_started
  rm -rf "$work"
}
trap cleanup EXIT

# The terminal's command.
case "$terminal" in
  xterm) program=xterm ;;
  urxvt) program=urxvt ;;
  st) program=stterm ;;
  mlterm) program=mlterm ;;
  xfce4-terminal) program=xfce4-terminal ;;
  konsole) program=konsole ;;
  kitty) program=kitty ;;
  alacritty) program=alacritty ;;
  *) fail "unknown terminal" ;;
esac
for tool in Xvfb xdotool xset xwd "$program"; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

start_x_server 1280x1024x24 || skip "no X server starts: $(cat "$work/xvfb.log")"
if [ "$numlock" = on ]; then
  xdotool key Num_Lock
  xset q | grep -q "Num Lock: *on" || fail "Num Lock does not go on"
fi

# A home, a runtime directory and a session bus of the run's own; software OpenGL.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1 LC_ALL=C.UTF-8
unset TERM COLORTERM

# The run: the path to type and the listing it names. The path prompt's keys below make ZXcmk\ of
# what is typed, or with Num Lock on (the keypad's keys then type digits) ZXck40m1\; the
# directory of that name holds the listing. Its 35 entries are the example's 20 and its first 15
# again: two full pages and a third.
path='ZXcmk\'
[ "$numlock" = on ] && path='ZXck40m1\'
mkdir -p "$work/run/${path%\\}"
printf 'c:\\data\\\r\n' >"$work/run/default.pth"
python3 - "$examples/data/master" "$work/run/${path%\\}/master" <<'PYTHON'
import struct, sys
records = open(sys.argv[1], "rb").read()
entries = [records[i:i + 53] for i in range(53, 21 * 53, 53)]
entries += entries[:15]
header = struct.pack("<h", len(entries)) + bytes(51)
open(sys.argv[2], "wb").write(header + b"".join(entries))
PYTHON

# Inside the terminal: the state asked and the screen cleared, the program run, the state asked
# again and the screen cleared again.
cat >"$work/inner.sh" <<EOF
cd "$work/run"
echo "\$TERM" > "$work/term"
"$probe" "$work/before"
printf '\033[H\033[2J'
touch "$work/asked"
while ! [ -e "$work/go" ]; do sleep 0.05; done
sh -c 'echo \$\$ > "$work/pid"; exec "\$0"' "$kavorin"
echo \$? > "$work/status"
"$probe" "$work/after"
printf '\033[H\033[2J'
touch "$work/done"
while ! [ -e "$work/quit" ]; do sleep 0.05; done
EOF
title="kavorin-terminal-$$"
run_inner="sh $work/inner.sh"
case "$terminal" in
  xterm) set -- xterm -geometry 80x25 -title "$title" -e $run_inner ;;
  # The user's own cursor, as set in urxvt's options: a steady underline.
  urxvt) set -- urxvt -uc -geometry 80x25 -title "$title" -e $run_inner ;;
  st) set -- stterm -g 80x25 -t "$title" -e $run_inner ;;
  mlterm) set -- mlterm --sb=false --geometry=80x25 --title="$title" -e $run_inner ;;
  xfce4-terminal)
    set -- dbus-run-session -- xfce4-terminal --disable-server --geometry=80x25 \
      --title="$title" --hide-menubar --hide-toolbar --hide-scrollbar -x $run_inner
    ;;
  konsole)
    set -- dbus-run-session -- konsole --nofork --hide-menubar --hide-tabbar \
      -p TerminalColumns=80 -p TerminalRows=25 -p ScrollBarPosition=2 \
      -p ShowTerminalSizeHint=false -p "LocalTabTitleFormat=$title" -e $run_inner
    ;;
  kitty)
    # The user's own cursor does not blink, so that screenshots show it alike at any moment.
    set -- kitty --config NONE -o cursor_blink_interval=0 -o initial_window_width=80c \
      -o initial_window_height=25c \
      -o remember_window_size=no -o placement_strategy=top-left -T "$title" $run_inner
    ;;
  alacritty)
    set -- alacritty -o window.dimensions.columns=80 -o window.dimensions.lines=25 \
      -o window.padding.x=0 -o window.padding.y=0 -t "$title" -e $run_inner
    ;;
esac
setsid "$@" >"$work/terminal.log" 2>&1 &
terminal_pid=$!
wait_until '[ -s "$work/term" ]' 30 ||
  fail "the terminal did not start: $(cat "$work/terminal.log")"
window=$(xdotool search --sync --onlyvisible --name "$title" | head -1)
[ -n "$window" ] || fail "no window"
xdotool windowfocus --sync "$window"

# What the window shows of an empty screen with the cursor at its top left: the screenshots
# taken 0.3 s apart over more than a blink's whole period, once the drawing has settled, each
# different one once (a blinking cursor shows two).
screen_shown() {
  local shot tries=0
  xwd -silent -id "$window" >"$work/shot0" || fail "no screenshot"
  while sleep 0.3 && xwd -silent -id "$window" >"$work/shot1"; do
    cmp -s "$work/shot0" "$work/shot1" && break
    tries=$((tries + 1))
    [ $tries -ge 20 ] && break
    mv "$work/shot1" "$work/shot0"
  done
  for shot in 2 3 4 5 6 7; do
    sleep 0.3
    xwd -silent -id "$window" >"$work/shot$shot"
  done
  md5sum "$work"/shot[0-7] | cut -d' ' -f1 | sort -u
  mkdir "$work/shots-$1" && mv "$work"/shot[0-7] "$work/shots-$1"
}
wait_until '[ -e "$work/asked" ]' 30 || fail "the state was not asked: $(cat "$work/terminal.log")"
[ -s "$work/before" ] || fail "the terminal's state could not be asked"
shown_before=$(screen_shown before)
touch "$work/go"
wait_until '[ -s "$work/pid" ]' 20 || fail "the program did not start"
pid=$(cat "$work/pid")

keys() {
  local k
  for k in "$@"; do
    xdotool key "$k"
    next_key_wait "after $k"
  done
}

next_key_wait "the change question"
keys n Escape y Return
# At the path prompt, with the editing keys: qw, Escape erases it; abcd, Home, Delete, End,
# Backspace, Left, Insert, X, Ctrl-Left, Z make ZXc; End, Tab put 5 blanks behind it, g follows;
# Home, Ctrl-Right go to the g, 5 Backspaces take the blanks; Up and Down only ring the bell;
# Left, Right and k overwrite the g: ZXck. On the keypad, Left, Insert and m put an m before the
# k, End and \ end the path: ZXcmk\ (with Num Lock on, the keypad's keys type 4, 0 and 1).
keys q w Escape a b c d Home Delete End BackSpace Left Insert X ctrl+Left Z End Tab g Home \
  ctrl+Right BackSpace BackSpace BackSpace BackSpace BackSpace Up Down Left Right k \
  KP_Left KP_Insert m KP_End backslash
xdotool key Return
# The first page wait: the window made wider by a quarter and back while the listing waits.
next_key_wait "the first page wait"
read -r width height < <(xdotool getwindowgeometry --shell "$window" |
  awk -F= '/WIDTH/ {w = $2} /HEIGHT/ {h = $2} END {print w, h}')
xdotool windowsize "$window" $((width * 5 / 4)) "$height"
next_key_wait "the wide window" written
xdotool windowsize "$window" "$width" "$height"
next_key_wait "the window back" written
# The second page wait ends the listing with Escape; the closing prompt takes any key.
keys x Escape
xdotool key x
wait_until '[ -e "$work/done" ]' 20 || fail "the run did not end"
shown_after=$(screen_shown after)
touch "$work/quit"

status=$(cat "$work/status")
[ "$status" = 0 ] || fail "exit status $status"
saved=$(od -An -c "$work/run/default.pth" | tr -s ' ')
expected=$(printf '%s\r\n' "$path" | od -An -c | tr -s ' ')
[ "$saved" = "$expected" ] || fail "default.pth holds$saved"
logged=$(wc -l <"$work/run/dte.fle")
[ "$logged" = 30 ] || fail "$logged entries logged, not the two pages' 30"
diff "$work/before" "$work/after" || fail "the terminal is not given back as it was"
[ "$shown_before" = "$shown_after" ] ||
  fail "the empty screen and its cursor look different after the run (screenshots $(
    echo "$shown_before" | wc -l) before, $(echo "$shown_after" | wc -l) after)"
echo "PASS ($terminal, Num Lock $numlock, TERM $(cat "$work/term"), the cursor shown in" \
  "$(echo "$shown_after" | wc -l) pictures)"
