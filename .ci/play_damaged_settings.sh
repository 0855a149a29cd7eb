#!/usr/bin/env bash
# Settings files in the game folder that the game cannot use never keep it from starting, played
# under Xvfb with injected mouse and key events (xdotool) on the demo game:
# - a torn "Keys.INPD" (its first 40 bytes), a "Language.LCFG" that holds no block and a
#   "Screen.SCRS" asking for 32 bits per pixel: the game starts into its main screen in the demo's
#   own 640x480 mode, and its log warns of each file by name (and holds nothing else); the input
#   settings show both players' keys, and OK writes "Keys.INPD" whole and keeps the torn file as
#   "Keys.INPD.bad";
# - "Keys.INPD" then cut after the first player's mapping (74 bytes): the input settings show both
#   players' keys again; then, with the game running, the second player's mapping holding codes
#   inside 1 to 255 that name no key (7, 0xFF, 0xE8, 0x0E, 0x3A, 0x88, 0xFC, 0x0A): the input
#   settings, reading the file again, show that player's real keys (no "Unknown") and the log warns
#   of "Keys.INPD"; a two-player arcade flight starts with both ships flying: the first follows the
#   pointer, and the second player's D moves the second ship to the right;
# - a "Screen.SCRS" asking for a 1600x1200 window on the 1024x768 display: the window fits inside the
#   display, the log says it was fitted (no damage), and the main menu's Options open the options column.
# - a "Sound.SNDS" that is a copy of "HighScores.HISC", and a "HighScores.HISC" that is a copy of
#   "Keys.INPD", in a fresh demo folder: as an ordinary user, in the folder made read-only, the game
#   started with its standard output and error closed (as some launchers start programs) reaches its
#   main screen and ends on SIGTERM within 5 s, status 0; the folder writable again, the game starts,
#   its log warns of both files by name, the options window shows the effects volume full, and its OK
#   keeps the foreign "Sound.SNDS" as "Sound.SNDS.bad" (the high scores' copy is kept as
#   "HighScores.HISC.bad" when a score is next saved: the unit tests show that); neither file changes
#   before;
# - as that ordinary user, "Screen.SCRS" and "Keys.INPD" of mode 000 and a "Sound.SNDS" of root's
#   with mode 600 (of mode 000 where the play is not run by root): the log warns that each cannot be
#   read ("Permission denied"), the options window's OK keeps both settings files and the input
#   settings' OK "Keys.INPD" byte for byte as "<name>.bad", the log names each copy, and the new
#   files are the player's to read and write;
# - a "Screen.SCRS", "Sound.SNDS" and "Language.LCFG" each holding a whole block and 4 bytes more:
#   the log warns of each ("4 bytes after its block"), the options window's OK keeps the first two as
#   "<name>.bad", and "Language.LCFG", which the game never writes, stays as it is; then "Tonvik
#   --lang 2", put in the game folder as an install puts it and run there as the player, keeps it
#   byte for byte as "Language.LCFG.bad" and writes language 2 as one block;
# - "Screen.SCRS" and "HighScores.HISC" links to folders elsewhere (each with a file in it),
#   "Sound.SNDS" and "Keys.INPD" links to "/dev/null", the game run by whoever runs the play (root
#   in CI): the game starts and its log warns of each once, naming what it links to; the options
#   window's OK tells each settings file in a box of its own, and a one-player arcade game's score,
#   entered, tells the high scores'; afterwards the links, the folders with what they hold and
#   "/dev/null" (a character device) stand as they were, with nothing renamed or made beside them.
# Screenshots are checked by colour and place and stay in $SHOTS (default
# build/ci-shots/damaged-settings). Every wait is bounded. The display is 1024x768.
#     .ci/play_damaged_settings.sh [BUILD_DIR]
# PLAY_DISPLAY=N runs Xvfb on display :N instead of the first free one.
set -euo pipefail
cd "$(dirname "$0")/.."
PLAY_NAME=play_damaged_settings
source .ci/play_common.sh
play_prepare "${1:-build}" ci-shots/damaged-settings

# --- where the demo's screens place what the play looks at (640x480 window) ---
# Main menu: Options is row 5 of the main column; the options column's first entry opens the input
# settings, its third goes back. New game: arcade is row 1; a player count: two players is row 1.
# The input settings: row labels from (20, 100); player d's column of key names at x 170 + 120 d,
# its name at y 70, action a's key at y 100 + 30 a; OK at the bottom right.
SETTINGS_OK=(607 461)
# The pilots' ships are BLUE (play_common.sh's); the first follows the pointer, the second starts
# near (425, 385), and what lies right of that is clear of both at first.
SECOND_SHIP=(380 350 90 70)
RIGHT_OF_IT=(470 340 170 90)

DISPLAY_SIZE=(1024 768)
start_xvfb "${DISPLAY_SIZE[0]}x${DISPLAY_SIZE[1]}"
REMOVE_GAME_AT_EXIT=1

# The game warns of a settings file it cannot read or use (or a high-score file) in its log, names
# the copy it keeps of one, and tells of a window fitted to the display; any other line is an error,
# which ends the play at once (the game then shows its error box and waits).
WARNING='\] : "[A-Za-z.]*" \(is damaged; \|cannot be read; \|asks for a \)\|\] : "[A-Za-z.]*" is kept as "[A-Za-z.]*"$'
no_engine_error() {
    [ -n "$GAME" ] && [ -s "$GAME/vondrel.log" ] && grep -qv "$WARNING" "$GAME/vondrel.log" &&
        fail "the game logged an error"
    return 0
}
# The log warns of the file, damaged or not to be read, for the reason given.
warned_of() {
    grep -q "\] : \"$1\" \(is damaged\|cannot be read\); .*: .*$2" "$GAME/vondrel.log" ||
        fail "the log does not warn of $1 ($2)"
}

input_settings() { [ "$(colour_count "$1" 20 100 40 14 "$WHITE")" -ge 20 ]; }
# The high-score name entry: the name shown in its field.
name_entry() { [ "$(colour_count "$1" 280 112 80 14 "$WHITE")" -ge 30 ]; }
# Both players' columns of the input settings: each has its name and a key name on every one of the
# eight action rows (a key's name lights more pixels than the stars behind it could).
both_players_keys() {
    local d a rects
    for d in 0 1; do
        rects=("$((168 + 120 * d)) 68 60 16")
        for a in 0 1 2 3 4 5 6 7; do rects+=("$((168 + 120 * d)) $((98 + 30 * a)) 50 16"); done
        colour_counts "$1" "$WHITE" "${rects[@]}" | awk 'NR == 1 && $1 < 40 { bad = 1 } NR > 1 && $1 < 10 { bad = 1 }
            END { exit bad }' || return 1
    done
}
# The second player's column shows a one-letter key name on every action row (A, D, W ...), where a
# code that names no key would show "Unknown": a letter's pixels, and none right of it.
second_player_letters() {
    local a rects=()
    for a in 0 1 2 3 4 5 6 7; do rects+=("288 $((98 + 30 * a)) 8 16" "298 $((98 + 30 * a)) 40 16"); done
    colour_counts "$1" "$WHITE" "${rects[@]}" |
        awk 'NR % 2 == 1 && $1 < 10 { bad = 1 } NR % 2 == 0 && $1 >= 10 { bad = 1 } END { exit bad }'
}
blue_in() { colour_count "$1" "$2" "$3" "$4" "$5" "$BLUE"; }
# The options window's effects volume bar (from 312, 318): all ten of its steps lit in white (35
# pixels each).
volume_full() { [ "$(threshold_count "$1" 312 318 80 16 85% -colorspace HSL -channel B -separate +channel)" -ge 340 ]; }
# The input settings from the main column, checked to show both players' keys.
open_input_settings() {
    click_until "$1-options" "$MENU_X" "$(menu_y 5)" options_column
    click_until "$1-input-settings" "$MENU_X" "$(menu_y 0)" input_settings
    both_players_keys "$1-input-settings" || fail "$1-input-settings: not both players' keys"
}

# A key mapping as the game stores it (74 bytes): "INPD" with the mouse flag given and no joystick,
# then "KEYS" with the eight codes given (32-bit, little-endian).
#     key_mapping MOUSE CODE...
key_mapping() {
    local code bytes
    # Each word's four bytes as printf escapes.
    le32() { printf '\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
    bytes='SC\x06\x00\x48\x00\x00\x00\x01\x00INPD\x12\x00\x00\x00\x00\x00'"$(le32 "$1")$(le32 0)"
    bytes+='SEKEYS\x0c\x00\x20\x00\x00\x00\x08\x00'
    shift
    for code in "$@"; do bytes+=$(le32 "$code"); done
    printf "$bytes"
}
# The first player's mapping as the demo's archive holds it: the mouse, Left, Right, Up, Down, Space,
# X, C and V.
first_mapping() { key_mapping 1 0x25 0x27 0x26 0x28 0x20 0x58 0x43 0x56; }

START=$(date +%s)
GAME=$(mktemp -d)
"$MAKE_DEMO" "$GAME"

# --- a torn key file, a language file of no block and a screen mode of 32 bits ---
first_mapping | head -c 40 >"$GAME/Keys.INPD"
cp "$GAME/Keys.INPD" "$SHOTS/torn-Keys.INPD"
printf 'no block here' >"$GAME/Language.LCFG"
# "SCRC", windowed, 32 bits per pixel, 640 x 480.
printf 'SESCRC\x12\x00\x00\x00\x00\x00\x00\x00\x20\x00\x80\x02\xe0\x01' >"$GAME/Screen.SCRS"
launch_game
wait_for 1-main 10 main_column
[ "$(identify -format '%wx%h' "$SHOTS/1-main.png")" = 640x480 ] || fail "1-main: the window is not 640x480"
warned_of Keys.INPD 'Damaged block in "Keys.INPD"'
warned_of Language.LCFG 'Signature not found'
warned_of Screen.SCRS '640 x 480 at 32 bits per pixel'
open_input_settings 2
click "${SETTINGS_OK[@]}"
wait_for 2-written 5 options_column
cmp -s "$GAME/Keys.INPD.bad" "$SHOTS/torn-Keys.INPD" || fail "2-written: the torn Keys.INPD was not kept"
[ "$(stat -c %s "$GAME/Keys.INPD")" = 148 ] || fail "2-written: Keys.INPD does not hold both mappings whole"
stop_game

# --- the key file cut after the first player's mapping ---
head -c 74 "$GAME/Keys.INPD" >"$GAME/half" && mv "$GAME/half" "$GAME/Keys.INPD"
: >"$GAME/vondrel.log"
launch_game
wait_for 3-main 10 main_column
warned_of Keys.INPD '1 mapping(s) where the game reads 2'
open_input_settings 3
key Escape
wait_for 3-cancelled 5 options_column

# --- the second player's mapping naming no key, read again by the running game ---
# Codes of the key state's range that no key gives.
{ first_mapping; key_mapping 0 7 0xFF 0xE8 0x0E 0x3A 0x88 0xFC 0x0A; } >"$GAME/keys"
mv "$GAME/keys" "$GAME/Keys.INPD"
click_until 3-no-key-input-settings "$MENU_X" "$(menu_y 0)" input_settings
both_players_keys 3-no-key-input-settings && second_player_letters 3-no-key-input-settings ||
    fail "3-no-key-input-settings: not the second player's real keys"
warned_of Keys.INPD 'mapping 2: code 7 names no key'
key Escape
wait_for 3-no-key-cancelled 5 options_column
click_until 3-back "$MENU_X" "$(menu_y 2)" main_column
click_until 4-new-game "$MENU_X" "$(menu_y 0)" new_game
click_until 4-players "$MENU_X" "$(menu_y 1)" players
click "$MENU_X" "$(menu_y 1)"
# The first ship follows the pointer to the lower left, out of the second's way.
find_window
for tries in $(seq 10); do
    xdotool mousemove --window "$WINDOW" 20 400
    sleep 0.3
    shot 5-two-ships
    [ "$(blue_in 5-two-ships 0 376 48 48)" -ge 40 ] && break
    [ "$tries" = 10 ] && fail "5-two-ships: the first ship does not follow the pointer"
done
[ "$(blue_in 5-two-ships "${SECOND_SHIP[@]}")" -ge 40 ] || fail "5-two-ships: no second ship"
[ "$(blue_in 5-two-ships "${RIGHT_OF_IT[@]}")" -lt 10 ] || fail "5-two-ships: a ship right of the second already"
# The second player's D (right) held for about twenty frames (the ship speeds up as it is held).
xdotool keydown d sleep 0.6 keyup d
sleep 0.2
shot 6-second-ship-moved
[ "$(blue_in 6-second-ship-moved "${SECOND_SHIP[@]}")" -lt 10 ] &&
    [ "$(blue_in 6-second-ship-moved "${RIGHT_OF_IT[@]}")" -ge 40 ] ||
    fail "6-second-ship-moved: the second ship did not move to the right on D"
[ "$(blue_in 6-second-ship-moved 0 376 48 48)" -ge 40 ] || fail "6-second-ship-moved: the first ship left the pointer"
stop_game

# --- a window larger than the display ---
# "SCRC", windowed, 16 bits per pixel, 1600 x 1200.
printf 'SESCRC\x12\x00\x00\x00\x00\x00\x00\x00\x10\x00\x40\x06\xb0\x04' >"$GAME/Screen.SCRS"
: >"$GAME/vondrel.log"
launch_game
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "${DISPLAY_SIZE[0]}" ] &&
    [ $((Y + HEIGHT)) -le "${DISPLAY_SIZE[1]}" ] ||
    fail "the window (${WIDTH}x$HEIGHT at $X,$Y) does not fit the ${DISPLAY_SIZE[0]}x${DISPLAY_SIZE[1]} display"
# The menu column ends 20 px from the window's right edge.
MENU_RIGHT=$WIDTH
wait_for 7-fitted-main 10 main_column
grep -qF "\"Screen.SCRS\" asks for a 1600 x 1200 window where the display has room for ${DISPLAY_SIZE[0]} x ${DISPLAY_SIZE[1]}" \
    "$GAME/vondrel.log" || fail "the log does not say the window was fitted"
click_until 7-fitted-options $((WIDTH - 40)) "$(menu_y 5)" options_column
stop_game
no_engine_error
echo "== damaged settings files started the game under Xvfb in $(($(date +%s) - START)) s:" \
    "both players' keys shown, both ships flew in a two-player arcade flight, and the window fitted the display"

# --- foreign "Sound.SNDS" and "HighScores.HISC"; closed standard output and error, read-only ---
START=$(date +%s)
# A fresh demo folder: its window is the demo's own.
unset MENU_RIGHT
rm -rf "$GAME"
GAME=$(mktemp -d)
"$MAKE_DEMO" "$GAME"
cp "$PROGRAM" "$GAME/Vondrel"
mv "$GAME/HighScores.HISC" "$GAME/Sound.SNDS"
first_mapping >"$GAME/HighScores.HISC"
cp "$GAME/Sound.SNDS" "$GAME/HighScores.HISC" "$SHOTS/"
unchanged() { cmp -s "$GAME/$1" "$SHOTS/$1" || fail "$2: $1 changed"; }
AS=()
if [ "$(id -u)" = 0 ]; then
    id -u vondrel-ci >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin vondrel-ci
    chown -R vondrel-ci: "$GAME"
    AS=(setpriv --reuid=vondrel-ci --regid="$(id -g vondrel-ci)" --clear-groups env HOME="$GAME")
fi
chmod -R a-w "$GAME"
launch_game "${AS[@]}" env VONDREL_CD="$GAME/DemoCD.cue" sh -c 'exec ./Vondrel >&- 2>&-'
wait_for 8-closed-main 10 main_column
kill -TERM "$GAME_PID"
game_ends 5 SIGTERM
unchanged Sound.SNDS 8-closed-main
unchanged HighScores.HISC 8-closed-main

chmod -R u+w "$GAME"
launch_game
wait_for 9-main 10 main_column
warned_of Sound.SNDS 'a block "HISC", not "SNDS"'
warned_of HighScores.HISC 'a block "INPD", not "HISC"'
unchanged Sound.SNDS 9-main
unchanged HighScores.HISC 9-main
# The options window (Options, then its second entry): the effects volume's bar, lit full.
click_until 10-options "$MENU_X" "$(menu_y 5)" options_column
click "$MENU_X" "$(menu_y 1)"
wait_for 10-options-window 5 volume_full
click "${OPTIONS_OK[@]}"
wait_for 10-written 5 options_column
cmp -s "$GAME/Sound.SNDS.bad" "$SHOTS/Sound.SNDS" || fail "10-written: the foreign Sound.SNDS was not kept"
unchanged HighScores.HISC 10-written
stop_game
no_engine_error
echo "== with standard output and error closed, in a read-only folder, the game started and ended on" \
    "SIGTERM; foreign Sound.SNDS and HighScores.HISC were warned of, and the first kept when written," \
    "in $(($(date +%s) - START)) s"

# --- settings files the player cannot read: mode 000, and root's with mode 600 ---
START=$(date +%s)
rm -f "$GAME"/*.bad "$GAME/vondrel.log"
{ first_mapping; key_mapping 0 0x41 0x44 0x57 0x53 0x51 0x45 0x52 0x46; } >"$GAME/Keys.INPD"
cp "$GAME/Screen.SCRS" "$GAME/Sound.SNDS" "$GAME/Keys.INPD" "$SHOTS/"
chmod 000 "$GAME/Screen.SCRS" "$GAME/Sound.SNDS" "$GAME/Keys.INPD"
if [ "$(id -u)" = 0 ]; then
    chown -R vondrel-ci: "$GAME"
    # Left by a run under sudo.
    chown root: "$GAME/Sound.SNDS"
    chmod 600 "$GAME/Sound.SNDS"
fi
# The file is kept byte for byte as "<name>.bad", the log names that copy, and the new file is one
# the player can read and write.
kept_as_bad() {
    cmp -s "$GAME/$1.bad" "$SHOTS/$1" || fail "$2: $1 was not kept as $1.bad"
    grep -q "\] : \"$1\" is kept as \"$1.bad\"$" "$GAME/vondrel.log" ||
        fail "$2: the log does not name $1.bad"
    "${AS[@]}" test -r "$GAME/$1" -a -w "$GAME/$1" ||
        fail "$2: the new $1 is not the player's to read and write"
}
# The options window from the main column (Options, then its second entry), seen open by its
# effects volume, and its OK, which writes "Screen.SCRS" and "Sound.SNDS".
options_written() {
    click_until "$1-options" "$MENU_X" "$(menu_y 5)" options_column
    click "$MENU_X" "$(menu_y 1)"
    wait_for "$1-options-window" 5 volume_full
    click "${OPTIONS_OK[@]}"
    wait_for "$1-written" 5 options_column
}
launch_game "${AS[@]}" env VONDREL_CD="$GAME/DemoCD.cue" ./Vondrel
wait_for 11-unread-main 10 main_column
for file in Screen.SCRS Sound.SNDS Keys.INPD; do warned_of "$file" 'Permission denied'; done
options_written 11-unread
for file in Screen.SCRS Sound.SNDS; do kept_as_bad "$file" 11-unread-written; done
open_input_settings 12-unread
click "${SETTINGS_OK[@]}"
wait_for 12-unread-keys-written 5 options_column
kept_as_bad Keys.INPD 12-unread-keys-written
stop_game
no_engine_error
echo "== settings files the player cannot read were warned of, kept as .bad by the options' OK and" \
    "written again as the player's in $(($(date +%s) - START)) s"

# --- a whole block with more after it: "Screen.SCRS", "Sound.SNDS" and "Language.LCFG" ---
START=$(date +%s)
rm -f "$GAME"/*.bad "$GAME/vondrel.log"
# Windowed, 16 bits per pixel, 640 x 480; both volumes full; language 1: each followed by "more".
printf 'SESCRC\x12\x00\x00\x00\x00\x00\x00\x00\x10\x00\x80\x02\xe0\x01more' >"$GAME/Screen.SCRS"
{
    printf 'SESNDS\x22\x00\x00\x00\x00\x00\x00\x00\x0a\x00\x0a\x00'
    head -c 18 /dev/zero
    printf more
} >"$GAME/Sound.SNDS"
printf 'SELCFG\x0e\x00\x00\x00\x00\x00\x01\x00\x00\x00more' >"$GAME/Language.LCFG"
cp "$GAME/Screen.SCRS" "$GAME/Sound.SNDS" "$GAME/Language.LCFG" "$SHOTS/"
if [ "$(id -u)" = 0 ]; then chown vondrel-ci: "$GAME"/*; fi
launch_game "${AS[@]}" env VONDREL_CD="$GAME/DemoCD.cue" ./Vondrel
wait_for 13-more-main 10 main_column
for file in Screen.SCRS Sound.SNDS Language.LCFG; do warned_of "$file" '4 bytes after its block'; done
options_written 13-more
for file in Screen.SCRS Sound.SNDS; do kept_as_bad "$file" 13-more-written; done
# The game never writes the language (Tonvik does): it stays as it is.
cmp -s "$GAME/Language.LCFG" "$SHOTS/Language.LCFG" || fail "13-more-written: Language.LCFG changed"
stop_game
no_engine_error
# Tonvik, installed beside the game with the install's language list, run as the player.
cp "$BUILD/programs/Tonvik" "$GAME/Tonvik"
printf '1 English\n2 Deutsch\n' >"$GAME/Language.lng"
(cd "$GAME" && "${AS[@]}" ./Tonvik --text --lang 2 </dev/null >/dev/null) || fail "Tonvik --lang 2 ended with $?"
cmp -s "$GAME/Language.LCFG.bad" "$SHOTS/Language.LCFG" ||
    fail "Tonvik did not keep the old Language.LCFG as Language.LCFG.bad"
[ "$(od -An -tx1 "$GAME/Language.LCFG" | tr -d ' \n')" = 53454c4346470e000000000002000000 ] ||
    fail "Tonvik did not write language 2 as one block"
echo "== blocks with more after them were warned of, kept as .bad by the options' OK, and the" \
    "language by Tonvik, in $(($(date +%s) - START)) s"

# --- settings names linked to folders elsewhere and to a device ---
START=$(date +%s)
rm -f "$GAME"/*.bad "$GAME/vondrel.log" "$GAME/Language.LCFG" "$GAME/Screen.SCRS" "$GAME/Sound.SNDS" \
    "$GAME/Keys.INPD" "$GAME/HighScores.HISC"
ELSEWHERE=$(mktemp -d)
mkdir "$ELSEWHERE/afolder" "$ELSEWHERE/Music"
printf 'notes of the player\n' >"$ELSEWHERE/afolder/notes.txt"
printf 'a song\n' >"$ELSEWHERE/Music/song.ogg"
ln -s "$ELSEWHERE/afolder" "$GAME/Screen.SCRS"
ln -s "$ELSEWHERE/Music" "$GAME/HighScores.HISC"
ln -s /dev/null "$GAME/Sound.SNDS"
ln -s /dev/null "$GAME/Keys.INPD"
# What stands there: the links, everything in the folders elsewhere with its type, size and bytes,
# and what in /dev begins as "null" does, with its type and device numbers.
standing() {
    local file
    for file in Screen.SCRS HighScores.HISC Sound.SNDS Keys.INPD; do echo "$file -> $(readlink "$GAME/$file")"; done
    (cd "$ELSEWHERE" && find . -exec stat -c '%F %n %s' {} + | sort && cat afolder/notes.txt Music/song.ogg)
    find /dev -maxdepth 1 -name 'null*' -exec stat -c '%F %n %t:%T' {} + | sort
}
standing >"$SHOTS/links-before"
launch_game
wait_for 14-links-main 10 main_column
# Each is warned of once, naming what it links to.
for file in Screen.SCRS HighScores.HISC Sound.SNDS Keys.INPD; do
    warned_of "$file" "it is a link to a \(folder\|device\) (\"\($ELSEWHERE/[A-Za-z]*\|/dev/null\)\")$"
done
# The options window's OK: a box for each settings file, naming it.
click_until 15-links-options "$MENU_X" "$(menu_y 5)" options_column
click "$MENU_X" "$(menu_y 1)"
wait_for 15-links-options-window 5 volume_full
click "${OPTIONS_OK[@]}"
close_box 16-links-screen-told
close_box 16-links-sound-told
wait_for 16-links-written 5 options_column
# A one-player arcade game, left at once: its score is entered (Escape takes the name shown), the
# high scores' box closed, and the table shown.
click_until 17-links-back "$MENU_X" "$(menu_y 2)" main_column
click_until 17-links-new-game "$MENU_X" "$(menu_y 0)" new_game
click_until 17-links-players "$MENU_X" "$(menu_y 1)" players
click "$MENU_X" "$(menu_y 0)"
sleep 2
key Escape
key y
wait_for 18-links-name-entry 10 name_entry
key Escape
close_box 18-links-scores-told
sleep 0.5
shot 18-links-scores-shown
key Escape
wait_for 19-links-main 5 main_column
stop_game
no_engine_error
for file in Screen.SCRS HighScores.HISC Sound.SNDS Keys.INPD; do
    [ "$(grep -c "\] : \"$file\"" "$GAME/vondrel.log")" = 1 ] || fail "the log does not warn of $file once"
done
standing >"$SHOTS/links-after"
diff "$SHOTS/links-before" "$SHOTS/links-after" >&2 || fail "what the settings names link to did not stand as it was"
[ -c /dev/null ] || fail "/dev/null is no longer a character device"
rm -rf "$ELSEWHERE"
echo "== settings names linked to folders and to /dev/null were warned of once, told at each write and" \
    "left standing as they were in $(($(date +%s) - START)) s"
