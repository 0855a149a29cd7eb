#!/usr/bin/env bash
# What the player types and presses reaches what it was meant for, played under Xvfb with injected
# mouse and key events (xdotool) in the demo game, whose first player has Space, X and C on the
# windows' primary, secondary and close actions and the second Q, E and R, with W, A, S and D to
# steer:
# - player 2's keys pressed in the main menu, then a campaign for two players: its flight starts with
#   no window open;
# - in that flight C opens the ship window (its tips over it), Escape closes the tips and Escape
#   again the ship window: the flight goes on, with no question asked, to the first star system;
# - in Kessa's shop a right-click on each button shows its help over the shop, which goes on; the
#   pilot's button opens the player screen, each of whose tabs shows its page;
# - in Kessa's shop a right-click on the pilot's button shows its help; F1 then C (the close key) over
#   the shop, the ship window and the player screen closes the help only, and each window stays open;
# - in Kessa's shop an item bought shows its picture at the pointer;
# - the save title and, after an arcade game, the high-score name are typed with the pointer resting
#   on OK, and hold every one of those keys: the files the game wrote hold the whole texts typed.
# - fire held through an arcade flight and as it ends: the name entry shows the name as given and
#   Enter enters it;
# - in the input settings a one-letter key's button (C) takes a click well right of its letter;
# - the mouse switched off in the input settings: the menus no longer take it, and the keys alone
#   start a campaign, open the ship window and the player screen and change the pilot's name, which
#   is kept.
# "vondrel.log" must stay empty. Every wait is bounded. Screenshots stay in $SHOTS (default
# build/ci-shots/input) for a person to look at.
#     .ci/play_input.sh [BUILD_DIR]
# PLAY_DISPLAY=N runs Xvfb on display :N instead of the first free one.
set -euo pipefail
cd "$(dirname "$0")/.."
PLAY_NAME=play_input
source .ci/play_common.sh
play_prepare "${1:-build}" ci-shots/input
SAVE_TITLE="$BUILD/tests/campaign/save_title"
[ -x "$SAVE_TITLE" ] || fail "build save_title first"

# What is typed: every key the demo binds to a window's action, a digit and spaces.
TYPED="Wade Quex cars 4"

# --- where the demo's screens place what is clicked (640x480 window) ---
# Main menu column: entries right-aligned at x 620, row k at y 15 + 50 k. New game: campaign,
# arcade, ...; a player count: one player, two players.
# The first system's planet window: Kessa, whose shop the pilot starts at, at (200, 240); the game
# menu's button at the bottom right.
KESSA=(200 240)
# The shop: its stock in a row from (150, 70), 32 px apart; the buying question's Yes.
STOCK_GUN=(150 70)
BUY_YES=(441 267)
# The game menu, its save and leave, and the leave question's Yes: as play_common.sh has them.
# The save screen: the rows right-aligned at x 600, the autosave first and "New" below it.
NEW_ROW=(590 126)
# The high-score name entry: its OK below the field.
NAME_OK=(318 360)

start_xvfb
REMOVE_GAME_AT_EXIT=1

# How many pixels of a rectangle (x, y, width, height) of a screenshot have the colour.
white_in() { colour_count "$1" "$2" "$3" "$4" "$5" "$WHITE"; }
# The ship window: its command column at the top right ("Guides" below "Ship").
ship_window() { [ "$(white_in "$1" 585 33 45 14)" -ge 30 ]; }
# A dialog's panel in the middle of the screen (the ship window's tips, a question).
panel() { [ "$(colour_count "$1" 200 200 240 60 "$PANEL_BLUE")" -ge 3000 ]; }
# The flight's question ("Quit the flight?"), in the head-up texts' yellow in the middle of the screen.
flight_question() { [ "$(colour_count "$1" 200 228 240 24 "$YELLOW")" -ge 30 ]; }
# The first system's planet window: Kessa's disc lit.
kessa() {
    [ "$(convert "$SHOTS/$1.png" -crop 30x30+185+225 +repage -colorspace Gray -threshold 30% \
        -format "%[fx:int(mean*w*h+0.5)]" info:)" -ge 800 ]
}
# The shop: its first command ("Sell") at the top right, no planet.
shop() { [ "$(white_in "$1" 580 8 50 20)" -ge 30 ] && ! kessa "$1"; }
# The game menu: its save row.
game_menu() { [ "$(white_in "$1" 260 168 120 24)" -ge 30 ]; }
# The save screen: a row at the autosave's place.
save_screen() { [ $(($(white_in "$1" 560 86 40 14) + $(colour_count "$1" 560 86 40 14 "$YELLOW"))) -ge 16 ]; }
name_entry() { [ "$(white_in "$1" 280 112 80 14)" -ge 30 ]; }

# Types the text as a keyboard does, with the pointer resting at (x, y), after taking back what the
# field held (BackSpace, the given number of times).
type_at() {
    local x=$1 y=$2 erase=$3 text=$4
    find_window
    xdotool mousemove --window "$WINDOW" "$x" "$y"
    sleep 0.5
    for _ in $(seq "$erase"); do key BackSpace; done
    xdotool type --delay 150 "$text"
    sleep 0.5
}
# Presses the button with the pointer where it rests.
press_here() {
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
    sleep 0.5
}

# --- help on the shop's buttons and the player screen's tabs ---
# The shop's command column, right-aligned at x 630, and its rows (Sell, Recharge, Information,
# Close, Ship's items, Your items, the two pilots' buttons, Your ship, Second ship).
SHOP_COLUMN_X=620
SHOP_BUTTONS=("sell 15" "recharge 40" "information 65" "close 90" "ships-items 115" "your-items 135"
    "your-ship 195" "second-ship 215")
SHOP_PILOT_Y=155
# The player screen: its tabs along the bottom, right-aligned from x 630 in page order (a page's name,
# the x of its tab), and its close button at the bottom left.
PLAYER_TABS=("pilot 615" "quests 560" "deeds 504" "achievements 427" "skills 351")
TAB_Y=457
PLAYER_CLOSE=(22 457)
right_click() {
    find_window
    xdotool mousemove --window "$WINDOW" "$1" "$2"
    sleep "$CLICK_REST"
    xdotool mousedown 3
    sleep 0.15
    xdotool mouseup 3
    sleep "$CLICK_REST"
    xdotool mousemove --window "$WINDOW" 20 400 2>/dev/null || true
}
# The player screen's pages: the information page's four lines at the top left, the skills page's
# free points above the tabs; the tab of the page shown is yellow text.
info_lines() { [ "$(colour_count "$1" 18 8 130 75 "$WHITE")" -ge 100 ]; }
free_points() { [ "$(white_in "$1" 8 414 80 14)" -ge 30 ]; }
tab_shown() { [ "$(colour_count "$1" $(($2 - 25)) $((TAB_Y - 7)) 50 14 "$YELLOW")" -ge 20 ]; }
player_screen() { [ "$(white_in "$1" 8 450 30 14)" -ge 20 ]; }
# The shop's commands shown dimmed behind a window over it.
shop_behind() { [ "$(threshold_count "$1" 580 8 50 20 30% -colorspace Gray)" -ge 30 ]; }

# Right-clicks each of the shop's buttons: each shows its help over the shop, Escape closes it and the
# shop goes on (an engine error in the log ends the play at the next look).
shop_button_help() {
    local button name y
    for button in "${SHOP_BUTTONS[@]}"; do
        read -r name y <<<"$button"
        right_click "$SHOP_COLUMN_X" "$y"
        sleep 0.6
        shot "10-help-$name"
        panel "10-help-$name" || fail "10-help-$name: no help over the shop"
        shop_behind "10-help-$name" || fail "10-help-$name: the shop is not behind the help"
        key Escape
        shot "10-help-$name-closed"
        panel "10-help-$name-closed" && fail "10-help-$name-closed: the help did not close"
        shop "10-help-$name-closed" || fail "10-help-$name-closed: the shop did not go on"
    done
}

# The pilot's button opens the player screen; each tab shows its page (the first visit of a page shows
# its tips, which Escape closes); Close goes back to the shop.
player_screen_tabs() {
    local tab name x page=0 shown
    click "$SHOP_COLUMN_X" "$SHOP_PILOT_Y"
    for tab in "${PLAYER_TABS[@]}"; do
        read -r name x <<<"$tab"
        shown="10-page-$page-$name"
        [ "$page" = 0 ] || click "$x" "$TAB_Y"
        sleep 0.6
        shot "$shown"
        if panel "$shown"; then
            key Escape
            shot "$shown"
        fi
        player_screen "$shown" || fail "$shown: not the player screen"
        tab_shown "$shown" "$x" || fail "$shown: its tab is not the one shown"
        if [ "$page" = 0 ]; then
            info_lines "$shown" || fail "$shown: no pilot's lines on the information page"
        elif [ "$name" = skills ]; then
            # The pilot's skills are listed where the information page has its lines.
            info_lines "$shown" || fail "$shown: no skills listed on the skills page"
        else
            info_lines "$shown" && fail "$shown: the information page's lines on another page"
        fi
        if [ "$name" = skills ]; then
            free_points "$shown" || fail "$shown: no free points on the skills page"
        else
            free_points "$shown" && fail "$shown: the skills page's free points on another page"
        fi
        page=$((page + 1))
    done
    click_until 10-shop-again "${PLAYER_CLOSE[@]}" shop
}

# --- F1's help and the close key ---
# The shop's "Your ship" button, which opens the ship window.
SHOP_SHIP_Y=195
# F1 shows the window's help over it, and C (the first player's close key) closes the help: the
# window under it (named by the check that finds it) stays open.
f1_then_close_key() {
    local name=$1 check=$2
    key F1
    sleep 0.4
    shot "$name-help"
    panel "$name-help" || fail "$name-help: F1 showed no help"
    key c
    sleep 0.4
    shot "$name-closed"
    "$check" "$name-closed" || fail "$name-closed: the close key went through the help and closed the window"
    panel "$name-closed" && fail "$name-closed: the close key did not close the help"
    return 0
}
# The pilot's button shows its help on a right-click; F1 then C over the shop, the ship window and the
# player screen leaves each open. Back in the shop at the end.
close_key_through_help() {
    right_click "$SHOP_COLUMN_X" "$SHOP_PILOT_Y"
    sleep 0.6
    shot 10-help-pilot
    panel 10-help-pilot || fail "10-help-pilot: no help over the shop"
    shop_behind 10-help-pilot || fail "10-help-pilot: the shop is not behind the help"
    key Escape
    f1_then_close_key 10-f1-shop shop
    click_until 10-f1-ship-window "$SHOP_COLUMN_X" "$SHOP_SHIP_Y" ship_window
    f1_then_close_key 10-f1-ship-window ship_window
    key Escape
    wait_for 10-f1-ship-window-left 5 shop
    click_until 10-f1-player-screen "$SHOP_COLUMN_X" "$SHOP_PILOT_Y" player_screen
    f1_then_close_key 10-f1-player-screen player_screen
    click_until 10-f1-shop-again "${PLAYER_CLOSE[@]}" shop
}

START=$(date +%s)
GAME=$(mktemp -d)
"$MAKE_DEMO" "$GAME"
launch_game
shot 1-main
main_column 1-main || fail "1-main: not the main column"

# Player 2's window key (R) and its other action keys, pressed while the menus read player 1's.
for k in r q e; do key "$k"; done
click_until 2-new-game "$MENU_X" "$(menu_y 0)" new_game
click_until 3-players "$MENU_X" "$(menu_y 0)" players
click "$MENU_X" "$(menu_y 1)"
sleep 2
shot 4-two-player-flight
ship_window 4-two-player-flight && fail "4-two-player-flight: a ship window opened by itself at the start"
panel 4-two-player-flight && fail "4-two-player-flight: a window opened by itself at the start"

# C opens the ship window with its tips; Escape closes the tips, Escape the window.
key c
wait_for 5-ship-window 5 ship_window
panel 5-ship-window || fail "5-ship-window: no tips over the ship window"
key Escape
shot 6-tips-closed
ship_window 6-tips-closed || fail "6-tips-closed: the Escape that closed the tips closed the ship window too"
panel 6-tips-closed && fail "6-tips-closed: the tips did not close"
key Escape
sleep 0.5
shot 7-flight-again
ship_window 7-flight-again && fail "7-flight-again: the ship window did not close"
flight_question 7-flight-again && fail "7-flight-again: the flight asks a question after the window closed"
sleep 1
shot 8-flight-goes-on
flight_question 8-flight-goes-on && fail "8-flight-goes-on: the flight asks a question after the window closed"
wait_for 9-first-system 45 kessa

# Kessa's shop: the gun bought; the pointer shows it (its yellow barrel) where it rests.
click_until 10-shop "${KESSA[@]}" shop
key Escape
shop_button_help
player_screen_tabs
close_key_through_help
click "${STOCK_GUN[@]}"
shot 11-buy-question
click "${BUY_YES[@]}"
find_window
xdotool mousemove --window "$WINDOW" 300 330
sleep 0.6
shot 12-bought
[ "$(colour_count 12-bought 296 326 40 40 "$YELLOW")" -ge 12 ] || fail "12-bought: the pointer does not show the item bought"

# The save: the title typed with the pointer on OK, saved with Enter, read back from the file.
key Escape
shot 13-game-menu
game_menu 13-game-menu || click_until 13-game-menu "${PLANET_MENU[@]}" game_menu
click_until 14-save "${SAVE_BUTTON[@]}" save_screen
click "${NEW_ROW[@]}"
click "${NEW_ROW[@]}"
type_at "${LIST_OK[@]}" 3 "$TYPED"
shot 15-title-typed
save_screen 15-title-typed || fail "15-title-typed: the save screen closed while the title was typed"
[ -e "$GAME/Saves/00000001.gsf" ] && fail "15-title-typed: the game was saved before the title was confirmed"
key Return
wait_for 16-saved 5 kessa
TITLE=$(cd "$GAME" && "$SAVE_TITLE" 'Saves\00000001.gsf') || fail "16-saved: no save"
[ "$TITLE" = "$TYPED" ] || fail "16-saved: the save's title is \"$TITLE\", not \"$TYPED\""

# Leaving the game; an arcade game whose score takes the name typed with the pointer on OK.
click_until 17-game-menu "${PLANET_MENU[@]}" game_menu
click "${LEAVE_BUTTON[@]}"
click "${YES[@]}"
wait_for 18-main 5 main_column
click_until 19-new-game "$MENU_X" "$(menu_y 0)" new_game
click_until 20-players "$MENU_X" "$(menu_y 1)" players
click "$MENU_X" "$(menu_y 0)"
sleep 2
key Escape
key y
wait_for 21-name-entry 10 name_entry
type_at "${NAME_OK[@]}" 8 "$TYPED"
shot 22-name-typed
name_entry 22-name-typed || fail "22-name-typed: the name entry closed while the name was typed"
press_here
shot 23-high-scores
grep -aq "$TYPED" "$GAME/HighScores.HISC" || fail "23-high-scores: the high-score file does not hold \"$TYPED\""
key Escape
wait_for 24-main 5 main_column

# ===== Keys held into a field, and a player without a mouse =====
# Kept apart from the sections above: they end with the first key mapping's mouse off.

# Fire (Space) held through an arcade flight and as it ends: the name entry that opens shows the
# pilot's name as given, where the first entry showed it, and Enter enters it.
name_pixels() { white_in "$1" 300 234 36 12; }
held_fire_name_entry() {
    click_until 25-new-game "$MENU_X" "$(menu_y 0)" new_game
    click_until 26-players "$MENU_X" "$(menu_y 1)" players
    click "$MENU_X" "$(menu_y 0)"
    find_window
    xdotool mousemove --window "$WINDOW" 100 400
    sleep 1
    xdotool keydown space
    # Under the enemies in turn, firing, until the score (its second digit, top left) beats the first
    # game's.
    local x sweep
    for sweep in 1 2 3 4; do
        for x in 320 240 160 320 400 480; do
            xdotool mousemove --window "$WINDOW" "$x" 400
            sleep 0.5
        done
        shot 27-scored
        [ "$(colour_count 27-scored 16 10 30 14 "$YELLOW")" -ge 5 ] && break
        [ "$sweep" = 4 ] && fail "27-scored: no enemy shot down"
    done
    key Escape
    key y
    wait_for 27-held-fire-entry 10 name_entry
    # The key goes on repeating into the open entry for a while.
    sleep 1.5
    shot 28-held-fire-entry
    xdotool keyup space
    local given shown
    given=$(name_pixels 21-name-entry)
    shown=$(name_pixels 28-held-fire-entry)
    [ "$given" -ge 15 ] && [ "$shown" -ge $((given * 4 / 5)) ] ||
        fail "28-held-fire-entry: the name is not shown as given (its end has $shown lit pixels, not $given)"
    key Return
    local waited
    for waited in $(seq 10); do
        grep -aPq 'Pilot\x00' "$GAME/HighScores.HISC" && break
        [ "$waited" = 10 ] && fail "29-held-fire-entered: Enter did not enter \"Pilot\" as given"
        sleep 0.5
    done
    shot 29-held-fire-entered
    key Escape
    wait_for 30-main 5 main_column
}

# The pointer of a device without the mouse moves by the direction keys: held for n frames it goes
# about n * n pixels (it speeds up by one a frame and slows down as much after). Held long enough, it
# stops at the screen's edge, a place known whatever came before.
hold_keys() {
    local frames=$1
    shift
    find_window
    # One process presses, waits and lets go: a loaded machine slows starting a second one, which
    # would lengthen the hold.
    xdotool keydown "$@" sleep "$(awk -v n="$frames" 'BEGIN { print n * 0.028 }')" keyup "$@"
    sleep 0.6
}
to_corner() { hold_keys 60 "$@"; }
# The primary action's key (Space) pressed twice within ten frames: a double click.
double_space() {
    find_window
    xdotool keydown space
    sleep 0.06
    xdotool keyup space
    sleep 0.06
    xdotool keydown space
    sleep 0.06
    xdotool keyup space
    sleep 0.6
}
# How far to the right the lit pixels of a screenshot's rectangle (x, y, width, height) reach.
lit_end() {
    convert "$SHOTS/$1.png" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold 60% -trim \
        -format '%[fx:page.x+w]' info: 2>/dev/null || echo 0
}
# Where the pointer's tip is, from its light blue body (which begins 5 pixels below the tip), looked
# for in a rectangle (x, y, width, height) where nothing else has that colour: "x y", nothing when it
# is not there.
pointer_in() {
    convert "$SHOTS/$1.png" -crop "$4x$5+$2+$3" +repage -alpha off -fuzz 2% -fill magenta \
        -opaque "rgb(156,156,205)" -fuzz 0 -fill black +opaque magenta -fill white -opaque magenta -trim \
        -format "%w %X %Y" info: 2>/dev/null | awk -v x="$2" -v y="$3" '$1 > 1 { print x + $2, y + $3 - 5 }'
}
# Brings the pointer out of the screen's corner, where it cannot be seen, along one edge: holds the
# key for a few frames at a time, looking after each, until the pointer shows in the rectangle
# (x, y, width, height) given after it (at most eight times: a loaded machine may give a hold no
# frame at all). Along an edge whose side the pointer's body lies on, so that it shows at once.
leave_corner() {
    local name=$1 direction=$2
    shift 2
    for _ in 1 2 3 4 5 6 7 8; do
        hold_keys 3 "$direction"
        shot "$name"
        [ -z "$(pointer_in "$name" "$@")" ] || return 0
    done
    fail "$name: the pointer did not come out of the corner into the rectangle ($*)"
}
# Moves the pointer, looking where it is after each move, until it is within a few pixels of (x, y);
# it is looked for in the rectangle given after (x, y). One axis at a time, each hold a little short
# of its distance (n frames go about n * n pixels), so a hold that gets more or fewer frames on a
# loaded machine is mended by the next. At most 30 moves.
steer_to() {
    local name=$1 tx=$2 ty=$3 step at px py dx dy
    shift 3
    for step in $(seq 30); do
        shot "$name"
        at=$(pointer_in "$name" "$@")
        [ -n "$at" ] || fail "$name: no pointer in the rectangle ($*)"
        read -r px py <<<"$at"
        dx=$((tx - px)) dy=$((ty - py))
        if [ "${dx#-}" -gt 3 ] && [ "${dx#-}" -ge "${dy#-}" ]; then
            hold_keys "$(axis_frames "$dx")" "$([ "$dx" -gt 0 ] && echo Right || echo Left)"
        elif [ "${dy#-}" -gt 3 ]; then
            hold_keys "$(axis_frames "$dy")" "$([ "$dy" -gt 0 ] && echo Down || echo Up)"
        elif [ "${dx#-}" -gt 3 ]; then
            hold_keys "$(axis_frames "$dx")" "$([ "$dx" -gt 0 ] && echo Right || echo Left)"
        else
            return 0
        fi
    done
    fail "$name: the pointer did not come to ($tx, $ty)"
}
# Frames to hold a direction key for a distance of d pixels: short of it, at least two.
axis_frames() { awk -v d="${1#-}" 'BEGIN { n = int(sqrt(d * 0.8)); print (n < 2 ? 2 : n) }'; }
# Brings the pointer to (x, y) from a screen corner (its two keys joined by "+"), out of the corner
# along one edge (the key given next), looking for it in the rectangle given after (x, y).
point_at() {
    local name=$1 corner=$2 along=$3 tx=$4 ty=$5
    shift 5
    to_corner ${corner/+/ }
    leave_corner "$name" "$along" "$@"
    steer_to "$name" "$tx" "$ty" "$@"
}
# The input settings: the row labels at the left; the first key mapping's mouse switch; OK.
input_settings() { [ "$(white_in "$1" 20 100 40 14)" -ge 20 ]; }
MOUSE_SWITCH=(180 347)
SETTINGS_OK=(607 461)

# The mouse switched off for the first key mapping: the menus take that at once (a click no longer
# acts there). The keys alone then start a campaign, open the ship window and the player screen, and
# change the pilot's name: Enter ends the typing, Space on the close button keeps it.
keyboard_only_name() {
    click_until 31-options "$MENU_X" "$(menu_y 5)" options_column
    click_until 32-input-settings "$MENU_X" "$(menu_y 0)" input_settings
    click "${MOUSE_SWITCH[@]}"
    shot 33-mouse-off
    click "${SETTINGS_OK[@]}"
    sleep 1
    # Back clicked: the options stay.
    click "$MENU_X" "$(menu_y 2)"
    sleep 1
    shot 34-mouse-ignored
    options_column 34-mouse-ignored || fail "34-mouse-ignored: the menus still take the mouse after it was switched off"
    # Back, then New game, Campaign and One player, each the first entry of its column.
    point_at 35-on-back Up+Right Left 600 128 440 0 200 160
    key space
    steer_to 36-on-new-game 600 28 440 0 200 160
    key space
    key space
    key space
    sleep 3
    key c
    wait_for 37-ship-window 10 ship_window
    key Escape
    shot 38-tips-closed
    ship_window 38-tips-closed || fail "38-tips-closed: the ship window closed with its tips"
    local before after
    before=$(lit_end 38-tips-closed 0 407 200 12)
    point_at 39-on-pilot Left+Down Up 18 412 0 330 50 150
    key space
    sleep 1
    shot 40-player-screen
    # Its page's tips first, then the name field at the top right.
    key Escape
    point_at 41-on-name Up+Right Left 612 15 500 0 140 80
    double_space
    for _ in 1 2 3 4 5; do key BackSpace; done
    xdotool type --delay 150 "$TYPED"
    sleep 0.5
    shot 42-name-typed
    key Return
    point_at 43-on-close Left+Down Up 18 457 0 380 60 100
    key space
    sleep 1
    shot 44-ship-window-again
    ship_window 44-ship-window-again || fail "44-ship-window-again: the player screen did not close"
    after=$(lit_end 44-ship-window-again 0 407 200 12)
    [ "$after" -ge $((before + 20)) ] ||
        fail "44-ship-window-again: the pilot's name was not kept (its row ends at $after, before at $before)"
}

# The first player's close key, C, on its row of the input settings is clicked 17 pixels right of its
# left edge, past the letter: its button waits for a key (the letter turns yellow). Escape leaves the
# settings unchanged.
CLOSE_KEY_ROW=280
wide_key_button() {
    click_until 30-wide-key-options "$MENU_X" "$(menu_y 5)" options_column
    click_until 30-wide-key-settings "$MENU_X" "$(menu_y 0)" input_settings
    click 187 $((CLOSE_KEY_ROW + 7))
    shot 30-wide-key-waiting
    [ "$(colour_count 30-wide-key-waiting 168 $((CLOSE_KEY_ROW - 2)) 16 18 "$YELLOW")" -ge 10 ] ||
        fail "30-wide-key-waiting: a click right of the letter C did not reach its key's button"
    key Escape
    wait_for 30-wide-key-cancelled 5 options_column
    click_until 30-wide-key-main "$MENU_X" "$(menu_y 2)" main_column
}

held_fire_name_entry
wide_key_button
keyboard_only_name

kill -TERM "$GAME_PID"
wait "$GAME_PID" || fail "the game ended with status $? on SIGTERM"
GAME_PID=""
[ -s "$GAME/vondrel.log" ] && fail "vondrel.log holds errors"
echo "== typed and pressed keys reached what they were meant for under Xvfb in $(($(date +%s) - START)) s"
