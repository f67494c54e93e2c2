# The debug terminal on the simulated machine of COM1 (the runner's), its on-the-fly line settings window and
# the loop-back test: pictures 60 to 69.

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

