#!/usr/bin/env bash
# A view on a hidden panel gets its start page only after the main view's
# page, when WebKit reports it late: it must still count as the view's
# start page (no URL scan, not forwarded), and the view's next navigation
# must be forwarded to the main view. Observed on screen pixels.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

app="$work/app"
mkdir -p "$app/Graphics" "$app/pages"
page() { # page NAME COLOUR BODY
  printf '<!DOCTYPE html><html><head><title>%s</title><style>body{margin:0;background:#%s}</style></head><body>%s</body></html>' \
    "$1" "$2" "$3" > "$app/pages/$1"
}
START=D8E0EA HELD=E0C040 FWD=3C9A3C
page start.htm "$START" ""
page fwd.htm "$FWD" ""
# In its narrow view the held page moves on by itself; forwarded wrongly
# into the wide main view, it stays.
page held.htm "$HELD" "<script>addEventListener('load', function () {
  if (innerWidth < 300) setTimeout(function () { location.href = 'fwd.htm'; }, 300); });</script>"

cat > "$app/Config.WEX" <<'WEX'
Vellumkite=V3.0
A view on a hidden panel
Object=MainDialog
Width=400
Height=300
Left=60
Top=40
InvisibleColor=16711935
Bitmap=Graphics\skin.bmp
ILeft=20
ITop=20
IRight=380
IBottom=280
StartSound=<NoSound>
ExitSound=<NoSound>
NormalState=Normal
PoppedState=Normal
end
Object=Panel
Name=Drawer
Style=Relative
Bitmap=Graphics\panel.bmp
Left=420
Top=0
Visible=0
end
Object=Toolweb
Name=Held
Parent=Drawer
Forward=1
Visible=1
Startpage=file://<_currentdir_>/pages/held.htm
Object=Hooks
Hook=held.htm
Object=Hook
Source=URL
Fuzzy=1
Cancel=1
end
end
end
Object=Web
Startpage=file://<_currentdir_>/pages/start.htm
Visible=1
ScrollBars=0
end
Object=State
Name=Normal
Object=MainDialog
Bitmap=Graphics\skin.bmp
end
Object=Web
Left=10
Top=10
Width=380
Height=280
end
Object=Panel
Name=Drawer
Left=420
Top=0
end
Object=Toolweb
Name=Held
Left=10
Top=10
Width=200
Height=140
end
endState
WEX
convert -size 400x300 xc:'#304560' BMP3:"$app/Graphics/skin.bmp"
convert -size 220x160 xc:'#603045' BMP3:"$app/Graphics/panel.bmp"
cp "$build/src/apps/Builder" "$app/Builder"

px() {
  import -window root -depth 8 "ppm:$work/shot.ppm"
  convert "$work/shot.ppm" -format "%[hex:p{$1,$2}]" info: | cut -c1-6
}
shows() { [ "$(px "$1" "$2")" = "$3" ]; }

step "the main view's start page shows"
"$app/Builder" &
pid=$!
wid="$(find_window_named 60 '^Builder$')" || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$wid")"
MX=$((X + 10 + 100)) MY=$((Y + 10 + 100))
wait_for 60 shows "$MX" "$MY" "$START" || fail "main start page not shown ($(px "$MX" "$MY"))"

step "the hidden view loads its start page, and its next page goes to the main view"
wait_for 30 shows "$MX" "$MY" "$FWD" || fail "the held view's next page did not reach the main view ($(px "$MX" "$MY"))"
sleep 1
shows "$MX" "$MY" "$FWD" || fail "the main view left the forwarded page ($(px "$MX" "$MY"))"
kill -0 "$pid" || fail "the program ended"
echo "PASS"
