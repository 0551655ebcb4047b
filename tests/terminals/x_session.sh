# What the tests of the program in real terminals share (sourced): an X server of the test's
# own, and the wait for the program's next key wait. The caller defines fail and keeps its files
# in $work; the server's process is $xvfb_pid, the program's $pid.

# Ends the test as skipped, for the reason given.
skip() {
  echo "SKIP: $*"
  exit 77
}

# What shows that the processes of the test get on: the state, processor time and bytes read and
# written of the program, else of the terminal, else of the X server (the first that runs).
progress_mark() {
  local p
  for p in ${pid:-} ${terminal_pid:-} ${xterm_pid:-} ${xvfb_pid:-}; do
    [ -r "/proc/$p/stat" ] || continue
    awk '{print $3, $14, $15}' "/proc/$p/stat" 2>/dev/null
    grep -E '^(rchar|wchar)' "/proc/$p/io" 2>/dev/null
    return
  done
}

# Waits until the command $1 succeeds; gives up when $2 seconds pass in which the processes
# neither read nor write nor use the processor nor are ready to run (progress_mark): a loaded
# machine slows the test down but does not fail it.
wait_until() {
  local deadline=$((SECONDS + $2)) mark="" now
  until eval "$1"; do
    now=$(progress_mark)
    if [ "$now" != "$mark" ] || [ "${now:0:1}" = R ]; then
      mark=$now
      deadline=$((SECONDS + $2))
    fi
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.02
  done
}

# Starts Xvfb with a screen of $1 and sets DISPLAY; false when no X server starts. Xvfb picks a
# free display itself and writes its number once it takes connections. It is not reset when its
# last client goes, so that a lock key switched on stays on.
start_x_server() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_until '[ -s "$work/display" ]' 10 || return 1
  export DISPLAY=":$(cat "$work/display")"
}

# A key wait: the program blocks in poll without a time limit (an Escape's wait has one) and has
# read more than at the wait before, or with $1 = written, written more (after a resize or a
# stop, which bring no key).
last_read=0
last_written=0
at_key_wait() {
  [ -r "/proc/$pid/syscall" ] || return 1
  local number _ _ timeout read written
  read -r number _ _ timeout _ <"/proc/$pid/syscall" || return 1
  [ "$number" = 7 ] && [ "$timeout" = 0xffffffff ] || return 1
  read=$(awk '/^rchar/ {print $2}' "/proc/$pid/io" 2>/dev/null)
  written=$(awk '/^wchar/ {print $2}' "/proc/$pid/io" 2>/dev/null)
  if [ "${1:-}" = written ]; then
    [ "$written" -gt "$last_written" ] || return 1
  else
    [ "$read" -gt "$last_read" ] || return 1
  fi
  last_read=$read
  last_written=$written
}

# Waits for the next key wait (step $1; $2 as for at_key_wait).
next_key_wait() {
  wait_until "at_key_wait ${2:-}" 20 || fail "no key wait ($1)"
}
