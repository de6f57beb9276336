# shellcheck shell=bash
# Homes behind real Linux NAT, for the scripts that link players with no
# forwarded port: a public network (namespace $PUB, a bridge holding
# 10.99.0.1) and homes whose routers masquerade them onto it. The caller sets
# ID (the prefix of every namespace's name), PUB, WORK, PIDS and NAMESPACES,
# and has a `fail`; every namespace and process made goes on NAMESPACES and
# PIDS so that nat_cleanup removes it.

# nat_cleanup FOLDER: kills every process on PIDS, removes every namespace on
# NAMESPACES and the folder, whatever state the script stopped in.
nat_cleanup() {
    local pid ns
    for pid in "${PIDS[@]}"; do kill -9 "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    for ns in "${NAMESPACES[@]}"; do ip netns del "$ns" 2>/dev/null; done
    rm -rf "$1"
}

TURN=/usr/sbin/turnserver
[ -x "$TURN" ] || TURN=/usr/bin/turnserver

# nat_public [unrouted]: the public network 10.99.0.0/24, with $PUB at .1.
# As on the internet, what $PUB sends to an address it cannot place (a home's
# private one) goes to a gateway and is lost there; "unrouted" leaves that
# route out, so such a send fails at once instead.
#
# With NAT_DELAY set (ms), every crossing of the public network takes that
# long: netem on each port of its bridge, or where the kernel has no netem the
# slow hub of lossy_hub.py in place of the bridge (NAT_SLOW says which; start
# the hub with nat_public_up once every home is there). $PUB's address is then
# on a port of its own, so what reaches it is slowed too.
nat_public() {
    ip netns add "$PUB" || fail "cannot create network namespaces"
    NAMESPACES+=("$PUB")
    ip -n "$PUB" link set lo up
    local dev=br0
    NAT_SLOW=
    if [ -n "${NAT_DELAY:-}" ]; then
        dev=pub
        ip -n "$PUB" link add pub type veth peer name uppub || fail "cannot create veth"
        ip -n "$PUB" link set pub up
        NAT_SLOW=hub
        ip -n "$PUB" link set uppub up
        if ip netns exec "$PUB" tc qdisc add dev uppub root netem delay "${NAT_DELAY}ms" 2>/dev/null; then
            NAT_SLOW=netem
            ip netns exec "$PUB" tc qdisc del dev uppub root
        fi
    fi
    if [ "$NAT_SLOW" != hub ]; then
        ip -n "$PUB" link add br0 type bridge || fail "cannot create a bridge"
        ip -n "$PUB" link set br0 up
    fi
    [ -n "$NAT_SLOW" ] && nat_port uppub
    ip -n "$PUB" addr add 10.99.0.1/24 dev "$dev"
    [ "${1:-}" = unrouted ] || ip -n "$PUB" route add default via 10.99.0.254 ||
        fail "cannot route the public network"
}

# nat_port PORT: $PUB's end of a line onto the public network.
nat_port() {
    case "$NAT_SLOW" in
    hub) ip -n "$PUB" link set "$1" up ;;
    netem)
        ip -n "$PUB" link set "$1" master br0 up
        ip netns exec "$PUB" tc qdisc add dev "$1" root netem delay "${NAT_DELAY}ms" ||
            fail "cannot slow $1 down"
        ;;
    *) ip -n "$PUB" link set "$1" master br0 up ;;
    esac
}

# nat_public_up: the slow hub started over every port, when there is one.
nat_public_up() {
    [ "$NAT_SLOW" = hub ] || return 0
    local ports
    ports=$(ip -n "$PUB" -o link show | awk -F': ' '{sub(/@.*/, "", $2); print $2}' | grep '^up')
    ip netns exec "$PUB" python3 "$(dirname "${BASH_SOURCE[0]}")/../lossy_hub.py" "$NAT_DELAY" 0 $ports \
        >"$WORK/hub.log" 2>&1 &
    PIDS+=($!)
    wait_for "$WORK/hub.log" '^hub up' 30 || fail "the slow hub did not start"
}

# resident NAME N SUFFIX K: a machine ${ID}hNAME$SUFFIX at 192.168.N.K in
# home NAME, wired to its router's LAN bridge.
resident() {
    local name=$1 n=$2 ns=${ID}h$1$3 k=$4
    ip netns add "$ns" || fail "cannot create namespace $ns"
    NAMESPACES+=("$ns")
    ip -n "${ID}r$name" link add "lan$k" type veth peer name eth0 netns "$ns" || fail "cannot create veth"
    ip -n "${ID}r$name" link set "lan$k" master lan up
    ip -n "$ns" addr add "192.168.$n.$k/24" dev eth0
    ip -n "$ns" link set eth0 up
    ip -n "$ns" link set lo up
    ip -n "$ns" route add default via "192.168.$n.1"
}

# home NAME N [fully-random]: a router namespace ${ID}rNAME at 10.99.0.(N+1)
# masquerading the home's machine ${ID}hNAME (192.168.N.2) behind it, keeping
# a port per source where it can (endpoint-independent mapping), or with
# "fully-random" a new random port for every destination. Its uplink is
# ${ID}rNAME's "wan" and $PUB's "upNAME".
home() {
    local name=$1 n=$2 router=${ID}r$1 random=${3:-}
    ip netns add "$router" || fail "cannot create namespace $router"
    NAMESPACES+=("$router")
    ip -n "$router" link add wan type veth peer name "up$name" netns "$PUB" || fail "cannot create veth"
    nat_port "up$name"
    ip -n "$router" addr add "10.99.0.$((n + 1))/24" dev wan
    ip -n "$router" link set wan up
    ip -n "$router" link set lo up
    ip -n "$router" link add lan type bridge || fail "cannot create a bridge"
    ip -n "$router" addr add "192.168.$n.1/24" dev lan
    ip -n "$router" link set lan up
    resident "$name" "$n" "" 2
    ip netns exec "$router" sysctl -qw net.ipv4.ip_forward=1
    # As a home router's firewall does, nothing unasked-for comes in: a
    # stray packet would otherwise leave a connection entry behind that
    # takes the very port the home's own answer must go out from.
    ip netns exec "$router" nft -f - <<NFT || fail "cannot set up NAT in $router"
table ip nat {
    chain post {
        type nat hook postrouting priority srcnat;
        oifname "wan" masquerade $random
    }
}
table inet guard {
    chain input {
        type filter hook input priority filter;
        iifname "wan" ct state new drop
    }
}
NFT
}

# service_and_relay [SERVICE-OPTION...]: coturn and our service ($SERVICE)
# in $PUB at 10.99.0.1, the relay trusting the service's credentials; sets
# URL once the service listens. The relay refuses private peers as
# dist/turnserver.conf.example has it (all but 10.0.0.0/8, this lab's
# internet), unless RELAY_PEERS=any.
service_and_relay() {
    [ -x "$TURN" ] || fail "no coturn; scripts/deps.sh installs it"
    local secret=$WORK/turn.secret peers=()
    [ "${RELAY_PEERS:-}" = any ] || peers=(--no-multicast-peers --denied-peer-ip=0.0.0.0-0.255.255.255
        --denied-peer-ip=100.64.0.0-100.127.255.255 --denied-peer-ip=127.0.0.0-127.255.255.255
        --denied-peer-ip=169.254.0.0-169.254.255.255 --denied-peer-ip=172.16.0.0-172.31.255.255
        --denied-peer-ip=192.168.0.0-192.168.255.255)
    head -c 48 /dev/urandom | base64 | tr -d '\n=+/' >"$secret"
    ip netns exec "$PUB" "$TURN" -n --listening-ip=10.99.0.1 --relay-ip=10.99.0.1 --listening-port=3478 \
        --min-port=50000 --max-port=50100 --use-auth-secret --static-auth-secret="$(cat "$secret")" \
        --realm=vodovorot.test --no-tls --no-dtls --no-cli "${peers[@]}" --log-file=stdout --simple-log \
        --pidfile="$WORK/turn.pid" --userdb="$WORK/turn.db" >"$WORK/relay.log" 2>&1 &
    PIDS+=($!)
    ip netns exec "$PUB" "$SERVICE" --listen 10.99.0.1:8631 --db "$WORK/scores.db" \
        --secret-file "$WORK/server.secret" --turn-secret-file "$secret" --turn-uri turn:10.99.0.1:3478 \
        "$@" >"$WORK/service.log" 2>&1 &
    PIDS+=($!)
    wait_for "$WORK/service.log" 'listening on' 60 || fail "the service did not start"
    URL=http://10.99.0.1:8631
}
