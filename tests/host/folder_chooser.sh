#!/usr/bin/env bash
# Drives korv started with no game: the folder chooser appears, a typed folder is opened and
# its game runs; a second start is cancelled with Escape. Runs inside xvfb-run.
#   folder_chooser.sh KORV GAME_DIR OUT
set -u
korv="$1" game="$2" out="$3"
source "$(dirname "$0")/window_driver.sh"
# GTK keeps what it made until the process ends; a sanitizer build is not to count that.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
start_window_manager "$out"

find_chooser() {
  chooser="$(await_named "choose a game's folder" 150)" && return 0
  echo "no folder chooser" >"$out/failure"
  return 1
}

wait_exit() {  # NAME
  for _ in $(seq 300); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      echo $? >"$out/$1.status"
      return 0
    fi
    sleep 0.1
  done
  echo "still running ($1)" >"$out/failure"
  kill -9 "$pid"
  return 1
}

mkdir -p "$out/empty"
cd "$out/empty" || exit 1
"$korv" --transcript "$out/chosen.transcript" 2>"$out/stderr" &
pid=$!
find_chooser || exit 0
xdotool windowactivate --sync "$chooser" 2>/dev/null
sleep 0.5
xdotool key ctrl+l
sleep 0.3
xdotool type --delay 20 "$game/"
sleep 0.5
# Return opens the typed folder in the chooser; the Open button (Alt+O) then chooses it.
xdotool key Return
sleep 1
xdotool key alt+o
wait_exit chosen || exit 0

"$korv" 2>>"$out/stderr" &
pid=$!
find_chooser || exit 0
xdotool windowactivate --sync "$chooser" 2>/dev/null
sleep 0.5
xdotool key Escape
wait_exit cancelled || exit 0
