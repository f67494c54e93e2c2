# The companion programs beside the main one: the wireless node monitor, with a machine that has a wireless
# node (an address that answers: this computer), and the installation diagnostic. Pictures 97 and 98; both
# are ended again and the settings file is put back as it was, also when a window never comes (this file
# runs in a subshell of its own, which stops at its first failure).
cp_ini="$LUMVO_HOME/lumvo-settings.ini"
cp_before="$(mktemp)"
cp "$cp_ini" "$cp_before"
cp_pid=""
cp_end() {
    if [ -n "$cp_pid" ]; then
        kill "$cp_pid" 2>/dev/null || true
        wait "$cp_pid" 2>/dev/null || true
        cp_pid=""
    fi
    if [ -n "$cp_before" ]; then
        cp "$cp_before" "$cp_ini"
        rm -f "$cp_before"
        cp_before=""
    fi
}
trap cp_end EXIT

ini_set "$cp_ini" Machine1 IP 127.0.0.1
build/bin/lumvo-nodewatch >/dev/null 2>&1 &
cp_pid=$!
window "^Lumvo : Ping Wireless$" >/dev/null
sleep 1
shot 97-node-monitor
cp_end

build/bin/lumvo-diagnose >/dev/null 2>&1 &
cp_pid=$!
window "^Installation Diagnosis Tool$" >/dev/null
sleep 1
shot 98-diagnostic
cp_end
