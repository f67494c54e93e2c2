# The send queue window of the first machine with four programs, and the same window in the middle of a drag
# of the first entry down to the third, the landing marker at the left of the list.
queue_ini="$LUMVO_HOME/lumvo-settings.ini"
queue_set() { ini_set "$queue_ini" "$@"; } # section key value
queue_dir="$(mktemp -d)"
queue_n=0
for name in O1000 O2000 O3000 O4000; do
    queue_n=$((queue_n + 1))
    printf '%%\n%s\nM30\n%%\n' "$name" >"$queue_dir/$name.nc"
    for section in Machine1 Machine2; do
        queue_set "$section" "Queue$queue_n" "$queue_dir/$name.nc"
        queue_set "$section" "Qty$queue_n" "$queue_n"
    done
done
for section in Machine1 Machine2; do queue_set "$section" QueueRepeat 2; done

xdotool windowfocus --sync "$main" key ctrl+q
id="$(window "^DNC File Queue")"
shot 40-queue-window

# Rows and header grow with the font: estimated from the point size of this run.
eval "$(xdotool getwindowgeometry --shell "$id")"
queue_header=$(($1 * 18 / 9))
queue_row=$(($1 * 14 / 9))
queue_x=$((X + 120))
xdotool mousemove --sync "$queue_x" $((Y + queue_header + queue_row / 2))
xdotool mousedown 1
for step in $(seq 1 12); do
    xdotool mousemove --sync "$queue_x" $((Y + queue_header + queue_row / 2 + step * queue_row * 3 / 12))
    sleep 0.05
done
shot 41-queue-drag-marker
xdotool mouseup 1
sleep 0.3
xdotool windowfocus --sync "$id" key Escape
sleep 0.3
rm -rf "$queue_dir"
