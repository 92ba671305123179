#!/usr/bin/env bash
# A button wait in a real window on the X server it is started under (xvfb-run): the game
# warps the pointer onto its button itself, the driver notes where the pointer is, clicks
# without moving it and waits for the caption the game then sets; then the close button
# and a Yes to the quit question. Writes what it saw into OUT_DIR.
#   pointer_window.sh KORV GAME_DIR OUT_DIR
set -u
korv="$1" game="$2" out="$3"
. "$(dirname "$0")/window_driver.sh"

start_window_manager "$out"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$korv" "$game" >"$out/stdout" 2>"$out/stderr" &
pid=$!

find_window "$out" || exit 0
xdotool windowactivate --sync "$win" 2>/dev/null
# The game waits two seconds before it moves the pointer; the window has the focus by then.
sleep 4
xdotool getmouselocation --shell >"$out/pointer"
xwininfo -id "$win" >"$out/window"
xdotool click 1
for _ in $(seq 100); do
  xdotool search --name 'button 7' >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool getwindowname "$win" >"$out/caption" 2>/dev/null
close_with_yes "$out"
exit 0
