#!/usr/bin/env bash
# Proves the router rig with the stock UPnP and NAT-PMP clients.
#   router_rig_test.sh CASE      CASE: upnp | natpmp | reserved | no-router
# Each case builds its own rig (own TVL_RIG_ID, so cases may run side by side), checks it and
# tears it down again, checking that nothing is left. Exit 77: this machine cannot build the rig.
set -uo pipefail

case_name=${1:?usage: router_rig_test.sh upnp|natpmp|reserved|no-router}
# shellcheck source=rig_lib.sh
source "$(dirname "$0")/rig_lib.sh"

# A server in the lan that greets every connection; returns once it is listening.
serve_in_lan() {
    local port=$1 ready
    # exec, so that the pid bash records is the server's own and finish() can stop it.
    coproc LISTENER {
        exec ip netns exec "$LAN_NS" "$python" -u -c '
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("0.0.0.0", int(sys.argv[1])))
s.listen()
print("ready")
while True:
    c, _ = s.accept()
    c.sendall(b"hello\n")
    c.close()
' "$port"
    }
    pids+=("$LISTENER_PID")
    read -r -t 10 ready <&"${LISTENER[0]}"
    [[ $ready == ready ]] || fail "listener in lan did not start"
}

# Prints what the server says to a new connection from the wan side, or nothing.
greeting_from_wan() {
    in_wan "$python" -c '
import socket, sys
try:
    with socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=3) as c:
        print(c.recv(64).decode().strip())
except OSError:
    pass
' "$1" "$2"
}

case $case_name in
upnp)
    rig_up
    [[ $EXTERNAL_ADDRESS == 11.77.0.1 && $ROUTER == miniupnpd ]] || fail "rig printed $EXTERNAL_ADDRESS"
    status=$(in_lan upnpc -s 2>&1)
    expect_in "ExternalIPAddress = 11.77.0.1" "$status"
    expect_in "Status : Connected" "$status"
    serve_in_lan 7238
    [[ -z $(greeting_from_wan 11.77.0.1 7238) ]] || fail "port reachable before mapping"
    expect_in "is redirected to internal 192.168.77.2:7238" "$(in_lan upnpc -r 7238 TCP 2>&1)"
    [[ $(greeting_from_wan 11.77.0.1 7238) == hello ]] || fail "mapped port not reachable from wan"
    in_lan upnpc -d 7238 TCP >"$work/delete.out" 2>&1 || fail "upnpc -d failed: $(<"$work/delete.out")"
    [[ -z $(greeting_from_wan 11.77.0.1 7238) ]] || fail "port still reachable after removal"
    ;;
natpmp)
    rig_up
    serve_in_lan 7239
    out=$(in_lan natpmpc -a 7239 7239 tcp 3600 2>&1) || fail "natpmpc failed: $out"
    expect_in "Public IP address : 11.77.0.1" "$out"
    expect_in "Mapped public port 7239 protocol TCP to local port 7239" "$out"
    [[ $(greeting_from_wan 11.77.0.1 7239) == hello ]] || fail "NAT-PMP port not reachable from wan"
    ;;
reserved)
    rig_up --reserved
    [[ $EXTERNAL_ADDRESS == 203.0.113.1 ]] || fail "rig printed $EXTERNAL_ADDRESS"
    out=$(in_lan upnpc -r 7238 TCP 2>&1) && fail "upnpc mapped behind a reserved address: $out"
    expect_in "not connected" "$out"
    out=$(in_lan natpmpc -a 7239 7239 tcp 3600 2>&1) && fail "natpmpc mapped: $out"
    grep -q "Port forwarding is impossible" "$ROUTER_LOG" || fail "router did not refuse"
    ;;
no-router)
    rig_up --no-router
    [[ $ROUTER == none ]] || fail "rig printed ROUTER=$ROUTER"
    out=$(in_lan upnpc -s 2>&1) && fail "upnpc found a router: $out"
    expect_in "No IGD UPnP Device found" "$out"
    ;;
*) fail "unknown case" ;;
esac
echo "PASS ($case_name)"
