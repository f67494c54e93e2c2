# The global settings dialog from the Settings menu, its five pages in turn, closed with Cancel; then the help
# pages of the main window and of the dialog in a small web viewer. Pictures 50 to 57;
# 58 and 59 Comm Logging turned on and its menu.
# System Settings is the first item of the Settings menu, the menu right of Tools; when a password is set, the
# login comes first and takes the password the other pictures use.
xdotool windowfocus --sync "$main" key --delay 80 alt+t Right Return
for _ in $(seq 1 100); do
    if login="$(xdotool search --onlyvisible --name "^Password Protected$" 2>/dev/null | head -n 1)" &&
        [ -n "$login" ]; then
        xdotool windowfocus --sync "$login" type --delay 20 lumvo
        xdotool windowfocus --sync "$login" key Return
        break
    fi
    if xdotool search --onlyvisible --name "^Global Program Settings$" >/dev/null 2>&1; then break; fi
    sleep 0.1
done
sys="$(window "^Global Program Settings$")"
shot 50-settings-preferences
# Each tab clicked by its caption.
for page in "51-settings-colours:Color Scheme" "52-settings-blocks:Colorized Blocks" "53-settings-backup:Backup" \
    "54-settings-more:More"; do
    control "$lumvo" "^Global Program Settings$" "page tab" "${page#*:}"
    shot "${page%%:*}"
done
xdotool windowfocus --sync "$sys" key Escape

for page in frmTerminal frmSystem; do
    dillo "build/bin/data/help/$page.htm" >/dev/null 2>&1 &
    viewer=$!
    window "^Dillo" >/dev/null
    if [ "$page" = frmTerminal ]; then shot 56-help-main-window; else shot 57-help-settings; fi
    kill "$viewer"
    wait "$viewer" 2>/dev/null || true
done

# Comm Logging in the Settings menu, clicked by its caption, turned on: the status line names the file, longer
# than the line is wide; the menu then shows the item ticked; clicked again, off.
xdotool windowfocus --sync "$main" key --delay 80 alt+t Right
control "$lumvo" "" "menu item" "Comm Logging"
sleep 0.5
shot 58-comm-logging-on
xdotool windowfocus --sync "$main" key --delay 80 alt+t Right
sleep 0.3
shot 59-comm-logging-menu
control "$lumvo" "" "menu item" "Comm Logging"
sleep 0.3
