#!/bin/sh
# Runs a test program in a network namespace of its own: loopback up, and one
# more interface carrying 198.51.100.7 (a documentation address), which this
# "computer" then owns as its public address. Nothing the program sends can
# leave the namespace; multicast goes to loopback. With --hosts FILE, the program sees FILE as /etc/hosts.
# Exits 77 (skipped) where no namespace can be made.
#
#   in_network_namespace.sh [--hosts FILE] PROGRAM [ARGUMENT...]
hosts=
if [ "$1" = --hosts ]; then
  hosts=$(realpath "$2") || exit 1
  shift 2
fi
if [ "$(id -u)" = 0 ]; then
  how="--net --mount"
else
  how="--user --map-root-user --net --mount"
fi
unshare $how true 2>/dev/null || { echo "no network namespace here: skipped" >&2; exit 77; }
exec unshare $how sh -c '
  hosts=$1; shift
  ip link set lo up || exit 77
  # Multicast (mDNS) stays on loopback, where a test can listen for it.
  ip link set lo multicast on && ip route add 224.0.0.0/4 dev lo || exit 77
  # A dummy interface where the kernel has them, else one end of a veth pair.
  ip link add own0 type dummy 2>/dev/null || ip link add own0 type veth peer name own1 || exit 77
  ip link set own1 up 2>/dev/null
  ip addr add 198.51.100.7/32 dev own0 && ip link set own0 up || exit 77
  if [ -n "$hosts" ]; then mount --bind "$hosts" /etc/hosts || exit 77; fi
  export TOVANI_TEST_OWN_ADDRESS=198.51.100.7
  exec "$@"' sh "$hosts" "$@"
