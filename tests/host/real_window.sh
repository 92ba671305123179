#!/usr/bin/env bash
# Drives korv in a real window on the X server it is started under (xvfb-run): a small
# window manager, the window found and measured, photographs windowed and after Alt+Return,
# then the close button and a Yes to the quit question. Writes what it saw into OUT_DIR.
#   real_window.sh KORV GAME_DIR OUT_DIR
set -u
korv="$1" game="$2" out="$3"
. "$(dirname "$0")/window_driver.sh"

start_window_manager "$out"
# A coloured desktop, so the photographs show where the black picture ends.
xsetroot -solid '#3366cc'

# GTK keeps memory to the end of the process on purpose; a sanitizer build must not count that
# as a leak of ours.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$korv" --dump-vars "$game" >"$out/stdout" 2>"$out/stderr" &
pid=$!

# The window is there once the engine shows it (after the definition block and 500 ms).
find_window "$out" || exit 0
sleep 1

geometry() {  # x y width height of the window's own area, in root coordinates
  local info
  info="$(xwininfo -id "$win")"
  echo "$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")" \
       "$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" \
       "$(sed -n 's/.*Width: *//p' <<<"$info")" \
       "$(sed -n 's/.*Height: *//p' <<<"$info")"
}

picture_geometry >"$out/windowed.geometry"
geometry >"$out/window.geometry"
xdotool getwindowgeometry "$win" >"$out/windowed.xdotool"
import -window root -depth 8 "$out/windowed.ppm"

xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key --clearmodifiers alt+Return
sleep 2
# Entering full screen shows the menu bar over the picture's top until the pointer moves
# below it.
xdotool mousemove 600 500 sleep 0.3 mousemove 640 512
sleep 1
geometry >"$out/full.geometry"
import -window root -depth 8 "$out/full.ppm"

# The close button: the window manager asks the window to close.
close_with_yes "$out"
exit 0
