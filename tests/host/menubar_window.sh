#!/usr/bin/env bash
# Drives the menu bar in a real window (xvfb-run): the game's first menu opened with a click
# and photographed, its third item picked with the keys, then the close button and a Yes.
# Writes what it saw into OUT_DIR; the engine's transcript goes to OUT_DIR/transcript.
#   menubar_window.sh KORV GAME_DIR OUT_DIR
set -u
korv="$1" game="$2" out="$3"
. "$(dirname "$0")/window_driver.sh"

start_window_manager "$out"
xsetroot -solid '#3366cc'

ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy \
  "$korv" --transcript "$out/transcript" "$game" >"$out/stdout" 2>"$out/stderr" &
pid=$!

find_window "$out" || exit 0
xdotool windowactivate --sync "$win" 2>/dev/null
sleep 1
picture_geometry >"$out/picture.geometry"
info="$(xwininfo -id "$win")"
x="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
echo "$x $y" >"$out/window.origin"

visible_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
shown="$(visible_windows)"
# The first item of the bar sits at its left end. A slow build (sanitizers, a loaded machine)
# takes a while to open the menu and to hand the pick to the engine: wait for each.
xdotool mousemove "$((x + 20))" "$((y + 10))" click 1
for _ in $(seq 100); do [ "$(visible_windows)" -gt "$shown" ] && break; sleep 0.1; done
sleep 0.5
import -window root -depth 8 "$out/open.ppm"
xdotool key Down Down Down Return
for _ in $(seq 100); do grep -q '^menu: TEXTFAST' "$out/transcript" 2>/dev/null && break; sleep 0.1; done
sleep 0.5
xdotool mousemove "$((x + 320))" "$((y + 300))"
sleep 0.5
import -window root -depth 8 "$out/closed.ppm"

close_with_yes "$out"
exit 0
