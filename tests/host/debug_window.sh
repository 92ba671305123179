#!/usr/bin/env bash
# The debug window in a real window on the X server it is started under (xvfb-run): the game
# opens it, the driver finds it by its caption, notes where both windows are, photographs the
# screen, then closes the game with a Yes. Writes what it saw into OUT_DIR.
#   debug_window.sh KORV GAME_DIR OUT_DIR
set -u
korv="$1" game="$2" out="$3"
. "$(dirname "$0")/window_driver.sh"

start_window_manager "$out"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$korv" "$game" >"$out/stdout" 2>"$out/stderr" &
pid=$!

find_window "$out" || exit 0
debug=""
for _ in $(seq 150); do
  debug="$(xdotool search --onlyvisible --name '除错窗口' 2>/dev/null | head -n 1)"
  [ -n "$debug" ] && break
  sleep 0.1
done
if [ -z "$debug" ]; then echo "no debug window" >"$out/failure"; close_with_yes "$out"; exit 0; fi
# The game traces a statement each second; let the window show one.
sleep 2
xwininfo -id "$win" >"$out/window"
xwininfo -id "$debug" >"$out/debug"
import -window root "$out/screen.png"
close_with_yes "$out"
exit 0
