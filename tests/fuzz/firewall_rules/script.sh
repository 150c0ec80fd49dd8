#!/bin/sh
case "$1" in
start)
iptables --append OUTPUT --protocol tcp --destination-port https --jump DROP
iptables --append INPUT --protocol tcp \
 --destination-port 22 --jump ACCEPT
iptables --policy FORWARD DROP
;;
stop)
iptables --policy OUTPUT ACCEPT
;;
esac
