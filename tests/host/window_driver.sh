# Shared steps of the real-window drivers (sourced): the window manager, finding the game's
# window, and closing it with a Yes to the quit question. Each step writes OUT/failure and
# returns 1 when it cannot go on.

start_window_manager() {  # OUT
  jwm >"$1/wm.log" 2>&1 &
  wm=$!
  trap 'kill "$wm" 2>/dev/null; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null' EXIT
  sleep 1
}

picture_geometry() {  # x y width height of the picture: the window's own area under its menu
  # bar. Every game screen is 4:3, so the picture's height follows from the width.
  local info x y width height
  info="$(xwininfo -id "$win")"
  x="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
  y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
  width="$(sed -n 's/.*Width: *//p' <<<"$info")"
  height="$(sed -n 's/.*Height: *//p' <<<"$info")"
  echo "$x" "$((y + height - width * 3 / 4))" "$width" "$((width * 3 / 4))"
}

find_window() {  # OUT; sets win from the engine's pid
  win=""
  for _ in $(seq 150); do
    win="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)"
    [ -n "$win" ] && return 0
    sleep 0.1
  done
  echo "no window" >"$1/failure"
  return 1
}

await_named() {  # NAME TRIES; prints the id of a visible window whose name matches, once one shows
  local found
  for _ in $(seq "$2"); do
    found="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)"
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

close_with_yes() {  # OUT; writes OUT/status with the engine's exit status
  wmctrl -i -c "$win"
  local question
  # A loaded machine can take a while to hand the close request to the engine.
  question="$(await_named '结束确认' 300)"
  if [ -z "$question" ]; then echo "no quit question" >"$1/failure"; return 1; fi
  sleep 0.5
  xdotool windowactivate --sync "$question" 2>/dev/null
  xdotool key Return
  for _ in $(seq 300); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      echo $? >"$1/status"
      pid=""
      return 0
    fi
    sleep 0.1
  done
  echo "still running after the quit" >"$1/failure"
  return 1
}
