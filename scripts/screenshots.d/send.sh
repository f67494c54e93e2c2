# The send status window in its layouts: a send from disk to the simulated machine on COM1 (the runner's),
# held at ">> Get CNC Ready Then Click" (the machine must be made ready), then cancelled with Esc.
send_ini="$LUMVO_HOME/lumvo-settings.ini"
send_set() { ini_set "$send_ini" "$@"; } # section key value
send_machine="$(mktemp -d)"
printf '%%\nO1000 (SAMPLE)\nN10 G21 G90\nN20 M30\n%%\n' >"$send_machine/O1000.nc"
for section in Machine1 Machine2; do
    send_set "$section" CommPort 0
    send_set "$section" RemoteDeviceOnline 1
done
for layout in 0 1 2; do
    send_set Settings DNCStatus "$layout"
    id="$(keys "$main" F2 "^Send CNC File To")"
    xdotool windowfocus --sync "$id" type --delay 5 "$send_machine/O1000.nc"
    xdotool windowfocus --sync "$id" key Return
    id="$(window "^Sending File To")"
    shot "30-send-status-layout-$layout"
    dismiss "$id" "^Sending File To"
done
send_set Settings DNCStatus 2
for section in Machine1 Machine2; do send_set "$section" RemoteDeviceOnline 0; done

# A send in progress and the main window after it was stopped, to the same simulated machine (the port stays open
# between sends): a program of a few hundred blocks, which the line rate of the machine's profile spreads over
# some seconds.
{
    printf '%%\nO2000 (LONG PROGRAM)\n'
    for n in $(seq 10 10 2500); do printf 'N%d G01 X%d.5 Y-%d.25 F1200\n' "$n" $((n % 400)) $((n % 300)); done
    printf 'M30\n%%\n'
} >"$send_machine/O2000.nc"
# The send status window's title follows its state: the mode, the percentage, then the countdown before the port
# closes.
send_status='^(Sending File|Closing Com Port)'
send_gone() { gone "$send_status" || true; }
id="$(keys "$main" F2 "^Send CNC File To")"
xdotool windowfocus --sync "$id" type --delay 5 "$send_machine/O2000.nc"
xdotool windowfocus --sync "$id" key Return
id="$(window "$send_status")"
sleep 1
shot 31-send-in-progress
# Stopped with Esc in the send status window: the status line says how far it came.
xdotool windowfocus --sync "$id" key Escape || true
send_gone
shot 32-send-stopped
# A send that ran to its end: the status line says so after the send status window closed.
id="$(keys "$main" F2 "^Send CNC File To")"
xdotool windowfocus --sync "$id" type --delay 5 "$send_machine/O1000.nc"
xdotool windowfocus --sync "$id" key Return
window "$send_status" >/dev/null
send_gone
shot 33-send-finished
# A send that is still shown has not ended by itself: it is named, what the program's threads were doing is kept
# beside the pictures (where gdb is installed), and it is stopped so the pictures after it are taken.
if id="$(xdotool search --onlyvisible --name "$send_status" 2>/dev/null | head -n 1)" && [ -n "$id" ]; then
    echo "screenshots: the finished send was still shown after 30 s: $(xdotool getwindowname "$id")" |
        tee -a "$out/failed.txt" >&2
    if command -v gdb >/dev/null; then
        gdb -p "$lumvo" -batch -ex "thread apply all bt" >"$out/send-still-shown-threads.txt" 2>&1 || true
    fi
    xdotool windowfocus --sync "$id" key Escape || true
    send_gone
fi
# What the simulated machine got says where the sends went.
if ! grep -q "O1000" "$machine_received" 2>/dev/null; then
    echo "screenshots: the simulated machine received no program: the sends went to another port" |
        tee -a "$out/failed.txt" >&2
fi
rm -rf "$send_machine"
