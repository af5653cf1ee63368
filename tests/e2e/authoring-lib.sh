# Shared by the authoring end-to-end scripts (sourced after builder-lib.sh):
# screen pixels, the window of a running project, and a BMP writer so a
# test can change a picture without any imaging library.
ambrelet="$build/src/apps/ambrelet"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

shot() { import -window root -depth 8 "ppm:$work/shot.ppm"; }
# screen_px X Y: RRGGBB of the screen there.
screen_px() { shot; convert "$work/shot.ppm" -format "%[hex:p{$1,$2}]" info: | cut -c1-6; }
screen_is() { [ "$(screen_px "$1" "$2")" = "$3" ]; }
screen_is_not() { [ "$(screen_px "$1" "$2")" != "$3" ]; }
# region_sum X Y W H: a checksum of that part of the screen.
region_sum() { shot; convert "$work/shot.ppm" -crop "$3x$4+$1+$2" +repage -depth 8 rgb:- | md5sum | cut -c1-32; }

# project_window: the project's visible window into $wid and its geometry.
# A reload replaces the window, so a query may meet one that is just gone:
# each look is tried again until it answers.
window_once() {
  wid="$(xdotool search --onlyvisible --name '^Builder$' 2>/dev/null | head -1)"
  [ -n "$wid" ] && geometry
}
project_window() { wait_for 60 window_once; }
geometry() {
  local shell
  shell="$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)" || return 1
  eval "$shell"
  WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}

# write_bmp FILE W H RRGGBB: a picture of one colour with key-coloured
# (magenta) corners, as a button picture has.
write_bmp() {
  python3 - "$@" "$work/staged" <<'PY'
import struct, sys
path, w, h, colour = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
c = bytes.fromhex(colour)
rows = []
for y in range(h - 1, -1, -1):
    row = b""
    for x in range(w):
        corner = (x < 3 or x >= w - 3) and (y < 3 or y >= h - 3)
        r, g, b = (255, 0, 255) if corner else (c[0], c[1], c[2])
        row += bytes((b, g, r))
    rows.append(row + b"\0" * ((4 - len(row) % 4) % 4))
image = b"".join(rows)
head = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(image), 2835, 2835, 0, 0)
open(sys.argv[5], "wb").write(head + info + image)
PY
  mv "$work/staged" "$1"
}

# replace_line FILE OLD NEW: swaps one whole line of a CR LF project file.
# Both writers make the new file outside the project and rename it in: a
# temporary file inside would be a change of its own, and a reload of the
# unchanged project when the rename comes a poll later on a loaded machine.
replace_line() {
  python3 - "$@" "$work/staged" <<'PY' || fail "line '$2' not found in $1"
import sys
path, old, new, staged = sys.argv[1:5]
lines = open(path, "rb").read().split(b"\r\n")
i = lines.index(old.encode("cp1252"))
lines[i:i + 1] = [l.encode("cp1252") for l in new.split("\n")]
open(staged, "wb").write(b"\r\n".join(lines))
PY
  mv "$work/staged" "$1"
}
