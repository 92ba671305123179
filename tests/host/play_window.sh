#!/usr/bin/env bash
# Plays a game in a real window on the X server it is started under (xvfb-run): a small
# window manager, CLICKS left clicks in the middle of the picture with PAUSE seconds between
# them (so each lands in a wait, not in the text's display), a photograph of the picture,
# then the close button and a Yes to the quit question. Writes what it saw into OUT_DIR.
#   play_window.sh KORV GAME_DIR OUT_DIR CLICKS PAUSE
set -u
korv="$1" game="$2" out="$3" clicks="$4" pause="$5"
. "$(dirname "$0")/window_driver.sh"

start_window_manager "$out"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$korv" "$game" >"$out/stdout" 2>"$out/stderr" &
pid=$!

find_window "$out" || exit 0
xdotool windowactivate --sync "$win" 2>/dev/null
sleep "$pause"

read -r x y width height < <(picture_geometry)
for _ in $(seq "$clicks"); do
  xdotool mousemove "$((x + width / 2))" "$((y + height / 2))" click 1
  sleep "$pause"
done
# The pointer leaves the picture so that nothing hovers in the photograph.
xdotool mousemove 0 0
sleep 0.5

import -window root -crop "${width}x${height}+${x}+${y}" +repage -depth 8 "$out/photo.ppm"

close_with_yes "$out"
exit 0
