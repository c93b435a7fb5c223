#!/usr/bin/env bash
# The program behind the rig's home router, started as a player starts it from the command line:
#   program_rig_test.sh CASE PROGRAM      CASE: duel | quit | reserved | no-router
# duel: listening in the lan maps both ports and prints the address to give; a program on the
#   far side duels through that address and another watches; the end of the duel removes the
#   mappings.
# quit: quitting (SIGTERM) removes the mappings before the program exits.
# reserved, no-router: the program says why no one outside can reach it, and gives no address.
set -uo pipefail

case_name=${1:?usage: program_rig_test.sh duel|quit|reserved|no-router PROGRAM}
program=${2:?usage: program_rig_test.sh CASE PROGRAM}
# shellcheck source=rig_lib.sh
source "$(dirname "$0")/rig_lib.sh"

# The system's UPnP library reads numbers out of the router's HTTP answers with strtol on
# buffers it does not end with a NUL; strtol stops at the first non-digit, but the sanitizers'
# strict string checks read on to the NUL and report it. Those checks stay on for everything
# else.
if [[ -n ${ASAN_OPTIONS:-} ]]; then
    export ASAN_OPTIONS=${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}
fi

# Starts a quick start in namespace $1 as player $2 on its own folder; what it prints goes to
# $work/$2.out and its pid to ${2}_pid.
start_program() {
    local ns=$1 name=$2
    shift 2
    mkdir -p "$work/$name"
    # `ip netns exec` execs the command, so the pid is the program's own.
    ip netns exec "$ns" env QT_QPA_PLATFORM=offscreen "$program" --dir "$work/$name" \
        --name "$name" --deck starter.dek "$@" >"$work/$name.out" 2>&1 &
    pids+=($!)
    printf -v "${name}_pid" '%s' $!
}

# Waits up to 20 s for player $1 to print $2.
wait_for() {
    local name=$1 text=$2 i
    for ((i = 0; i < 200; i++)); do
        grep -qF -- "$text" "$work/$name.out" && return 0
        sleep 0.1
    done
    fail "$name did not print '$text':
$(<"$work/$name.out")"
}

# The router's mappings to the player's machine, one "external->internal" per line.
mappings() { in_lan upnpc -l 2>/dev/null | grep -o -- '[0-9]*->192\.168\.77\.2:[0-9]*' | sort; }

# Waits up to 10 s for the router to hold exactly $1 (each look takes the client a second or so).
expect_mapped() {
    local want=$1 deadline=$((SECONDS + 10))
    while ((SECONDS < deadline)); do
        [[ $(mappings | tr '\n' ' ') == "$want" ]] && return 0
        sleep 0.1
    done
    fail "the router holds '$(mappings | tr '\n' ' ')', expected '$want'"
}

# Ends player $1 as a user's signal would; fails unless it exits at once with code 0.
quit() {
    local pid_var=${1}_pid rc
    kill -TERM "${!pid_var}"
    wait "${!pid_var}"
    rc=$?
    ((rc == 0)) || fail "$1 exited with $rc"
}

both_ports="7238->192.168.77.2:7238 7239->192.168.77.2:7239 "
case $case_name in
duel)
    rig_up
    start_program "$LAN_NS" Ann --listen 7238
    wait_for Ann "Give your opponent this address: 11.77.0.1:7238"
    expect_mapped "$both_ports"
    start_program "$WAN_NS" Bob --connect 11.77.0.1:7238
    wait_for Bob "Your Opponent is Ann"
    wait_for Ann "Your Opponent is Bob"
    # A watcher on the far side comes in through the watcher port's mapping.
    start_program "$WAN_NS" Cy --watch 11.77.0.1:7239
    wait_for Cy "Connected!"
    quit Cy
    quit Bob
    expect_mapped ""
    quit Ann
    ;;
quit)
    rig_up
    start_program "$LAN_NS" Ann --listen 7238
    wait_for Ann "Give your opponent this address: 11.77.0.1:7238"
    expect_mapped "$both_ports"
    quit Ann
    [[ -z $(mappings) ]] || fail "mappings left after quitting: $(mappings | tr '\n' ' ')"
    ;;
reserved | no-router)
    if [[ $case_name == reserved ]]; then
        rig_up --reserved
        # UPnP gets no address from such a router, NAT-PMP the reserved one.
        says="Your router is not on the internet itself: "
        says2="on the router that faces the internet"
    else
        rig_up --no-router
        says="No router answered the request to open TCP ports 7238 and 7239."
        says2="by hand on your router"
    fi
    start_program "$LAN_NS" Ann --listen 7238
    wait_for Ann "$says"
    expect_in "$says2, or let your opponent listen and connect to them" "$(<"$work/Ann.out")"
    grep -qF "Give your opponent" "$work/Ann.out" && fail "an address was given: $(<"$work/Ann.out")"
    quit Ann
    ;;
*) fail "unknown case" ;;
esac
echo "PASS ($case_name)"
