# The machine dialogs, the password windows and the caption editors, each opened the way an operator opens it
# from the main window: pictures 20 to 39.

# Keys to a window once it has the focus.
keys() {
    local id="$1"
    shift
    xdotool windowfocus --sync "$id" key --delay 80 "$@"
}

# Text typed into the focused box of a window.
typed() {
    xdotool windowfocus --sync "$1" type --delay 40 "$2"
}

# Opens the settings dialog of a main window with F6, presses the keys that reach one of its buttons, pictures
# the window that button opens and closes both with Esc.
from_settings() {
    local owner="$1" name="$2" title="$3" settings picked
    shift 3
    keys "$owner" F6
    settings="$(window "^CommPort Properties$")"
    keys "$settings" "$@"
    picked="$(window "$title")"
    shot "$name"
    keys "$picked" Escape
    keys "$settings" Escape
}

# The name box has the focus when the dialog opens: one Tab reaches Examples, two the tab bar.
from_settings "$main" 20-example-settings "^Example CNC Settings$" Tab space
# The Send page has a tab bar of its own before its first box and the button beside it.
from_settings "$main" 21-alt-chars "^ASCII Character Equivalents$" Tab Tab Right Tab Tab Tab space
# The Folders page: the Send row's box, Folders and Extensions; then the Receive row's three buttons.
from_settings "$main" 22-extensions "File Extensions$" Tab Tab Right Right Right Tab Tab Tab space
from_settings "$main" 23-temp-location "^Temporary File Location$" \
    Tab Tab Right Right Right Tab Tab Tab Tab Tab Tab Tab space

# The machine items of the Receiving menu, by their letters: three items start with C, the copy comes third.
keys "$main" alt+r c c c Return
id="$(window "^Copy And Paste DNC Settings$")"
shot 24-copy-settings
keys "$id" Escape
keys "$main" alt+r h
id="$(window "^Hide or Select Your CNC")"
shot 25-visible-machines
keys "$id" Escape

# A second program on a copy of this one's folders with translation switched on: the caption editors and the
# password windows belong to it, and this program's folders stay as they were.
lang="$(mktemp -d)"
cp -r "$LUMVO_HOME" "$lang/home"
cp -r "$LUMVO_SYSTEM_DIR" "$lang/system"
sed -i 's/^\[Settings\]\r\?$/&\nUseLanguageSupport=1/' "$lang/home/lumvo-settings.ini"
LUMVO_HOME="$lang/home" LUMVO_SYSTEM_DIR="$lang/system" XDG_DATA_HOME="$lang/xdg" build/bin/lumvo &
second=$!
second_main=""
for _ in $(seq 1 300); do
    second_main="$(xdotool search --all --onlyvisible --pid "$second" --name "^Lumvo$" 2>/dev/null | head -n 1)" || true
    [ -n "$second_main" ] && break
    sleep 0.1
done

# A message box of the second program: its title is the program's, as the main window's is.
second_box() {
    local w
    for _ in $(seq 1 300); do
        for w in $(xdotool search --all --onlyvisible --pid "$second" --name "^Lumvo$" 2>/dev/null); do
            [ "$w" != "$second_main" ] && echo "$w" && return 0
        done
        sleep 0.1
    done
    echo "screenshots: no message box of the second program appeared" >&2
    return 1
}

# The password window that a gated command opens, answered.
log_in() {
    local id
    id="$(window "^Password Protected$")"
    typed "$id" lumvo
    keys "$id" Return
}

# The Settings menu is reached from Tools (its letter S is also the Sending menu's). Change Password is its
# last item; a password set there makes the gated commands ask for it.
keys "$second_main" alt+t Right Up Return
id="$(window "^Change Password$")"
keys "$id" Tab
typed "$id" lumvo
keys "$id" Tab
typed "$id" lumvo
shot 26-change-password
keys "$id" Return
second_box >/dev/null
shot 27-password-changed
keys "$(second_box)" Return

# Language Setup, the Settings menu's second item, asks for the password, then shows the button captions.
keys "$second_main" alt+t Right Down Return
id="$(window "^Password Protected$")"
typed "$id" lumvo
shot 28-login
keys "$id" Return
id="$(window "^Setup Button Text$")"
shot 29-button-setup
keys "$id" Escape

# The settings dialog's caption editor for the whole window (the green square at its bottom left), then the
# one for a single caption (a double click on the "CNC Name" frame). The editor closes with its Cancel only.
keys "$second_main" F6
log_in
settings="$(window "^CommPort Properties$")"
control "$second" "^CommPort Properties$" "push button" "Edit the captions of this window"
log_in
id="$(window "^Enter Your Caption$")"
shot 30-caption-editor-window
keys "$id" Tab Tab space
control "$second" "^CommPort Properties$" "panel" "CNC Name" 2 title
log_in
id="$(window "^Enter Your Caption$")"
shot 31-caption-editor-one
keys "$id" Tab Tab space
keys "$settings" Escape

kill -TERM "$second"
wait "$second" || true
rm -rf "$lang"
