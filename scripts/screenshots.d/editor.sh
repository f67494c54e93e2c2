# The editor windows: several tabs, the question asked before closing a changed window, and the question about
# a file that holds NUL characters. Every window opened here is closed again without saving.

# Two new windows beside the first, the last one with a few blocks typed in.
xdotool windowfocus --sync "$main" key ctrl+n ctrl+n
xdotool type --delay 5 "N10 G01 X1. Y2. F100"
xdotool key Return
xdotool type --delay 5 "N20 M30"
shot 40-editor-several-tabs

# File > Close File on the changed window: the save question; Cancel keeps the window.
xdotool windowfocus --sync "$main" key alt+f Down Down Down Down Return
shot 41-editor-close-prompt
xdotool key Escape
sleep 0.3

# The changed window is closed without saving (No), then the other new window, which asks nothing.
xdotool windowfocus --sync "$main" key alt+f Down Down Down Down Return
sleep 0.5
xdotool key alt+n
sleep 0.3
xdotool windowfocus --sync "$main" key alt+f Down Down Down Down Return
sleep 0.3

# A program with NUL characters, opened with F9 while the check is switched on.
printf 'O1000\0\0\nN10 G01 X1.\n' >"$LUMVO_HOME/nuls.nc"
sed -i '0,/^\[Settings\]/s//[Settings]\nWarnNulls=1/' "$LUMVO_HOME/lumvo-settings.ini"
xdotool windowfocus --sync "$main" key F9
dialog="$(window "Open CNC File")"
sleep 0.5
xdotool type --delay 5 "$LUMVO_HOME/nuls.nc"
xdotool key Return
nuls="$(window "File Contains Nulls")"
shot 42-editor-nul-question
xdotool windowfocus --sync "$nuls" key Escape
sleep 0.3
