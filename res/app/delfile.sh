#!/bin/sh
# delfile.sh <pid> <folder>
# Started detached by the client as it ends: waits until process <pid> has
# ended, then removes <folder>, the face-picture cache. Anything that is not
# an absolute path to a folder named "facePicChche" is left alone.
pid=$1
dir=$2
case $pid in
  '' | *[!0-9]*) exit 1 ;;
esac
case $dir in
  /*/facePicChche) ;;
  *) exit 1 ;;
esac
case $dir in
  */./* | */../*) exit 1 ;;
esac
while kill -0 "$pid" 2>/dev/null; do
  sleep 0.2
done
if [ -d "$dir" ] && [ ! -L "$dir" ]; then
  rm -rf -- "$dir"
fi
