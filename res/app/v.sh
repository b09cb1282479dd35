#!/bin/sh
# v.sh <pid> <application name> <application folder>
# Started detached by the client after a log-out: waits until process <pid>
# has ended, then starts <application folder>/<application name> again,
# detached from this script.
pid=$1
name=$2
dir=$3
case $pid in
  '' | *[!0-9]*) exit 1 ;;
esac
case $name in
  '' | */* | . | ..) exit 1 ;;
esac
case $dir in
  /*) ;;
  *) exit 1 ;;
esac
program=$dir/$name
[ -x "$program" ] || exit 1
while kill -0 "$pid" 2>/dev/null; do
  sleep 0.2
done
cd "$dir" || exit 1
setsid "$program" </dev/null >/dev/null 2>&1 &
