#!/usr/bin/env bash
# The setup tools as a desktop user meets them, under Xvfb with a window manager (openbox, which
# draws the windows' titles and gives new windows the focus): the release folder's setup, started
# with no terminal input, shows its dialogs, and Enter alone goes through them and installs the
# game (exit 0); Tonvik and uninstall, started by their menu entries' Exec lines in their Path
# folders, go the same way, and uninstall leaves nothing of the game. Each dialog is a screenshot
# in $SHOTS (default BUILD/ci-shots/setup), the install dialog once with its bar part filled.
# Last, the display is killed under a setup that is extracting: setup must roll the install back
# itself (exit 1) and leave nothing for the next run to settle. Every wait is bounded.
#     .ci/play_setup.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
PLAY_NAME=play_setup
source .ci/play_common.sh
BUILD=$(cd "${1:-build}" && pwd)
SHOTS=${SHOTS:-$BUILD/ci-shots/setup}
RELEASE="$BUILD/release"
for tool in Xvfb openbox xdotool import convert; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
cmake --build "$BUILD" --target release >/dev/null
rm -rf "$SHOTS" && mkdir -p "$SHOTS"

start_xvfb
WORK=$(mktemp -d)
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR"
TOOL_PID="" WM_PID=""
end_play() {
    [ -z "$TOOL_PID" ] || kill -KILL "$TOOL_PID" 2>/dev/null || true
    [ -z "$WM_PID" ] || kill "$WM_PID" 2>/dev/null || true
    play_cleanup
    rm -rf "$WORK"
}
trap end_play EXIT
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
TOOL_ENV=(HOME="$HOME_DIR" XDG_DATA_HOME="$HOME_DIR/.local/share" XDG_CONFIG_HOME="$HOME_DIR/.config" NO_AT_BRIDGE=1)
GAME_DIR="$HOME_DIR/.local/share/Vondrel"
APPLICATIONS="$HOME_DIR/.local/share/applications"

# start_tool FOLDER COMMAND...: the tool, its output in $WORK/tool.out, with no terminal input.
start_tool() {
    local folder=$1
    shift
    (cd "$folder" && exec env "${TOOL_ENV[@]}" "$@" </dev/null >"$WORK/tool.out" 2>&1) &
    TOOL_PID=$!
}
# tool_ends STATUS: the tool must end within 10 s with that status.
tool_ends() {
    local status=0
    for _ in $(seq 100); do
        kill -0 "$TOOL_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$TOOL_PID" 2>/dev/null && fail "the tool did not end within 10 s: $(cat "$WORK/tool.out")"
    wait "$TOOL_PID" || status=$?
    TOOL_PID=""
    [ "$status" = "$1" ] || fail "the tool ended with $status, not $1: $(cat "$WORK/tool.out")"
}
# dialog TITLE [NOT_ID]: waits (10 s) for a visible window whose title holds TITLE (another than
# NOT_ID: a box may have the title of the dialog before it) and sets DIALOG to it.
dialog() {
    DIALOG=""
    for _ in $(seq 100); do
        DIALOG=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "${2:-none}" | tail -n1 || true)
        [ -n "$DIALOG" ] && break
        kill -0 "$TOOL_PID" 2>/dev/null || fail "the tool ended before \"$1\" showed: $(cat "$WORK/tool.out")"
        sleep 0.1
    done
    [ -n "$DIALOG" ] || fail "no window \"$1\" showed: $(cat "$WORK/tool.out")"
    sleep 0.3  # drawn
}
# shot_and_enter NAME: the screen as the user sees it, then Enter in the dialog shown.
shot_and_enter() {
    import -window root "$SHOTS/$1.png"
    echo "$PLAY_NAME: $1.png: \"$(xdotool getwindowname "$DIALOG")\""
    xdotool windowfocus --sync "$DIALOG" key Return
}
# The row of the install dialog's bar that the text never reaches, from its layout in dialog units
# (the bar at 7,46, 270 x 12 of a 284 x 65 dialog) scaled by the dialog's size.
bar_row() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
    BAR_X=$((X + WIDTH * 7 / 284 + 3)) BAR_Y=$((Y + HEIGHT * 46 / 65 + 3)) BAR_W=$((WIDTH * 270 / 284 - 6))
}
# How many pixels of that row a screenshot shows in the theme's selection colour.
filled() { colour_count "$1" "$BAR_X" "$BAR_Y" "$BAR_W" 1 "#3584E4"; }

# (1) setup: language, licence, folder, the bar, the final box; Enter in each (German, the first
# language listed).
START=$(date +%s)
start_tool "$RELEASE" ./setup
dialog "Set language" && shot_and_enter 1-language
dialog "Lizenzvereinbarung" && shot_and_enter 2-licence
dialog "Wohin soll Vondrel"
bar_row
shot_and_enter 3-install
# While the worker extracts, the bar stands part filled: the process is held for each screenshot
# (its windows stay as last painted) until one shows it so.
FILLED=0
for _ in $(seq 200); do
    kill -STOP "$TOOL_PID"
    import -window root "$SHOTS/4-install-bar.png"
    FILLED=$(filled 4-install-bar)
    kill -CONT "$TOOL_PID"
    [ "$FILLED" -gt 0 ] && [ "$FILLED" -lt "$BAR_W" ] && break
    xdotool search --onlyvisible --name "Vondrel-Installation" >/dev/null 2>&1 &&
        fail "the install ended before a screenshot showed its bar part filled"
    sleep 0.03
done
[ "$FILLED" -gt 0 ] && [ "$FILLED" -lt "$BAR_W" ] || fail "4-install-bar.png: the bar is not part filled"
echo "$PLAY_NAME: 4-install-bar.png: the bar filled $FILLED of $BAR_W pixels of its row"
dialog "Vondrel-Installation" && shot_and_enter 5-installed
tool_ends 0
for file in uninst.lst Language.LCFG main.fd Vondrel Tonvik uninstall; do
    [ -e "$GAME_DIR/$file" ] || fail "setup did not install $file"
done
for entry in vondrel-language.desktop vondrel-uninstall.desktop; do
    grep -qx "Terminal=false" "$APPLICATIONS/$entry" || fail "$entry asks for a terminal"
done

# (2) Tonvik and uninstall by their menu entries: the Exec line's words in the Path folder.
run_entry() {
    local entry="$APPLICATIONS/$1" command
    eval "command=($(sed -n 's/^Exec=//p' "$entry"))"
    start_tool "$(sed -n 's/^Path=//p' "$entry")" "${command[@]}"
}
run_entry vondrel-language.desktop
dialog "Sprache wählen" && shot_and_enter 6-tonvik
FIRST=$DIALOG
dialog "Sprache wählen" "$FIRST" && shot_and_enter 7-tonvik-told
tool_ends 0
run_entry vondrel-uninstall.desktop
dialog "Vondrel deinstallieren" && shot_and_enter 8-uninstall-question
FIRST=$DIALOG
dialog "Vondrel deinstallieren" "$FIRST" && shot_and_enter 9-uninstalled
tool_ends 0
LEFT=$(cd "$HOME_DIR" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$LEFT" = "./.config ./.local ./.local/share ./.local/share/applications " ] || fail "uninstall left: $LEFT"
echo "$PLAY_NAME: setup, Tonvik and uninstall went through their dialogs by Enter in $(($(date +%s) - START)) s"

# (3) The display goes away while setup extracts: it rolls back itself and ends with 1, saying why;
# no journal is left, and the next setup and uninstall find nothing to settle.
# The display goes while the process is held at the first entry it names, so that most of the
# copying is still to come when it finds out.
start_tool "$RELEASE" ./setup --lang 1 --accept-license --dir "$GAME_DIR"
for _ in $(seq 500); do
    grep -q "^Extracting " "$WORK/tool.out" && break
    sleep 0.01
done
kill -STOP "$TOOL_PID"
kill -KILL "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true
kill -CONT "$TOOL_PID"
tool_ends 1
grep -q "went away" "$WORK/tool.out" || fail "setup did not say the display went away: $(cat "$WORK/tool.out")"
[ ! -e "$GAME_DIR" ] && [ ! -e "$HOME_DIR/.config/Dorn/Vondrel/setup.journal" ] &&
    [ ! -e "$HOME_DIR/.config/Dorn/Vondrel/install.ini" ] ||
    fail "setup left the install when its display went away: $(cd "$HOME_DIR" && find . | sort | tr '\n' ' ')"
(cd "$RELEASE" && env "${TOOL_ENV[@]}" ./setup --yes --lang 1 </dev/null >"$WORK/next.out" 2>&1) ||
    fail "setup after the lost display failed: $(cat "$WORK/next.out")"
grep -q "did not finish" "$WORK/next.out" && fail "the next setup found a run to settle"
(cd "$WORK" && env "${TOOL_ENV[@]}" "$GAME_DIR/uninstall" --yes </dev/null >/dev/null 2>&1) || fail "uninstall failed"
echo "$PLAY_NAME: the display killed under an extracting setup: rolled back by setup itself, nothing left to settle"
