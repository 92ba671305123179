#!/usr/bin/env bash
# Ends windowed runs in every way but the close button, on the X server it is started under
# (xvfb-run): SIGINT and SIGTERM to korv (also while a message box is open), SIGINT to korv
# started by `make run`, the window destroyed from outside, a script error's box answered,
# and a second run of a game that is already running. For each case NAME writes
# OUT_DIR/NAME.status (the exit status), NAME.stdout and NAME.stderr; OUT_DIR/failure when a
# step fails (a run that does not end is killed and the next case goes on).
#   ending_window.sh KORV TOP_DIR BUILD_DIR WORK_DIR OUT_DIR
set -u
korv="$1" top="$2" build="$3" work="$4" out="$5"
. "$(dirname "$0")/window_driver.sh"

start_window_manager "$out"
# The locks go into a runtime folder of this test's own.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# A game that keeps its window open, with a local and a global variable set.
new_game() {  # FOLDER [BODY]
  mkdir -p "$1"
  printf '*define\nglobalon\ngame\n*start\nmov %%5,7\nmov %%200,9\n%b*idle\nwait 200\ngoto *idle\n' \
    "${2:-}" >"$1/0.txt"
}

wait_for_exit() {  # NAME; sets pid "" and writes OUT/NAME.status
  for _ in $(seq 300); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      echo $? >"$out/$1.status"
      pid=""
      return 0
    fi
    sleep 0.1
  done
  echo "$1: still running" >>"$out/failure"
  kill -9 "$pid" 2>/dev/null
  pid=""
  return 1
}

start() {  # NAME GAME
  "$korv" --dump-vars "$2" >"$out/$1.stdout" 2>"$out/$1.stderr" &
  pid=$!
  find_window "$out"
}

# Signals sent to korv itself. Started in the background of this script, korv inherits
# SIGINT ignored, as under a shell without job control.
for signal in INT TERM; do
  new_game "$work/sig$signal"
  start "sig$signal" "$work/sig$signal" || exit 0
  sleep 1
  kill -s "$signal" "$pid"
  wait_for_exit "sig$signal"
done

# SIGTERM while a message box waits for its answer.
new_game "$work/box" 'wait 1000\nmesbox "wait","korv-box"\n'
start box "$work/box" || exit 0
question="$(await_named 'korv-box' 300)"
if [ -z "$question" ]; then echo "box: no message box" >>"$out/failure"; exit 0; fi
sleep 0.5
kill -s TERM "$pid"
wait_for_exit box

# SIGINT to korv started through `make run` (the build is taken as it is).
new_game "$work/make"
make -s -C "$top" -o build run BUILD="$build" GAME="$work/make" \
  >"$out/make.stdout" 2>"$out/make.stderr" &
make=$!
child=""
for _ in $(seq 150); do
  child="$(pgrep -P "$make" | head -n 1)"
  [ -n "$child" ] && break
  sleep 0.1
done
if [ -z "$child" ]; then echo "make: no korv" >>"$out/failure"; exit 0; fi
pid="$child"
find_window "$out" || exit 0
sleep 1
kill -s INT "$child"
pid="$make"
wait_for_exit make || kill -9 "$child" 2>/dev/null

# The window destroyed from outside.
new_game "$work/destroyed"
start destroyed "$work/destroyed" || exit 0
sleep 1
xdotool windowclose "$win"
wait_for_exit destroyed

# A script error in the window: its box, answered, ends the run.
new_game "$work/error" 'wait 1000\nnosuchcommand\n'
start error "$work/error" || exit 0
box="$(await_named '语法错误' 300)"
if [ -z "$box" ]; then echo "error: no box" >>"$out/failure"; exit 0; fi
sleep 0.5
xdotool windowactivate --sync "$box" 2>/dev/null
xdotool key Return
wait_for_exit error

# The lock: a second run of a running game is refused, another game runs beside it.
new_game "$work/first"
new_game "$work/second"
start first "$work/first" || exit 0
first="$pid"
"$korv" "$work/first" >"$out/again.stdout" 2>"$out/again.stderr" &
pid=$!
refusal="$(await_named '启动错误' 300)"
if [ -z "$refusal" ]; then echo "again: no refusal" >>"$out/failure"; exit 0; fi
sleep 0.5
xdotool windowactivate --sync "$refusal" 2>/dev/null
xdotool key Return
wait_for_exit again
start second "$work/second" || exit 0
ls "$XDG_RUNTIME_DIR/korv" >"$out/locks"
sleep 1
kill -s TERM "$pid"
wait_for_exit second
pid="$first"
kill -s TERM "$pid"
wait_for_exit first
exit 0
