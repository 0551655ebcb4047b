#!/usr/bin/env bash
# The program in a real xterm (80 by 25, under Xvfb, keys typed through xdotool): the terminal's
# state, asked by terminal_probe before and after the run, must be the same, whichever way the
# run ends. Skips (status 77) only where no X server can be started.
#
#   xterm_test.sh CASE KAVORIN PROBE EXAMPLES
#
# CASE: normal-end, error-stop, break, sig<name>-page-wait (a signal from outside at a page
# wait: sigterm, sighup, sigquit, sigusr1, and sigsegv as a crash), stop-continue (SIGTSTP at a
# page wait, the state asked while stopped, then SIGCONT and the run ended by keys),
# left-over-state.
set -u
case_name=$1
kavorin=$2
probe=$3
examples=$4

source "$(dirname "$0")/../terminals/x_session.sh"
work=$(mktemp -d)
fail() {
  echo "FAIL ($case_name): $*"
  [ -f "$work/before" ] && [ -f "$work/after" ] && diff "$work/before" "$work/after"
  exit 1
}
xvfb_pid=""
xterm_pid=""
cleanup() {
  [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for tool in Xvfb xterm xdotool; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

start_x_server 800x600x24 || skip "no X server starts: $(cat "$work/xvfb.log")"

# The user's own settings before the run, which must come back: a steady underline cursor,
# blinking off, reverse screen on, autowrap off, tab stops in columns 5 and 13 only, and the
# keyboard's modifyOtherKeys at 1 (the run switches it to 2 while it reads keys).
user_settings=$'\e[4 q\e[?12l\e[?5h\e[?7l\e[3g\e[5G\eH\e[13G\eH\e[G\e[>4;1m'
# What a crashed full-screen program or a binary file shown by cat leaves: a scroll region,
# origin mode, insert mode and the line-drawing set. None of it is a user's setting: the run
# starts by resetting it and leaves it reset.
left_over=$'\e[5;10r\e[?6h\e[4h\e(0'

mkdir "$work/run"
preset=""
expected_status=0
case "$case_name" in
  normal-end) cp -r "$examples"/. "$work/run" ;;
  error-stop) preset=$user_settings expected_status=53 ;;
  break) cp -r "$examples"/. "$work/run"; preset=$user_settings expected_status=130 ;;
  sig*-page-wait)
    cp -r "$examples"/. "$work/run"
    preset=$user_settings
    signal_name=${case_name#sig}
    signal_name=${signal_name%-page-wait}
    expected_status=$((128 + $(kill -l "${signal_name^^}")))
    ;;
  stop-continue) cp -r "$examples"/. "$work/run"; preset=$user_settings expected_status=0 ;;
  left-over-state) printf 'c:\\\r\n' >"$work/run/default.pth"; preset=$left_over expected_status=130 ;;
  *) fail "unknown case" ;;
esac

# Inside the xterm: the state asked, the program run, the screen printed and the state asked again.
cat >"$work/inner.sh" <<EOF
cd "$work/run"
"$probe" "$work/before" "\$(cat "$work/preset")"
sh -c 'echo \$\$ > "$work/pid"; exec "\$0"' "$kavorin"
echo \$? > "$work/status"
printf '\033[i'
"$probe" "$work/after"
touch "$work/done"
EOF
printf '%s' "$preset" >"$work/preset"
title="kavorin-xterm-$$"
LC_ALL=C.UTF-8 xterm -geometry 80x25 -title "$title" \
  -xrm "XTerm*printerCommand: cat > $work/screen" -xrm 'XTerm*printAttributes: 2' \
  -e sh "$work/inner.sh" >"$work/xterm.log" 2>&1 &
xterm_pid=$!
wait_until '[ -s "$work/pid" ]' 20 || fail "the program did not start: $(cat "$work/xterm.log")"
pid=$(cat "$work/pid")
window=$(xdotool search --sync --name "$title" | head -1)
[ -n "$window" ] || fail "no xterm window"
xdotool windowfocus --sync "$window"

key() {
  xdotool key --window "$window" --clearmodifiers "$1" 2>/dev/null || xdotool key "$1"
}

case "$case_name" in
  normal-end)
    next_key_wait answer
    key Return
    # Every page wait and the closing prompt take the next key.
    while ! [ -s "$work/status" ]; do
      wait_until 'at_key_wait || [ -s "$work/status" ]' 20 || fail "the listing stands still"
      [ -s "$work/status" ] || key x
    done
    ;;
  error-stop)
    next_key_wait "key wait"
    key x
    ;;
  left-over-state)
    # Typed over, not inserted: abc, Left, Left, x gives axc; then a break.
    next_key_wait answer
    for k in a b c Left Left x ctrl+c; do key "$k"; done
    next_key_wait "key wait"
    key x
    ;;
  break)
    next_key_wait answer
    key ctrl+c
    next_key_wait "key wait"
    key x
    ;;
  sig*-page-wait)
    next_key_wait answer
    key Return
    next_key_wait "page wait"
    kill -s "${signal_name^^}" "$pid"
    ;;
  stop-continue)
    next_key_wait answer
    key Return
    next_key_wait "page wait"
    kill -TSTP "$pid"
    wait_until '[ "$(awk "{print \$3}" "/proc/$pid/stat")" = T ]' 10 || fail "the run did not stop"
    # Asked from outside while the program is stopped: the user's state, as before the run.
    PROBE_DEVICE=$(readlink "/proc/$pid/fd/0") "$probe" "$work/stopped" ||
      fail "the stopped terminal could not be asked"
    diff "$work/before" "$work/stopped" || fail "the terminal is not given back while stopped"
    kill -CONT "$pid"
    next_key_wait "page wait, continued" written
    key Escape
    next_key_wait "closing prompt"
    key x
    ;;
esac

wait_until '[ -e "$work/done" ]' 20 || fail "the run did not end"
status=$(cat "$work/status")
[ "$status" = "$expected_status" ] || fail "exit status $status, expected $expected_status"

if [ "$case_name" = left-over-state ]; then
  # Reset at the start and left reset: origin and insert mode off, the whole screen scrolls,
  # ASCII in G0; everything else as before.
  sed -e 's/^DECRQM ?6 1$/DECRQM ?6 2/' -e 's/^DECRQM 4 1$/DECRQM 4 2/' \
    -e "s/^DECRQSS 'r' 1\$r5;10r$/DECRQSS 'r' 1\$r1;25r/" \
    -e 's/^CHARSETS \(.*\);0\(...\)$/CHARSETS \1;B\2/' "$work/before" >"$work/expected"
  diff "$work/expected" "$work/after" || fail "the left-over state is not reset"
  # The screen as xterm printed it: the title and the dialogue whole and white on red, in
  # letters, not line-drawing symbols, where the drawing put them.
  wait_until '[ -s "$work/screen" ]' 10 || fail "xterm printed no screen"
  plain=$(sed -e 's/\x1b\[[0-9;]*m//g' -e 's/\x1b#5//g' "$work/screen")
  row() { printf '%s\n' "$plain" | sed -n "$1p" | tr -d '\r'; }
  expect_row() { [ "$(row "$1")" = "$2" ] || fail "row $1: '$(row "$1")'"; }
  expect_row 6 "                        LISTING OF COMPUTRAC/METASTOCK FILES"
  expect_row 9 "                      Current Default Path is --> c:\\"
  expect_row 11 "                              Change the default path?"
  expect_row 13 "                            Press <Y> or <ENTER> for no? axc*Break*"
  expect_row 14 "Hit any key to return to system"
  sed -n 6p "$work/screen" | grep -qF $'\e[0;97;41mL' || fail "the title is not white on red"
  if sed -e 's/\x1b\[0;97;41m.//g' -e 's/\x1b\[0m//g' -e 's/\x1b#5//g' "$work/screen" |
    tr -d '\r\n' | grep -q .; then
    fail "a character of the screen is not white on red"
  fi
else
  diff "$work/before" "$work/after" || fail "the terminal is not given back as it was"
fi
echo "PASS ($case_name)"
