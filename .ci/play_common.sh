# What the plays under Xvfb share, sourced by each .ci/play_*.sh after it sets PLAY_NAME (the name
# its messages start with): the build's programs, Xvfb, the game's window, screenshots, clicks, keys
# and pixel counts, and where the demo's screens place what the plays click. Every wait is bounded.
# PLAY_DISPLAY=N runs Xvfb on display :N instead of the first free one.

# The demo's menu columns (640x480 window): entries right-aligned at x 620 in the font "BigMenu",
# row k at y 15 + 50 k. A click at (MENU_X, menu_y k) hits the entry of row k; the same place holds
# the first entry of every column.
MENU_X=600
menu_y() { echo $((15 + 50 * $1 + 8)); }
# The planet window's game-menu button, at the bottom right. The game menu (a 400x300 frame
# centred): buttons centred at x 320, y 90 + 40 + 50 k: settings, save, load, leave, back.
PLANET_MENU=(605 466)
GAME_MENU_X=320
game_menu_y() { echo $((90 + 40 + 50 * $1)); }
SAVE_BUTTON=("$GAME_MENU_X" "$(game_menu_y 1)")
LEAVE_BUTTON=("$GAME_MENU_X" "$(game_menu_y 3)")
# A question box of the least size, 200x100, centred (the quit question, the game menu's leave
# question, the overwrite question): its answers right-aligned on its bottom row, "No" then "Yes"
# leftwards in the demo's 6-px-a-character "TextButton" font, "Yes" ending at box x 148 with its
# baseline at box y 80.
YES=(359 266)
# The save and load screens' OK, at the lower right.
LIST_OK=(607 461)
# The options window: the effects volume's "-" and "+", and OK on the bottom row.
MINUS=(283 326)
PLUS=(482 326)
OPTIONS_OK=(478 386)
# The colours the plays look for: the demo's white and yellow texts, its panels' blue and the blue
# of the pilots' ships' hulls.
WHITE="rgb(255,255,255)"
YELLOW="rgb(255,230,57)"
PANEL_BLUE="#003078"
BLUE="rgb(65,139,255)"

# Sets BUILD (from the folder given), SHOTS (default $BUILD/<shots>, emptied), PROGRAM and MAKE_DEMO;
# ends the play when a tool or a program is missing.
play_prepare() {
    BUILD=$(cd "$1" && pwd)
    SHOTS=${SHOTS:-$BUILD/$2}
    PROGRAM="$BUILD/programs/Vondrel"
    MAKE_DEMO="$BUILD/tools/make_demo_archive"
    local tool
    for tool in Xvfb xdotool import convert; do
        command -v "$tool" >/dev/null || { echo "$PLAY_NAME: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
    done
    [ -x "$PROGRAM" ] && [ -x "$MAKE_DEMO" ] || { echo "$PLAY_NAME: build Vondrel and make_demo_archive first"; exit 1; }
    rm -rf "$SHOTS" && mkdir -p "$SHOTS"
}

# A command that fails outside a check ends the play (set -e): say which, and where.
set -E
trap 'echo "$PLAY_NAME: line $LINENO: \"$BASH_COMMAND\" failed" >&2' ERR

GAME_PID=""
GAME=""
# Set to remove the game folder at the exit too.
REMOVE_GAME_AT_EXIT=""
play_cleanup() {
    if [ -n "$GAME_PID" ]; then kill "$GAME_PID" 2>/dev/null || true; fi
    # Waited for, so that the next play's X server never starts while this one ends.
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    rm -rf "$XVFB_DIR"
    if [ -n "$REMOVE_GAME_AT_EXIT" ] && [ -n "$GAME" ]; then rm -rf "$GAME"; fi
}

# Starts Xvfb (of the size given, 800x600 by default, 24 bits) and points DISPLAY at it; the game gets
# no sound card. With -noreset: the server would otherwise start over whenever its last client leaves
# (a game between two windows, an xdotool call), and refuse the next one meanwhile.
#     start_xvfb [WIDTHxHEIGHT]
start_xvfb() {
    XVFB_DIR=$(mktemp -d)
    local screen="${1:-800x600}x24"
    if [ -n "${PLAY_DISPLAY:-}" ]; then
        Xvfb ":$PLAY_DISPLAY" -screen 0 "$screen" -nolisten tcp -noreset 2>"$XVFB_DIR/xvfb.err" &
        echo "$PLAY_DISPLAY" >"$XVFB_DIR/display"
    else
        Xvfb -displayfd 1 -screen 0 "$screen" -nolisten tcp -noreset >"$XVFB_DIR/display" 2>"$XVFB_DIR/xvfb.err" &
    fi
    XVFB_PID=$!
    trap play_cleanup EXIT
    for _ in $(seq 100); do
        [ -s "$XVFB_DIR/display" ] && break
        sleep 0.1
    done
    [ -s "$XVFB_DIR/display" ] || { cat "$XVFB_DIR/xvfb.err"; echo "$PLAY_NAME: Xvfb did not start"; exit 1; }
    export DISPLAY=":$(cat "$XVFB_DIR/display")"
    export SDL_AUDIODRIVER=dummy
    for _ in $(seq 50); do
        xdotool getmouselocation >/dev/null 2>&1 && break
        sleep 0.1
    done
}

fail() {
    echo "$PLAY_NAME: $*"
    [ -n "$GAME" ] && [ -s "$GAME/vondrel.log" ] && cat "$GAME/vondrel.log"
    exit 1
}

# An engine error in the game's log ends the play at once: the game shows its error box and waits,
# and a play that went on would click past it.
no_engine_error() {
    [ -n "$GAME" ] && [ -s "$GAME/vondrel.log" ] && fail "the game logged an engine error"
    return 0
}

# The game's window; it may be made anew (the flight sets its screen mode), and then takes the focus
# again. Every look at the game and every click or key comes through here, after the log is read.
find_window() {
    no_engine_error
    xdotool getwindowname "$WINDOW" >/dev/null 2>&1 && return 0
    await_window 5
    xdotool windowfocus --sync "$WINDOW"
}

# Waits up to SECONDS for the game's window (WINDOW); the game (GAME_PID, where set) must not end
# meanwhile.
await_window() {
    WINDOW=""
    for _ in $(seq $(($1 * 10))); do
        WINDOW=$(xdotool search --onlyvisible --name Vondrel 2>/dev/null | head -n1 || true)
        [ -n "$WINDOW" ] && return 0
        [ -z "${GAME_PID:-}" ] || kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window showed"
        sleep 0.1
    done
    fail "no game window within $1 s"
}

# Starts the program in $GAME, or the command given, which starts it there, and waits for its window.
# The program is given the demo's CD as its disc, as scripts/play.sh gives it: the star systems play
# its music, and with no disc the log would say so.
launch_game() {
    if [ $# -gt 0 ]; then
        (cd "$GAME" && exec "$@") &
    elif [ -z "${VONDREL_CD+set}" ] && [ -f "$GAME/DemoCD.cue" ]; then
        (cd "$GAME" && VONDREL_CD="$PWD/DemoCD.cue" exec "$PROGRAM") &
    else
        (cd "$GAME" && exec "$PROGRAM") &
    fi
    GAME_PID=$!
    await_window 10
    # Without a window manager nothing gives the window the focus, and the game takes input only
    # while it has it.
    sleep 1
    xdotool windowfocus --sync "$WINDOW"
    sleep 1
}

# After the quit question's answer (or what else WHY says ended it): the game must end within
# SECONDS (default 5), with status 0 and an empty log.
#     game_ends [SECONDS [WHY]]
game_ends() {
    game_gone "${1:-5}" "${2:-the quit answer}"
    [ -s "$GAME/vondrel.log" ] && fail "vondrel.log holds errors"
    return 0
}
# The game must be gone within SECONDS of WHY, with status 0.
#     game_gone SECONDS WHY
game_gone() {
    for _ in $(seq $(($1 * 10))); do
        kill -0 "$GAME_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$GAME_PID" 2>/dev/null && fail "the game did not end within $1 s of $2"
    wait "$GAME_PID" || fail "the game ended with status $? on $2"
    GAME_PID=""
}

# The window's screenshot.
shot() {
    find_window
    import -window "$WINDOW" "$SHOTS/$1.png"
}

# The game reads the buttons and keys once a frame (28 ms): the pointer rests on its control for a
# few frames (CLICK_REST seconds), then the button is held for about five frames, less than the ten
# in which a held button counts as a double click (after them it would click again, on whatever the
# first click put there). After a click the pointer moves off the menus (for CLICK_SETTLE seconds),
# so that no entry shows highlighted in the next screenshot.
CLICK_REST=0.35
CLICK_SETTLE=0.3
click() {
    find_window
    xdotool mousemove --window "$WINDOW" "$1" "$2"
    sleep "$CLICK_REST"
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
    sleep "$CLICK_REST"
    xdotool mousemove --window "$WINDOW" 20 400 2>/dev/null || true
    sleep "$CLICK_SETTLE"
}
# Takes screenshots (named as given) until the check passes on one, for at most the seconds given.
# A play may have its own.
wait_for() {
    local name=$1 seconds=$2 check=$3 step
    for step in $(seq $((seconds * 2))); do
        sleep 0.5
        shot "$name"
        "$check" "$name" && return 0
    done
    fail "$name: $check did not pass within $seconds s"
}
# A message box: white text standing in the middle of the screen, where the menus leave it dark.
box_at() { [ "$(colour_count "$1" 100 200 440 80 "$WHITE")" -ge 100 ]; }
# The box that tells a failure: its screenshot, then Escape closes it.
close_box() {
    wait_for "$1" 5 box_at
    key Escape
}
# Clicks (x, y) until the named check passes on a fresh screenshot, taken half a second after the
# click; at most three times.
click_until() {
    local name=$1 x=$2 y=$3 check=$4 try
    for try in 1 2 3; do
        click "$x" "$y"
        sleep 0.5
        shot "$name"
        "$check" "$name" && return 0
    done
    fail "$name: $check did not pass after three clicks at ($x, $y)"
}
# Keys go to the focused window through XTEST (events sent to a window are marked as sent and
# ignored).
key() {
    find_window
    xdotool keydown "$1"
    sleep 0.2
    xdotool keyup "$1"
    sleep 0.4
}

# How many pixels of each rectangle ("x y width height", one argument each) of a screenshot have the
# colour, one count a line: they are painted in a marker colour that the demo never uses, and the
# rest black. One process for all of them (the CPU is shared).
colour_counts() {
    local file=$1 colour=$2 crops=() x y w h
    shift 2
    for rect in "$@"; do
        read -r x y w h <<<"$rect"
        crops+=("(" -clone 0 -crop "${w}x${h}+${x}+${y}" +repage ")")
    done
    convert "$SHOTS/$file.png" -alpha off -fuzz 12% -fill magenta -opaque "$colour" -fuzz 0 -fill black \
        +opaque magenta -fill white -opaque magenta "${crops[@]}" -delete 0 \
        -format "%[fx:int(mean*w*h+0.5)]\n" info:
}
# The same for one rectangle (x, y, width, height).
colour_count() { colour_counts "$1" "$6" "$2 $3 $4 $5"; }

# How many of the main screen's seven menu places (the right column, 50 px apart) show an entry in
# white; the column of each menu is told by its count: the main menu 7, the options 3, a new game's
# kinds 4 (campaign, arcade, scenario, back), the player count 3. The column ends 20 px from the
# window's right edge: MENU_RIGHT is the window's width (640 unless set).
menu_entries() {
    local rects=() k
    for k in 0 1 2 3 4 5 6; do rects+=("$((${MENU_RIGHT:-640} - 64)) $((15 + 50 * k)) 44 30"); done
    colour_counts "$1" "$WHITE" "${rects[@]}" | awk '$1 >= 30 { n++ } END { print n + 0 }'
}
main_column() { [ "$(menu_entries "$1")" = 7 ]; }
options_column() { [ "$(menu_entries "$1")" = 3 ]; }
new_game() { [ "$(menu_entries "$1")" = 4 ]; }
players() { [ "$(menu_entries "$1")" = 3 ]; }
# How many pixels of a rectangle (x, y, width, height) of a screenshot pass the threshold after the
# conversions that follow it (a colour space and a channel of it).
threshold_count() {
    local file=$1 x=$2 y=$3 w=$4 h=$5 threshold=$6
    shift 6
    convert "$SHOTS/$file.png" -crop "${w}x${h}+${x}+${y}" +repage "$@" -threshold "$threshold" \
        -format "%[fx:int(mean*w*h+0.5)]" info:
}
# How many pixels of a rectangle (x, y, width, height) of a screenshot are lit.
lit_count() { threshold_count "$1" "$2" "$3" "$4" "$5" 30% -colorspace Gray; }
# A pilot's ship (24 px) near a place (x, y) of the screenshot: its blue hull in the 48x48 square
# round it.
ship_at() { [ "$(colour_count "$1" $(($2 - 24 < 0 ? 0 : $2 - 24)) $(($3 - 24)) 48 48 "$BLUE")" -ge 40 ]; }

# SIGTERM ends the game in order: it must be gone within 10 s, with status 0.
stop_game() {
    kill -TERM "$GAME_PID" 2>/dev/null || true
    game_gone 10 SIGTERM
}
