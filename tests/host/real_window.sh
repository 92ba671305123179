#!/usr/bin/env bash
# Drives korv in a real window on the X server it is started under (xvfb-run): a small
# window manager, the window found and measured, photographs windowed and after Alt+Return,
# then the close button and a Yes to the quit question. Writes what it saw into OUT_DIR.
#   real_window.sh KORV GAME_DIR OUT_DIR
set -u
korv="$1" game="$2" out="$3"

jwm >"$out/wm.log" 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null' EXIT
sleep 1
# A coloured desktop, so the photographs show where the black picture ends.
xsetroot -solid '#3366cc'

# GTK keeps memory to the end of the process on purpose; a sanitizer build must not count that
# as a leak of ours.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$korv" --dump-vars "$game" >"$out/stdout" 2>"$out/stderr" &
pid=$!

# The window is there once the engine shows it (after the definition block and 500 ms).
win=""
for _ in $(seq 150); do
  win="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)"
  [ -n "$win" ] && break
  sleep 0.1
done
if [ -z "$win" ]; then echo "no window" >"$out/failure"; exit 0; fi
sleep 1

geometry() {  # x y width height of the window's own area, in root coordinates
  local info
  info="$(xwininfo -id "$win")"
  echo "$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")" \
       "$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" \
       "$(sed -n 's/.*Width: *//p' <<<"$info")" \
       "$(sed -n 's/.*Height: *//p' <<<"$info")"
}

geometry >"$out/windowed.geometry"
xdotool getwindowgeometry "$win" >"$out/windowed.xdotool"
import -window root -depth 8 "$out/windowed.ppm"

xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key --clearmodifiers alt+Return
sleep 2
geometry >"$out/full.geometry"
import -window root -depth 8 "$out/full.ppm"

# The close button: the window manager asks the window to close.
wmctrl -i -c "$win"
question=""
for _ in $(seq 50); do
  question="$(xdotool search --onlyvisible --name '结束确认' 2>/dev/null | head -n 1)"
  [ -n "$question" ] && break
  sleep 0.1
done
if [ -z "$question" ]; then echo "no quit question" >"$out/failure"; exit 0; fi
sleep 0.5
xdotool windowactivate --sync "$question" 2>/dev/null
xdotool key Return

status=""
for _ in $(seq 100); do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    status=$?
    break
  fi
  sleep 0.1
done
if [ -z "$status" ]; then echo "still running after the quit" >"$out/failure"; exit 0; fi
echo "$status" >"$out/status"
pid=""
