# switched_hosts SUBNET PLAYER...: a switch namespace ($SWITCH) with a bridge,
# and for each player a namespace $ID<player> whose eth0 is wired to it, with
# the address SUBNET.<n>/24 in order. Every namespace made goes on NAMESPACES
# so the caller's clean-up removes it; a step that fails calls the caller's fail.
switched_hosts() {
    local subnet=$1 n=0 p ns
    shift
    ip netns add "$SWITCH" || fail "cannot create network namespaces"
    NAMESPACES+=("$SWITCH")
    ip -n "$SWITCH" link add br0 type bridge || fail "cannot create a bridge"
    ip -n "$SWITCH" link set br0 up
    for p in "$@"; do
        n=$((n + 1))
        ns=$ID$p
        ip netns add "$ns" || fail "cannot create namespace $ns"
        NAMESPACES+=("$ns")
        ip -n "$ns" link add eth0 type veth peer name "port$p" netns "$SWITCH" || fail "cannot create veth"
        ip -n "$ns" addr add "$subnet.$n/24" brd + dev eth0
        ip -n "$ns" link set lo up
        ip -n "$ns" link set eth0 up
        ip -n "$SWITCH" link set "port$p" master br0 up
    done
}
