#!/usr/bin/env bash
# A home router on one machine, for the network tests: three network namespaces joined by veth
# pairs, a NAT router in the middle running miniupnpd (UPnP IGD and NAT-PMP).
#
#   tools/router_rig.sh up [--reserved] [--no-router]
#   tools/router_rig.sh down
#   tools/router_rig.sh status
#
#   lan  (TVL_RIG_ID)  eth0 192.168.77.2/24, default route via 192.168.77.1
#   rtr                lan0 192.168.77.1/24, wan0 11.77.0.1/24 (ip_forward on, masquerade out of
#                      wan0, miniupnpd listening on lan0)
#   wan                eth0 11.77.0.2/24
#
# 11.77.0.0/24 looks public to miniupnpd but exists only inside the namespaces; nothing outside
# them ever sends to it. --reserved gives the wan side 203.0.113.1/203.0.113.2 instead, an address
# miniupnpd refuses to forward behind ("Port forwarding is impossible"), which stands for a router
# that cannot be reached from the internet. --no-router builds everything but miniupnpd.
#
# Namespaces are named tvl-lan$TVL_RIG_ID, tvl-rtr$TVL_RIG_ID and tvl-wan$TVL_RIG_ID; set
# TVL_RIG_ID (letters, digits, '-') to run several rigs side by side. State (miniupnpd's
# configuration, pid file and log) lives in ${TMPDIR:-/tmp}/tvl-rig$TVL_RIG_ID.
#
# `up` first removes whatever a previous rig of the same id left, then prints KEY=VALUE lines
# (LAN_NS, ROUTER_NS, WAN_NS, LAN_ADDRESS, WAN_ADDRESS, EXTERNAL_ADDRESS, ROUTER, STATE_DIR,
# ROUTER_LOG) on stdout, so a caller can `eval` them. On failure it tears down what it built and
# exits non-zero with the reason on stderr; exit code 77 means this machine does not allow network
# namespaces (not root, or `ip netns add` refused). `down` is safe to run any number of times.
# `status` lists what exists and exits 1 unless all three namespaces do.
# Run from a test: run the clients with `ip netns exec "$LAN_NS" ...`.
set -euo pipefail

id=${TVL_RIG_ID:-}
if [[ ! $id =~ ^[A-Za-z0-9-]*$ ]]; then
    echo "router_rig: TVL_RIG_ID may hold letters, digits and '-' only" >&2
    exit 2
fi
lan_ns=tvl-lan$id
rtr_ns=tvl-rtr$id
wan_ns=tvl-wan$id
state_dir=${TMPDIR:-/tmp}/tvl-rig$id
pid_file=$state_dir/miniupnpd.pid
log_file=$state_dir/miniupnpd.log

fail() {
    echo "router_rig: $*" >&2
    exit 1
}

ns_exists() { ip netns list 2>/dev/null | awk '{ print $1 }' | grep -qx -- "$1"; }

router_pid() {
    local pid
    [[ -f $pid_file ]] || return 1
    pid=$(<"$pid_file")
    [[ $pid =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

stop_router() {
    local pid
    pid=$(router_pid) || return 0
    kill "$pid" 2>/dev/null || true
    # miniupnpd removes its rules on the way out; give it a moment, then insist.
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.02
    done
    kill -9 "$pid" 2>/dev/null || true
    # Gone, or a zombie waiting for its parent: either way it holds nothing any more.
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        [[ $(ps -o stat= -p "$pid" 2>/dev/null) == Z* ]] && return 0
        sleep 0.02
    done
}

down() {
    stop_router
    local ns
    for ns in "$lan_ns" "$rtr_ns" "$wan_ns"; do
        if ns_exists "$ns"; then
            ip netns delete "$ns" || fail "cannot delete namespace $ns"
        fi
    done
    rm -rf -- "$state_dir"
}

check_allowed() {
    if [[ $(id -u) -ne 0 ]]; then
        echo "router_rig: needs root to build network namespaces" >&2
        exit 77
    fi
    local probe=tvl-probe$id-$$
    if ! ip netns add "$probe" 2>/dev/null; then
        echo "router_rig: 'ip netns add' is not allowed here" >&2
        exit 77
    fi
    ip netns delete "$probe"
}

# The chain names are the ones miniupnpd looks for when its configuration does not name others;
# the configuration below names them anyway so a change of default cannot silently break the rig.
firewall_rules() {
    cat <<'EOF'
table inet filter {
    chain forward {
        type filter hook forward priority 0; policy drop;
        ct state established,related accept
        iifname "lan0" oifname "wan0" accept
        jump miniupnpd
    }
    chain miniupnpd {
    }
    chain prerouting {
        type nat hook prerouting priority -100; policy accept;
        jump prerouting_miniupnpd
    }
    chain postrouting {
        type nat hook postrouting priority 100; policy accept;
        jump postrouting_miniupnpd
        oifname "wan0" masquerade
    }
    chain prerouting_miniupnpd {
    }
    chain postrouting_miniupnpd {
    }
}
EOF
}

router_conf() {
    cat <<EOF
ext_ifname=wan0
listening_ip=lan0
http_port=5000
enable_natpmp=yes
enable_upnp=yes
secure_mode=yes
system_uptime=yes
notify_interval=60
clean_ruleset_interval=600
uuid=3b1b4b0e-7a11-4c4e-9e55-5f0c0ffee$(printf '%03d' $((RANDOM % 1000)))
serial=12345678
model_number=1
upnp_table_name=filter
upnp_nat_table_name=filter
upnp_forward_chain=miniupnpd
upnp_nat_chain=prerouting_miniupnpd
upnp_nat_postrouting_chain=postrouting_miniupnpd
allow 1024-65535 192.168.77.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
EOF
}

start_router() {
    router_conf >"$state_dir/miniupnpd.conf"
    ip netns exec "$rtr_ns" miniupnpd -d -f "$state_dir/miniupnpd.conf" -P "$pid_file" \
        >"$log_file" 2>&1 </dev/null &
    local launcher=$!
    # Ready once it serves UPnP over HTTP and has written its pid file.
    for _ in $(seq 250); do
        if grep -q 'HTTP listening on port' "$log_file" && router_pid >/dev/null; then
            return 0
        fi
        kill -0 "$launcher" 2>/dev/null || break
        sleep 0.02
    done
    sed 's/^/  miniupnpd: /' "$log_file" >&2
    fail "miniupnpd did not start (log above)"
}

up() {
    local reserved=0 router=1
    for arg in "$@"; do
        case $arg in
        --reserved) reserved=1 ;;
        --no-router) router=0 ;;
        *) fail "unknown option $arg" ;;
        esac
    done
    local rtr_wan=11.77.0.1 wan_addr=11.77.0.2
    if ((reserved)); then
        rtr_wan=203.0.113.1
        wan_addr=203.0.113.2
    fi

    check_allowed
    down
    # Whatever fails from here on, leave nothing half built behind.
    trap 'rc=$?; ((rc == 0)) || down 2>/dev/null || true' EXIT
    mkdir -p "$state_dir"
    local ns
    for ns in "$lan_ns" "$rtr_ns" "$wan_ns"; do
        ip netns add "$ns"
        ip -n "$ns" link set lo up
    done
    ip -n "$lan_ns" link add eth0 type veth peer name lan0 netns "$rtr_ns"
    ip -n "$wan_ns" link add eth0 type veth peer name wan0 netns "$rtr_ns"

    ip -n "$lan_ns" addr add 192.168.77.2/24 dev eth0
    ip -n "$lan_ns" link set eth0 up
    ip -n "$lan_ns" route add default via 192.168.77.1

    ip -n "$rtr_ns" addr add 192.168.77.1/24 dev lan0
    ip -n "$rtr_ns" addr add "$rtr_wan/24" dev wan0
    ip -n "$rtr_ns" link set lan0 up
    ip -n "$rtr_ns" link set wan0 up
    ip netns exec "$rtr_ns" sysctl -q -w net.ipv4.ip_forward=1

    ip -n "$wan_ns" addr add "$wan_addr/24" dev eth0
    ip -n "$wan_ns" link set eth0 up

    firewall_rules | ip netns exec "$rtr_ns" nft -f - || fail "cannot load the router's rules"
    ((router)) && start_router
    trap - EXIT

    cat <<EOF
LAN_NS=$lan_ns
ROUTER_NS=$rtr_ns
WAN_NS=$wan_ns
LAN_ADDRESS=192.168.77.2
WAN_ADDRESS=$wan_addr
EXTERNAL_ADDRESS=$rtr_wan
ROUTER=$( ((router)) && echo miniupnpd || echo none)
STATE_DIR=$state_dir
ROUTER_LOG=$log_file
EOF
}

status() {
    local ns missing=0
    for ns in "$lan_ns" "$rtr_ns" "$wan_ns"; do
        if ns_exists "$ns"; then echo "namespace $ns: present"; else
            echo "namespace $ns: absent"
            missing=1
        fi
    done
    if ns_exists "$rtr_ns"; then
        echo "external address: $(ip -n "$rtr_ns" -4 -o addr show dev wan0 2>/dev/null |
            awk '{ sub("/.*", "", $4); print $4 }')"
    fi
    local pid
    if pid=$(router_pid); then echo "miniupnpd: running (pid $pid, log $log_file)"; else
        echo "miniupnpd: not running"
    fi
    return $missing
}

case ${1:-} in
up)
    shift
    up "$@"
    ;;
down) down ;;
status) status ;;
*)
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
