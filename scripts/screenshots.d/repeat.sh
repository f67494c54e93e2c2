# The repeat count, the scanner, and the custom string with its pacing window on the simulated machine of COM1
# (the runner's): pictures 75 to 79.

# Ctrl+R asks for the repeat count; Esc cancels before any file is chosen.
id="$(keys "$main" ctrl+r "^Enter Repeat Count$")"
shot 75-repeat-count
dismiss "$id" "^Enter Repeat Count$"

# Shift+F5 opens the scanner, which waits for a scan until Cancel.
id="$(keys "$main" shift+F5 "^Scanner$")"
shot 76-scanner
dismiss "$id" "^Scanner$"

# F7 opens the terminal on the port; its pop-up menu (right button in the box) ends with Send Custom String.
xdotool windowfocus --sync "$main" key F7
sleep 1
eval "$(xdotool getwindowgeometry --shell "$main" | grep -E '^(WIDTH|HEIGHT)=')"
xdotool mousemove --window "$main" $((WIDTH / 2)) $((HEIGHT / 2)) click 3
sleep 0.5
xdotool key Up Return
id="$(window "^Send String$")"
xdotool windowfocus --sync "$id" type --delay 40 "72,105,13,10"
shot 77-send-custom-string

# Pace, three buttons on from the text box (Tab leaves the box): the pacing window asks for the first character.
xdotool windowfocus --sync "$id" key Tab Tab Tab Tab Tab Tab space
if pace="$(window "^Pace Data$")"; then
    shot 78-pace-data
    xdotool windowfocus --sync "$pace" key Return
    pace="$(window "^Pace Data$")"
    shot 79-pace-data-next
    dismiss "$pace" "^Pace Data$"
fi
dismiss "$id" "^Send String$"

xdotool windowfocus --sync "$main" key F7
sleep 1
