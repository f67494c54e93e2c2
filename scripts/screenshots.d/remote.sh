# The transfer log viewer from the Receiving menu, on a log of a few sends, receptions and FTP transfers:
# picture 75. The log is removed afterwards; the main window stays as it was.
log_file="$LUMVO_HOME/lumvo.log"
printf '%s\r\n' \
    "Simulated CNC - Send File To CNC - /home/operator/nc/O1000 BRACKET.NC - 2026-12-01 08:15:00" \
    "Simulated CNC - File Received From CNC - /home/operator/nc/received/O1001.NC - 2026-12-01 09:02:41" \
    "Haas VF 2 - FTP Upload to /programs/week 49 - /home/operator/nc/O2000.NC - 2026-12-02 10:00:00" \
    "Haas VF 2 - FTP Download from /programs - /home/operator/nc/O2001.NC - 2026-12-02 10:04:12" \
    "Lathe 3 - Send File To CNC - /home/operator/nc/lathe/O3000 SHAFT OP1.NC - 2026-12-03 13:45:07" \
    >"$log_file"
xdotool windowfocus --sync "$main" key --delay 80 alt+r Up Return
log_viewer="$(window "^Log File 5 Entries")"
shot 75-transfer-log
xdotool windowfocus --sync "$log_viewer" key Escape
rm -f "$log_file"
