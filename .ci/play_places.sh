#!/usr/bin/env bash
# The ship's places and the player set-up's fields as a player meets them, played under Xvfb with
# injected mouse and key events (xdotool) in the demo game:
# - in the campaign's flight C opens the ship window; its Equipment page shows the energy cell and the
#   engine each in its own place over the ship, apart; a click on the cell's place takes the cell into
#   the hand (its picture at the pointer, the place empty, the engine where it was), a second puts it
#   back; Escape closes the window and the flight goes on;
# - the player set-up ("Vondrel p"): the all-items shop's star-system field stands clear of the button
#   column above it; a starting value of -500 is refused with a word and nothing is written; 250 then
#   writes "Players.PCFG" with 2500 as each pilot's money and the default pilots' own place, not the
#   fields' placeholders.
# "vondrel.log" must stay empty. Every wait is bounded. Screenshots stay in $SHOTS (default
# build/ci-shots/places) for a person to look at.
#     .ci/play_places.sh [BUILD_DIR]
# PLAY_DISPLAY=N runs Xvfb on display :N instead of the first free one.
set -euo pipefail
cd "$(dirname "$0")/.."
PLAY_NAME=play_places
source .ci/play_common.sh
play_prepare "${1:-build}" ci-shots/places

# The energy cell's light blue bands and the engine's orange flame.
CELL_BLUE="rgb(106,156,255)"
ENGINE_ORANGE="rgb(255,148,24)"
# The ship window's Equipment label in its right-hand column.
EQUIPMENT_TAB=(620 66)
# The Equipment page's places over the ship in the middle (at 320, 214): the cell's to its left, the
# engine's to its right, both 32 pixels square; the parts of their pictures that the ship's own
# picture (24 pixels wide) never reaches.
CELL_PLACE=(300 226)
CELL_PART="290 214 16 24"
ENGINE_PART="334 230 18 10"
# Where the pointer rests with an item in hand, and the square round it.
HAND=(480 330)
HAND_PART="460 310 50 50"
# The all-items shop: the value field's text ends at x 620 on y 260; its close button.
VALUE_FIELD=(612 263)
SHOP_CLOSE=(625 88)

start_xvfb
REMOVE_GAME_AT_EXIT=1

ship_window() { [ "$(colour_count "$1" 585 33 45 14 "$WHITE")" -ge 30 ]; }
panel() { [ "$(colour_count "$1" 200 200 240 60 "$PANEL_BLUE")" -ge 3000 ]; }
cell_in() { colour_counts "$1" "$CELL_BLUE" "$2"; }
engine_in() { colour_counts "$1" "$ENGINE_ORANGE" "$2"; }
# The pointer rests at (x, y), where it shows what the hand holds.
rest_at() {
    find_window
    xdotool mousemove --window "$WINDOW" "$1" "$2"
    sleep 0.6
}

START=$(date +%s)
GAME=$(mktemp -d)
"$MAKE_DEMO" "$GAME"

# ===== The Equipment page =====
launch_game
# New game, Campaign, One player: the first entry of each column.
for column in new-game campaign one-player; do
    click "$MENU_X" "$(menu_y 0)"
    sleep 0.5
done
sleep 2
key c
wait_for 1-ship-window 10 ship_window
panel 1-ship-window && key Escape
click "${EQUIPMENT_TAB[@]}"
sleep 0.6
shot 2-equipment
# The page's tips the first time.
if panel 2-equipment; then
    key Escape
    shot 2-equipment
fi
ship_window 2-equipment || fail "2-equipment: not the ship window"
read -r cell engine_at_cell < <(echo "$(cell_in 2-equipment "$CELL_PART") $(engine_in 2-equipment "$CELL_PART")")
read -r engine cell_at_engine < <(echo "$(engine_in 2-equipment "$ENGINE_PART") $(cell_in 2-equipment "$ENGINE_PART")")
[ "$cell" -ge 20 ] || fail "2-equipment: the cell is not in its place left of the ship ($cell pixels)"
[ "$engine" -ge 10 ] || fail "2-equipment: the engine is not in its place right of the ship ($engine pixels)"
[ "$engine_at_cell" = 0 ] && [ "$cell_at_engine" = 0 ] ||
    fail "2-equipment: the cell's and the engine's places are not apart"

# The cell taken into the hand: its picture at the pointer, its place empty, the engine in its own.
click "${CELL_PLACE[@]}"
rest_at "${HAND[@]}"
shot 3-cell-in-hand
[ "$(cell_in 3-cell-in-hand "$HAND_PART")" -ge 20 ] || fail "3-cell-in-hand: the pointer does not show the cell"
[ "$(cell_in 3-cell-in-hand "$CELL_PART")" -lt 5 ] || fail "3-cell-in-hand: the cell is still in its place"
[ "$(engine_in 3-cell-in-hand "$ENGINE_PART")" -ge 10 ] || fail "3-cell-in-hand: the engine left its place"
# Put back, and the window closed: the flight goes on.
click "${CELL_PLACE[@]}"
rest_at "${HAND[@]}"
shot 4-cell-back
[ "$(cell_in 4-cell-back "$CELL_PART")" -ge 20 ] || fail "4-cell-back: the cell is not back in its place"
[ "$(cell_in 4-cell-back "$HAND_PART")" -lt 5 ] || fail "4-cell-back: the pointer still shows the cell"
key Escape
sleep 0.5
shot 5-flight-again
ship_window 5-flight-again && fail "5-flight-again: the ship window did not close"
kill -TERM "$GAME_PID"
wait "$GAME_PID" || fail "the game ended with status $? on SIGTERM"
GAME_PID=""
[ -s "$GAME/vondrel.log" ] && fail "vondrel.log holds errors"

# ===== The player set-up's fields =====
rm -f "$GAME/Players.PCFG"
(cd "$GAME" && exec "$PROGRAM" p) &
GAME_PID=$!
WINDOW=""
sleep 2
shot 6-all-items-shop
# "Second ship" ends above y 197, "Star system" begins below y 202: dark rows between them.
[ "$(colour_count 6-all-items-shop 540 186 100 11 "$WHITE")" -ge 20 ] || fail "6-all-items-shop: no button column"
[ "$(threshold_count 6-all-items-shop 540 197 100 5 20% -colorspace Gray)" = 0 ] ||
    fail "6-all-items-shop: the star system's field touches the button above it"
# A starting value of -500: refused with a word, and the shop again; nothing written.
type_value() {
    find_window
    xdotool mousemove --window "$WINDOW" "${VALUE_FIELD[@]}"
    sleep 0.3
    xdotool click --repeat 2 --delay 60 1
    sleep 0.5
    for _ in 1 2 3 4 5; do key BackSpace; done
    xdotool type --delay 150 -- "$1"
    sleep 0.5
    click "${SHOP_CLOSE[@]}"
    sleep 1
    click "${YES[@]}"
    sleep 1
}
type_value -500
shot 7-refused
panel 7-refused || fail "7-refused: no word refuses -500"
[ -e "$GAME/Players.PCFG" ] && fail "7-refused: the players were written with -500"
key Escape
sleep 1
shot 8-shop-again
[ "$(colour_count 8-shop-again 540 186 100 11 "$WHITE")" -ge 20 ] || fail "8-shop-again: the shop did not open again"
# 250: written, and the tool ends.
type_value 250
game_ends 10 "the second yes"
[ -e "$GAME/Players.PCFG" ] || fail "9-written: no \"Players.PCFG\""
MONEY=$(od -A n -t d4 -j 20 -N 4 "$GAME/Players.PCFG" | tr -d ' ')
[ "$MONEY" = 2500 ] || fail "9-written: the first pilot's money is $MONEY, not 2500"
grep -aq "Vesta" "$GAME/Players.PCFG" && grep -aq "Kessa" "$GAME/Players.PCFG" ||
    fail "9-written: the default pilots' place (Vesta, Kessa) is not written"
grep -aq -e "Star system" -e "Planet" -e "Unnamed" "$GAME/Players.PCFG" &&
    fail "9-written: a placeholder is written as the pilots' place"
echo "== the ship's places and the player set-up's fields as a player meets them under Xvfb in $(($(date +%s) - START)) s"
