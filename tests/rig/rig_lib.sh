# What the router rig's tests share; sourced after `case_name` is set. Each test builds its own
# rig (own TVL_RIG_ID, so tests may run side by side), and on exit stops what it started, tears
# the rig down and checks that nothing is left. Exit 77: this machine cannot build the rig.
# shellcheck shell=bash

rig=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tools/router_rig.sh
export TVL_RIG_ID=-t${case_name//[^a-z]/}$$
work=$(mktemp -d)
pids=()
# The system interpreter starts in a fraction of the time a version manager's shim takes.
python=$(command -v /usr/bin/python3 || command -v python3)

fail() {
    echo "FAIL ($case_name): $*" >&2
    [[ -f ${ROUTER_LOG:-} ]] && sed 's/^/  router: /' "$ROUTER_LOG" >&2
    exit 1
}

finish() {
    local rc=$?
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    local router_pid=""
    [[ -f ${STATE_DIR:-}/miniupnpd.pid ]] && router_pid=$(<"$STATE_DIR/miniupnpd.pid")
    "$rig" down || rc=1
    "$rig" down || rc=1 # a second time must be harmless
    if ((rc != 77)); then
        if ip netns list | grep -q -- "$TVL_RIG_ID"; then
            echo "FAIL ($case_name): namespaces left behind" >&2
            rc=1
        fi
        if [[ -n ${STATE_DIR:-} && -e $STATE_DIR ]]; then
            echo "FAIL ($case_name): $STATE_DIR left behind" >&2
            rc=1
        fi
        if [[ -n $router_pid ]] && kill -0 "$router_pid" 2>/dev/null &&
            [[ $(ps -o stat= -p "$router_pid") != Z* ]]; then
            echo "FAIL ($case_name): miniupnpd still running" >&2
            rc=1
        fi
    fi
    rm -rf "$work"
    exit $rc
}
trap finish EXIT

rig_up() {
    local out rc
    out=$("$rig" up "$@")
    rc=$?
    if ((rc == 77)); then
        echo "SKIP: the router rig needs root and 'ip netns add'" >&2
        exit 77
    fi
    ((rc == 0)) || fail "rig up $* failed"
    eval "$out"
}

in_lan() { ip netns exec "$LAN_NS" "$@"; }
in_wan() { ip netns exec "$WAN_NS" "$@"; }

expect_in() {
    local what=$1 text=$2
    grep -qF -- "$what" <<<"$text" || fail "expected '$what' in:
$text"
}
