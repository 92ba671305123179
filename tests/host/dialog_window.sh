#!/usr/bin/env bash
# The engine's dialogs in a real window on the X server it is started under (xvfb-run): the
# input dialog of inputstr typed into and confirmed, then the volume dialog (posted by
# menu_dwavvol) and the save dialog (systemcall savedlg) photographed and closed with Return;
# each step ends when the game sets its caption; then text typed into textfield's entry, and
# the text-speed dialog from the game's menu bar. Then the close button and a Yes.
#   dialog_window.sh KORV GAME_DIR OUT_DIR
set -u
korv="$1" game="$2" out="$3"
. "$(dirname "$0")/window_driver.sh"

start_window_manager "$out"
xsetroot -solid '#3366cc'
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$korv" --dump-vars --transcript "$out/transcript" "$game" >"$out/stdout" 2>"$out/stderr" &
pid=$!

find_window "$out" || exit 0

await_dialog() {  # TITLE; sets dialog
  dialog="$(await_named "$1" 300)" && { sleep 0.5; return 0; }
  echo "no dialog $1" >"$out/failure"
  return 1
}

await_caption() {  # TEXT
  for _ in $(seq 300); do
    [ "$(xdotool getwindowname "$win" 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  echo "no caption $1" >"$out/failure"
  return 1
}

photograph() {  # NAME
  import -window root -depth 8 "$out/$1.ppm"
  xwininfo -id "$dialog" >"$out/$1.window"
}

await_dialog '输入文字' || exit 0
xdotool windowactivate --sync "$dialog" 2>/dev/null
xdotool type --delay 50 'Taro'
photograph input
xdotool key Return
await_caption 'Taro' || exit 0

await_dialog '音量设定' || exit 0
photograph volume
xdotool windowactivate --sync "$dialog" 2>/dev/null
xdotool key Return
await_caption 'volume closed' || exit 0

await_dialog '存档选单' || exit 0
photograph save
xdotool windowactivate --sync "$dialog" 2>/dev/null
xdotool key Return
await_caption 'save closed' || exit 0

# textfield: the entry over the picture has the focus; Tab takes its text.
sleep 0.5
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool type --delay 50 'ab'
import -window root -depth 8 "$out/field.ppm"
xdotool key Tab
await_caption 'fieldab' || exit 0

# The text-speed dialog from the game's one menu item, at the left end of the bar.
info="$(xwininfo -id "$win")"
x="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
# A click selects the bar's item; Return picks it.
xdotool mousemove "$((x + 20))" "$((y + 10))" click 1
sleep 0.5
xdotool key Return
await_dialog '文字显示设定' || exit 0
photograph speed
xdotool windowactivate --sync "$dialog" 2>/dev/null
xdotool key Return
sleep 1

close_with_yes "$out"
exit 0
