# The repeat count, the scanner, and the custom string with its pacing window on a simulated machine:
# pictures 75 to 79. COM1 is pointed at the simulated machine's pseudo-terminal for the run.

# Ctrl+R asks for the repeat count; Esc cancels before any file is chosen.
id="$(keys "$main" ctrl+r "^Enter Repeat Count$")"
shot 75-repeat-count
dismiss "$id" "^Enter Repeat Count$"

# Shift+F5 opens the scanner, which waits for a scan until Cancel.
id="$(keys "$main" shift+F5 "^Scanner$")"
shot 76-scanner
dismiss "$id" "^Scanner$"

rp_dir="$(mktemp -d)"
build/bin/lumvo-simulated-machine "$rp_dir/ttyCNC" "$rp_dir/received" &
rp_machine=$!
for _ in $(seq 1 50); do [ -e "$rp_dir/ttyCNC" ] && break; sleep 0.1; done
python3 - "$LUMVO_HOME/lumvo-settings.ini" "$rp_dir/ttyCNC" <<'PY'
import sys
path, device = sys.argv[1], sys.argv[2]
lines = open(path, encoding="utf-8").read().splitlines()
out, section, done = [], None, False
for line in lines:
    stripped = line.strip()
    if stripped.startswith("["):
        if section == "ports" and not done:
            out.append("COM1=" + device)
            done = True
        section = stripped[1:-1].lower()
    elif section == "ports" and stripped.lower().startswith("com1="):
        line, done = "COM1=" + device, True
    out.append(line)
if not done:
    if section != "ports":
        out.append("[Ports]")
    out.append("COM1=" + device)
open(path, "w", encoding="utf-8").write("\n".join(out) + "\n")
PY

# The port the program kept open since its start does not follow the port map: choosing the other machine opens
# COM1 anew, on the simulated machine (as in send.sh), so nothing goes to the computer's own serial port.
for section in Machine1 Machine2; do ini_set "$LUMVO_HOME/lumvo-settings.ini" "$section" CommPort 0; done
id="$(keys "$main" F5 "^Select CNC Machine")"
xdotool windowfocus --sync "$id" key Down Return
gone "^Select CNC Machine" 5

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
id="$(keys "$main" F5 "^Select CNC Machine")"
xdotool windowfocus --sync "$id" key Up Return
gone "^Select CNC Machine" 5
kill -TERM "$rp_machine" 2>/dev/null || true
wait "$rp_machine" 2>/dev/null || true
rm -rf "$rp_dir"
