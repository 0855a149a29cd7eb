#!/usr/bin/env bash
# The game's own files on a disk that fills up and on a read-only folder, played under Xvfb with
# injected mouse and key events (xdotool) on the demo game:
# - the game folder on a 4 MB tmpfs: the screen options written with room; the disk filled; the
#   options changed again: a box for each of "Screen.SCRS" and "Sound.SNDS" names it and the
#   reason, both files stay byte for byte, and the main menu goes on;
# - with room again, a campaign's save, loaded from the main menu; the disk filled; saved over:
#   the box names the save and the reason, the save stays byte for byte, and the star system goes
#   on; the space freed, the same save is written, and it loads;
# - as an ordinary user, the game folder read-only: the save still loads, and saving says it cannot
#   create the file, and why; the star system goes on; a save of root's that the user may not read
#   stands in the load list, and chosen, a box names it and why, and the list shows again;
# - the same folder, the game's standard error a pipe whose reader has gone (a closed terminal):
#   the line the load must tell (the list position not written) goes nowhere, the save loads and
#   the game plays on, and SIGTERM ends it in order.
# The game ends with status 0 each time. On a full or read-only disk "vondrel.log" cannot be
# written: what the game logs then comes on its standard error, which the play reads. Every wait is
# bounded. Screenshots and what the game said on its standard error stay in $SHOTS (default
# build/ci-shots/full-disk) for a person to look at.
#     .ci/play_full_disk.sh [BUILD_DIR]
# PLAY_DISPLAY=N runs Xvfb on display :N instead of the first free one. Run as root (as CI is), or
# it runs itself again in a mount namespace of its own (unshare), where the read-only folder is a
# read-only mount instead of an ordinary user's.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" != 0 ] && [ -z "${FULL_DISK_NAMESPACE:-}" ]; then
    command -v unshare >/dev/null || { echo "play_full_disk: run as root, or install unshare"; exit 1; }
    FULL_DISK_NAMESPACE=1 exec unshare --map-root-user --mount bash "$0" "$@"
fi
PLAY_NAME=play_full_disk
source .ci/play_common.sh
play_prepare "${1:-build}" ci-shots/full-disk

# --- where the demo's screens place what is clicked (640x480 window) ---
# Main menu column: entries right-aligned at x 620, row k at y 15 + 50 k: new game 0, load 1,
# options 5, quit 6; in the options column screen options is row 1. New game: campaign first; a
# player count: one player first.
# The options window, the game menu, the question box and the save and load screens' OK: as
# play_common.sh has them. The save and load screens' rows are right-aligned at x 600, their bottoms
# at y 100 + 30 k.
# The flight of the campaign's start: about 20 s.
FLIGHT_SECONDS=40

start_xvfb
WORK=$(mktemp -d)
DISK="$WORK/disk"
mkdir -p "$DISK"
ERRORS="$WORK/stderr"
# The game goes first: the disk cannot be unmounted while it runs in its folder.
cleanup_disk() {
    if [ -n "$GAME_PID" ]; then
        kill "$GAME_PID" 2>/dev/null || true
        wait "$GAME_PID" 2>/dev/null || true
        GAME_PID=""
    fi
    play_cleanup
    if mountpoint -q "$DISK"; then umount "$DISK" || umount -l "$DISK"; fi
    rm -rf "$WORK"
}
trap cleanup_disk EXIT
mount -t tmpfs -o size=4m tmpfs "$DISK"
GAME="$DISK/game"
"$MAKE_DEMO" "$GAME"

# What the game logs goes to "vondrel.log" while it can, else to its standard error: each line the
# play meets there is one it looks for (no_engine_error, kept by find_window, reads the log).
said() { grep -qF -- "$1" "$ERRORS" || fail "the game did not say: $1 (it said: $(cat "$ERRORS"))"; }
# Starts the game in $GAME (as the user given by AS, a command prefix) with its standard error
# going to $ERRORS, its disc the demo's.
start() {
    : >"$ERRORS"
    [ -z "$OWNER" ] || chown "$OWNER" "$ERRORS"
    launch_game "${AS[@]}" env VONDREL_CD="$GAME/DemoCD.cue" sh -c 'exec "$0" 2>>"$1"' "$PROGRAM" "$ERRORS"
}
AS=()
OWNER=""
UNREADABLE=""
fill_disk() {
    dd if=/dev/zero of="$DISK/filler" bs=64k status=none 2>/dev/null || true
    [ "$(df --output=avail "$DISK" | tail -n1)" -eq 0 ] || fail "the disk was not filled"
}
free_disk() { rm -f "$DISK/filler"; }

# Whether row k of a menu column holds an entry: its last 44 pixels.
entry_at() { [ "$(lit_count "$1" 576 $((15 + 50 * $2)) 44 30)" -ge 30 ]; }
main_menu() { entry_at "$1" 0 && entry_at "$1" 6; }
# The star system: both planets' discs light their 30x30 squares.
planets() { [ "$(lit_count "$1" 185 225 30 30)" -ge 800 ] && [ "$(lit_count "$1" 425 225 30 30)" -ge 800 ]; }
# A row of the save and load screens at index k.
row_at() { [ "$(lit_count "$1" 560 $((86 + 30 * $2)) 40 14)" -ge 16 ]; }
# Clicks (x, y) until the check passes on the screenshot named; at most three times.
press() {
    local name=$1 x=$2 y=$3 check=$4
    click_until "$name" "$x" "$y" "$check"
}
options_window() { [ "$(lit_count "$1" $((PLUS[0] - 8)) $((PLUS[1] - 8)) 12 12)" -ge 5 ]; }
options_column() { entry_at "$1" 2 && ! entry_at "$1" 5; }
# The screen options from the main menu: one volume button, then OK; the options column stays.
change_settings() {
    press "$1-options" "$MENU_X" "$(menu_y 5)" options_column
    press "$1-window" "$MENU_X" "$(menu_y 1)" options_window
    click "$2" "$3"
    click "${OPTIONS_OK[@]}"
}
# Back from the options column to the main one.
back_to_main() { press "$1" "$MENU_X" "$(menu_y 2)" main_menu; }
# Columns of four (new game) and of three (a player count) entries.
four_entries() { entry_at "$1" 3 && ! entry_at "$1" 4; }
three_entries() { entry_at "$1" 2 && ! entry_at "$1" 3; }
# The game menu's save over the chosen row (k), answered yes; or on the "New" row, Enter.
game_menu() { [ "$(lit_count "$1" 260 168 120 24)" -ge 30 ]; }
save_screen() { row_at "$1" 0; }
open_save_screen() {
    press "$1-menu" "${PLANET_MENU[@]}" game_menu
    press "$1-save" "${SAVE_BUTTON[@]}" save_screen
}
save_over() {
    open_save_screen "$1"
    click "${LIST_OK[@]}"
    click "${YES[@]}"
}
# Leaves the game for the main menu.
leave() {
    press "$1-menu" "${PLANET_MENU[@]}" game_menu
    click "${LEAVE_BUTTON[@]}"
    click "${YES[@]}"
    wait_for "$1-main" 10 main_menu
}
# Loads the save the load screen chooses (the one used last) from the main menu.
load() {
    press "$1-load" "$MENU_X" "$(menu_y 1)" save_screen
    click "${LIST_OK[@]}"
    wait_for "$1-loaded" 10 planets
}
quit() {
    click "$MENU_X" "$(menu_y 6)"
    click "${YES[@]}"
    game_ends 10
}

START=$(date +%s)
# 1. The settings on a full disk.
start
wait_for full-1-main 10 main_menu
change_settings full-2 "${MINUS[@]}"
wait_for full-2-written 5 options_column
[ -s "$GAME/Screen.SCRS" ] && [ -s "$GAME/Sound.SNDS" ] || fail "the settings were not written with room"
cp "$GAME/Screen.SCRS" "$GAME/Sound.SNDS" "$WORK/"
fill_disk
change_settings full-3 "${PLUS[@]}"
close_box full-3-told
close_box full-3-told-sound
said 'Error on writing into file "Screen.SCRS": No space left on device'
said 'Error on writing into file "Sound.SNDS": No space left on device'
cmp -s "$GAME/Screen.SCRS" "$WORK/Screen.SCRS" && cmp -s "$GAME/Sound.SNDS" "$WORK/Sound.SNDS" ||
    fail "full-3: the settings files changed on the full disk"
wait_for full-3-played-on 5 options_column
back_to_main full-4-main
free_disk

# 2. A save on a full disk: a campaign saved with room, loaded, saved over on the full disk.
press full-4-new-game "$MENU_X" "$(menu_y 0)" four_entries
press full-4-campaign "$MENU_X" "$(menu_y 0)" three_entries
click "$MENU_X" "$(menu_y 0)"
wait_for full-5-star-system "$FLIGHT_SECONDS" planets
open_save_screen full-6
# The rows: the autosave of the flight, then "New", chosen with Enter.
click 590 126
key Return
wait_for full-6-saved 10 planets
[ -s "$GAME/Saves/00000001.gsf" ] || fail "full-6: no save"
leave full-7
load full-8
cp "$GAME/Saves/00000001.gsf" "$WORK/"
fill_disk
save_over full-9
close_box full-9-told
said 'Error on writing into file "Saves\00000001.gsf": No space left on device'
cmp -s "$GAME/Saves/00000001.gsf" "$WORK/00000001.gsf" || fail "full-9: the save changed on the full disk"
wait_for full-9-star-system 5 planets
free_disk
# The game's time stands still in a star system: the save written again is a new file of the same
# bytes.
SAVED=$(stat -c %i "$GAME/Saves/00000001.gsf")
save_over full-10
wait_for full-10-saved 10 planets
[ "$(stat -c %i "$GAME/Saves/00000001.gsf")" != "$SAVED" ] || fail "full-10: the save was not written with room again"
leave full-11
load full-12
leave full-13
quit full-14
cp "$ERRORS" "$SHOTS/full-stderr.txt"
echo "== on a full disk the settings and the save were told, kept and played on; with room the save was written and loaded"

# 3. As an ordinary user, the game folder read-only: the save loads, saving says why it cannot.
USER_GAME="$WORK/user/game"
mkdir -p "$WORK/user"
cp -r "$GAME" "$USER_GAME"
cp "$PROGRAM" "$WORK/user/Vondrel"
PROGRAM="$WORK/user/Vondrel"
ERRORS="$WORK/user/stderr"
umount "$DISK"
GAME="$USER_GAME"
if [ -z "${FULL_DISK_NAMESPACE:-}" ]; then
    id -u vondrel-ci >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin vondrel-ci
    chown -R vondrel-ci: "$WORK/user"
    chmod a+x "$WORK"
    chmod -R a-w "$USER_GAME"
    AS=(setpriv --reuid=vondrel-ci --regid="$(id -g vondrel-ci)" --clear-groups env HOME="$WORK/user")
    OWNER=vondrel-ci:
    DENIED="Permission denied"
    UNREADABLE="$USER_GAME/Saves/00000009.gsf"
    cp "$USER_GAME/Saves/00000001.gsf" "$UNREADABLE"
    chown root: "$UNREADABLE"
    chmod 600 "$UNREADABLE"
else
    mount --bind "$USER_GAME" "$USER_GAME"
    mount -o remount,bind,ro "$USER_GAME"
    DENIED="Read-only file system"
fi
start
wait_for user-1-main 10 main_menu
if [ -n "$UNREADABLE" ]; then
    # The rows: the autosave, the save, then the save of root's, named as one that cannot be read.
    press user-2-load "$MENU_X" "$(menu_y 1)" save_screen
    row_at user-2-load 2 || fail "user-2-load: the save the user may not read is not listed"
    click 590 156
    shot user-2-unreadable-chosen
    click "${LIST_OK[@]}"
    close_box user-2-unreadable-told
    said 'FR::File "Saves\00000009.gsf" cannot be read (Permission denied)'
    wait_for user-2-list-again 5 save_screen
    click 590 126
    click "${LIST_OK[@]}"
    wait_for user-2-loaded 10 planets
else
    load user-2
fi
said "\"Saves\\SavePos.SVP\": $DENIED"
open_save_screen user-3
# The rows: the autosave, the save, then "New".
click 590 156
key Return
close_box user-3-told
said "FW::Unable to create file \"Saves\\00000002.gsf\": $DENIED"
wait_for user-3-star-system 5 planets
leave user-4
quit user-5
[ -e "$USER_GAME/Saves/00000002.gsf" ] && fail "user-3: a save was made in the read-only folder"
cp "$ERRORS" "$SHOTS/user-stderr.txt"
echo "== in a read-only folder the save loaded and saving said why it could not"

# 4. The same, the game's standard error a FIFO whose one reader opens it with the game and leaves
#    at once: every line the game tells there meets a pipe with no reader. The load tells why the
#    list position is not written (as part 3 read), and the game must live on.
CLOSED="$WORK/user/closed-stderr"
mkfifo "$CLOSED"
[ -z "$OWNER" ] || chown "$OWNER" "$CLOSED"
(exec 3<"$CLOSED") &
READER=$!
launch_game "${AS[@]}" env VONDREL_CD="$GAME/DemoCD.cue" sh -c 'exec "$0" 2>"$1"' "$PROGRAM" "$CLOSED"
wait "$READER"
wait_for closed-1-main 10 main_menu
load closed-2
wait_for closed-3-played-on 5 planets
kill -TERM "$GAME_PID"
game_ends 10 SIGTERM
ELAPSED=$(($(date +%s) - START))
echo "== with its standard error gone the game loaded, played on and ended in order; the plays took $ELAPSED s"
