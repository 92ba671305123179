#!/usr/bin/env bash
# The debug window in a real window on the X server it is started under (xvfb-run): the game
# opens it, the driver finds it by its caption, notes where both windows are, photographs the
# screen, steps with the step box, then closes the game with a Yes. Writes what it saw into
# OUT_DIR.
#   debug_window.sh KORV GAME_DIR OUT_DIR
set -u
korv="$1" game="$2" out="$3"
. "$(dirname "$0")/window_driver.sh"

start_window_manager "$out"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$korv" "$game" >"$out/stdout" 2>"$out/stderr" &
pid=$!

find_window "$out" || exit 0
debug="$(await_named '除错窗口' 150)"
if [ -z "$debug" ]; then echo "no debug window" >"$out/failure"; close_with_yes "$out"; exit 0; fi
# The game traces a statement each second; let the window show one.
sleep 2
xwininfo -id "$win" >"$out/window"
xwininfo -id "$debug" >"$out/debug"
import -window root "$out/screen.png"

# Tick the step box (the bottom left of the debug window's client area): the next command
# stops with the message box "循序执行". Untick it while the box is up, then OK: no box
# comes again.
x=$(sed -n 's/.*Absolute upper-left X: *//p' "$out/debug")
y=$(sed -n 's/.*Absolute upper-left Y: *//p' "$out/debug")
height=$(sed -n 's/.*Height: *//p' "$out/debug")
step_box() {
  xdotool mousemove $((x + 12)) $((y + height - 14)) click 1
}
find_step() {  # TRIES; prints the message box's window id when one shows
  await_named '^循序执行$' "$1"
}
step_box
box="$(find_step 100)"
echo "$box" >"$out/step"
if [ -n "$box" ]; then
  import -window root "$out/step.png"
  step_box
  sleep 0.5
  xdotool windowactivate --sync "$box" 2>/dev/null
  xdotool key Return
  sleep 1
  find_step 30 >"$out/after"
fi
close_with_yes "$out"
exit 0
