# The axis transformation window from the Tools menu on each of its three tabs, closed again with Esc.
# Pictures 90 to 92. It works on the editor's text, so a new editor window gets a few blocks first; that window is
# closed again without saving, and the main window stays as it was.
ax_keys() {
    local id="$1"
    shift
    xdotool windowfocus --sync "$id" key --delay 80 "$@"
}

ax_keys "$main" ctrl+n
xdotool type --delay 5 "N10 G01 X12.5 Y-3. F300"
xdotool key Return
xdotool type --delay 5 "N20 S1200 M03"
ax_keys "$main" alt+t a
ax_win="$(window "^Axis Code Transformation$")"
shot 90-axis-feeds
control "$lumvo" "^Axis Code Transformation$" "page tab" "Speeds"
shot 91-axis-speeds
control "$lumvo" "^Axis Code Transformation$" "page tab" "All-Axes"
shot 92-axis-all-axes
ax_keys "$ax_win" Escape
# The new window is closed without saving (No).
sleep 0.3
ax_keys "$main" alt+f Down Down Down Down Return
sleep 0.5
xdotool key alt+n
sleep 0.3
