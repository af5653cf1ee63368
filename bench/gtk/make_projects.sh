#!/usr/bin/env bash
# Projects made from the demo for the start-up and memory figures.
#   bench/gtk/make_projects.sh big <folder> [megabytes]
#     the demo plus pictures (24-bit BMP) and sounds (16-bit WAV) of random
#     noise weighing about <megabytes> MB (default 50): nothing for the
#     archive's deflate to shrink, as with photos and recorded sound.
#   bench/gtk/make_projects.sh three-views <folder>
#     the demo with its side view moved onto the main window and a second
#     one beside it: the main view and two additional views.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"

le() {  # le <bytes> <value>: value as little-endian bytes
  local i v=$2
  for ((i = 0; i < $1; i++)); do
    printf "\\x$(printf %02x $((v & 255)))"
    v=$((v >> 8))
  done
}
noise_bmp() {  # noise_bmp <file> <width> <height>
  local data=$(($2 * $3 * 3))  # rows of a multiple of 4 bytes when width is
  { printf BM; le 4 $((54 + data)); le 4 0; le 4 54
    le 4 40; le 4 "$2"; le 4 "$3"; le 2 1; le 2 24; le 4 0; le 4 "$data"; le 4 2835; le 4 2835; le 4 0; le 4 0
    head -c "$data" /dev/urandom; } >"$1"
}
noise_wav() {  # noise_wav <file> <bytes of samples>
  { printf RIFF; le 4 $((36 + $2)); printf WAVEfmt' '; le 4 16; le 2 1; le 2 1; le 4 44100; le 4 88200; le 2 2; le 2 16
    printf data; le 4 "$2"; head -c "$2" /dev/urandom; } >"$1"
}

[ $# -ge 2 ] || { echo "usage: make_projects.sh big|three-views <folder> [megabytes]" >&2; exit 2; }
kind=$1 dest=$2
mkdir -p "$dest"
cp -r "$root/examples/demo/." "$dest/"
case "$kind" in
  big)
    mb=${3:-50}
    mkdir -p "$dest/Sounds"
    # Four fifths pictures of 2.3 MiB, one fifth sounds of 1 MiB.
    for n in $(seq 1 $((mb * 4 / 5 * 1024 / 2400))); do noise_bmp "$dest/Graphics/photo$n.bmp" 1024 800; done
    for n in $(seq 1 $((mb / 5))); do noise_wav "$dest/Sounds/noise$n.wav" $((1 << 20)); done
    ;;
  three-views)
    # The side view sits on the main window; a copy of it stands below.
    awk 'BEGIN { RS = "\r\n"; ORS = "\r\n" }
      /^Name=Sidebar$/ { side = 1 }
      side && /^Parent=/ { print "Parent=Main Dialog"; next }
      side && /^Left=/ { print "Left=540"; next }
      side && /^Top=/ { print "Top=104"; next }
      side && /^Height=/ { print "Height=150"; next }
      side && /^Visible=/ { print; print "ZOrder=20"; next }
      side && /^end$/ {
        print; side = 0
        print "Object=Toolweb"; print "Name=Sidebar2"; print "Parent=Main Dialog"
        print "Left=540"; print "Top=264"; print "Width=236"; print "Height=150"
        print "Startpage=file://<_currentdir_>/pages/side.htm"; print "Visible=1"; print "ZOrder=20"; print "end"
        next }
      # Stacking numbers count only where a state names them: the normal
      # state brings both in front of the main view, or it covers them.
      /^endState$/ && !stacked {
        stacked = 1
        print "Object=Toolweb"; print "Name=Sidebar"; print "ZOrder=20"; print "end"
        print "Object=Toolweb"; print "Name=Sidebar2"; print "ZOrder=20"; print "end" }
      { print }' "$root/examples/demo/Config.WEX" >"$dest/Config.WEX"
    ;;
  *) echo "make_projects.sh: unknown kind $kind" >&2; exit 2 ;;
esac
