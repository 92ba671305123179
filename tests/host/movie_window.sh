#!/usr/bin/env bash
# Drives korv in a real window while a movie plays (xvfb-run): the window photographed with
# the movie's picture in it, then the close button and a Yes during the movie.
#   movie_window.sh KORV GAME_DIR OUT_DIR
set -u
korv="$1" game="$2" out="$3"
. "$(dirname "$0")/window_driver.sh"

start_window_manager "$out"
xsetroot -solid '#3366cc'

ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy \
  "$korv" --dump-vars "$game" >"$out/stdout" 2>"$out/stderr" &
pid=$!

find_window "$out" || exit 0
sleep 2
picture_geometry | cut -d' ' -f1,2 >"$out/origin"
import -window root -depth 8 "$out/movie.ppm"
close_with_yes "$out"
exit 0
