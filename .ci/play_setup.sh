#!/usr/bin/env bash
# The setup tools as a desktop user meets them, under Xvfb with a window manager (openbox, which
# draws the windows' titles and gives new windows the focus): the release folder's setup, started
# with no terminal input, shows its dialogs, and Enter alone goes through them and installs the
# game (exit 0), after the install dialog's folder chooser was opened by a click on "..." and closed
# by Escape (Enter then starts the install, not the chooser again); Tonvik and uninstall, started
# by their menu entries' Exec lines in their Path
# folders, go the same way, and uninstall leaves nothing of the game. Each dialog is a screenshot
# in $SHOTS (default BUILD/ci-shots/setup), the install dialog once with its bar past half full,
# read from the screenshot's pixels: the percent, over the fill by then, must stand out from the
# fill at 4.5 to 1 at least and stand in the middle of the bar's height; the bar's lower edge must
# be whole and stand out from the window at 3 to 1, with below it the margin the window keeps above
# the controls. Then another client destroys the install dialog's window while
# setup extracts: setup must take it for a cancel, roll the install back and say so in its box
# (exit 1). As root, setup then asks about an install whose drive is away: yes to forget it and no to
# the licence must leave its record and menu entries as they were. Last, the display is killed under
# a setup that is extracting: setup must roll the install back itself (exit 1) and leave nothing for
# the next run to settle. Every wait is bounded.
#     .ci/play_setup.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
PLAY_NAME=play_setup
source .ci/play_common.sh
BUILD=$(cd "${1:-build}" && pwd)
SHOTS=${SHOTS:-$BUILD/ci-shots/setup}
RELEASE="$BUILD/release"
for tool in Xvfb openbox xdotool import convert strace; do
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
# A row inside the install dialog's bar, from its layout in dialog units (the bar at 7,46, 270 x 12
# of a 284 x 65 dialog) scaled by the dialog's size as the window manager reports it (which may be
# a few rows off what is drawn).
bar_row() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
    BAR_X=$((X + WIDTH * 7 / 284 + 3)) BAR_Y=$((Y + HEIGHT * 46 / 65 + 3)) BAR_W=$((WIDTH * 270 / 284 - 6))
}
FILL="#0A246A"
FILL_RGB=$(printf '%d,%d,%d' "0x${FILL:1:2}" "0x${FILL:3:2}" "0x${FILL:5:2}")
# How many pixels of that row a screenshot shows in the bar's fill colour.
filled() { colour_count "$1" "$BAR_X" "$BAR_Y" "$BAR_W" 1 "$FILL"; }
# fill_rows SHOT: FILL_TOP and FILL_ROWS, the rows of the bar's inside, found in the screenshot as the
# run of fill-coloured pixels down the bar's first column (the window's reported place may be a few
# rows off what is drawn).
fill_rows() {
    read -r FILL_TOP FILL_ROWS < <(convert "$SHOTS/$1.png" -crop "1x80+${BAR_X}+$((BAR_Y - 40))" +repage \
        -depth 8 txt:- | awk -v y0=$((BAR_Y - 40)) -v fill="$FILL" '
            /^#/ { next }
            index($0, fill) { split($1, at, ","); y = at[2] + 0; if (top == "") top = y; if (y == last + 1 || y == top) last = y }
            END { print y0 + top, last - top + 1 }')
}
# text_contrast SHOT WIDTH: the contrast (WCAG, N:1) of the bar's text against the fill, from the
# pixels of the bar's inside over its first WIDTH columns: the text's pixel that stands out most
# from the fill (one it covers whole). 0 when no pixel there differs from the fill.
text_contrast() {
    convert "$SHOTS/$1.png" -crop "${2}x${FILL_ROWS}+${BAR_X}+${FILL_TOP}" +repage -depth 8 txt:- |
        awk -v fill="$FILL_RGB" '
            function lin(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
            function lum(rgb, v) { split(rgb, v, ","); return 0.2126 * lin(v[1]) + 0.7152 * lin(v[2]) + 0.0722 * lin(v[3]) }
            BEGIN { best = 0; f = lum(fill) }
            /^#/ { next }
            {
                rgb = $0; sub(/^[^(]*\(/, "", rgb); sub(/\).*/, "", rgb)
                if (rgb == fill) next
                l = lum(rgb); c = (l > f) ? (l + 0.05) / (f + 0.05) : (f + 0.05) / (l + 0.05)
                if (c > best) best = c
            }
            END { printf "%.2f\n", best }'
}

# contrast A B: the contrast (WCAG, N:1) of two colours given as #RRGGBB.
contrast() {
    awk -v a="$((16#${1:1:2})),$((16#${1:3:2})),$((16#${1:5:2}))" -v b="$((16#${2:1:2})),$((16#${2:3:2})),$((16#${2:5:2}))" '
        function lin(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
        function lum(rgb, v) { split(rgb, v, ","); return 0.2126 * lin(v[1]) + 0.7152 * lin(v[2]) + 0.0722 * lin(v[3]) }
        BEGIN { x = lum(a); y = lum(b); printf "%.2f\n", (x > y) ? (x + 0.05) / (y + 0.05) : (y + 0.05) / (x + 0.05) }'
}
# column SHOT X Y ROWS: the colours (#RRGGBB) of ROWS pixels down from (X, Y), one a line.
column() {
    convert "$SHOTS/$1.png" -crop "1x${4}+${2}+${3}" +repage -depth 8 txt:- | awk '!/^#/ { print $3 }'
}
# first_run COLOUR: the length of the first run of COLOUR lines on standard input that follows a
# line of another colour (0 when there is none).
first_run() {
    awk -v c="$1" '$1 == c && seen && !run { run = 1; n = 0 } run && $1 != c { exit } run { n++ } $1 != c { seen = 1 }
        END { print n + 0 }'
}
# bar_edge_and_margins SHOT: the install dialog's margins and the bar's lower edge, read from the
# screenshot (after fill_rows): BACKGROUND, the window's colour just above the bar; TOP_MARGIN, its
# rows between the title and the Install button, down a column through the button's left end (from
# well above the window: the reported place may be the frame's);
# INSIDE_END, EDGE_INNER and EDGE_OUTER, the colours down the bar's filled left end from the
# inside's last row; BOTTOM_MARGIN, the window's rows below them, down to the window's end.
bar_edge_and_margins() {
    local WINDOW X Y WIDTH HEIGHT SCREEN below rows
    eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
    BACKGROUND=$(column "$1" "$BAR_X" $((FILL_TOP - 3)) 1)
    TOP_MARGIN=$(column "$1" $((X + WIDTH * 230 / 284)) $((Y - 40)) $((HEIGHT * 20 / 65 + 40)) | first_run "$BACKGROUND")
    below=$(column "$1" "$BAR_X" $((FILL_TOP + FILL_ROWS - 1)) 60)
    mapfile -t rows <<<"$below"
    INSIDE_END=${rows[0]} EDGE_INNER=${rows[1]} EDGE_OUTER=${rows[2]}
    BOTTOM_MARGIN=$(echo "$below" | tail -n +3 | first_run "$BACKGROUND")
}
# percent_gaps SHOT: TEXT_ABOVE and TEXT_BELOW, the rows of the bar's inside (after fill_rows) above
# and below the percent's ink (the pixels neither fill nor face); -1 both when there is none.
FACE="#D4D0C8"
percent_gaps() {
    read -r TEXT_ABOVE TEXT_BELOW < <(convert "$SHOTS/$1.png" -crop "${BAR_W}x${FILL_ROWS}+${BAR_X}+${FILL_TOP}" +repage \
        -depth 8 txt:- | awk -v fill="$FILL" -v face="$FACE" -v rows="$FILL_ROWS" '
            /^#/ { next }
            $3 != fill && $3 != face { split($1, at, ","); y = at[2] + 0; if (top == "" || y < top) top = y; if (y > bottom) bottom = y }
            END { if (top == "") print -1, -1; else print top, rows - 1 - bottom }')
}

# (1) setup: language, licence, folder, the bar, the final box; Enter in each (German, the first
# language listed).
# The extraction is slowed (each sync of a file or of the journal takes 60 ms longer), so that the
# bar stays at each percent long enough for a screenshot to catch it.
START=$(date +%s)
start_tool "$RELEASE" strace -f -qq -o /dev/null -e trace=fsync,fdatasync \
    -e inject=fsync,fdatasync:delay_exit=60000 ./setup
dialog "Set language" && shot_and_enter 1-language
dialog "Lizenzvereinbarung" && shot_and_enter 2-licence
dialog "Wohin soll Vondrel"
bar_row
# "..." clicked (at 203,26, 15 x 14 of the 284 x 65 dialog) opens the folder chooser; Escape closes
# it, and Enter then presses Install: the copying begins and the chooser does not come again.
INSTALL=$DIALOG
eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
xdotool mousemove --window "$DIALOG" $((WIDTH * 210 / 284)) $((HEIGHT * 33 / 65)) click 1
dialog "Verzeichnis auswählen"
import -window root "$SHOTS/3-chooser.png"
xdotool windowfocus --sync "$DIALOG" key Escape
for _ in $(seq 100); do
    xdotool search --onlyvisible --name "Verzeichnis auswählen" >/dev/null 2>&1 || break
    sleep 0.1
done
DIALOG=$INSTALL
xdotool windowfocus --sync "$DIALOG"
sleep 0.3  # its focus drawn
shot_and_enter 3-install
# Each entry is named in German as its copying begins.
for _ in $(seq 100); do
    grep -q "^Entpacke " "$WORK/tool.out" && break
    xdotool search --onlyvisible --name "Verzeichnis auswählen" >/dev/null 2>&1 &&
        fail "Enter after the chooser closed opened the chooser again, not the install"
    sleep 0.1
done
grep -q "^Entpacke " "$WORK/tool.out" || fail "Enter after the chooser closed did not start the install"
echo "$PLAY_NAME: 3-chooser.png: the chooser opened by \"...\" and closed by Escape; Enter then started the install"
# While the worker extracts, the bar fills: screenshots until one shows it past half full, its
# percent over the fill by then.
FILLED=0
for _ in $(seq 400); do
    import -window root "$SHOTS/4-install-bar.png"
    FILLED=$(filled 4-install-bar)
    [ "$FILLED" -gt $((BAR_W / 2)) ] && [ "$FILLED" -lt "$BAR_W" ] && break
    xdotool search --onlyvisible --name "Vondrel-Installation" >/dev/null 2>&1 &&
        fail "the install ended before a screenshot showed its bar past half full"
done
[ "$FILLED" -gt $((BAR_W / 2)) ] && [ "$FILLED" -lt "$BAR_W" ] ||
    fail "4-install-bar.png: the bar is not past half full"
# Counted again on the inside's top row, which the text never reaches.
fill_rows 4-install-bar
FILLED=$(colour_count 4-install-bar "$BAR_X" "$FILL_TOP" "$BAR_W" 1 "$FILL")
CONTRAST=$(text_contrast 4-install-bar "$FILLED")
awk -v c="$CONTRAST" 'BEGIN { exit !(c >= 4.5) }' ||
    fail "4-install-bar.png: the percent stands out from the fill at $CONTRAST:1 only"
echo "$PLAY_NAME: 4-install-bar.png: the bar filled $FILLED of $BAR_W pixels of its top row (rows $FILL_TOP-$((FILL_TOP + FILL_ROWS - 1))); its percent reads at $CONTRAST:1 against the fill"
# The bar's lower edge is whole: under the fill its inner line, then its outer line, which stands out
# from the window at 3 to 1 at least (as a control's edge must be seen); below it the window keeps the
# margin it keeps above the controls, to a row; the percent stands in the middle of the inside.
bar_edge_and_margins 4-install-bar
EDGE_CONTRAST=$(contrast "$EDGE_OUTER" "$BACKGROUND")
[ "$INSIDE_END" = "$FILL" ] && [ "$EDGE_INNER" != "$FILL" ] && [ "$EDGE_INNER" != "$BACKGROUND" ] &&
    awk -v c="$EDGE_CONTRAST" 'BEGIN { exit !(c >= 3) }' ||
    fail "4-install-bar.png: the bar's lower edge is not whole: $INSIDE_END, then $EDGE_INNER and $EDGE_OUTER (at $EDGE_CONTRAST:1) over the window's $BACKGROUND"
[ "$TOP_MARGIN" -gt 0 ] && [ "$BOTTOM_MARGIN" -ge $((TOP_MARGIN - 1)) ] && [ "$BOTTOM_MARGIN" -le $((TOP_MARGIN + 1)) ] ||
    fail "4-install-bar.png: $BOTTOM_MARGIN rows of margin below the bar, $TOP_MARGIN above the controls"
percent_gaps 4-install-bar
[ "$TEXT_ABOVE" -ge 0 ] && [ $((TEXT_ABOVE - TEXT_BELOW)) -le 1 ] && [ $((TEXT_BELOW - TEXT_ABOVE)) -le 1 ] ||
    fail "4-install-bar.png: the percent is not in the middle of the bar: $TEXT_ABOVE rows above it, $TEXT_BELOW below"
echo "$PLAY_NAME: 4-install-bar.png: the bar's lower edge $EDGE_INNER, $EDGE_OUTER (at $EDGE_CONTRAST:1 on the window), $BOTTOM_MARGIN rows of margin below it and $TOP_MARGIN above the controls; the percent has $TEXT_ABOVE rows above it and $TEXT_BELOW below"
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
# What the toolkit's folder chooser keeps in the home (./.cache/dconf, ./.config/gtk-3.0) is the
# desktop's, not the game's.
LEFT=$(cd "$HOME_DIR" && find . -mindepth 1 | grep -v -e '^\./\.cache' -e '^\./\.config/gtk-3\.0' | sort | tr '\n' ' ')
[ "$LEFT" = "./.config ./.local ./.local/share ./.local/share/applications " ] || fail "uninstall left: $LEFT"
echo "$PLAY_NAME: setup, Tonvik and uninstall went through their dialogs by Enter in $(($(date +%s) - START)) s"

# (3) Another client destroys the install dialog's window while setup extracts (as a desktop's
# "close window" that does not ask may): setup takes it for a cancel, rolls the install back and
# says so in its box, then ends with 1; nothing is left. Once with the process held at its first
# entry when the window goes, once while it runs.
for held in yes no; do
    start_tool "$RELEASE" ./setup --lang 1 --accept-license --dir "$GAME_DIR"
    dialog "Where shall Vondrel go"
    for _ in $(seq 500); do
        grep -q "^Extracting " "$WORK/tool.out" && break
        sleep 0.01
    done
    [ "$held" = no ] || kill -STOP "$TOOL_PID"
    [ "$held" = no ] || sleep 0.2
    xdotool windowclose "$DIALOG"
    [ "$held" = no ] || kill -CONT "$TOOL_PID"
    dialog "Setup not completed"
    shot_and_enter "10-window-closed-$held"
    tool_ends 1
    grep -q "went away\|reported an error" "$WORK/tool.out" &&
        fail "setup took the window closed for a failed display: $(cat "$WORK/tool.out")"
    [ ! -e "$GAME_DIR" ] && [ ! -e "$HOME_DIR/.config/Dorn/Vondrel/setup.journal" ] &&
        [ ! -e "$HOME_DIR/.config/Dorn/Vondrel/install.ini" ] ||
        fail "setup left the install when its window was destroyed: $(cd "$HOME_DIR" && find . | sort | tr '\n' ' ')"
done
echo "$PLAY_NAME: the install dialog destroyed by another client while setup extracted: a cancel, rolled back, told in its box"

# (3b) An install whose drive is away (the game installed with --yes on a tmpfs mounted at a place of
# its own, which is then unmounted and its mount point removed, as desktops do): setup asks whether
# to forget that install; Yes (Shift+Tab from the default, No, then Space), then Disagree at the
# licence (Escape) and Enter at the ending. Setup ends with 1, and the record, the room and the menu
# entries are byte for byte as they were: nothing is forgotten before an install replaces it. As
# root only (the mount).
if [ "$(id -u)" = 0 ]; then
    USB="$WORK/media/USB"
    mkdir -p "$USB" && mount -t tmpfs -o size=1g tmpfs "$USB"
    (cd "$RELEASE" && env "${TOOL_ENV[@]}" ./setup --yes --lang 1 --dir "$USB/Vondrel" </dev/null >"$WORK/tool.out" 2>&1) ||
        { umount "$USB"; fail "setup --yes onto the tmpfs failed: $(cat "$WORK/tool.out")"; }
    umount "$USB" && rmdir "$USB"
    cp -a "$HOME_DIR/.config/Dorn" "$WORK/room.before" && cp -a "$APPLICATIONS" "$WORK/entries.before"
    start_tool "$RELEASE" ./setup --lang 1
    dialog "Setup"
    import -window root "$SHOTS/11-forget.png"
    xdotool windowfocus --sync "$DIALOG" key shift+Tab space
    dialog "Vondrel licence agreement"
    xdotool windowfocus --sync "$DIALOG" key Escape
    dialog "Setup not completed" && shot_and_enter 12-forget-not-completed
    tool_ends 1
    diff -r "$WORK/room.before" "$HOME_DIR/.config/Dorn" && diff -r "$WORK/entries.before" "$APPLICATIONS" ||
        fail "yes to forget an install whose drive was away, then Disagree, changed the record or the entries"
    rm -rf "$HOME_DIR/.config/Dorn" "$WORK/room.before" "$WORK/entries.before" "$APPLICATIONS"/vondrel*.desktop
    echo "$PLAY_NAME: 11-forget.png: yes to forget an install whose drive was away, then Disagree at the licence: its record and menu entries stayed as they were"
fi

# (4) The display goes away while setup extracts: it rolls back itself and ends with 1, saying why;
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
