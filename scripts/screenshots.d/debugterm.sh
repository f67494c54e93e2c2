# The debug terminal on a simulated machine, its on-the-fly line settings window and the loop-back test:
# pictures 60 to 69. COM1 is pointed at the simulated machine's pseudo-terminal for the run.

dt_dir="$(mktemp -d)"
build/bin/lumvo-simulated-machine "$dt_dir/ttyCNC" "$dt_dir/received" &
dt_machine=$!
for _ in $(seq 1 50); do [ -e "$dt_dir/ttyCNC" ] && break; sleep 0.1; done
python3 - "$LUMVO_HOME/lumvo-settings.ini" "$dt_dir/ttyCNC" <<'PY'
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

# F7 opens the terminal; what is typed goes to the machine and shows in the box.
xdotool windowfocus --sync "$main" key F7
sleep 1
for line in "%" "O1000" "G01 X1.5"; do
    xdotool windowfocus --sync "$main" type --delay 40 "$line"
    xdotool key Return
done
shot 60-debug-terminal

# FLY, the third flow button at the bottom right of the terminal.
id=""
if control "$lumvo" "^Lumvo" "push button" "FLY"; then
    id="$(window "Change Protocols On The Fly")" || id=""
fi
if [ -n "$id" ]; then
    shot 61-on-the-fly-settings
    xdotool windowfocus --sync "$id" key Escape
fi

# F7 closes the terminal; the loop-back test from the Debug Window menu.
xdotool windowfocus --sync "$main" key F7
sleep 1
xdotool windowfocus --sync "$main" key alt+d Down Return
id="$(window "^Loopback Test$")"
xdotool windowfocus --sync "$id" key space
shot 62-loop-back-test
xdotool windowfocus --sync "$id" key Escape

kill -TERM "$dt_machine" 2>/dev/null || true
wait "$dt_machine" 2>/dev/null || true
rm -rf "$dt_dir"
