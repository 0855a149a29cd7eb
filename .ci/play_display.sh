#!/usr/bin/env bash
# The game's window when its mode or its display changes, played under Xvfb with injected mouse
# events (xdotool) on the demo game. The X screen starts at 1920x1080, and RandR (xrandr) makes it
# 800x600 and 1920x1080 again, before the game starts or while it runs, as docking, a projector or
# another program does; the player's "Screen.SCRS" asks for 1024x768:
# - on the 800x600 display, full screen of the DrawDib kind (as from a larger monitor): the picture
#   covers the display; "Window" chosen in the screen options gives an 800x600 window at 0,0, laid
#   out for that size, whose menus answer clicks; the log says the window was fitted, and no
#   "Screen.SCRS.bad" is kept; started again, the game opens the same fitted window;
# - a DrawDib window on the 1920x1080 display, 1024x768 centred at 448,156: the display shrunk to
#   800x600 while the game runs gives an 800x600 window at 0,0, laid out for it, whose menu answers;
#   grown back, the window is 1024x768 at 448,156 again, still showing the column it showed;
# - full screen of the DirectDraw kind on the 1920x1080 display (the picture 4:3 between bars):
#   shrunk to 800x600, the picture covers the new display and its menu answers;
# - a one-player arcade flight in a 1024x768 window on the 1920x1080 display, the ship following the
#   pointer: the display shrunk to 800x600 while it flies gives an 800x600 window at 0,0 within a
#   second, the flight's picture scaled into it, and the ship follows the pointer to the right of
#   the field, which lay off the display before.
# Screenshots are checked by colour and place and stay in $SHOTS (default build/ci-shots/display);
# the log may hold nothing but the fitted windows. Every wait is bounded.
#     .ci/play_display.sh [BUILD_DIR]
# PLAY_DISPLAY=N runs Xvfb on display :N instead of the first free one.
set -euo pipefail
cd "$(dirname "$0")/.."
PLAY_NAME=play_display
source .ci/play_common.sh
play_prepare "${1:-build}" ci-shots/display
command -v xrandr >/dev/null || { echo "$PLAY_NAME: xrandr is missing (scripts/setup.sh installs it)"; exit 1; }

# --- where the demo's screens place what the play clicks, in the picture's own pixels ---
# The menu columns end 20 px from the picture's right edge (menu_y gives their rows). The options
# window, a 480x340 frame centred: "Window" in its first row, OK on its bottom row.
PICTURE=(1024 768)
OPTIONS_FRAME=($(((PICTURE[0] - 480) / 2)) $(((PICTURE[1] - 340) / 2)))
WINDOW_CHOICE=($((OPTIONS_FRAME[0] + 317)) $((OPTIONS_FRAME[1] + 75)))
FRAME_OK=($((OPTIONS_FRAME[0] + 398)) $((OPTIONS_FRAME[1] + 316)))
# "SCRC" asking for 16 bits per pixel at 1024x768, with the flags given (bit 0 DirectDraw, bit 1 full
# screen).
screen_settings() { printf 'SESCRC\x12\x00\x00\x00\x00\x00'"\\x0$1"'\x00\x10\x00\x00\x04\x00\x03'; }

start_xvfb 1920x1080
REMOVE_GAME_AT_EXIT=1
CLICK_REST=0.5
OUTPUT=$(xrandr | awk '$2 == "connected" && !found++ { print $1 }')
[ -n "$OUTPUT" ] || fail "Xvfb has no RandR output"
xrandr --newmode 800x600 0 800 0 0 0 600 0 0 0
xrandr --addmode "$OUTPUT" 800x600

# The X screen takes the size (WIDTHxHEIGHT), as the server then reports it; a request the server
# did not carry out is made again.
resize_display() {
    local try
    for try in 1 2 3; do
        xrandr -s "$1" || true
        for _ in $(seq 20); do
            [[ "$(xdpyinfo)" =~ dimensions:\ *$1\ pixels ]] && return 0
            sleep 0.1
        done
    done
    xrandr >&2
    fail "the X screen did not become $1"
}

# The game's window stands at X,Y with the size WIDTHxHEIGHT within SECONDS (5 unless given).
#     window_at X Y WIDTH HEIGHT WHAT [SECONDS]
window_at() {
    local tries
    for tries in $(seq $((${6:-5} * 10))); do
        find_window
        eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
        [ "$X,$Y ${WIDTH}x$HEIGHT" = "$1,$2 $3x$4" ] && return 0
        sleep 0.1
    done
    fail "$5: the window is ${WIDTH}x$HEIGHT at $X,$Y, not $3x$4 at $1,$2"
}

# Where the picture stands in the window: scaled to fit it, 4:3 kept, centred (SHOWN: x y w h).
shown_picture() {
    find_window
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    local w=$WIDTH h=$HEIGHT
    if [ $((w * PICTURE[1])) -gt $((h * PICTURE[0])) ]; then
        SHOWN=($(((w - h * PICTURE[0] / PICTURE[1]) / 2)) 0 $((h * PICTURE[0] / PICTURE[1])) "$h")
    else
        SHOWN=(0 $(((h - w * PICTURE[1] / PICTURE[0]) / 2)) "$w" $((w * PICTURE[1] / PICTURE[0])))
    fi
}
# The picture of the screenshot NAME at its own size, as NAME-picture: checks read its pixels.
picture_of() {
    shown_picture
    convert "$SHOTS/$1.png" -crop "${SHOWN[2]}x${SHOWN[3]}+${SHOWN[0]}+${SHOWN[1]}" +repage -filter point \
        -resize "${PICTURE[0]}x${PICTURE[1]}!" "$SHOTS/$1-picture.png"
}
# Where the window shows a point (x, y) of the picture: "x y".
in_window() {
    shown_picture
    echo $((SHOWN[0] + $1 * SHOWN[2] / PICTURE[0])) $((SHOWN[1] + $2 * SHOWN[3] / PICTURE[1]))
}
# The options window's effects volume "+" stands lit in the picture.
options_window() { [ "$(lit_count "$1" $((OPTIONS_FRAME[0] + 394)) $((OPTIONS_FRAME[1] + 248)) 12 12)" -ge 5 ]; }
# The checks on a scaled picture.
main_in_picture() { picture_of "$1" && main_column "$1-picture"; }
options_in_picture() { picture_of "$1" && options_column "$1-picture"; }
options_window_in_picture() { picture_of "$1" && options_window "$1-picture"; }

# The log says that the window asked for was fitted to the 800x600 display, and holds nothing else.
FITTED='"Screen.SCRS" asks for a 1024 x 768 window where the display has room for 800 x 600: the window is 800 x 600'
no_engine_error() {
    [ -n "$GAME" ] && [ -s "$GAME/vondrel.log" ] && grep -qvF "$FITTED" "$GAME/vondrel.log" &&
        fail "the game logged an error"
    return 0
}
fitted_logged() { grep -qF "$FITTED" "$GAME/vondrel.log" || fail "$1: the log does not say the window was fitted"; }
nothing_damaged() { [ ! -e "$GAME/Screen.SCRS.bad" ] || fail "$1: Screen.SCRS was kept as damaged"; }
new_game() {
    rm -rf "$GAME"
    GAME=$(mktemp -d)
    "$MAKE_DEMO" "$GAME"
    screen_settings "$1" >"$GAME/Screen.SCRS"
}

# --- full screen on a smaller display, then "Window" in the screen options ---
START=$(date +%s)
GAME=""
new_game 2
resize_display 800x600
launch_game
window_at 0 0 800 600 "full screen"
MENU_RIGHT=${PICTURE[0]}
wait_for 1-full-screen 5 main_in_picture
click_until 1-options $(in_window $((PICTURE[0] - 40)) "$(menu_y 5)") options_in_picture
click_until 1-options-window $(in_window $((PICTURE[0] - 40)) "$(menu_y 1)") options_window_in_picture
click $(in_window "${WINDOW_CHOICE[@]}")
click $(in_window "${FRAME_OK[@]}")
window_at 0 0 800 600 "window chosen"
MENU_RIGHT=800
wait_for 2-window-chosen 5 options_column
click_until 2-back $((800 - 40)) "$(menu_y 2)" main_column
fitted_logged 2-window-chosen
nothing_damaged 2-window-chosen
stop_game
launch_game
window_at 0 0 800 600 "started again"
wait_for 3-started-again 5 main_column
fitted_logged 3-started-again
nothing_damaged 3-started-again
stop_game
echo "== full screen 1024x768 on an 800x600 display was switched to an 800x600 window laid out for it," \
    "whose menus answered, in $(($(date +%s) - START)) s"

# --- a window whose display shrinks and grows again while the game runs ---
START=$(date +%s)
new_game 0
resize_display 1920x1080
launch_game
window_at 448 156 1024 768 "a window"
MENU_RIGHT=1024
wait_for 4-window 5 main_column
resize_display 800x600
window_at 0 0 800 600 "the display shrunk"
MENU_RIGHT=800
wait_for 5-shrunk 5 main_column
click_until 5-shrunk-options $((800 - 40)) "$(menu_y 5)" options_column
resize_display 1920x1080
window_at 448 156 1024 768 "the display grown again"
MENU_RIGHT=1024
wait_for 6-grown 5 options_column
click_until 6-grown-back $((1024 - 40)) "$(menu_y 2)" main_column
fitted_logged 5-shrunk
nothing_damaged 6-grown
stop_game
echo "== a 1024x768 window followed its display from 1920x1080 to 800x600 and back, laid out for the" \
    "size it got and answering, in $(($(date +%s) - START)) s"

# --- full screen whose display shrinks ---
START=$(date +%s)
new_game 3
launch_game
window_at 0 0 1920 1080 "full screen on the larger display"
MENU_RIGHT=${PICTURE[0]}
wait_for 7-full-screen 5 main_in_picture
resize_display 800x600
window_at 0 0 800 600 "full screen, the display shrunk"
wait_for 8-full-screen-shrunk 5 main_in_picture
click_until 8-full-screen-options $(in_window $((PICTURE[0] - 40)) "$(menu_y 5)") options_in_picture
nothing_damaged 8-full-screen-shrunk
stop_game
[ -s "$GAME/vondrel.log" ] && fail "full screen: vondrel.log holds errors"
echo "== full screen followed its display from 1920x1080 to 800x600 and answered there, in" \
    "$(($(date +%s) - START)) s"

# --- a flight whose display shrinks ---
# The flight fills the 1024x768 picture; the pilot's ship starts at the middle of its lower part and
# flies to the pointer.
START=$(date +%s)
new_game 0
resize_display 1920x1080
launch_game
window_at 448 156 1024 768 "the flight's window"
MENU_RIGHT=1024
wait_for 9-main 5 main_column
# The new game's column (campaign, arcade, scenario, back; new_game is this play's own), the player
# count's, none.
game_kinds() { [ "$(menu_entries "$1")" = 4 ]; }
no_menu() { [ "$(menu_entries "$1")" = 0 ]; }
click_until 9-new-game $((1024 - 40)) "$(menu_y 0)" game_kinds
click_until 9-arcade $((1024 - 40)) "$(menu_y 1)" players
click $((1024 - 40)) "$(menu_y 0)"
wait_for 9-flight 10 no_menu
find_window
xdotool mousemove --window "$WINDOW" 200 600
ship_left() { ship_at "$1" 200 600; }
wait_for 9-ship-left 5 ship_left
resize_display 800x600
SHRUNK=$(date +%s%N)
window_at 0 0 800 600 "the display shrunk under the flight" 1
echo "== the flight's window lay on the shrunk display $((($(date +%s%N) - SHRUNK) / 1000000)) ms after" \
    "the X screen had the size"
xdotool mousemove --window "$WINDOW" $(in_window 900 600)
ship_right() { picture_of "$1" && ship_at "$1-picture" 900 600; }
wait_for 10-ship-right 8 ship_right
fitted_logged 10-ship-right
nothing_damaged 10-ship-right
stop_game
echo "== a flight's 1024x768 window followed its display to 800x600 and the ship answered the pointer" \
    "at the right of the field, in $(($(date +%s) - START)) s"
