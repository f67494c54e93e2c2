# Port detection and the USB adapter notice: pictures 95 and 96.
# The detection window lists the ports of the runner's three simulated machines, on COM1, COM2 and COM4 (every
# other number points where no device is); the machine settings dialog's Detect button, beside the port list,
# opens it.
# The notice comes when the settings dialog is left with OK on a port that hangs on a USB bus. There is none
# here, so a second program, on a copy of this one's folders, runs in a mount namespace of its own where a
# small sysfs tree stands in for /sys and a simulated machine's pseudo-terminal appears as ttyUSB0. Without
# mount namespaces (not root, no unshare) that picture is left out.
ud_dir="$(mktemp -d)"
build/bin/lumvo-simulated-machine "$ud_dir/ttyusb" "$ud_dir/received-usb" >/dev/null &
ud_pids=($!)
for _ in $(seq 100); do [ -e "$ud_dir/ttyusb" ] && break; sleep 0.05; done

# A menu an earlier picture left open would take the keys meant for the main window: Esc closes it (and only
# it: on the main window itself Esc would ask a send to stop).
for ud_stray in $(xdotool search --all --onlyvisible --pid "$lumvo" 2>/dev/null); do
    if [ "$ud_stray" != "$main" ]; then
        echo "screenshots: a window was left open before the port pictures; Esc closes it" >&2
        xdotool key Escape
        sleep 0.3
        break
    fi
done

# From the name box: two Tabs to the tab bar, then the port list and the Detect button.
xdotool windowfocus --sync "$main" key F6
ud_props="$(window "^CommPort Properties$")"
xdotool windowfocus --sync "$ud_props" key --delay 80 Tab Tab Tab Tab space
ud_win="$(window "^All Detected Serial Ports$")"
shot 95-port-detection
xdotool windowfocus --sync "$ud_win" key Escape
sleep 0.3
xdotool windowfocus --sync "$ud_props" key Escape

ud_usb() {
    local home="$ud_dir/usb/home" system="$ud_dir/usb/system" sys="$ud_dir/usb/sys" node="$ud_dir/usb/ttyUSB0"
    local bus="devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0"
    mkdir -p "$ud_dir/usb" "$sys/$bus/ttyUSB0" "$sys/class/tty/ttyUSB0"
    ln -s "../../../$bus" "$sys/class/tty/ttyUSB0/device"
    touch "$node"
    cp -r "$LUMVO_HOME" "$home"
    cp -r "$LUMVO_SYSTEM_DIR" "$system"
    # The copied port map, COM1 on the adapter, before this program starts.
    ini_set "$home/lumvo-settings.ini" Ports COM1 "$node"
    ini_set "$home/lumvo-settings.ini" Settings XModemWarn 1
    for section in Machine1 Machine2; do ini_set "$home/lumvo-settings.ini" "$section" CommPort 0; done
    # shellcheck disable=SC2016 # the inner shell expands its own arguments
    LUMVO_HOME="$home" LUMVO_SYSTEM_DIR="$system" XDG_DATA_HOME="$ud_dir/usb/xdg" unshare -m sh -c \
        'mount --bind "$1" /sys && mount --bind "$2" "$3" && exec build/bin/lumvo' \
        sh "$sys" "$(readlink "$ud_dir/ttyusb")" "$node" &
    local usb=$! usb_main="" w id=""
    for _ in $(seq 1 300); do
        usb_main="$(xdotool search --all --onlyvisible --pid "$usb" --name "^Lumvo$" 2>/dev/null | head -n 1)" || true
        [ -n "$usb_main" ] && break
        sleep 0.1
    done
    if [ -n "$usb_main" ]; then
        xdotool windowfocus --sync "$usb_main" key F6
        w="$(window "^CommPort Properties$")"
        xdotool windowfocus --sync "$w" key Return
        for _ in $(seq 1 300); do
            for id in $(xdotool search --all --onlyvisible --pid "$usb" --name "^Lumvo$" 2>/dev/null); do
                [ "$id" != "$usb_main" ] && break 2
            done
            id=""
            sleep 0.1
        done
        if [ -n "$id" ]; then
            shot 96-usb-notice
            xdotool windowfocus --sync "$id" key Return
        else
            echo "screenshots: no USB notice appeared" >&2
        fi
    else
        echo "screenshots: the program in the mount namespace did not come up: no USB notice" >&2
    fi
    kill -TERM "$usb" 2>/dev/null || true
    wait "$usb" 2>/dev/null || true
}
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
    ud_usb
else
    echo "screenshots: no mount namespace here: the USB notice is left out" >&2
fi

kill "${ud_pids[@]}" 2>/dev/null || true
wait "${ud_pids[@]}" 2>/dev/null || true
rm -rf "$ud_dir"
