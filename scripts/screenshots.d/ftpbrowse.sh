# The FTP program (its own executable): the connect window while it waits for a server that does not answer,
# and the browse window against a local test server (pyftpdlib), uploading at first start and after a drag
# of its bar, then downloading with the machine pane filled. The main window stays as it was.
ftp_dir="$(mktemp -d)"
mkdir -p "$ftp_dir/server/PROGRAMS/FANUC" "$ftp_dir/server/PROGRAMS/HAAS" "$ftp_dir/send" "$ftp_dir/receive"
for n in 1000 1001 2040; do printf '%%\nO%s\nG0 X0 Y0\nM30\n%%\n' "$n" >"$ftp_dir/send/O$n.NC"; done
printf 'notes\n' >"$ftp_dir/send/NOTES.TXT"
for n in 3000 3001 3002 4711; do printf '%%\nO%s\nG1 X10 F200\nM30\n%%\n' "$n" >"$ftp_dir/server/PROGRAMS/O$n.NC"; done
head -c 25000 /dev/zero | tr '\0' 'X' >"$ftp_dir/server/PROGRAMS/BIG-PROGRAM.NC"

coproc ftp_server { exec /usr/bin/python3 tests/support/ftp_server.py "$ftp_dir/server" operator pw --passive 61200; }
read -r _ ftp_port <&"${ftp_server[0]}"

ftp_settings() { # server address
    cat >"$ftp_dir/lumvo-settings.ini" <<INI
[Machine1]
Alias=Mill-2
ftp=$1
port=$ftp_port
username=operator
password=pw
initialfolder=/PROGRAMS
SendDirectory=$ftp_dir/send
ReceiveDirectory=$ftp_dir/receive
ReceiveExtension1=NC
SendExtension1=NC
INI
}

# Clicks the FTP program's Quit button, found by its caption.
ftp_quit() {
    control "$ftp_pid" "$1" "push button" "Quit"
}

ftp_settings 127.0.0.1
build/bin/lumvo-ftp "?!?1?U?$ftp_dir/lumvo-settings.ini" &
ftp_pid=$!
id="$(window "^Lumvo FTP File Transfer System$")"
shot 30-ftp-browse-upload-first-start
# The bar stands in the middle of the window, below the tool bar: drag it 250 pixels to the left.
eval "$(xdotool getwindowgeometry --shell "$id")"
bar_x=$((4 + (WIDTH - 4) / 2 - 2))
xdotool mousemove --window "$id" "$bar_x" 300 mousedown 1 mousemove --window "$id" $((bar_x - 120)) 300 \
    mousemove --window "$id" $((bar_x - 250)) 300
sleep 0.3
shot 31-ftp-browse-upload-dragging
xdotool mouseup 1
shot 32-ftp-browse-upload-after-drag
ftp_quit "^Lumvo FTP File Transfer System$"
wait "$ftp_pid" || true

build/bin/lumvo-ftp "?!?1?D?$ftp_dir/lumvo-settings.ini" &
ftp_pid=$!
sleep 2 # the connect window, also titled "ftp", is gone once the browse window shows
id="$(window "^ftp$")"
shot 33-ftp-browse-download
ftp_quit "^ftp$"
wait "$ftp_pid" || true

# A server that takes the connection but never greets keeps the connect window up.
/usr/bin/python3 -c 'import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen()
print(s.getsockname()[1], flush=True)
c = s.accept()
time.sleep(60)' >"$ftp_dir/silent-port" &
silent_pid=$!
for _ in $(seq 1 50); do [ -s "$ftp_dir/silent-port" ] && break; sleep 0.1; done
ftp_port="$(cat "$ftp_dir/silent-port")"
ftp_settings 127.0.0.1
build/bin/lumvo-ftp "?!?1?U?$ftp_dir/lumvo-settings.ini" &
ftp_pid=$!
id="$(window "^ftp$")"
shot 34-ftp-connecting
kill "$ftp_pid" "$silent_pid"
wait "$ftp_pid" "$silent_pid" || true

exec {ftp_server[1]}>&-
wait "$ftp_server_PID" || true
rm -rf "$ftp_dir"
