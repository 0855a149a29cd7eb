#!/usr/bin/env bash
# The release folder a user downloads ("cmake --build build --target release": "data.fd" with the
# built programs and the demo game, "setup" beside it), installed and removed as users do, each
# check on what is left on disk and on the exit status. The tools answer on the terminal here
# (--yes, or --text where the answers come from standard input), though a display is open: their
# dialogs are .ci/play_setup.sh's. Run from the clone with the build folder's name, the X display of
# the game in $DISPLAY and the screenshot folder in $SHOTS:
#     .ci/install_check.sh build
# As root, the checks from (3) to (10) run as an ordinary user, since root writes into read-only
# folders; the user is made when missing. The full disk and the drives (exFAT, NTFS, ext4, FAT,
# noexec), (12), (13), (17), (21) to (23), (26), (28) to (33) and (35) to (37), and the mounts of
# (14), (16) and (24), are mounted, and so are checked as root only.
set -euo pipefail
BUILD=$1
cmake --build "$BUILD" --target release
RELEASE="$PWD/$BUILD/release"
UNINSTALL="$PWD/$BUILD/programs/uninstall"
expect_status() {  # expect_status STATUS COMMAND...: runs the command, which must end with STATUS
    local expected=$1 status=0
    shift
    "$@" || status=$?
    [ "$status" = "$expected" ] || { echo "$* ended with $status, not $expected"; exit 1; }
}
left_in() { (cd "$1" && find . -mindepth 1 | sort | tr '\n' ' '); }
expect_left() {  # expect_left FOLDER "WHAT..." (as left_in prints it)
    [ "$(left_in "$1")" = "$2" ] || { echo "$1 holds: $(left_in "$1"), not: $2"; exit 1; }
}
expect_gone() { [ ! -e "$1" ] || { echo "$1 is left: $(left_in "$1")"; exit 1; }; }
# fresh_home: a new folder SETUP_HOME holding an empty home, the tools' variables (SETUP_ENV) in it,
# with the game's default folder GAME_DIR, the applications folder APPLICATIONS and the configuration
# folder CONFIG; in_setup_home runs a command with them and no input.
fresh_home() {
    SETUP_HOME=$(mktemp -d)
    SETUP_ENV=(HOME="$SETUP_HOME/home" XDG_DATA_HOME="$SETUP_HOME/home/.local/share"
        XDG_CONFIG_HOME="$SETUP_HOME/home/.config")
    GAME_DIR="$SETUP_HOME/home/.local/share/Vondrel" APPLICATIONS="$SETUP_HOME/home/.local/share/applications"
    CONFIG="$SETUP_HOME/home/.config"
    mkdir -p "$SETUP_HOME/home"
}
in_setup_home() { env "${SETUP_ENV[@]}" "$@" </dev/null; }
# install_game [OPTION...]: "setup --yes" in language 1 from the release folder, which must install.
install_game() { (cd "$RELEASE" && expect_status 0 in_setup_home ./setup --yes --lang 1 "$@") >/dev/null; }
# The library preloaded to kill a tool at a chosen moment (tests/setup/race_shim).
SHIM="$PWD/$BUILD/tests/setup/race_shim/librace_shim.so"
# mount_drive KIND: a 256 MB image in SETUP_HOME (fresh_home's) made a drive of KIND (exfat, ntfs or
# ext4 through a loop device LOOP; fat through fusefat, which reads the image itself) and mounted,
# as a desktop mounts it, on DRIVE, a folder of the check's own; unmount_drive unmounts it and
# detaches LOOP, on every way out of the check.
mount_drive() {
    DRIVE="$SETUP_HOME/drive" DRIVE_KIND=$1 LOOP=""
    mkdir -p "$DRIVE"
    truncate -s 256M "$SETUP_HOME/drive.img"
    trap unmount_drive EXIT
    [ "$1" = fat ] || LOOP=$(losetup -f --show "$SETUP_HOME/drive.img")
    case $1 in
        exfat) mkfs.exfat "$LOOP" >/dev/null ;;
        ntfs) mkntfs -F -Q -q "$LOOP" 2>/dev/null ;;
        ext4) mkfs.ext4 -q "$LOOP" ;;
        fat) mkfs.vfat "$SETUP_HOME/drive.img" >/dev/null ;;
    esac && attach_drive || { echo "no $1 drive could be made and mounted"; exit 1; }
}
attach_drive() {
    case $DRIVE_KIND in
        exfat) mount.exfat-fuse "$LOOP" "$DRIVE" >/dev/null ;;
        ntfs) ntfs-3g -o windows_names "$LOOP" "$DRIVE" ;;
        ext4) mount "$LOOP" "$DRIVE" ;;
        fat)
            # In the foreground, so that an unmount can wait for it to have written the image.
            fusefat -f -o rw+ "$SETUP_HOME/drive.img" "$DRIVE" >/dev/null 2>&1 &
            FUSEFAT=$!
            for _ in $(seq 50); do mountpoint -q "$DRIVE" && break; sleep 0.1; done
            mountpoint -q "$DRIVE" ;;
    esac
}
detach_drive() {
    umount "$DRIVE" || return 1
    [ "$DRIVE_KIND" != fat ] || wait "$FUSEFAT" 2>/dev/null || true
}
unmount_drive() {
    local unmounted=yes
    detach_drive || unmounted=no
    [ -z "$LOOP" ] || losetup -d "$LOOP" 2>/dev/null || true
    trap - EXIT
    [ "$unmounted" = yes ] || { echo "the $DRIVE_KIND drive could not be unmounted"; exit 1; }
}
# remount_drive [--other-device]: DRIVE unmounted and mounted again, as after a power cut or a stick
# pulled out and plugged in again; with --other-device its image comes on another loop device, so
# that its files have another device number.
remount_drive() {
    detach_drive || { echo "the $DRIVE_KIND drive could not be unmounted"; exit 1; }
    if [ "${1:-}" = --other-device ]; then
        local old=$LOOP
        LOOP=$(losetup -f --show "$SETUP_HOME/drive.img")
        losetup -d "$old"
    fi
    attach_drive || { echo "the $DRIVE_KIND drive could not be mounted again"; exit 1; }
}

# (1) "setup --yes" installs the real programs and the demo game; the game's menu entry starts it
# into its main screen. "setup --yes" takes the first language listed (Deutsch, 2) and
# "Tonvik --lang 2" writes it anew; "uninstall --yes" leaves nothing of the install but the install
# folder with the language chosen and the player's own files, and the applications folder other
# programs share. Each tool exits with 0 when it did what was asked and 1 when it did not (a
# language the list does not have, nothing left to uninstall).
fresh_home
(cd "$RELEASE" && expect_status 1 in_setup_home ./setup --yes --lang 9)
# The licence setup shows, read in the game's code page, reaches the terminal in UTF-8.
(cd "$RELEASE" && printf 'n\n' | expect_status 1 env "${SETUP_ENV[@]}" ./setup --text --lang 2) >"$SETUP_HOME/said"
grep -q 'eine Ausgabe enthält dann' "$SETUP_HOME/said" || { cat "$SETUP_HOME/said"; echo "setup showed the licence wrong"; exit 1; }
[ -z "$(ls -A "$SETUP_HOME/home")" ] || { echo "a refused setup left files"; exit 1; }
(cd "$RELEASE" && expect_status 0 in_setup_home ./setup --yes)
GAME_DIR="$SETUP_HOME/home/.local/share/Vondrel"
APPLICATIONS="$SETUP_HOME/home/.local/share/applications"
for file in "$GAME_DIR/uninst.lst" "$GAME_DIR/Language.LCFG" "$GAME_DIR/main.fd" "$GAME_DIR/Add/Patrol.scn" \
    "$SETUP_HOME/home/.config/Dorn/Vondrel/install.ini" "$APPLICATIONS/vondrel.desktop"; do
    [ -e "$file" ] || { echo "setup did not write $file"; exit 1; }
done
[ "$(od -An -tx1 "$GAME_DIR/Language.LCFG" | tr -d ' \n')" = 53454c4346470e000000000002000000 ] ||
    { echo "setup --yes did not write language 2, the first one listed"; exit 1; }
desktop-file-validate "$APPLICATIONS"/*.desktop
# The documents, which the menu entries open in a text editor, are UTF-8, the licence's umlauts too.
for document in ReadMe.txt LiesMich.txt WhatsNew.txt Neuigkeiten.txt License.txt; do
    iconv -f UTF-8 -t UTF-8 "$GAME_DIR/$document" >/dev/null || { echo "the installed $document is not UTF-8"; exit 1; }
done
grep -q 'eine Ausgabe enthält dann' "$GAME_DIR/License.txt" || { echo "the installed licence lost its umlauts"; exit 1; }
for program in Vondrel Tonvik uninstall; do
    [ -x "$GAME_DIR/$program" ] && [ "$(head -c 4 "$GAME_DIR/$program" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] ||
        { echo "the installed $program is not an executable ELF program"; exit 1; }
done
# The game's menu entry as a desktop starts it: its Exec line's words in its Path folder.
ENTRY="$APPLICATIONS/vondrel.desktop"
eval "ENTRY_COMMAND=($(sed -n 's/^Exec=//p' "$ENTRY"))"
ENTRY_DIR=$(sed -n 's/^Path=//p' "$ENTRY")
.ci/main_screen_up.sh "$ENTRY_DIR" "$SHOTS/installed.png" \
    env -C "$ENTRY_DIR" "${SETUP_ENV[@]}" "${ENTRY_COMMAND[@]}"
rm "$GAME_DIR/Language.LCFG"
(cd "$GAME_DIR" && expect_status 0 in_setup_home ./Tonvik --text --lang 2)
[ "$(od -An -tx1 "$GAME_DIR/Language.LCFG" | tr -d ' \n')" = 53454c4346470e000000000002000000 ] ||
    { echo "Tonvik --lang 2 did not write language 2"; exit 1; }
# The player's own files: a save and a players file.
mkdir -p "$GAME_DIR/Saves"
echo "a save" >"$GAME_DIR/Saves/00000001.gsf"
echo "the players" >"$GAME_DIR/Players.PCFG"
(cd "$SETUP_HOME" && expect_status 0 in_setup_home "$GAME_DIR/uninstall" --yes)
LEFT=$(cd "$SETUP_HOME/home" && find . -mindepth 1 ! -path ./.local ! -path ./.local/share ! -path ./.config | sort)
KEPT=$(printf '%s\n' ./.local/share/Vondrel ./.local/share/Vondrel/Language.LCFG ./.local/share/Vondrel/Players.PCFG \
    ./.local/share/Vondrel/Saves ./.local/share/Vondrel/Saves/00000001.gsf ./.local/share/applications | sort)
[ "$LEFT" = "$KEPT" ] || { echo "uninstall left: $LEFT"; exit 1; }
[ "$(cat "$GAME_DIR/Saves/00000001.gsf" "$GAME_DIR/Players.PCFG")" = "$(printf 'a save\nthe players')" ] ||
    { echo "uninstall changed the player's files"; exit 1; }
(cd "$SETUP_HOME" && expect_status 1 in_setup_home "$UNINSTALL" --yes)
rm -rf "$SETUP_HOME"
echo "== the release folder installed the real programs and the demo game, whose menu entry showed the main screen; Tonvik and uninstall ran with their exit statuses"

# (2) A folder holding the user's files of the game's names: "setup --yes" refuses it and leaves
# them as they were; answered yes, setup replaces them and uninstall removes them, the user's other
# file staying. While that install stands, another folder is refused; after its uninstall the other
# folder takes the game, and its own uninstall removes it with the folders setup made for it.
fresh_home
RECORD="$SETUP_HOME/home/.config/Dorn/Vondrel/install.ini"
MINE="$SETUP_HOME/home/Mine" OTHER="$SETUP_HOME/home/Other"
mkdir -p "$MINE"
printf mine >"$MINE/ReadMe.txt"
printf 'mine too' >"$MINE/Language.lng"
printf notes >"$MINE/Notes.txt"
(cd "$RELEASE" && expect_status 1 in_setup_home ./setup --yes --dir "$MINE")
expect_left "$MINE" "./Language.lng ./Notes.txt ./ReadMe.txt "
[ "$(cat "$MINE/ReadMe.txt" "$MINE/Language.lng")" = "minemine too" ] || { echo "setup changed the user's files"; exit 1; }
[ ! -e "$RECORD" ] && [ ! -e "$APPLICATIONS" ] || { echo "a refused setup left a record or menu entries"; exit 1; }
(cd "$RELEASE" && printf 'y\n' | expect_status 0 env "${SETUP_ENV[@]}" ./setup --text --lang 1 --accept-license --dir "$MINE")
(cd "$RELEASE" && expect_status 1 in_setup_home ./setup --yes --dir "$OTHER")
[ ! -e "$OTHER" ] && grep -qx "path=$MINE/" "$RECORD" || { echo "a second install was not refused"; exit 1; }
(cd "$SETUP_HOME" && expect_status 0 in_setup_home "$MINE/uninstall" --yes)
expect_left "$MINE" "./Language.LCFG ./Notes.txt "
(cd "$RELEASE" && expect_status 0 in_setup_home ./setup --yes --dir "$OTHER")
(cd "$SETUP_HOME" && expect_status 0 in_setup_home "$OTHER/uninstall" --yes)
expect_gone "$OTHER"
expect_left "$APPLICATIONS" ""
[ ! -e "$SETUP_HOME/home/.config/Dorn" ] || { echo "uninstall left the record"; exit 1; }
(cd "$SETUP_HOME" && expect_status 1 in_setup_home "$UNINSTALL" --yes)
rm -rf "$SETUP_HOME"
echo "== the user's files of the game's names were kept, a second install was refused, and each uninstall left what it must"

# (2b) Menu entries as desktops' launchers load and start them: through GLib (the tests'
# menu_entry_check), as most desktops do, and through dex, which reads the Exec line its own way.
# Setup into "Games 100%/Vondrel" and into a name with quotes and a blank; GLib loads all six
# entries, and each shows the installed icon, a 64x64 PNG that uninst.lst lists. Through each
# launcher: each document's entry hands the opener (xdg-open, here one that notes what it is given)
# a name that leads from the folder the opener runs in, the install folder, to that document of the
# install, in UTF-8; the game's entry shows its main screen (dex through dex-wait, which passes the
# closing SIGTERM on to the game dex started). The language and uninstall entries start Tonvik and
# uninstall, which ask on the terminal here (no display for them) in the install's language:
# through GLib, which gives them no input, Tonvik lists the install's languages and changes
# nothing, and uninstall names the install and keeps it, each ending with 1; through dex, answered
# "1", Tonvik sets English, and answered "y", uninstall removes the install whole.
ENTRY_CHECK="$PWD/$BUILD/tests/setup/glib_entry/menu_entry_check"
fresh_home
OPENED="$SETUP_HOME/opened"
mkdir -p "$SETUP_HOME/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$(pwd -P)" "$@" >"$OPENED"\n' >"$SETUP_HOME/bin/xdg-open"
printf '#!/bin/sh\ndex -w "$1" &\ndex=$!\ntrap '\''pkill -TERM -P "$dex"'\'' TERM\nwhile kill -0 "$dex" 2>/dev/null; do wait "$dex"; done\n' \
    >"$SETUP_HOME/bin/dex-wait"
chmod +x "$SETUP_HOME/bin/xdg-open" "$SETUP_HOME/bin/dex-wait"
LAUNCH_ENV=(env "${SETUP_ENV[@]}" PATH="$SETUP_HOME/bin:$PATH" OPENED="$OPENED")
GLIB_START=("${LAUNCH_ENV[@]}" "$ENTRY_CHECK")
through_glib() { "${GLIB_START[@]}" "$@" </dev/null; }
# start_through LAUNCHER ENTRY [INPUT]: starts the entry through glib or dex, and waits for it, with
# no display and INPUT on dex's standard input (GLib gives the program none); what the program
# says goes into $SETUP_HOME/said; sets STATUS (dex's own: it keeps no program's status).
start_through() {
    local command=("$ENTRY_CHECK" --start)
    [ "$1" = glib ] || command=(dex -w)
    STATUS=0
    env -u DISPLAY -u WAYLAND_DISPLAY "${LAUNCH_ENV[@]}" "${command[@]}" "$APPLICATIONS/$2.desktop" \
        < <(printf '%s' "${3:-}") >"$SETUP_HOME/said" 2>&1 || STATUS=$?
}
language_of() { od -An -tx1 -j12 -N1 "$1/Language.LCFG" | tr -d ' '; }
shot=0
for name in "Games 100%" "it's \"game\""; do
    dir="$SETUP_HOME/home/$name/Vondrel"
    (cd "$RELEASE" && expect_status 0 in_setup_home ./setup --yes --dir "$dir") >/dev/null
    through_glib "$APPLICATIONS"/*.desktop || { echo "GLib does not load the menu entries of an install into $dir"; exit 1; }
    [ "$(ls "$APPLICATIONS" | wc -l)" = 6 ] || { ls "$APPLICATIONS"; echo "setup into $dir wrote no six menu entries"; exit 1; }
    for entry in "$APPLICATIONS"/*.desktop; do
        [ "$(through_glib --icon "$entry")" = "$dir/Vondrel.png" ] ||
            { cat "$entry"; echo "$entry shows no icon of the install into $dir"; exit 1; }
    done
    [ "$(identify -format '%m %wx%h' "$dir/Vondrel.png")" = "PNG 64x64" ] && grep -qx Vondrel.png "$dir/uninst.lst" ||
        { echo "the icon of the install into $dir is no 64x64 PNG that uninst.lst lists"; exit 1; }
    for launcher in glib dex; do
        for entry in vondrel-release-notes vondrel-whats-new vondrel-license; do
            rm -f "$OPENED"
            start_through "$launcher" "$entry"
            opened=()
            [ ! -f "$OPENED" ] || mapfile -t opened <"$OPENED"
            document=${opened[1]:-} && listed=${document#./} && listed=${listed//\//\\}
            [ "${#opened[@]}" = 2 ] && [ "${opened[0]}" = "$dir" ] && [[ "$document" == ./* ]] &&
                [ -f "$dir/$document" ] && grep -qxF "$listed" "$dir/uninst.lst" &&
                iconv -f UTF-8 -t UTF-8 "$dir/$document" >/dev/null || {
                printf '%s\n' "${opened[@]}"
                cat "$SETUP_HOME/said"
                echo "$entry.desktop of an install into $dir, started through $launcher, opened no UTF-8 document of it"
                exit 1
            }
        done
    done
    start_through glib vondrel-language
    [ "$STATUS" = 1 ] && grep -q '1) English' "$SETUP_HOME/said" && [ "$(language_of "$dir")" = 02 ] ||
        { cat "$SETUP_HOME/said"; echo "the language entry of $dir, started through GLib with no answer, ended with $STATUS"; exit 1; }
    start_through dex vondrel-language $'1\n'
    [ "$(language_of "$dir")" = 01 ] ||
        { cat "$SETUP_HOME/said"; echo "the language entry of $dir, started through dex and answered 1, did not set English"; exit 1; }
    start_through glib vondrel-uninstall
    [ "$STATUS" = 1 ] && grep -qF "$dir/" "$SETUP_HOME/said" && [ -x "$dir/Vondrel" ] ||
        { cat "$SETUP_HOME/said"; echo "the uninstall entry of $dir, started through GLib with no answer, ended with $STATUS"; exit 1; }
    shot=$((shot + 1))
    .ci/main_screen_up.sh "$dir" "$SHOTS/installed-through-glib-$shot.png" "${GLIB_START[@]}" --start "$APPLICATIONS/vondrel.desktop"
    .ci/main_screen_up.sh "$dir" "$SHOTS/installed-through-dex-$shot.png" "${LAUNCH_ENV[@]}" dex-wait "$APPLICATIONS/vondrel.desktop"
    start_through dex vondrel-uninstall $'y\n'
    expect_gone "$SETUP_HOME/home/$name"
    expect_left "$APPLICATIONS" ""
done
rm -rf "$SETUP_HOME"
echo "== GLib and dex started the six menu entries of installs into \"Games 100%\" and a quoted name, with their icon: the documents opened from the install folder, the game's main screen, Tonvik and uninstall, whose dex start removed the install"

# (3) As an ordinary user: the setup tests once more (none of them may be skipped), then
# "setup --yes" with a read-only configuration folder must end with 1, naming the record's file,
# and make nothing, so that uninstall finds nothing; with the folder writable again, setup runs
# through. What the user runs is copied into a folder of its own: the clone may be closed to
# other users.
USER_DIR=$(mktemp -d)
cp -r "$RELEASE" "$USER_DIR/release"
cp "$BUILD/tests/setup/setup_tests" "$UNINSTALL" "$USER_DIR/"
mkdir -p "$USER_DIR/home/.config"
AS_USER=()
if [ "$(id -u)" = 0 ]; then
    id -u vondrel-ci >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin vondrel-ci
    chown -R vondrel-ci: "$USER_DIR"
    AS_USER=(setpriv --reuid=vondrel-ci --regid="$(id -g vondrel-ci)" --clear-groups)
fi
as_user() { "${AS_USER[@]}" "$@"; }
# Files the checks make in the user's folders are the user's.
as_users() { [ "$(id -u)" != 0 ] || chown --reference="$USER_DIR" "$@"; }
USER_ENV=(HOME="$USER_DIR/home" XDG_DATA_HOME="$USER_DIR/home/.local/share"
    XDG_CONFIG_HOME="$USER_DIR/home/.config" TMPDIR="$USER_DIR")
as_home() { as_user env "${USER_ENV[@]}" "$@" </dev/null; }
if ! (cd "$USER_DIR" && as_user env HOME="$USER_DIR" TMPDIR="$USER_DIR" ./setup_tests >"$USER_DIR/tests.log" 2>&1) || grep -q '^\[  SKIPPED \]' "$USER_DIR/tests.log"; then
    tail -n 40 "$USER_DIR/tests.log"
    echo "the setup tests failed or skipped tests as an ordinary user"
    exit 1
fi
chmod a-w "$USER_DIR/home/.config"
(cd "$USER_DIR/release" && expect_status 1 as_home ./setup --yes) 2>"$USER_DIR/setup.err"
grep -qF "$USER_DIR/home/.config/Dorn/Vondrel/install.ini" "$USER_DIR/setup.err" ||
    { cat "$USER_DIR/setup.err"; echo "setup did not name the record it could not write"; exit 1; }
expect_left "$USER_DIR/home" "./.config "
(cd "$USER_DIR" && expect_status 1 as_home ./uninstall --yes)
chmod u+w "$USER_DIR/home/.config"
(cd "$USER_DIR/release" && expect_status 0 as_home ./setup --yes)
# (4) A reinstall into that folder, failed by its read-only "Add" folder (whose files come last, once
# every other file was replaced), must end with 1, naming the file, and leave the earlier install as
# it was, file by file; that install's uninstaller then removes it and the folders setup made.
GAME_DIR="$USER_DIR/home/.local/share/Vondrel"
files_in() { (cd "$1" && find . -printf '%p %m\n' | sort && find . -type f -exec md5sum {} + | sort); }
chmod a-w "$GAME_DIR/Add"
BEFORE=$(files_in "$GAME_DIR")
(cd "$USER_DIR/release" && expect_status 1 as_home ./setup --yes) 2>"$USER_DIR/setup.err"
grep -qF "$GAME_DIR/Add/Patrol" "$USER_DIR/setup.err" ||
    { cat "$USER_DIR/setup.err"; echo "setup did not name the file it could not replace"; exit 1; }
[ "$(files_in "$GAME_DIR")" = "$BEFORE" ] || { echo "a failed reinstall changed the earlier install"; exit 1; }
chmod u+w "$GAME_DIR/Add"
(cd "$USER_DIR" && expect_status 0 as_home "$GAME_DIR/uninstall" --yes)
expect_left "$USER_DIR/home" "./.config ./.local ./.local/share ./.local/share/applications "
echo "== as an ordinary user: the setup tests passed, a read-only configuration folder failed the install and a read-only folder a reinstall, which left the earlier install whole"

# (5) Killed on its way. The kills come at a chosen moment: when setup names an entry of the archive,
# which the worker has begun or passed: the first, or one picked at random among the first six (the
# programs and documents before the game archive, while most of the copying is still to come), and
# printed, so that a failure can be run again. After SIGKILL the next setup or uninstall settles what the killed run
# left before anything else: undone (the folder as the run found it) or, had it recorded the
# install, finished. SIGHUP, as a terminal window closes, rolls back at once with status 1.
HOME_DIR="$USER_DIR/home"
mapfile -t ENTRY_NAMES < <(cd "$USER_DIR/release" && as_home ./setup --yes --lang 1 | tr '\r' '\n' |
    sed -n 's/^Extracting //p')
(cd "$USER_DIR" && expect_status 0 as_home "$GAME_DIR/uninstall" --yes)
[ "${#ENTRY_NAMES[@]}" -gt 10 ] || { echo "setup named ${#ENTRY_NAMES[@]} entries"; exit 1; }
# run_until SIGNAL ENTRY OUTPUT COMMAND...: runs the command as the user in the release folder,
# its output into the file OUTPUT, and sends it SIGNAL once it names ENTRY; sets STATUS. The
# command is the process started (exec all the way), so that the signal reaches it.
run_until() {
    local signal=$1 entry=$2 output=$3 fifo="$USER_DIR/output.fifo" sent=no line
    shift 3
    rm -f "$fifo" && mkfifo "$fifo"
    (exec "${AS_USER[@]}" env -C "$USER_DIR/release" "${USER_ENV[@]}" "$@" </dev/null >"$fifo" 2>&1) &
    local pid=$!
    : >"$output"
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$output"
        if [ "$sent" = no ] && [[ "$line" == *"Extracting $entry"* ]]; then
            kill -s "$signal" "$pid" 2>/dev/null || true
            sent=yes
        fi
    done <"$fifo"
    STATUS=0
    wait "$pid" || STATUS=$?
    rm -f "$fifo"
}
# settled OUTPUT: the line the run that settled a killed one printed ("undone" or "finished").
settled() {
    if grep -q "did not finish was undone" "$1"; then echo undone
    elif grep -q "ended after it had installed" "$1"; then echo finished
    else echo none; fi
}
HOME_BEFORE=$(files_in "$HOME_DIR")
for next in setup uninstall; do
    ENTRY=${ENTRY_NAMES[$([ "$next" = setup ] && echo $((RANDOM % 6)) || echo 0)]}
    echo "killing a first install when it names $ENTRY, then running $next"
    run_until KILL "$ENTRY" "$USER_DIR/killed.out" ./setup --yes --lang 1
    [ "$STATUS" = 137 ] || [ "$STATUS" = 0 ] || { cat "$USER_DIR/killed.out"; echo "killed setup ended with $STATUS"; exit 1; }
    if [ "$next" = setup ]; then
        (cd "$USER_DIR/release" && expect_status 0 as_home ./setup --yes --lang 1) >"$USER_DIR/next.out"
        echo "  the next setup: $(settled "$USER_DIR/next.out")"
        (cd "$USER_DIR" && expect_status 0 as_home "$GAME_DIR/uninstall" --yes)
    else
        status=0
        (cd "$USER_DIR" && as_home ./uninstall --yes) >"$USER_DIR/next.out" 2>&1 || status=$?
        echo "  the next uninstall: $(settled "$USER_DIR/next.out"), status $status"
        # Undone: nothing was installed. Finished, or killed once it had ended its journal (writing
        # menu entries), or not killed at all: the install stood, and uninstall removed it.
        case "$(settled "$USER_DIR/next.out"):$STATUS:$status" in
            undone:137:1 | finished:137:0 | none:137:0 | none:0:0) ;;
            *) cat "$USER_DIR/next.out"; echo "uninstall after a killed first install ended with $status"; exit 1 ;;
        esac
    fi
    [ "$(files_in "$HOME_DIR" | grep -v '^./.local/share/applications')" = \
        "$(echo "$HOME_BEFORE" | grep -v '^./.local/share/applications')" ] ||
        { files_in "$HOME_DIR"; echo "a killed first install left more than it found"; exit 1; }
done
# A killed reinstall: a setup that stops at its licence settles the journal, and the earlier install
# is there as it was, file by file, or the new one whole. Its uninstaller then removes it.
(cd "$USER_DIR/release" && expect_status 0 as_home ./setup --yes --lang 1)
echo "a save" >"$GAME_DIR/Saves.gsf" && as_users "$GAME_DIR/Saves.gsf"
GAME_BEFORE=$(files_in "$GAME_DIR")
ENTRY=${ENTRY_NAMES[$((RANDOM % 6))]}
echo "killing a reinstall when it names $ENTRY"
run_until KILL "$ENTRY" "$USER_DIR/killed.out" ./setup --yes --lang 1
(cd "$USER_DIR/release" && expect_status 1 as_home ./setup --text --lang 1) >"$USER_DIR/next.out" 2>&1
echo "  the next setup: $(settled "$USER_DIR/next.out")"
# Undone: the earlier install as it was, file by file. Otherwise (finished, killed before it began
# or after it had ended its journal, or not killed at all) an install whole: every listed file there.
whole_install() {
    local name
    while IFS= read -r name; do
        [ -f "$GAME_DIR/${name//\\//}" ] || { echo "$name is missing"; return 1; }
    done < <(grep -v '^:' "$GAME_DIR/uninst.lst")
}
case "$(settled "$USER_DIR/next.out")" in
    undone) [ "$(files_in "$GAME_DIR")" = "$GAME_BEFORE" ] ||
        { echo "a killed reinstall, undone, did not leave the earlier install as it was"; exit 1; } ;;
    *) [ "$(files_in "$GAME_DIR")" = "$GAME_BEFORE" ] || whole_install ||
        { cat "$USER_DIR/next.out"; echo "a killed reinstall left neither install whole"; exit 1; } ;;
esac
ls "$GAME_DIR" | grep -q 'setup-kept\|setup-new\|\.tmp' && { ls "$GAME_DIR"; echo "a killed reinstall left setup's files"; exit 1; }
(cd "$USER_DIR/release" && expect_status 0 as_home ./setup --yes --lang 1)
# SIGHUP: rolled back at once, the earlier install as it was.
GAME_BEFORE=$(files_in "$GAME_DIR")
run_until HUP "${ENTRY_NAMES[0]}" "$USER_DIR/hungup.out" ./setup --yes --lang 1
[ "$STATUS" = 1 ] || [ "$STATUS" = 0 ] || { cat "$USER_DIR/hungup.out"; echo "setup ended with $STATUS on SIGHUP"; exit 1; }
[ "$STATUS" = 0 ] || [ "$(files_in "$GAME_DIR")" = "$GAME_BEFORE" ] ||
    { echo "setup rolled back on SIGHUP did not leave the earlier install as it was"; exit 1; }
[ ! -e "$HOME_DIR/.config/Dorn/Vondrel/setup.journal" ] || { echo "setup left its journal on SIGHUP"; exit 1; }
(cd "$USER_DIR" && expect_status 0 as_home "$GAME_DIR/uninstall" --yes)
expect_left "$GAME_DIR" "./Language.LCFG ./Saves.gsf "
rm -rf "$GAME_DIR"
echo "== killed first installs and a killed reinstall were settled by the next run, and SIGHUP rolled back"

# (6) Two at once: setup A waits at its cancel question (Enter typed as it began extracting) while
# setup B and an uninstall try the same user's install: each says that another one runs and ends
# with 1. A, answered yes, then leaves nothing.
FIFO="$USER_DIR/input.fifo"
mkfifo "$FIFO"
exec 3<>"$FIFO"
printf '\n' >&3
(exec "${AS_USER[@]}" env -C "$USER_DIR/release" "${USER_ENV[@]}" ./setup --text --lang 1 --accept-license \
    --dir "$GAME_DIR" <"$FIFO" >"$USER_DIR/first.out" 2>&1) &
FIRST=$!
for _ in $(seq 300); do
    grep -q 'go on\]: ' "$USER_DIR/first.out" && break
    sleep 0.1
done
grep -q 'go on\]: ' "$USER_DIR/first.out" || { cat "$USER_DIR/first.out"; echo "setup did not ask to cancel"; exit 1; }
(cd "$USER_DIR/release" && expect_status 1 as_home ./setup --yes --lang 1 --dir "$GAME_DIR") >"$USER_DIR/second.out" 2>&1
(cd "$USER_DIR" && expect_status 1 as_home ./uninstall --yes) >>"$USER_DIR/second.out" 2>&1
[ "$(grep -c 'Another setup or uninstall of Vondrel is running' "$USER_DIR/second.out")" = 2 ] ||
    { cat "$USER_DIR/second.out"; echo "a second run did not say that one runs"; exit 1; }
printf 'y\n' >&3
expect_status 1 wait "$FIRST"
exec 3>&-
expect_gone "$GAME_DIR"
expect_gone "$HOME_DIR/.config/Dorn"
echo "== while one setup waited at its question, a second setup and an uninstall said one runs and changed nothing"

# (7) What a user deletes or damages by hand: "uninst.lst", "main.fd", a damaged "Language.LCFG", or
# the install folder itself; and the user's own file "ReadMe.txt:setup-kept". Each uninstall ends
# with 0 and leaves nothing of the game (the user's file stays, as it was).
for damage in list archive language folder users-file; do
    (cd "$USER_DIR/release" && expect_status 0 as_home ./setup --yes --lang 1)
    case $damage in
        list) rm "$GAME_DIR/uninst.lst" ;;
        archive) rm "$GAME_DIR/main.fd" ;;
        language) printf 'damaged' >"$GAME_DIR/Language.LCFG" ;;
        folder) rm -rf "$GAME_DIR" ;;
        users-file)
            printf mine >"$GAME_DIR/ReadMe.txt:setup-kept"
            as_users "$GAME_DIR/ReadMe.txt:setup-kept"
            (cd "$USER_DIR/release" && expect_status 0 as_home ./setup --yes --lang 1)
            [ "$(cat "$GAME_DIR/ReadMe.txt:setup-kept")" = mine ] || { echo "setup changed the user's file"; exit 1; }
            ;;
    esac
    (cd "$USER_DIR" && expect_status 0 as_home ./uninstall --yes) >"$USER_DIR/uninstall.out"
    if [ "$damage" = users-file ]; then
        expect_left "$GAME_DIR" "./Language.LCFG ./ReadMe.txt:setup-kept "
        [ "$(cat "$GAME_DIR/ReadMe.txt:setup-kept")" = mine ] || { echo "uninstall changed the user's file"; exit 1; }
        rm -rf "$GAME_DIR"
    fi
    expect_left "$HOME_DIR" "./.config ./.local ./.local/share ./.local/share/applications "
done
echo "== uninstall removed the game after its list or archive was deleted, its language damaged or its folder deleted, and kept the user's ReadMe.txt:setup-kept"

# (8) What the tools may touch. The home folder (however it is given) is no install folder, and a
# name that is not UTF-8 cannot stand in a menu entry: "setup --yes" ends with 1, saying why, and
# writes nothing.
HOME_BEFORE=$(files_in "$HOME_DIR")
for dir in "~" "~/" "$HOME_DIR" "$HOME_DIR/Spiele $(printf '\xe4')/Vondrel"; do
    (cd "$USER_DIR/release" && expect_status 1 as_home ./setup --yes --lang 1 --dir "$dir") 2>"$USER_DIR/setup.err"
    grep -q "Setup does not install into" "$USER_DIR/setup.err" ||
        { cat "$USER_DIR/setup.err"; echo "setup did not say why it refused $dir"; exit 1; }
    [ "$(files_in "$HOME_DIR")" = "$HOME_BEFORE" ] || { files_in "$HOME_DIR"; echo "setup refused $dir but wrote"; exit 1; }
done
# The user's README.TXT beside the game's ReadMe.txt: uninstall deletes the game's alone.
(cd "$USER_DIR/release" && expect_status 0 as_home ./setup --yes --lang 1)
printf mine >"$GAME_DIR/README.TXT" && as_users "$GAME_DIR/README.TXT"
(cd "$USER_DIR" && expect_status 0 as_home ./uninstall --yes) >/dev/null
expect_left "$GAME_DIR" "./Language.LCFG ./README.TXT "
[ "$(cat "$GAME_DIR/README.TXT")" = mine ] || { echo "uninstall changed the user's README.TXT"; exit 1; }
rm -rf "$GAME_DIR"
# A journal no setup writes, naming the home folder, a file and an empty folder of the user's:
# setup and uninstall each report it damaged and keep it, and both of the user's stay.
ROOM="$HOME_DIR/.config/Dorn/Vondrel"
mkdir -p "$ROOM" "$HOME_DIR/Empty" && printf mine >"$HOME_DIR/notes.txt"
printf 'Vondrel setup journal 1\nfolder\t%s/\nwrote\tnotes.txt\nmade\t%s/Empty\n' "$HOME_DIR" "$HOME_DIR" >"$ROOM/setup.journal"
as_users -R "$HOME_DIR/.config" "$HOME_DIR/Empty" "$HOME_DIR/notes.txt"
JOURNAL_BEFORE=$(md5sum <"$ROOM/setup.journal")
(cd "$USER_DIR/release" && expect_status 1 as_home ./setup --yes --lang 1) 2>"$USER_DIR/setup.err"
(cd "$USER_DIR" && expect_status 1 as_home ./uninstall --yes) 2>>"$USER_DIR/setup.err"
[ "$(grep -c "cannot be read (its folder is not one setup installs into)" "$USER_DIR/setup.err")" = 2 ] ||
    { cat "$USER_DIR/setup.err"; echo "a journal naming the home folder was not reported damaged"; exit 1; }
[ "$(md5sum <"$ROOM/setup.journal")" = "$JOURNAL_BEFORE" ] && [ -d "$HOME_DIR/Empty" ] &&
    [ "$(cat "$HOME_DIR/notes.txt")" = mine ] || { echo "a damaged journal was obeyed or not kept"; exit 1; }
rm -rf "$HOME_DIR/.config/Dorn" "$HOME_DIR/Empty" "$HOME_DIR/notes.txt"
# Folder names with a blank, '%', '$', quotes, a backslash and letters beyond ASCII: installed with
# menu entries the desktop's validator passes, and removed whole.
for name in "My Games" "100% sure %f" 'cost $5 `now`' "it's \"quoted\"" 'back\slash' "Spiele äöü"; do
    dir="$HOME_DIR/$name/Vondrel"
    (cd "$USER_DIR/release" && expect_status 0 as_home ./setup --yes --lang 1 --dir "$dir") >/dev/null
    as_user desktop-file-validate "$HOME_DIR/.local/share/applications"/*.desktop ||
        { echo "the menu entries of an install into $dir are not valid"; exit 1; }
    (cd "$USER_DIR" && expect_status 0 as_home ./uninstall --yes) >/dev/null
    expect_gone "$HOME_DIR/$name"
done
expect_left "$HOME_DIR" "./.config ./.local ./.local/share ./.local/share/applications "
echo "== the home folder and a name no menu entry holds were refused, the user's README.TXT stayed, a journal naming the home folder was kept and obeyed in nothing, and odd folder names installed with valid menu entries"

# (9) Setup started from another folder, as a file manager starts it, finds "data.fd" beside itself.
(cd "$HOME_DIR" && expect_status 0 as_home "$USER_DIR/release/setup" --yes --lang 1)
(cd "$USER_DIR" && expect_status 0 as_home ./uninstall --yes)
echo "== setup started from another folder installed the game"

# (10) What the tools act on is what they looked at. A folder typed through "/proc/self/cwd" is
# installed into, recorded and named in the menu entries by its real path, and its uninstaller,
# started by its full path from the home folder, removes it.
(cd "$USER_DIR/release" && expect_status 0 as_home ./setup --yes --lang 1 --dir /proc/self/cwd/Vondrel) >/dev/null
grep -qx "path=$USER_DIR/release/Vondrel/" "$HOME_DIR/.config/Dorn/Vondrel/install.ini" &&
    ! grep -rq /proc/ "$HOME_DIR/.config/Dorn/Vondrel" "$HOME_DIR/.local/share/applications" &&
    grep -q "^file" "$HOME_DIR/.config/Dorn/Vondrel/installed.lst" ||
    { cat "$HOME_DIR/.config/Dorn/Vondrel/install.ini"; echo "a folder typed through /proc/self/cwd was not taken by its real path"; exit 1; }
(cd "$HOME_DIR" && expect_status 0 as_home "$USER_DIR/release/Vondrel/uninstall" --yes) >/dev/null
expect_gone "$USER_DIR/release/Vondrel"
expect_left "$HOME_DIR" "./.config ./.local ./.local/share ./.local/share/applications "
# An "Add" folder that cannot be searched: uninstall and the settling of a killed setup stop with
# status 1, naming the folder (once) and the reason, and keep what is left (the record and the uninstaller's
# menu entry, or the journal); once it can be searched, the next run leaves nothing.
(cd "$USER_DIR/release" && expect_status 0 as_home ./setup --yes --lang 1) >/dev/null
chmod 0644 "$GAME_DIR/Add"
(cd "$USER_DIR" && expect_status 1 as_home "$GAME_DIR/uninstall" --yes) >"$USER_DIR/stopped.out" 2>&1
[ "$(grep -o "Add/ (Permission denied)" "$USER_DIR/stopped.out" | wc -l)" = 1 ] && [ -e "$HOME_DIR/.config/Dorn/Vondrel/install.ini" ] &&
    [ -e "$HOME_DIR/.local/share/applications/vondrel-uninstall.desktop" ] ||
    { cat "$USER_DIR/stopped.out"; echo "uninstall did not stop on Add/ it could not search"; exit 1; }
chmod 0755 "$GAME_DIR/Add"
(cd "$USER_DIR" && expect_status 0 as_home "$GAME_DIR/uninstall" --yes) >/dev/null
expect_gone "$GAME_DIR"
# The setup is killed as it opens "Add/Patrol.PCFG.setup-new", the temporary the last file is
# written under, by a library preloaded into it (built with the tests) that races the tools.
cp "$BUILD/tests/setup/race_shim/librace_shim.so" "$USER_DIR/"
expect_status 137 as_home LD_PRELOAD="$USER_DIR/librace_shim.so" VONDREL_KILL_AT=Add/Patrol.PCFG.setup-new \
    env -C "$USER_DIR/release" ./setup --yes --lang 1 >/dev/null 2>&1
chmod 0644 "$GAME_DIR/Add"
(cd "$USER_DIR/release" && expect_status 1 as_home ./setup --text --lang 1) >"$USER_DIR/next.out" 2>&1
grep -q "Add/ could not be deleted (Permission denied)" "$USER_DIR/next.out" &&
    [ -e "$HOME_DIR/.config/Dorn/Vondrel/setup.journal" ] ||
    { cat "$USER_DIR/next.out"; echo "settling did not stop on Add/ it could not search"; exit 1; }
chmod 0755 "$GAME_DIR/Add"
(cd "$USER_DIR/release" && expect_status 1 as_home ./setup --text --lang 1) >"$USER_DIR/next.out" 2>&1
[ "$(settled "$USER_DIR/next.out")" = undone ] || { cat "$USER_DIR/next.out"; echo "the killed setup was not undone"; exit 1; }
expect_gone "$GAME_DIR"
expect_left "$HOME_DIR" "./.config ./.local ./.local/share ./.local/share/applications "
# "Add" replaced by a link to the user's folder between the look and the delete (the library
# preloaded makes the swap): the user's file of that name stays whole.
mkdir -p "$HOME_DIR/Mine" && printf mine >"$HOME_DIR/Mine/Patrol.scn" && as_users -R "$HOME_DIR/Mine"
(cd "$USER_DIR/release" && expect_status 0 as_home ./setup --yes --lang 1) >/dev/null
(cd "$USER_DIR" && as_home LD_PRELOAD="$USER_DIR/librace_shim.so" VONDREL_SWAP_AT=Add/Patrol.scn \
    VONDREL_SWAP_TO="$HOME_DIR/Mine" "$GAME_DIR/uninstall" --yes) >/dev/null 2>&1 || true
[ -L "$GAME_DIR/Add" ] || { echo "the link was not swapped in"; exit 1; }
[ "$(cat "$HOME_DIR/Mine/Patrol.scn")" = mine ] || { echo "uninstall deleted the user's file through a link"; exit 1; }
rm -rf "$GAME_DIR" "$HOME_DIR/Mine" "$HOME_DIR/.config/Dorn"
# Leftover temporaries in a pid namespace, where the tools are process 1 on every run: files
# "<name>.tmp1" beside the record, the journal, the room's copy, a menu entry and "Language.LCFG"
# block nothing: setup installs, Tonvik writes the language, a reinstall failed by a read-only
# "Add" rolls back whole, uninstall removes the game, and no leftover stays.
if [ "$(id -u)" = 0 ]; then
    in_pid_namespace() { unshare --pid --fork --mount-proc "${AS_USER[@]}" env -C "$1" "${USER_ENV[@]}" "${@:2}" </dev/null; }
    ROOM="$HOME_DIR/.config/Dorn/Vondrel"
    mkdir -p "$ROOM" "$GAME_DIR"
    for name in "$ROOM/install.ini" "$ROOM/setup.journal" "$ROOM/installed.lst" \
        "$HOME_DIR/.local/share/applications/vondrel.desktop" "$GAME_DIR/Language.LCFG"; do
        printf half >"$name.tmp1"
    done
    as_users -R "$HOME_DIR"
    expect_status 0 in_pid_namespace "$USER_DIR/release" ./setup --yes --lang 1 >/dev/null
    printf half >"$GAME_DIR/Language.LCFG.tmp1" && as_users "$GAME_DIR/Language.LCFG.tmp1"
    expect_status 0 in_pid_namespace "$GAME_DIR" ./Tonvik --text --lang 2 >/dev/null
    printf half >"$ROOM/setup.journal.tmp1" && as_users "$ROOM/setup.journal.tmp1"
    chmod a-w "$GAME_DIR/Add"
    BEFORE=$(files_in "$GAME_DIR")
    expect_status 1 in_pid_namespace "$USER_DIR/release" ./setup --yes --lang 1 >"$USER_DIR/setup.out" 2>&1
    [ "$(files_in "$GAME_DIR")" = "$BEFORE" ] && [ ! -e "$ROOM/setup.journal" ] ||
        { cat "$USER_DIR/setup.out"; echo "a reinstall in a pid namespace did not roll back whole"; exit 1; }
    chmod u+w "$GAME_DIR/Add"
    expect_status 0 in_pid_namespace "$USER_DIR" "$GAME_DIR/uninstall" --yes >/dev/null
    expect_left "$GAME_DIR" ""
    rm -rf "$GAME_DIR"
    expect_left "$HOME_DIR" "./.config ./.local ./.local/share ./.local/share/applications "
fi
rm -rf "$USER_DIR"
echo "== a folder typed through /proc/self/cwd was taken by its real path, an Add/ that could not be searched stopped uninstall and settling until it could, a link swapped in was never followed, and leftover temporaries in a pid namespace blocked nothing"

# (11) A reinstall killed (SIGKILL, by the library preloaded) once it has written N bytes into
# files: N at each sixth of what it writes, and 200 kB into the uninstaller (inside its code, where
# a cut program crashes). At that moment every listed file is whole, as the first install left it
# (the same release), so the menu's uninstall (its Exec line, with --yes) runs, settles the killed
# run and removes the game, leaving nothing of it. The file being written at each kill is printed.
START=$SECONDS
fresh_home
install_game
cp -r "$GAME_DIR" "$SETUP_HOME/whole"
mapfile -t LISTED < <(grep -v '^:' "$GAME_DIR/uninst.lst" | tr '\\' /)
WRITTEN=0 BEFORE_UNINSTALLER=0
for name in "${LISTED[@]}"; do
    [ "$name" != uninstall ] || BEFORE_UNINSTALLER=$WRITTEN
    WRITTEN=$((WRITTEN + $(stat -c %s "$GAME_DIR/$name")))
done
for kill_after in $((WRITTEN / 6)) $((WRITTEN * 2 / 6)) $((WRITTEN * 3 / 6)) $((WRITTEN * 4 / 6)) \
    $((WRITTEN * 5 / 6)) $((BEFORE_UNINSTALLER + 200000)); do
    [ -e "$GAME_DIR" ] || install_game
    (cd "$RELEASE" && expect_status 137 in_setup_home env LD_PRELOAD="$SHIM" VONDREL_KILL_AFTER_BYTES=$kill_after \
        ./setup --yes --lang 1) >/dev/null 2>&1
    echo "  killed after $kill_after of $WRITTEN bytes, writing: $(find "$GAME_DIR" -name '*.setup-new*' -printf '%P ')"
    for name in "${LISTED[@]}"; do
        cmp -s "$GAME_DIR/$name" "$SETUP_HOME/whole/$name" || { echo "$name is not whole after the kill"; exit 1; }
    done
    ENTRY="$APPLICATIONS/vondrel-uninstall.desktop"
    eval "ENTRY_COMMAND=($(sed -n 's/^Exec=//p' "$ENTRY"))"
    status=0
    env -C "$(sed -n 's/^Path=//p' "$ENTRY")" "${SETUP_ENV[@]}" "${ENTRY_COMMAND[@]}" --yes </dev/null \
        >"$SETUP_HOME/uninstall.out" 2>&1 || status=$?
    [ "$status" = 0 ] || { cat "$SETUP_HOME/uninstall.out"; echo "the menu's uninstall ended with $status"; exit 1; }
    expect_gone "$GAME_DIR"
    expect_left "$APPLICATIONS" ""
    expect_gone "$SETUP_HOME/home/.config/Dorn"
done
rm -rf "$SETUP_HOME"
echo "== reinstalls killed at each sixth of the bytes they write and inside the uninstaller left every file whole: the menu's uninstall settled each and removed the game ($((SECONDS - START)) s)"

# (12) A full disk: the configuration folder on a 1 MB tmpfs, the game installed and the disk filled.
# Setup then fails, naming its journal and the reason, and leaves no journal behind; uninstall,
# which needs no new room, removes the game and leaves nothing of it.
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    fresh_home
    mkdir -p "$CONFIG"
    mount -t tmpfs -o size=1m tmpfs "$CONFIG"
    trap 'umount "$CONFIG" 2>/dev/null || true' EXIT
    install_game
    dd if=/dev/zero of="$CONFIG/filler" bs=64k 2>/dev/null || true
    (cd "$RELEASE" && expect_status 1 in_setup_home ./setup --yes --lang 1) >/dev/null 2>"$SETUP_HOME/setup.err"
    grep -qF "Cannot write setup's journal \"$CONFIG/Dorn/Vondrel/setup.journal\": No space left on device" \
        "$SETUP_HOME/setup.err" || { cat "$SETUP_HOME/setup.err"; echo "setup on a full disk did not name its journal"; exit 1; }
    [ ! -e "$CONFIG/Dorn/Vondrel/setup.journal" ] || { echo "setup on a full disk left its journal"; exit 1; }
    (cd "$SETUP_HOME" && expect_status 0 in_setup_home "$GAME_DIR/uninstall" --yes) >/dev/null
    expect_gone "$GAME_DIR"
    expect_left "$CONFIG" "./filler "
    umount "$CONFIG"
    trap - EXIT
    rm -rf "$SETUP_HOME"
    echo "== on a full disk setup failed naming its journal, left none, and uninstall removed the game ($((SECONDS - START)) s)"
fi

# (13) exFAT and NTFS drives (loop images mounted through FUSE as a desktop mounts them; NTFS with
# Windows' rule on names): the game installs, installs again, Tonvik writes the language, and
# uninstall removes it; the emptied folder stays only while the running uninstaller's stand-in holds
# it, as its ending says. A folder name the drive refuses is named with why, and nothing is made.
if [ "$(id -u)" = 0 ]; then
    for drive in exfat ntfs; do
        START=$SECONDS
        fresh_home
        mount_drive $drive
        GAME_DIR="$DRIVE/Vondrel"
        for run in install reinstall; do
            install_game --dir "$GAME_DIR"
        done
        (cd "$GAME_DIR" && expect_status 0 in_setup_home ./Tonvik --text --lang 2) >/dev/null
        [ "$(od -An -tx1 "$GAME_DIR/Language.LCFG" | tr -d ' \n')" = 53454c4346470e000000000002000000 ] ||
            { echo "Tonvik --lang 2 did not write language 2 on the $drive drive"; exit 1; }
        (cd "$SETUP_HOME" && expect_status 0 in_setup_home "$GAME_DIR/uninstall" --yes) >"$SETUP_HOME/uninstall.out"
        if [ -e "$GAME_DIR" ]; then
            grep -q "Der Ordner $GAME_DIR/ bleibt: Sein Laufwerk behält das laufende Deinstallationsprogramm dort als .fuse_hidden" \
                "$SETUP_HOME/uninstall.out" || { cat "$SETUP_HOME/uninstall.out"; echo "uninstall did not say why $GAME_DIR stays"; exit 1; }
            for _ in $(seq 50); do [ -z "$(ls -A "$GAME_DIR")" ] && break; sleep 0.1; done
            expect_left "$GAME_DIR" ""
            rmdir "$GAME_DIR"
        fi
        expect_left "$SETUP_HOME/home/.local/share/applications" ""
        expect_gone "$SETUP_HOME/home/.config/Dorn"
        (cd "$RELEASE" && expect_status 1 in_setup_home ./setup --yes --lang 1 --dir "$DRIVE/Spiele?/Vondrel") \
            >/dev/null 2>"$SETUP_HOME/setup.err"
        grep -qF "$DRIVE/Spiele?: its drive does not take such a name" "$SETUP_HOME/setup.err" ||
            { cat "$SETUP_HOME/setup.err"; echo "a name the $drive drive refuses was not named with why"; exit 1; }
        expect_left "$DRIVE" ""
        unmount_drive
        rm -rf "$SETUP_HOME"
        echo "== on an $drive drive the game installed, installed again, took its language and was removed ($((SECONDS - START)) s)"
    done
fi

# (14) Another drive or folder mounted inside the install folder is the user's: the user's "MyMods"
# bound onto the installed "Add/" (in a mount namespace of the check's own). A reinstall over it
# ends with 1, naming it, and leaves it; uninstall removes the rest of the game, leaves the user's
# "Patrol.scn" byte for byte, says what stays and keeps the record (status 1); once unmounted, the
# next uninstall removes the game with what the mount hid.
MOUNT_HOME=$(mktemp -d)
cat >"$MOUNT_HOME/check.sh" <<'CHECK'
set -euo pipefail
RELEASE=$1 HOME_DIR=$2/home OUT=$2/out
ENV=(HOME="$HOME_DIR" XDG_DATA_HOME="$HOME_DIR/.local/share" XDG_CONFIG_HOME="$HOME_DIR/.config")
GAME_DIR="$HOME_DIR/.local/share/Vondrel" MODS="$HOME_DIR/MyMods"
run() {  # run STATUS FOLDER COMMAND...: in FOLDER, its output into $OUT; it must end with STATUS
    local expected=$1 folder=$2 status=0
    shift 2
    (cd "$folder" && env "${ENV[@]}" "$@" </dev/null >"$OUT" 2>&1) || status=$?
    [ "$status" = "$expected" ] || { cat "$OUT"; echo "$* ended with $status, not $expected"; exit 1; }
}
mkdir -p "$MODS"
head -c 5000 /dev/urandom >"$MODS/Patrol.scn"
cp "$MODS/Patrol.scn" "$2/mine"
run 0 "$RELEASE" ./setup --yes --lang 1
mount --bind "$MODS" "$GAME_DIR/Add"
run 1 "$RELEASE" ./setup --yes --lang 1
grep -qF "$GAME_DIR/Add/\": another drive or folder is mounted there" "$OUT" && cmp -s "$2/mine" "$MODS/Patrol.scn" ||
    { cat "$OUT"; echo "a reinstall over a mount did not name it and leave it"; exit 1; }
run 1 "$HOME_DIR" "$GAME_DIR/uninstall" --yes
grep -qF "Add/ (another drive or folder is mounted there: it is yours and stays as it is)" "$OUT" && cmp -s "$2/mine" "$MODS/Patrol.scn" &&
    [ ! -e "$GAME_DIR/Vondrel" ] && [ -e "$HOME_DIR/.config/Dorn/Vondrel/install.ini" ] ||
    { cat "$OUT"; echo "uninstall did not leave the mount and say so"; exit 1; }
umount "$GAME_DIR/Add"
run 0 "$HOME_DIR" "$GAME_DIR/uninstall" --yes
[ ! -e "$GAME_DIR" ] && cmp -s "$2/mine" "$MODS/Patrol.scn" || { echo "the game was not removed once unmounted"; exit 1; }
CHECK
if [ "$(id -u)" = 0 ]; then
    unshare --mount --propagation private bash "$MOUNT_HOME/check.sh" "$RELEASE" "$MOUNT_HOME"
    echo "== a folder mounted on Add/ failed a reinstall, was left byte for byte by uninstall, which said it stays, and the game went once it was unmounted"
fi
rm -rf "$MOUNT_HOME"

# (15) A pipe where the tools read a file of theirs never holds a run (an open of one waits for a
# writer, and SIGTERM would not end the wait): "install.ini" a pipe, uninstall ends at once with 1
# naming it; "installed.lst" a pipe, setup does the same. Each run is killed after 20 s.
fresh_home
ROOM="$CONFIG/Dorn/Vondrel"
(cd "$RELEASE" && expect_status 0 env "${SETUP_ENV[@]}" ./setup --yes --lang 1 </dev/null >/dev/null)
for name in install.ini installed.lst; do
    mv "$ROOM/$name" "$SETUP_HOME/$name" && mkfifo "$ROOM/$name"
    status=0
    if [ "$name" = install.ini ]; then
        (cd "$SETUP_HOME" && timeout -s KILL 20 env "${SETUP_ENV[@]}" "$GAME_DIR/uninstall" --yes) </dev/null >"$SETUP_HOME/out" 2>&1 || status=$?
    else
        (cd "$RELEASE" && timeout -s KILL 20 env "${SETUP_ENV[@]}" ./setup --yes --lang 1) </dev/null >"$SETUP_HOME/out" 2>&1 || status=$?
    fi
    [ "$status" = 1 ] && grep -qF "\"$ROOM/$name\" cannot be read (not a regular file)" "$SETUP_HOME/out" ||
        { cat "$SETUP_HOME/out"; echo "a pipe at $name ended the run with $status, not 1 naming it"; exit 1; }
    rm "$ROOM/$name" && mv "$SETUP_HOME/$name" "$ROOM/$name"
done
(cd "$SETUP_HOME" && expect_status 0 env "${SETUP_ENV[@]}" "$GAME_DIR/uninstall" --yes </dev/null >/dev/null)
rm -rf "$SETUP_HOME"
echo "== a pipe at install.ini ended uninstall, and one at installed.lst setup, at once with 1, naming it"

# (16) Inside a sandbox or a container whose filter answers a system call it does not know with
# EPERM (refuse_calls, built with the tests, sets such a filter and runs the tool): one refusing
# openat2, and one refusing statx as well. "setup --yes" installs the game whole (file for file as
# without the filter, with its record and six menu entries) and "uninstall --yes" leaves nothing of
# it, as in (1). As root, in a mount namespace of the check's own, a folder of the user's bound onto
# the installed "Add/" from the same drive (told by its mount's id: statx's, or where statx is
# refused too, the one /proc/self/fdinfo gives) fails a reinstall, named, and uninstall leaves it with
# the user's file, saying why (status 1); once it is unmounted, the next uninstall removes the game.
START=$SECONDS
fresh_home
cat >"$SETUP_HOME/check.sh" <<'CHECK'
set -euo pipefail
RELEASE=$1 REFUSE=$2 CALLS=$3 ROOT=$4 WHOLE=$5 MOUNT=$6
HOME_DIR=$ROOT/home OUT=$ROOT/out
ENV=(HOME="$HOME_DIR" XDG_DATA_HOME="$HOME_DIR/.local/share" XDG_CONFIG_HOME="$HOME_DIR/.config")
GAME_DIR="$HOME_DIR/.local/share/Vondrel" APPLICATIONS="$HOME_DIR/.local/share/applications"
# The list's bytes differ from run to run (its first line names the run).
files_in() { (cd "$1" && find . -printf '%p %m\n' | sort && find . -type f ! -name uninst.lst -exec md5sum {} + | sort); }
run() {  # run STATUS FOLDER COMMAND...: under the filter, in FOLDER, its output into $OUT; it must end with STATUS
    local expected=$1 folder=$2 status=0
    shift 2
    (cd "$folder" && env "${ENV[@]}" "$REFUSE" "$CALLS" "$@" </dev/null >"$OUT" 2>&1) || status=$?
    [ "$status" = "$expected" ] || { cat "$OUT"; echo "refusing $CALLS: $* ended with $status, not $expected"; exit 1; }
}
mkdir -p "$HOME_DIR"
run 0 "$RELEASE" ./setup --yes --lang 1
[ "$(files_in "$GAME_DIR")" = "$(cat "$WHOLE")" ] && [ -e "$HOME_DIR/.config/Dorn/Vondrel/install.ini" ] &&
    [ "$(ls "$APPLICATIONS" | wc -l)" = 6 ] || { echo "refusing $CALLS: setup did not install the game whole"; exit 1; }
if [ "$MOUNT" = yes ]; then
    mkdir "$ROOT/MyMods" && mount --bind "$ROOT/MyMods" "$GAME_DIR/Add"
    printf mine >"$GAME_DIR/Add/Patrol.scn"
    run 1 "$RELEASE" ./setup --yes --lang 1
    grep -qF "$GAME_DIR/Add/\": another drive or folder is mounted there" "$OUT" ||
        { cat "$OUT"; echo "refusing $CALLS: a reinstall over a mount did not name it"; exit 1; }
    run 1 "$HOME_DIR" "$GAME_DIR/uninstall" --yes
    grep -qF "Add/ (another drive or folder is mounted there: it is yours and stays as it is)" "$OUT" && [ "$(cat "$GAME_DIR/Add/Patrol.scn")" = mine ] &&
        [ ! -e "$GAME_DIR/Vondrel" ] || { cat "$OUT"; echo "refusing $CALLS: uninstall did not leave the mount and say so"; exit 1; }
    umount "$GAME_DIR/Add"
fi
run 0 "$HOME_DIR" "$GAME_DIR/uninstall" --yes
LEFT=$(cd "$HOME_DIR" && find . -mindepth 1 ! -path ./.local ! -path ./.local/share ! -path ./.config | sort | tr '\n' ' ')
[ "$LEFT" = "./.local/share/applications " ] || { echo "refusing $CALLS: uninstall left: $LEFT"; exit 1; }
CHECK
# The game as setup installs it without a filter.
install_game
(cd "$SETUP_HOME/home/.local/share/Vondrel" && find . -printf '%p %m\n' | sort &&
    find . -type f ! -name uninst.lst -exec md5sum {} + | sort) >"$SETUP_HOME/whole"
for calls in openat2 openat2,statx; do
    mkdir "$SETUP_HOME/$calls"
    CHECK_ARGS=("$RELEASE" "$PWD/$BUILD/tests/setup/call_filter/refuse_calls" "$calls" "$SETUP_HOME/$calls"
        "$SETUP_HOME/whole")
    if [ "$(id -u)" = 0 ]; then
        unshare --mount --propagation private bash "$SETUP_HOME/check.sh" "${CHECK_ARGS[@]}" yes
    else
        bash "$SETUP_HOME/check.sh" "${CHECK_ARGS[@]}" no
    fi
done
rm -rf "$SETUP_HOME"
echo "== under filters refusing openat2, and statx too, setup installed the game whole, a mount inside it was refused, and uninstall left nothing of it ($((SECONDS - START)) s)"

# (17) A first install on an exFAT drive (a loop image through FUSE, as in (13)) that does not
# finish: ended by SIGTERM as it extracts (it waits at its cancel question, Enter typed as it began)
# it ends with 1 saying that Vondrel has not been installed, and leaves no journal and nothing of
# the game; killed (SIGKILL, by the library preloaded, as it writes its last file) it is settled by
# the next "setup --yes", which undoes it and installs (0). Uninstall, run from outside the drive,
# then removes the game with the folder.
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    fresh_home
    mount_drive exfat
    GAME_DIR="$DRIVE/Vondrel" ROOM="$SETUP_HOME/home/.config/Dorn/Vondrel"
    mkfifo "$SETUP_HOME/input.fifo"
    exec 4<>"$SETUP_HOME/input.fifo"
    printf '\n' >&4
    (cd "$RELEASE" && exec env "${SETUP_ENV[@]}" ./setup --text --lang 1 --accept-license --dir "$GAME_DIR" \
        <"$SETUP_HOME/input.fifo" >"$SETUP_HOME/setup.out" 2>&1) &
    SETUP_PID=$!
    for _ in $(seq 300); do
        grep -q 'go on\]: ' "$SETUP_HOME/setup.out" && break
        sleep 0.1
    done
    grep -q 'go on\]: ' "$SETUP_HOME/setup.out" && [ -e "$GAME_DIR" ] ||
        { cat "$SETUP_HOME/setup.out"; echo "setup on the exfat drive did not ask to cancel"; exit 1; }
    kill -TERM "$SETUP_PID"
    status=0
    wait "$SETUP_PID" || status=$?
    exec 4>&-
    [ "$status" = 1 ] && grep -q "^Setup not completed: Vondrel has not been installed" "$SETUP_HOME/setup.out" &&
        ! grep -q "could not leave" "$SETUP_HOME/setup.out" ||
        { cat "$SETUP_HOME/setup.out"; echo "setup ended by SIGTERM on the exfat drive ended with $status"; exit 1; }
    [ ! -e "$ROOM/setup.journal" ] || { echo "setup ended by SIGTERM on the exfat drive left its journal"; exit 1; }
    expect_left "$DRIVE" ""
    status=0
    (cd "$RELEASE" && in_setup_home env LD_PRELOAD="$SHIM" \
        VONDREL_KILL_AT=Add/Patrol.PCFG.setup-new ./setup --yes --lang 1 --dir "$GAME_DIR") >/dev/null 2>&1 || status=$?
    [ "$status" = 137 ] && [ -e "$ROOM/setup.journal" ] ||
        { echo "setup killed on the exfat drive ended with $status, its journal: $(ls "$ROOM")"; exit 1; }
    status=0
    (cd "$RELEASE" && in_setup_home ./setup --yes --lang 1 --dir "$GAME_DIR") >"$SETUP_HOME/setup.out" 2>&1 || status=$?
    [ "$status" = 0 ] && grep -q "did not finish was undone" "$SETUP_HOME/setup.out" && [ ! -e "$ROOM/setup.journal" ] ||
        { cat "$SETUP_HOME/setup.out"; echo "the next setup on the exfat drive ended with $status"; exit 1; }
    status=0
    (cd "$SETUP_HOME" && in_setup_home "$UNINSTALL" --yes) >"$SETUP_HOME/uninstall.out" 2>&1 || status=$?
    [ "$status" = 0 ] || { cat "$SETUP_HOME/uninstall.out"; echo "uninstall on the exfat drive ended with $status"; exit 1; }
    expect_left "$DRIVE" ""
    unmount_drive
    rm -rf "$SETUP_HOME"
    echo "== on an exfat drive a first install ended by SIGTERM left nothing and said so, one killed was settled by the next setup, and uninstall removed the folder ($((SECONDS - START)) s)"
fi

# (18) A settings folder restored from a backup, or lost, and then the menu's Uninstall (its Exec
# line run in its Path folder, as a desktop starts it, with --yes). The game installed in A, the
# settings folder backed up, A removed, the game installed in B and the backup restored: the record
# names A, which holds nothing now. Then the game installed in B and the settings folder lost: no
# record. Each time the menu's Uninstall removes B, the install it belongs to, with its entries,
# forgets the record of A, and ends with 0 (B itself stays, emptied: nothing tells that setup made it).
START=$SECONDS
fresh_home
OTHER="$SETUP_HOME/home/Games/Vondrel" CONFIG="$SETUP_HOME/home/.config"
# menu_uninstall: starts the uninstaller's menu entry, which must be there and end with 0; its
# output in $SETUP_HOME/uninstall.out.
menu_uninstall() {
    local entry="$APPLICATIONS/vondrel-uninstall.desktop" status=0
    [ -e "$entry" ] || { echo "there is no menu entry of the uninstaller"; exit 1; }
    eval "ENTRY_COMMAND=($(sed -n 's/^Exec=//p' "$entry"))"
    env -C "$(sed -n 's/^Path=//p' "$entry")" "${SETUP_ENV[@]}" "${ENTRY_COMMAND[@]}" --yes </dev/null \
        >"$SETUP_HOME/uninstall.out" 2>&1 || status=$?
    [ "$status" = 0 ] || { cat "$SETUP_HOME/uninstall.out"; echo "the menu's uninstall ended with $status"; exit 1; }
}
install_game --dir "$OTHER"
cp -a "$CONFIG" "$SETUP_HOME/backup"
(cd "$SETUP_HOME" && expect_status 0 in_setup_home "$OTHER/uninstall" --yes) >/dev/null
for restored in "a record of a folder the game has left" "no record"; do
    install_game
    rm -rf "$CONFIG"
    if [ "$restored" = "no record" ]; then mkdir "$CONFIG"; else cp -a "$SETUP_HOME/backup" "$CONFIG"; fi
    menu_uninstall
    [ "$restored" = "no record" ] || grep -qF "$OTHER/ no longer holds an install of Vondrel" "$SETUP_HOME/uninstall.out" ||
        { cat "$SETUP_HOME/uninstall.out"; echo "the record of $OTHER was not forgotten, saying so"; exit 1; }
    expect_left "$GAME_DIR" ""
    expect_left "$APPLICATIONS" ""
    expect_left "$CONFIG" ""
    rmdir "$GAME_DIR"
done
rm -rf "$SETUP_HOME"
echo "== with a settings folder restored from a backup (a record of a folder the game had left) or lost (no record), the menu's uninstall removed the game it belongs to and its entries ($((SECONDS - START)) s)"

# (19) An uninstall killed (SIGKILL, by the library preloaded) as it begins each of its removals
# (unlink, unlinkat, rmdir; counted from one run of it). The uninstaller's menu entry, where one is
# left, starts (never 127: the uninstaller it starts is there) and finishes the job; where none is,
# the uninstaller, where it is left, finishes it run by hand. Nothing of the game and no entry is
# left then. Where neither is left, what stays is at most the install's record of the emptied
# folder, which the next uninstall forgets (fresh_home and menu_uninstall are (16)'s).
START=$SECONDS
fresh_home
install_game
cp -a "$SETUP_HOME/home" "$SETUP_HOME/installed"
(cd "$SETUP_HOME" && expect_status 0 in_setup_home env LD_PRELOAD="$SHIM" VONDREL_REMOVALS="$SETUP_HOME/removals" \
    "$GAME_DIR/uninstall" --yes) >/dev/null
mapfile -t REMOVALS <"$SETUP_HOME/removals"
for kill in $(seq "${#REMOVALS[@]}"); do
    rm -rf "$SETUP_HOME/home" && cp -a "$SETUP_HOME/installed" "$SETUP_HOME/home"
    (cd "$SETUP_HOME" && expect_status 137 in_setup_home env LD_PRELOAD="$SHIM" VONDREL_KILL_AT_REMOVAL="$kill" \
        "$GAME_DIR/uninstall" --yes) >/dev/null 2>&1
    KILLED="killed as it removed ${REMOVALS[kill - 1]#"$SETUP_HOME/"} ($kill of ${#REMOVALS[@]})"
    if [ -e "$APPLICATIONS/vondrel-uninstall.desktop" ]; then
        menu_uninstall
    elif [ -e "$GAME_DIR/uninstall" ]; then
        (cd "$SETUP_HOME" && expect_status 0 in_setup_home "$GAME_DIR/uninstall" --yes) >/dev/null
    else
        [ -z "$(find "$GAME_DIR" -type f 2>/dev/null)" ] ||
            { echo "$KILLED: neither the menu entry nor the uninstaller is left, but $(left_in "$GAME_DIR")"; exit 1; }
        (cd "$SETUP_HOME" && in_setup_home "$UNINSTALL" --yes >/dev/null 2>&1) || true
    fi
    [ ! -e "$GAME_DIR" ] && [ -z "$(ls -A "$APPLICATIONS")" ] && [ ! -e "$SETUP_HOME/home/.config/Dorn" ] ||
        { echo "$KILLED: left $(left_in "$SETUP_HOME/home")"; exit 1; }
done
rm -rf "$SETUP_HOME"
echo "== an uninstall killed at each of its ${#REMOVALS[@]} removals left the menu's uninstall to finish the job, the uninstaller to finish it by hand, or nothing of the game ($((SECONDS - START)) s)"

# (20) A settings folder restored from a backup. A first install is killed as it opens the
# temporary "main.fd" is written under (by the library (5) preloads; the programs and documents
# before it are written), and ~/.config, holding its journal, is copied aside; the next
# "setup --yes" settles the journal and installs the game whole. The copy is then put back over
# ~/.config, as users restore a backup, so that the killed run's journal is there again. The menu's
# Uninstall entry, run as a desktop runs it (its Exec line's words in its Path folder) and answered
# no, drops that journal first, since the folder holds the list of a later run: every file of the
# install there now, and its record, stay byte for byte, and the ending says why. Then the backup is
# put in place of ~/.config, as a whole folder is restored: the journal is there again and no record.
# The menu's Uninstall, answered yes, drops the journal leaving the install as it is, finds the
# install from its own folder and removes it with its menu entries (the folder stays, emptied:
# without the record nothing tells that setup made it).
START=$SECONDS
fresh_home
expect_status 137 env "${SETUP_ENV[@]}" LD_PRELOAD="$SHIM" \
    VONDREL_KILL_AT=main.fd.setup-new env -C "$RELEASE" ./setup --yes --lang 1 </dev/null >/dev/null 2>&1
[ -e "$CONFIG/Dorn/Vondrel/setup.journal" ] && [ -e "$GAME_DIR/Vondrel" ] ||
    { echo "a first install killed as it wrote main.fd left no journal, or had not written Vondrel"; exit 1; }
cp -a "$CONFIG" "$SETUP_HOME/config.backup"
(cd "$RELEASE" && expect_status 0 env "${SETUP_ENV[@]}" ./setup --yes --lang 1 </dev/null >"$SETUP_HOME/setup.out")
grep -q "did not finish was undone" "$SETUP_HOME/setup.out" ||
    { cat "$SETUP_HOME/setup.out"; echo "setup did not settle the killed run's journal"; exit 1; }
cp -a "$GAME_DIR" "$SETUP_HOME/game.before"
cp -a "$CONFIG/Dorn/Vondrel/install.ini" "$SETUP_HOME/install.ini.before"
cp -a "$SETUP_HOME/config.backup/." "$CONFIG/"
ENTRY="$SETUP_HOME/home/.local/share/applications/vondrel-uninstall.desktop"
eval "ENTRY_COMMAND=($(sed -n 's/^Exec=//p' "$ENTRY"))"
ENTRY_DIR=$(sed -n 's/^Path=//p' "$ENTRY")
status=0
echo n | env -C "$ENTRY_DIR" "${SETUP_ENV[@]}" "${ENTRY_COMMAND[@]}" --text >"$SETUP_HOME/settle.out" 2>&1 || status=$?
diff -r "$SETUP_HOME/game.before" "$GAME_DIR" && cmp "$SETUP_HOME/install.ini.before" "$CONFIG/Dorn/Vondrel/install.ini" ||
    { cat "$SETUP_HOME/settle.out"; echo "settling the journal put back changed the install there now"; exit 1; }
grep -q "was dropped: a later setup installed Vondrel there since, so nothing was changed" "$SETUP_HOME/settle.out" ||
    { cat "$SETUP_HOME/settle.out"; echo "uninstall (status $status) did not drop the journal of an earlier run"; exit 1; }
! grep -q "is again as that setup found it" "$SETUP_HOME/settle.out" && [ ! -e "$CONFIG/Dorn/Vondrel/setup.journal" ] ||
    { cat "$SETUP_HOME/settle.out"; echo "uninstall said the install was undone, or kept the journal"; exit 1; }
rm -rf "$CONFIG"
cp -a "$SETUP_HOME/config.backup" "$CONFIG"
(expect_status 0 env -C "$ENTRY_DIR" "${SETUP_ENV[@]}" "${ENTRY_COMMAND[@]}" --yes </dev/null >/dev/null)
# Nothing tells it that setup made the folder: it stays, emptied.
expect_left "$GAME_DIR" ""
[ -z "$(ls -A "$SETUP_HOME/home/.local/share/applications")" ] && [ ! -e "$CONFIG/Dorn" ] ||
    { echo "the menu's Uninstall with the backup in place of ~/.config left: $(left_in "$SETUP_HOME/home")"; exit 1; }
rm -rf "$SETUP_HOME"
echo "== a settings folder put back from a backup holding a killed setup's journal: the menu's Uninstall settled it leaving the install there byte for byte, naming what it left; with the backup in place of the whole folder it removed the game and its entries ($((SECONDS - START)) s)"

# Drives that number their files anew, for (21) to (23): the tools must know the files of a run by
# what they hold. On the drive mounted at DRIVE (mount_drive's), as root, with the game's folder
# GAME_DIR on it:
# counted_runs: a first install and a reinstall over the player's files (players_files'), each run
# whole with the library preloaded noting its renames (rename, renameat, renameat2) into
# RENAMES_first and RENAMES_reinstall; after each the folder holds the game byte for byte as setup
# installs it on this disk (with the player's files), and no other name; the menu's uninstall
# (menu_uninstall, of (18)) then leaves only the player's files and Language.LCFG.
# killed_and_settled QUARTERS RUNS AFTER...: each run of RUNS (first: into no folder; reinstall: over
# an install and the player's files) killed (SIGKILL, by the library) as its rename at each of
# QUARTERS quarters of its count begins, then AFTER run (a remount); "setup --yes" must then settle
# the killed run and install (0), leaving the game as above, and the menu's uninstall the player's
# files and Language.LCFG. The rename each run is killed at is printed, so that a failure can be
# run again.
# players_files FOLDER: the player's own files in an install folder: a save, a players file and a
# scenario of the player's among the game's in "Add".
players_files() {
    mkdir -p "$1/Saves" "$1/Add" && echo "a save" >"$1/Saves/00000001.gsf" && echo "the players" >"$1/Players.PCFG" &&
        echo "a scenario" >"$1/Add/Mine.scn"
}
# installed_game: SETUP_HOME's "whole", the game as "setup --yes" installs it, "played", that with the
# player's files, and "left", those with its Language.LCFG, from an install into the default
# folder, which is removed again.
installed_game() {
    install_game
    cp -r "$GAME_DIR" "$SETUP_HOME/whole"
    cp -r "$GAME_DIR" "$SETUP_HOME/played" && players_files "$SETUP_HOME/played"
    players_files "$SETUP_HOME/left" && cp "$GAME_DIR/Language.LCFG" "$SETUP_HOME/left/"
    (cd "$SETUP_HOME" && expect_status 0 in_setup_home "$GAME_DIR/uninstall" --yes) >/dev/null
    rm -rf "$GAME_DIR"
}
# setup_into STATUS [VARIABLE=VALUE...]: "setup --yes" into GAME_DIR, with the variables given, which
# must end with STATUS; what it says is in $SETUP_HOME/setup.out. WHAT names the case on failure.
setup_into() {
    local expected=$1 status=0
    shift
    (cd "$RELEASE" && in_setup_home "$@" ./setup --yes --lang 1 --dir "$GAME_DIR") >"$SETUP_HOME/setup.out" 2>&1 ||
        status=$?
    [ "$status" = "$expected" ] ||
        { cat "$SETUP_HOME/setup.out"; echo "$WHAT: setup into $GAME_DIR ended with $status, not $expected"; exit 1; }
}
# expect_game whole|played: GAME_DIR holds that, and nothing else; its uninst.lst the same but for
# the line of the run that wrote it.
expect_game() {
    { diff -r --exclude=uninst.lst "$SETUP_HOME/$1" "$GAME_DIR" &&
        diff <(grep -v '^:' "$SETUP_HOME/$1/uninst.lst") <(grep -v '^:' "$GAME_DIR/uninst.lst"); } >"$SETUP_HOME/diff" 2>&1 ||
        { cat "$SETUP_HOME/setup.out" "$SETUP_HOME/diff"; echo "$WHAT: $GAME_DIR does not hold the game as installed"; exit 1; }
}
# uninstalled: the menu's uninstall leaves the player's files and Language.LCFG, byte for byte, once
# a FUSE drive has let go of the running uninstaller's own file (a hidden .fuse_hidden one, as in
# (13)); the folder is removed then.
uninstalled() {
    menu_uninstall
    for _ in $(seq 50); do [ -z "$(find "$GAME_DIR" -name '.fuse_hidden*')" ] && break; sleep 0.1; done
    diff -r "$SETUP_HOME/left" "$GAME_DIR" >/dev/null ||
        { cat "$SETUP_HOME/uninstall.out"; echo "$WHAT: the menu's uninstall left $(left_in "$GAME_DIR")"; exit 1; }
    rm -rf "$GAME_DIR"
}
# noting_renames RUN: setup_into with the library noting the renames into RENAMES_RUN.
noting_renames() {
    rm -f "$SETUP_HOME/renames"
    setup_into 0 LD_PRELOAD="$SHIM" VONDREL_RENAMES="$SETUP_HOME/renames"
    mapfile -t "RENAMES_$1" <"$SETUP_HOME/renames"
}
counted_runs() {
    WHAT="a first install" && noting_renames first
    expect_game whole
    players_files "$GAME_DIR"
    WHAT="a reinstall" && noting_renames reinstall
    expect_game played
    uninstalled
}
killed_and_settled() {
    local quarters=$1 runs=$2 quarter run kill renames
    shift 2
    for quarter in $quarters; do
        for run in $runs; do
            if [ "$run" = first ]; then renames=("${RENAMES_first[@]}"); else renames=("${RENAMES_reinstall[@]}"); fi
            kill=$((${#renames[@]} * quarter / 4))
            WHAT="$run killed at rename $kill of ${#renames[@]} (${renames[kill - 1]//"$SETUP_HOME/"/}), then $*"
            echo "  $WHAT"
            if [ "$run" = reinstall ]; then
                setup_into 0
                players_files "$GAME_DIR"
            fi
            setup_into 137 LD_PRELOAD="$SHIM" VONDREL_KILL_AT_RENAME="$kill"
            "$@"
            setup_into 0
            [ "$run" = reinstall ] || players_files "$GAME_DIR"
            expect_game played
            uninstalled
        done
    done
}
# drop_inode_cache: the kernel forgets the inodes no file holds open, as it does when memory runs short.
drop_inode_cache() { sync && echo 2 >/proc/sys/vm/drop_caches; }

# (21) An exFAT drive (a loop image through FUSE, as in (13)), whose FUSE driver numbers files as
# they are looked up: counted_runs, then a first install and a reinstall killed at a quarter, a half
# and three quarters of their renames, the drive unmounted and mounted again after each kill (its
# files come back with other inode numbers); and a reinstall killed at half its renames with the
# drive left mounted and the kernel made to drop its cache of inodes (the same renumbering).
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    fresh_home
    installed_game
    mount_drive exfat
    GAME_DIR="$DRIVE/Vondrel"
    counted_runs
    killed_and_settled "1 2 3" "first reinstall" remount_drive
    killed_and_settled 2 reinstall drop_inode_cache
    unmount_drive
    rm -rf "$SETUP_HOME"
    echo "== on an exfat drive first installs and reinstalls killed at a quarter, a half and three quarters of their renames, the drive mounted again or its inodes dropped, were settled by the next setup, which installed the game whole, and the menu's uninstall left the player's files ($((SECONDS - START)) s)"
fi

# (22) An ext4 drive: counted_runs, then a first install and a reinstall killed at a quarter, a half
# and three quarters of their renames, the drive unmounted after each kill and its image put on
# another loop device (as a stick plugged in again: its files have another device number).
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    fresh_home
    installed_game
    mount_drive ext4
    GAME_DIR="$DRIVE/Vondrel"
    other_device() {
        local device
        device=$(stat -c %d "$DRIVE")
        remount_drive --other-device
        [ "$(stat -c %d "$DRIVE")" != "$device" ] || { echo "the ext4 drive came back with its device number"; exit 1; }
    }
    counted_runs
    killed_and_settled "1 2 3" "first reinstall" other_device
    unmount_drive
    rm -rf "$SETUP_HOME"
    echo "== on an ext4 drive that came back on another loop device, first installs and reinstalls killed at a quarter, a half and three quarters of their renames were settled by the next setup, which installed the game whole, and the menu's uninstall left the player's files ($((SECONDS - START)) s)"
fi

# (23) A FAT drive through fusefat (a FUSE driver for where the kernel's vfat cannot be loaded), which
# gives a renamed file a new time and answers EPERM where a folder to be removed is not empty:
# counted_runs (a plain reinstall, then the menu's uninstall), and a first install killed at half
# its renames, the drive unmounted and mounted again.
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    fresh_home
    installed_game
    mount_drive fat
    GAME_DIR="$DRIVE/Vondrel"
    counted_runs
    killed_and_settled 2 first remount_drive
    unmount_drive
    rm -rf "$SETUP_HOME"
    echo "== on a FAT drive through fusefat a reinstall left the game whole, a first install killed at half its renames and the drive mounted again was settled by the next setup, and the menu's uninstall left the player's files ($((SECONDS - START)) s)"
fi
# (24) On a kernel before 5.8, whose statx gives no mount id (made here by a filter answering
# openat2 and statx with ENOSYS, as a kernel without them does: the C library's stand-in for statx
# gives no mount id either), as root in a mount namespace of the check's own: the user's "mods"
# folder bound onto the installed "Add/" from the same drive is told by the mount id
# /proc/self/fdinfo gives. A reinstall ends with 1, naming it; the menu's Uninstall ends with 1,
# saying it is the user's and stays, and keeps its entry; once unmounted, the menu's Uninstall
# removes the game. The user's folder is byte for byte as it was after each run.
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    fresh_home
    trap 'rm -rf "$SETUP_HOME"' EXIT
    cat >"$SETUP_HOME/check.sh" <<'CHECK'
set -euo pipefail
RELEASE=$1 REFUSE=$2 ROOT=$3
HOME_DIR=$ROOT/home OUT=$ROOT/out MODS=$ROOT/home/mods
ENV=(HOME="$HOME_DIR" XDG_DATA_HOME="$HOME_DIR/.local/share" XDG_CONFIG_HOME="$HOME_DIR/.config")
GAME_DIR="$HOME_DIR/.local/share/Vondrel" ENTRY="$HOME_DIR/.local/share/applications/vondrel-uninstall.desktop"
FILTER=("$REFUSE" --enosys openat2,statx)
run() {  # run STATUS FOLDER COMMAND...: under the filter, in FOLDER, its output into $OUT; it must end with STATUS
    local expected=$1 folder=$2 status=0
    shift 2
    (cd "$folder" && env "${ENV[@]}" "${FILTER[@]}" "$@" </dev/null >"$OUT" 2>&1) || status=$?
    [ "$status" = "$expected" ] || { cat "$OUT"; echo "$* ended with $status, not $expected"; exit 1; }
}
menu_uninstall() {  # menu_uninstall STATUS: the menu's Uninstall, --yes, as a desktop starts it
    [ -e "$ENTRY" ] || { echo "there is no menu entry of the uninstaller"; exit 1; }
    eval "ENTRY_COMMAND=($(sed -n 's/^Exec=//p' "$ENTRY"))"
    run "$1" "$(sed -n 's/^Path=//p' "$ENTRY")" "${ENTRY_COMMAND[@]}" --yes
}
mods_kept() { diff -r "$ROOT/mods.before" "$MODS" >/dev/null || { echo "the user's folder changed: $1"; exit 1; }; }
run 0 "$RELEASE" ./setup --yes --lang 1
mkdir "$MODS" && head -c 5000 /dev/urandom >"$MODS/Patrol.scn" && printf 'mine' >"$MODS/Mine.txt"
cp -a "$MODS" "$ROOT/mods.before"
mount --bind "$MODS" "$GAME_DIR/Add"
run 1 "$RELEASE" ./setup --yes --lang 1
grep -qF "$GAME_DIR/Add/\": another drive or folder is mounted there" "$OUT" ||
    { cat "$OUT"; echo "a reinstall over the bound folder did not name it"; exit 1; }
mods_kept "a reinstall"
menu_uninstall 1
grep -qF "Add/ (another drive or folder is mounted there: it is yours and stays as it is)" "$OUT" && [ ! -e "$GAME_DIR/Vondrel" ] ||
    { cat "$OUT"; echo "the menu's uninstall did not say the bound folder is the user's and stays"; exit 1; }
mods_kept "the menu's uninstall"
umount "$GAME_DIR/Add"
menu_uninstall 0
[ ! -e "$GAME_DIR" ] || { echo "once unmounted, the menu's uninstall left: $(cd "$GAME_DIR" && find . | sort | tr '\n' ' ')"; exit 1; }
mods_kept "the menu's uninstall once unmounted"
CHECK
    unshare --mount --propagation private bash "$SETUP_HOME/check.sh" "$RELEASE" \
        "$PWD/$BUILD/tests/setup/call_filter/refuse_calls" "$SETUP_HOME"
    rm -rf "$SETUP_HOME"
    trap - EXIT
    echo "== with statx giving no mount id, the user's folder bound onto Add/ failed a reinstall, named, and the menu's uninstall said it stays; it was byte for byte as it was after each ($((SECONDS - START)) s)"
fi

# (25) Inside a sandbox whose filter was written before renameat2 (it answers renameat2, and linkat
# too, with EPERM): "setup --yes" installs the game whole (file for file as without the filter),
# installs it again leaving no name only setup makes, and the menu's Uninstall leaves nothing of it.
START=$SECONDS
fresh_home
trap 'rm -rf "$SETUP_HOME"' EXIT
REFUSE=("$PWD/$BUILD/tests/setup/call_filter/refuse_calls" renameat2,linkat)
# The game as setup installs it without the filter; the list, to which each run adds, aside.
game_files() { files_in "$GAME_DIR" | grep -v uninst.lst; }
install_game
WHOLE=$(game_files)
(cd "$SETUP_HOME" && expect_status 0 in_setup_home "$GAME_DIR/uninstall" --yes) >/dev/null
for run in install reinstall; do
    (cd "$RELEASE" && expect_status 0 in_setup_home "${REFUSE[@]}" ./setup --yes --lang 1) >"$SETUP_HOME/setup.out" 2>&1 ||
        { cat "$SETUP_HOME/setup.out"; echo "under the filter, the $run failed"; exit 1; }
    [ "$(game_files)" = "$WHOLE" ] || { echo "under the filter, the $run differs from an install without it"; exit 1; }
    [ -z "$(find "$GAME_DIR" -name '*.setup-*')" ] || { echo "the $run left: $(find "$GAME_DIR" -name '*.setup-*')"; exit 1; }
done
ENTRY="$APPLICATIONS/vondrel-uninstall.desktop"
eval "ENTRY_COMMAND=($(sed -n 's/^Exec=//p' "$ENTRY"))"
(expect_status 0 env -C "$(sed -n 's/^Path=//p' "$ENTRY")" "${SETUP_ENV[@]}" "${REFUSE[@]}" "${ENTRY_COMMAND[@]}" --yes \
    </dev/null >/dev/null)
expect_gone "$GAME_DIR"
expect_left "$APPLICATIONS" ""
expect_gone "$CONFIG/Dorn"
rm -rf "$SETUP_HOME"
trap - EXIT
echo "== under a filter refusing renameat2 and linkat, setup installed the game whole and again, and the menu's uninstall removed it ($((SECONDS - START)) s)"
# (26) A drive that is not plugged in: an ext4 loop image mounted at a place of its own
# (".../media/USB", as desktops mount sticks) and the game installed on it with --dir. The drive is
# then unmounted with its mount point removed (as desktops do), and once more with it left empty (as
# fstab leaves it). "setup --yes" ends with 1 naming the folder that cannot be reached, installs no
# second copy, and keeps the record and the menu entries byte for byte. Mounted again, the menu's
# uninstall (its Exec line, (18)'s menu_uninstall) removes the game with the folders setup made.
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    fresh_home
    MEDIA=$(mktemp -d)
    USB="$MEDIA/media/USB" STICK="$MEDIA/media/USB/Games/Vondrel"
    truncate -s 256M "$SETUP_HOME/stick.img"
    mkfs.ext4 -q "$SETUP_HOME/stick.img"
    LOOP=$(losetup -f --show "$SETUP_HOME/stick.img")
    trap 'umount "$USB" 2>/dev/null || true; losetup -d "$LOOP" 2>/dev/null || true; rm -rf "$MEDIA"' EXIT
    for unplugged in "its mount point removed" "its mount point left empty"; do
        mkdir -p "$USB"
        mount "$LOOP" "$USB"
        install_game --dir "$STICK"
        cp -a "$CONFIG" "$SETUP_HOME/config.before"
        cp -a "$APPLICATIONS" "$SETUP_HOME/entries.before"
        umount "$USB"
        [ "$unplugged" = "its mount point left empty" ] || rmdir "$USB"
        status=0
        (cd "$RELEASE" && in_setup_home ./setup --yes --lang 1) >"$SETUP_HOME/setup.out" 2>&1 || status=$?
        [ "$status" != 0 ] && grep -qF "Vondrel is installed in $STICK/, which cannot be reached now" "$SETUP_HOME/setup.out" ||
            { cat "$SETUP_HOME/setup.out"; echo "setup with the drive unmounted, $unplugged, ended with $status"; exit 1; }
        expect_gone "$GAME_DIR"
        diff -r "$SETUP_HOME/config.before" "$CONFIG" && diff -r "$SETUP_HOME/entries.before" "$APPLICATIONS" ||
            { echo "setup with the drive unmounted, $unplugged, changed the record or the menu entries"; exit 1; }
        mkdir -p "$USB"
        mount "$LOOP" "$USB"
        menu_uninstall
        expect_left "$USB" "./lost+found "
        expect_left "$APPLICATIONS" ""
        expect_gone "$CONFIG/Dorn"
        umount "$USB"
        rm -rf "$SETUP_HOME/config.before" "$SETUP_HOME/entries.before"
    done
    losetup -d "$LOOP"
    trap - EXIT
    rm -rf "$SETUP_HOME" "$MEDIA"
    echo "== a drive unmounted with its mount point removed or left empty: setup kept the install's record and entries, installed no second copy and ended non-zero naming the folder; mounted again, the menu's uninstall removed the game ($((SECONDS - START)) s)"
fi

# (27) A settings folder restored from a backup whose record names a folder that holds only the
# user's file now: the game installed in A, ~/.config backed up, A removed by its uninstall, a
# ReadMe.txt of the user's put in A, the game installed in the default folder B and the backup
# restored. "setup --yes" installs, saying that it removed the record of A (and nothing of menu
# entries A no longer has, nor an uninstaller A does not hold); with the backup restored again,
# B's menu uninstall removes B, saying the same of A. A keeps the user's file byte for byte.
START=$SECONDS
fresh_home
A="$SETUP_HOME/home/Games/Vondrel"
FORGOTTEN="$A/ no longer holds an install of Vondrel: its install record was removed."
install_game --dir "$A"
cp -a "$CONFIG" "$SETUP_HOME/backup"
(cd "$SETUP_HOME" && expect_status 0 in_setup_home "$A/uninstall" --yes) >/dev/null
mkdir -p "$A"
echo "the user's own" >"$A/ReadMe.txt"
install_game
restore_backup() { rm -rf "$CONFIG" && cp -a "$SETUP_HOME/backup" "$CONFIG"; }
untrue() { grep -E "remove it first with|stays, with its record and menu entries|again as that setup found it" "$1"; }
restore_backup
status=0
(cd "$RELEASE" && in_setup_home ./setup --yes --lang 1) >"$SETUP_HOME/setup.out" 2>&1 || status=$?
[ "$status" = 0 ] && grep -qF "$FORGOTTEN" "$SETUP_HOME/setup.out" && ! untrue "$SETUP_HOME/setup.out" ||
    { cat "$SETUP_HOME/setup.out"; echo "setup with the backup restored ended with $status, or said what is not so"; exit 1; }
restore_backup
menu_uninstall
grep -qF "$FORGOTTEN" "$SETUP_HOME/uninstall.out" && grep -q "Vondrel has been removed" "$SETUP_HOME/uninstall.out" &&
    ! untrue "$SETUP_HOME/uninstall.out" ||
    { cat "$SETUP_HOME/uninstall.out"; echo "the menu's uninstall with the backup restored said what is not so"; exit 1; }
expect_left "$A" "./ReadMe.txt "
[ "$(cat "$A/ReadMe.txt")" = "the user's own" ] || { echo "the user's ReadMe.txt in $A changed"; exit 1; }
expect_left "$GAME_DIR" ""
expect_left "$APPLICATIONS" ""
expect_gone "$CONFIG/Dorn"
rm -rf "$SETUP_HOME"
echo "== a restored settings folder whose record names a folder holding only the user's file: setup installed and the menu's uninstall removed the game, each saying only what it removed, and the user's file stayed ($((SECONDS - START)) s)"

# (28) Drives that do not let programs run: a tmpfs mounted noexec, and a folder shown through bindfs
# with no execute bit on any file (as desktops mount FAT sticks, with showexec). "setup --yes --dir"
# into each ends with 1, naming the folder and why, and writes nothing: the drive stays empty, and
# there is no record, no menu entry and no room folder. On the terminal, setup asks for another
# folder instead, and installs there.
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    fresh_home
    NOEXEC="$SETUP_HOME/noexec" SHOWN="$SETUP_HOME/shown" BEHIND="$SETUP_HOME/behind"
    mkdir -p "$NOEXEC" "$SHOWN" "$BEHIND"
    trap 'umount "$NOEXEC" 2>/dev/null || true; umount "$SHOWN" 2>/dev/null || true; rm -rf "$SETUP_HOME"' EXIT
    mount -t tmpfs -o noexec,size=256m tmpfs "$NOEXEC"
    bindfs -p a-x "$BEHIND" "$SHOWN"
    for drive in "$NOEXEC" "$SHOWN"; do
        if [ "$drive" = "$NOEXEC" ]; then why="does not let programs run"; else why="keeps no execute permission on files"; fi
        folder="$drive/Games/Vondrel"
        status=0
        (cd "$RELEASE" && in_setup_home ./setup --yes --lang 1 --dir "$folder") >"$SETUP_HOME/setup.out" 2>&1 || status=$?
        [ "$status" = 1 ] && grep -qF "Setup does not install into $folder/: its drive $why" "$SETUP_HOME/setup.out" ||
            { cat "$SETUP_HOME/setup.out"; echo "setup into $folder ended with $status, or did not say that its drive $why"; exit 1; }
        expect_left "$drive" ""
        expect_left "$SETUP_HOME/home" ""
    done
    expect_left "$BEHIND" ""
    (cd "$RELEASE" && printf '%s\n' "$GAME_DIR" |
        env "${SETUP_ENV[@]}" ./setup --text --lang 1 --accept-license --dir "$NOEXEC/Vondrel") >"$SETUP_HOME/setup.out" 2>&1 ||
        { cat "$SETUP_HOME/setup.out"; echo "setup on the terminal did not install into the folder given after a refusal"; exit 1; }
    grep -qF "Setup does not install into $NOEXEC/Vondrel/: its drive does not let programs run" "$SETUP_HOME/setup.out" &&
        [ -x "$GAME_DIR/Vondrel" ] && [ "$(sed -n 's/^path=//p' "$CONFIG/Dorn/Vondrel/install.ini")" = "$GAME_DIR/" ] ||
        { cat "$SETUP_HOME/setup.out"; echo "setup on the terminal did not refuse the noexec drive, then install into $GAME_DIR"; exit 1; }
    expect_left "$NOEXEC" ""
    (cd "$SETUP_HOME" && expect_status 0 in_setup_home "$GAME_DIR/uninstall" --yes) >/dev/null
    umount "$NOEXEC" "$SHOWN"
    trap - EXIT
    rm -rf "$SETUP_HOME"
    echo "== on a noexec drive and one that keeps no execute bits, setup --yes ended non-zero naming the folder and wrote nothing; on the terminal it asked for another folder and installed there ($((SECONDS - START)) s)"
fi

# Drives that are away, or not the drive the install is on: a setup killed there waits for its drive,
# a drive is known by its identity (its file system's UUID or volume fsid) and not by its mount
# point, an install by its run wherever it is mounted, and what cannot be reached is forgotten only
# by the install that replaces it. (29) to (33) mount drives, and so run as root only.
# room_saved: the room (the record, the copy, a journal) and the menu entries copied aside;
# room_as_it_was WHAT: they are byte for byte as saved, else the check ends naming WHAT.
room_saved() { cp -a "$CONFIG" "$SETUP_HOME/config.before" && cp -a "$APPLICATIONS" "$SETUP_HOME/entries.before"; }
room_as_it_was() {
    diff -r "$SETUP_HOME/config.before" "$CONFIG" && diff -r "$SETUP_HOME/entries.before" "$APPLICATIONS" ||
        { echo "$1 changed the record, the room or the menu entries"; exit 1; }
}
# uninstalled_from_ext4: the menu's uninstall (menu_uninstall, of (18)) leaves the ext4 drive DRIVE
# as mkfs made it, and nothing of the install in the home.
uninstalled_from_ext4() {
    menu_uninstall
    expect_left "$DRIVE" "./lost+found "
    expect_left "$APPLICATIONS" ""
    expect_gone "$CONFIG/Dorn"
}
# on_drive KIND: a fresh home and the game installed on a drive of KIND (mount_drive's), the room saved.
on_drive() {
    fresh_home
    mount_drive "$1"
    install_game --dir "$DRIVE/Vondrel"
    room_saved
}
# (29) exFAT: installed with the player's files, a reinstall killed at half its renames, the drive
# unmounted and its mount point removed (as desktops do). "setup --yes" ends non-zero saying that
# the killed setup waits for its drive (never that anything was undone), with the record, the room
# and the menu entries byte for byte and no second copy. The drive back at its mount point,
# "setup --yes --dir" there settles the killed run and installs: the game byte for byte as setup
# installs it, no ".setup-" name left, the player's files kept; the menu's uninstall then leaves the
# player's files and Language.LCFG.
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    fresh_home
    installed_game
    mount_drive exfat
    GAME_DIR="$DRIVE/Vondrel" WHAT="a reinstall on exfat killed, the drive away"
    setup_into 0
    players_files "$GAME_DIR"
    noting_renames reinstall
    setup_into 137 LD_PRELOAD="$SHIM" VONDREL_KILL_AT_RENAME=$((${#RENAMES_reinstall[@]} / 2))
    room_saved
    detach_drive && rmdir "$DRIVE"
    status=0
    (cd "$RELEASE" && in_setup_home ./setup --yes --lang 1) >"$SETUP_HOME/setup.out" 2>&1 || status=$?
    [ "$status" != 0 ] && grep -qF "a setup that did not finish in $GAME_DIR/ waits for that drive" "$SETUP_HOME/setup.out" &&
        ! grep -q "undone" "$SETUP_HOME/setup.out" ||
        { cat "$SETUP_HOME/setup.out"; echo "$WHAT: setup --yes ended with $status, or said what is not so"; exit 1; }
    room_as_it_was "$WHAT: setup --yes"
    expect_gone "$SETUP_HOME/home/.local/share/Vondrel"
    mkdir "$DRIVE" && attach_drive
    setup_into 0
    expect_game played
    [ -z "$(find "$GAME_DIR" -name '*.setup-*')" ] || { echo "$WHAT: left $(find "$GAME_DIR" -name '*.setup-*')"; exit 1; }
    uninstalled
    unmount_drive
    rm -rf "$SETUP_HOME"
    echo "== on an exfat drive a reinstall killed at half its renames waited for its drive while it was away, with record and entries as they were, and was settled once it was back ($((SECONDS - START)) s)"
fi
# (30) ext4: a first install killed at half its renames and the drive unmounted, its mount point left
# empty (as fstab leaves it): "setup --yes" ends non-zero and installs no second copy, in the default
# folder or on the drive's empty mount point. The drive back, the next setup leaves the game whole.
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    fresh_home
    installed_game
    mount_drive ext4
    GAME_DIR="$DRIVE/Vondrel" WHAT="a first install on ext4 killed, the drive away"
    noting_renames first
    (cd "$SETUP_HOME" && expect_status 0 in_setup_home "$GAME_DIR/uninstall" --yes) >/dev/null
    setup_into 137 LD_PRELOAD="$SHIM" VONDREL_KILL_AT_RENAME=$((${#RENAMES_first[@]} / 2))
    detach_drive
    status=0
    (cd "$RELEASE" && in_setup_home ./setup --yes --lang 1) >"$SETUP_HOME/setup.out" 2>&1 || status=$?
    [ "$status" != 0 ] && ! grep -q "undone" "$SETUP_HOME/setup.out" ||
        { cat "$SETUP_HOME/setup.out"; echo "$WHAT: setup --yes ended with $status, or said what is not so"; exit 1; }
    expect_gone "$SETUP_HOME/home/.local/share/Vondrel"
    expect_left "$DRIVE" ""
    attach_drive
    setup_into 0
    expect_game whole
    (cd "$SETUP_HOME" && expect_status 0 in_setup_home "$GAME_DIR/uninstall" --yes) >/dev/null
    unmount_drive
    rm -rf "$SETUP_HOME"
    echo "== on an ext4 drive a first install killed at half its renames installed no second copy while its drive was away, and was settled once it was back ($((SECONDS - START)) s)"
fi
# (31) exFAT: the stick mounted back at another mount point (".../STICK1", as desktops mount a second
# stick of one label): its own uninstall, run there, removes the game, the record and the menu
# entries; "setup --yes" then installs.
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    on_drive exfat
    detach_drive
    DRIVE="$SETUP_HOME/STICK1"
    mkdir "$DRIVE" && attach_drive
    (cd "$SETUP_HOME" && expect_status 0 in_setup_home "$DRIVE/Vondrel/uninstall" --yes) >"$SETUP_HOME/uninstall.out" 2>&1 ||
        { cat "$SETUP_HOME/uninstall.out"; exit 1; }
    [ -z "$(find "$DRIVE" -type f ! -name '.fuse_hidden*')" ] && expect_left "$APPLICATIONS" "" && expect_gone "$CONFIG/Dorn" ||
        { echo "the stick's own uninstall at another mount point left: $(left_in "$DRIVE") $(left_in "$SETUP_HOME/home")"; exit 1; }
    install_game
    unmount_drive
    rm -rf "$SETUP_HOME"
    echo "== an exfat stick mounted back at another mount point: its own uninstall removed the game, the record and the entries, and setup then installed ($((SECONDS - START)) s)"
fi
# (32) ext4: another drive (a new image, with a UUID of its own) mounted where the install's drive was:
# "setup --yes" ends non-zero with the record and the menu entries byte for byte, and writes nothing,
# on that drive or in the default folder. The first drive back, the menu's uninstall removes the game.
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    on_drive ext4
    detach_drive
    truncate -s 64M "$SETUP_HOME/other.img"
    mkfs.ext4 -q "$SETUP_HOME/other.img"
    OTHER_LOOP=$(losetup -f --show "$SETUP_HOME/other.img")
    trap 'umount "$DRIVE" 2>/dev/null; losetup -d "$OTHER_LOOP" "$LOOP" 2>/dev/null || true' EXIT
    mount "$OTHER_LOOP" "$DRIVE"
    status=0
    (cd "$RELEASE" && in_setup_home ./setup --yes --lang 1) >"$SETUP_HOME/setup.out" 2>&1 || status=$?
    [ "$status" != 0 ] && grep -qF "Vondrel is installed in $DRIVE/Vondrel/, which cannot be reached now" "$SETUP_HOME/setup.out" ||
        { cat "$SETUP_HOME/setup.out"; echo "setup --yes with another drive in the place of the install's ended with $status"; exit 1; }
    room_as_it_was "setup --yes with another drive in the place of the install's"
    expect_left "$DRIVE" "./lost+found "
    expect_gone "$SETUP_HOME/home/.local/share/Vondrel"
    umount "$DRIVE" && losetup -d "$OTHER_LOOP"
    trap unmount_drive EXIT
    attach_drive
    uninstalled_from_ext4
    unmount_drive
    rm -rf "$SETUP_HOME"
    echo "== another ext4 drive where the install's was: setup kept the record and entries and wrote nothing; the install's drive back, the menu's uninstall removed it ($((SECONDS - START)) s)"
fi
# (33) On the terminal (--text, the answers on standard input), the install's drive away: yes to
# forget it, then no to the licence. Setup ends with 1, and the record, the room and the menu
# entries are byte for byte as they were.
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    on_drive ext4
    detach_drive && rmdir "$DRIVE"
    status=0
    (cd "$RELEASE" && printf 'y\nn\n' | env "${SETUP_ENV[@]}" ./setup --text --lang 1) >"$SETUP_HOME/setup.out" 2>&1 || status=$?
    [ "$status" = 1 ] && grep -q "Forget that install?" "$SETUP_HOME/setup.out" ||
        { cat "$SETUP_HOME/setup.out"; echo "setup --text, yes to forget and no to the licence, ended with $status"; exit 1; }
    room_as_it_was "yes to forget, then no to the licence,"
    mkdir "$DRIVE" && attach_drive
    menu_uninstall
    unmount_drive
    rm -rf "$SETUP_HOME"
    echo "== on the terminal, yes to forget an install whose drive was away and then no to the licence left its record and entries as they were ($((SECONDS - START)) s)"
fi
# (34) "~/Games" made before setup, the game installed in it, and "~/Games" deleted by hand: the drive
# is there, so the install was deleted, and "setup --yes" forgets it and installs anew.
START=$SECONDS
fresh_home
mkdir -p "$SETUP_HOME/home/Games"
install_game --dir "$SETUP_HOME/home/Games/Vondrel"
rm -rf "$SETUP_HOME/home/Games"
(cd "$RELEASE" && expect_status 0 in_setup_home ./setup --yes --lang 1) >"$SETUP_HOME/setup.out" 2>&1 ||
    { cat "$SETUP_HOME/setup.out"; exit 1; }
grep -qF "$SETUP_HOME/home/Games/Vondrel/ no longer holds an install of Vondrel" "$SETUP_HOME/setup.out" &&
    [ -e "$GAME_DIR/uninst.lst" ] && grep -qx "Path=$GAME_DIR" "$APPLICATIONS/vondrel.desktop" ||
    { cat "$SETUP_HOME/setup.out"; echo "setup --yes after ~/Games was deleted did not install anew"; exit 1; }
(cd "$SETUP_HOME" && expect_status 0 in_setup_home "$GAME_DIR/uninstall" --yes) >/dev/null
rm -rf "$SETUP_HOME"
echo "== the game installed in a ~/Games made before setup and ~/Games deleted: setup --yes forgot it and installed anew ($((SECONDS - START)) s)"

# Uninstallers left alone, and drives gone read-only.
# uninstaller_left_alone: a fresh home (fresh_home's) with an exFAT drive (mount_drive's) and the game
# installed into STICK on it; its menu's uninstall (its Exec line in its Path folder, --yes) killed
# (SIGKILL, by the library preloaded) as it begins to remove its own program, and the drive mounted
# again. STICK must hold the uninstaller alone, with no menu entry left.
uninstaller_left_alone() {
    local entry
    fresh_home
    mount_drive exfat
    STICK="$DRIVE/Vondrel" entry="$APPLICATIONS/vondrel-uninstall.desktop"
    install_game --dir "$STICK"
    eval "ENTRY_COMMAND=($(sed -n 's/^Exec=//p' "$entry"))"
    expect_status 137 env -C "$(sed -n 's/^Path=//p' "$entry")" "${SETUP_ENV[@]}" LD_PRELOAD="$SHIM" \
        VONDREL_KILL_AT_REMOVAL_OF=uninstall "${ENTRY_COMMAND[@]}" --yes </dev/null >/dev/null 2>&1
    remount_drive
    expect_left "$STICK" "./uninstall "
    expect_left "$APPLICATIONS" ""
}

# (35) exFAT: an uninstall killed as it removed its own program leaves the uninstaller alone on the
# drive; "setup --yes" then installs into the default folder. Run by hand, that leftover removes
# itself and ends with 0, saying so: the default install, its record and its menu entries stay byte
# for byte.
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    uninstaller_left_alone
    install_game
    cp -a "$SETUP_HOME/home" "$SETUP_HOME/home.before"
    (cd "$SETUP_HOME" && expect_status 0 in_setup_home "$STICK/uninstall" --yes) >"$SETUP_HOME/leftover.out"
    grep -qF "This uninstaller was all that was left in $STICK/ of an install of Vondrel" "$SETUP_HOME/leftover.out" &&
        grep -qF "The install of Vondrel in $GAME_DIR/ stays as it is" "$SETUP_HOME/leftover.out" ||
        { cat "$SETUP_HOME/leftover.out"; echo "the uninstaller left alone did not say what it is"; exit 1; }
    diff -r "$SETUP_HOME/home.before" "$SETUP_HOME/home" ||
        { cat "$SETUP_HOME/leftover.out"; echo "the uninstaller left alone changed the default install"; exit 1; }
    for _ in $(seq 50); do [ -z "$(ls -A "$STICK")" ] && break; sleep 0.1; done
    expect_left "$STICK" ""
    unmount_drive
    rm -rf "$SETUP_HOME"
    echo "== on an exfat drive the uninstaller an uninstall killed at its own removal left alone removed itself, and the default install stayed byte for byte with its record and entries ($((SECONDS - START)) s)"
fi

# (36) exFAT: that uninstaller left alone, with the record of its folder: "setup --yes --dir" there
# takes it as the game's own (it holds the archive's uninstaller) and installs; the menu's uninstall
# (menu_uninstall, of (18)) then removes the game with the folder setup made.
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    uninstaller_left_alone
    status=0
    (cd "$RELEASE" && in_setup_home ./setup --yes --lang 1 --dir "$STICK") >"$SETUP_HOME/setup.out" 2>&1 || status=$?
    [ "$status" = 0 ] && [ -e "$STICK/main.fd" ] && ! grep -q "that no install of Vondrel made" "$SETUP_HOME/setup.out" ||
        { cat "$SETUP_HOME/setup.out"; echo "setup over the uninstaller left alone ended with $status"; exit 1; }
    menu_uninstall
    for _ in $(seq 50); do [ ! -e "$STICK" ] && break; [ -z "$(ls -A "$STICK")" ] && rmdir "$STICK" && break; sleep 0.1; done
    expect_left "$DRIVE" ""
    expect_left "$APPLICATIONS" ""
    expect_gone "$CONFIG/Dorn"
    unmount_drive
    rm -rf "$SETUP_HOME"
    echo "== on an exfat drive setup installed over the uninstaller an uninstall left alone, taking it as its own, and the menu's uninstall removed the game ($((SECONDS - START)) s)"
fi

# (37) ext4 remounted read-only: the menu's uninstall ends non-zero, naming why, and the game, its
# record and its menu entries stay byte for byte; read-write again, the menu's uninstall removes
# everything, the folder setup made with it.
if [ "$(id -u)" = 0 ]; then
    START=$SECONDS
    fresh_home
    mount_drive ext4
    GAME_DIR="$DRIVE/Vondrel"
    install_game --dir "$GAME_DIR"
    cp -a "$SETUP_HOME/home" "$SETUP_HOME/home.before"
    cp -a "$GAME_DIR" "$SETUP_HOME/game.before"
    mount -o remount,ro "$DRIVE"
    entry="$APPLICATIONS/vondrel-uninstall.desktop"
    eval "ENTRY_COMMAND=($(sed -n 's/^Exec=//p' "$entry"))"
    status=0
    env -C "$(sed -n 's/^Path=//p' "$entry")" "${SETUP_ENV[@]}" "${ENTRY_COMMAND[@]}" --yes </dev/null \
        >"$SETUP_HOME/uninstall.out" 2>&1 || status=$?
    [ "$status" != 0 ] && grep -q "Read-only file system" "$SETUP_HOME/uninstall.out" ||
        { cat "$SETUP_HOME/uninstall.out"; echo "the menu's uninstall on a read-only drive ended with $status"; exit 1; }
    diff -r "$SETUP_HOME/home.before" "$SETUP_HOME/home" && diff -r "$SETUP_HOME/game.before" "$GAME_DIR" ||
        { echo "the menu's uninstall on a read-only drive changed the record, the menu entries or the game"; exit 1; }
    mount -o remount,rw "$DRIVE"
    uninstalled_from_ext4
    unmount_drive
    rm -rf "$SETUP_HOME"
    echo "== on an ext4 drive remounted read-only the menu's uninstall failed leaving the game, its record and its entries byte for byte; read-write again it removed everything ($((SECONDS - START)) s)"
fi

# (38) The uninstall question names the folder it removes, as another install may stay: asked on the
# terminal (--text) and answered no, nothing is removed.
START=$SECONDS
fresh_home
install_game
cp -a "$SETUP_HOME/home" "$SETUP_HOME/home.before"
(cd "$SETUP_HOME" && echo n | expect_status 1 env "${SETUP_ENV[@]}" "$GAME_DIR/uninstall" --text) >"$SETUP_HOME/uninstall.out" 2>&1
grep -qF "Remove Vondrel from this computer?" "$SETUP_HOME/uninstall.out" &&
    grep -qF "This removes the install of Vondrel in $GAME_DIR/." "$SETUP_HOME/uninstall.out" ||
    { cat "$SETUP_HOME/uninstall.out"; echo "the uninstall question did not name the folder"; exit 1; }
diff -r "$SETUP_HOME/home.before" "$SETUP_HOME/home" || { echo "uninstall answered no changed the install"; exit 1; }
rm -rf "$SETUP_HOME"
echo "== the uninstall question on the terminal named the folder it removes, and answered no removed nothing ($((SECONDS - START)) s)"
