#!/usr/bin/env bash
# The demo's CD music as a player hears it: under Xvfb, with SDL's disk audio driver writing what the
# game sounds into a file, the demo game is started by scripts/play.sh, which names the demo's disc
# image in VONDREL_CD. Nothing of the disc sounds at the main menu nor in the campaign's first
# flight (listened to for 10 s, past the windows where its music holds a disc's tone for a moment);
# once the first star system shows (Kessa's window), the track the star systems play is heard in
# nearly every window of output, on through its loop (the track is 3 s long, 5 s are heard), and no
# other track of the disc is. A track is heard only as a tone held over several windows in a row:
# the flights' music holds such a tone, louder than the disc, in a single window every second or
# two, and those windows are counted apart ("single" in heard.txt). The game menu then leaves the game: nothing of the disc sounds at
# the main menu for the length of the track, nor in the arcade flight started from there. SIGTERM
# then ends the game in order, and "vondrel.log" must stay empty. Screenshots stay in $SHOTS
# (default build/ci-shots/cd); the figures go to $SHOTS/heard.txt.
# The disk driver writes at the pace of real output: the play takes about a minute.
#     .ci/play_cd.sh [BUILD_DIR]
# PLAY_DISPLAY=N runs Xvfb on display :N instead of the first free one.
set -euo pipefail
cd "$(dirname "$0")/.."
PLAY_NAME=play_cd
source .ci/play_common.sh
play_prepare "${1:-build}" ci-shots/cd
LISTEN="$BUILD/tests/shell/listen_demo_cd"
[ -x "$LISTEN" ] || fail "build listen_demo_cd first"

# --- where the demo's screens place what is clicked and looked at (640x480 window) ---
# Main menu column: entries right-aligned at x 620, y = 15 + 50 k; the first entry of every column
# is at row 0 (new game, campaign, one player).
# The first system's planet window: Kessa's and Orin's discs on a row at y 240, its caption at the
# top left.
KESSA_DISC="185 225 30 30"
ORIN_DISC="425 225 30 30"
CAPTION="10 10 200 20"
# The game menu's Leave and the question's Yes, as text the play looks for.
LEAVE_TEXT="270 272 100 16"
YES_TEXT="339 257 24 12"
# The flight (about 20 s) ends in the first system; a loaded machine may take three times as long.
FLIGHT_SECONDS=60
# Of the windows heard in the star system, at least this percentage must hold the track's tone.
MOST_PERCENT=90
# How long the main menu is listened to after the star system: the length of the track.
TRACK_SECONDS=3

start_xvfb
REMOVE_GAME_AT_EXIT=1
GAME=$(mktemp -d)
OUTPUT="$GAME/output.raw"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$OUTPUT"

# How many rows of a menu column show an entry (their last 44 pixels).
menu_entries() {
    local k n=0
    for k in 0 1 2 3 4 5 6; do
        [ "$(lit_count "$1" 576 $((15 + 50 * k)) 44 30)" -ge 30 ] && n=$((n + 1))
    done
    echo "$n"
}
# Kessa's window: both planets under a caption.
kessa_shows() {
    [ "$(lit_count "$1" $KESSA_DISC)" -ge 800 ] && [ "$(lit_count "$1" $ORIN_DISC)" -ge 800 ] &&
        [ "$(lit_count "$1" $CAPTION)" -ge 30 ]
}
menu_of() { [ "$(menu_entries "$1")" = "$MENU_ENTRIES" ]; }
game_menu_shows() { [ "$(lit_count "$1" $LEAVE_TEXT)" -ge 30 ]; }
question_shows() { [ "$(lit_count "$1" $YES_TEXT)" -ge 12 ]; }
no_menu() { [ "$(menu_entries "$1")" = 0 ]; }
# Screenshots until the check passes, for at most $2 seconds; the last is kept as $1.
wait_until() {
    local name=$1 until=$(($(date +%s) + $2)) check=$3
    while :; do
        shot "$name"
        "$check" "$name" && return 0
        [ "$(date +%s)" -lt "$until" ] || fail "$name: $check did not pass within $2 s (see $SHOTS/$name.png)"
        kill -0 "$GAME_PID" 2>/dev/null || fail "$name: the game ended"
        sleep 0.2
    done
}
# From the main column: new game, the game of row $2 (0 the campaign, 1 the arcade game), one player;
# waits for the flight to show and fly a second. Screenshots named after $1.
fly() {
    click "$MENU_X" "$(menu_y 0)"
    MENU_ENTRIES=4 wait_until "$1-new-game" 5 menu_of
    click "$MENU_X" "$(menu_y "$2")"
    MENU_ENTRIES=3 wait_until "$1-players" 5 menu_of
    click "$MENU_X" "$(menu_y 0)"
    wait_until "$1-flight" 10 no_menu
    sleep 1
}
# What the game sounds for the next $2 seconds, noted as $1 in heard.txt: "windows N silent S system
# A other B single C".
listen() {
    local heard
    heard=$("$LISTEN" "$OUTPUT" "$2")
    echo "$1 $heard" >>"$SHOTS/heard.txt"
    echo "$heard"
}
# Fails unless none of the disc's tracks was heard in $2 ("windows N silent S system A other B ...").
none_heard() {
    local windows system other
    read -r _ windows _ _ _ system _ other _ <<<"$2"
    [ "$windows" -gt 0 ] || fail "$1: no output was written"
    [ "$system" = 0 ] && [ "$other" = 0 ] || fail "$1: the CD sounds outside the star systems ($2)"
}

START=$(date +%s)
"$MAKE_DEMO" "$GAME"
: >"$SHOTS/heard.txt"
launch_game env -u VONDREL_CD VONDREL_BUILD="$BUILD" VONDREL_GAME_DIR="$GAME" "$PWD/scripts/play.sh"
MENU_ENTRIES=7 wait_until 0-main 15 menu_of
none_heard "main menu" "$(listen menu 2)"
# The campaign for one player: its flight, then the first system at Kessa.
fly 1-campaign 0
sleep 1
none_heard flight "$(listen flight 10)"
shot 1-campaign-flown
wait_until 2-first-system "$FLIGHT_SECONDS" kessa_shows
heard=$(listen system 5)
shot 3-first-system
read -r _ windows _ silent _ system _ other _ <<<"$heard"
[ "$windows" -ge 200 ] || fail "star system: only $windows windows of output in 5 s ($heard)"
[ $((100 * system)) -ge $((MOST_PERCENT * windows)) ] ||
    fail "star system: the star systems' track is heard in $system of $windows windows ($heard)"
[ "$other" = 0 ] || fail "star system: another track of the disc is heard ($heard)"
# The game menu's Leave, answered yes: the main menu, then an arcade flight for one player (new
# game, arcade, one player), both without the disc.
click "${PLANET_MENU[@]}"
wait_until 4-game-menu 5 game_menu_shows
click "${LEAVE_BUTTON[@]}"
wait_until 5-question 5 question_shows
click "${YES[@]}"
MENU_ENTRIES=7 wait_until 6-main-again 10 menu_of
none_heard "main menu after the star system" "$(listen menu-after $TRACK_SECONDS)"
fly 7-arcade 1
none_heard "arcade flight" "$(listen arcade 4)"
shot 7-arcade-flown
no_engine_error
kill -TERM "$GAME_PID"
game_ends 10 SIGTERM
echo "== the star systems' CD track heard in $system of $windows windows at Kessa, none of the disc at the" \
    "menu or in the flights before and after it, in $(($(date +%s) - START)) s"
