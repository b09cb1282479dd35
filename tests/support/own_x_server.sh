#!/usr/bin/env bash
# Runs a test program on an X server of its own: tests that drive the real
# pointer must not find another test's window mapped over theirs. Xvfb picks
# a free display itself (-displayfd), so parallel runs never race for one.
set -u
out=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$out" 2>/dev/null &
xpid=$!
for _ in $(seq 200); do
  [ -s "$out" ] && break
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.05
done
n=$(head -n 1 "$out")
rm -f "$out"
if [ -z "$n" ]; then
  kill "$xpid" 2>/dev/null
  echo "own_x_server.sh: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=:$n "$@"
rc=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
exit $rc
