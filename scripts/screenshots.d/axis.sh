# The axis transformation window from the Tools menu on each of its three tabs, closed again with Esc.
# Pictures 90 to 92. The main window stays as it was.
ax_keys() {
    local id="$1"
    shift
    xdotool windowfocus --sync "$id" key --delay 80 "$@"
}

ax_keys "$main" alt+t a
ax_win="$(window "^Axis Code Transformation$")"
shot 90-axis-feeds
# The tabs lie at the window's top left; these points fall on the second and third tab at either font size.
xdotool mousemove --window "$ax_win" 115 24 click 1
shot 91-axis-speeds
xdotool mousemove --window "$ax_win" 200 24 click 1
shot 92-axis-all-axes
ax_keys "$ax_win" Escape
