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
page() { colour_page "$app/pages/$1" "$2" "$3"; } # page NAME COLOUR BODY
START=D8E0EA HELD=E0C040 FWD=3C9A3C
page start.htm "$START" ""
page fwd.htm "$FWD" ""
# In its narrow view the held page moves on by itself; forwarded wrongly
# into the wide main view, it stays.
page held.htm "$HELD" "<script>addEventListener('load', function () {
  if (innerWidth < 300) setTimeout(function () { location.href = 'fwd.htm'; }, 300); });</script>"

{
  small_project_head "A view on a hidden panel"
  cat <<'WEX'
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
WEX
  cancelling_scan held.htm
  cat <<'WEX'
end
Object=Web
Startpage=file://<_currentdir_>/pages/start.htm
Visible=1
ScrollBars=0
end
WEX
  normal_state_head
  cat <<'WEX'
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
} > "$app/Config.WEX"
convert -size 400x300 xc:'#304560' BMP3:"$app/Graphics/skin.bmp"
convert -size 220x160 xc:'#603045' BMP3:"$app/Graphics/panel.bmp"
cp "$build/src/apps/Builder" "$app/Builder"

step "the main view's start page shows"
start_app
MX=$((X + 10 + 100)) MY=$((Y + 10 + 100))
wait_for 60 shows "$MX" "$MY" "$START" || fail "main start page not shown ($(px "$MX" "$MY"))"

step "the hidden view loads its start page, and its next page goes to the main view"
wait_for 30 shows "$MX" "$MY" "$FWD" || fail "the held view's next page did not reach the main view ($(px "$MX" "$MY"))"
sleep 1
shows "$MX" "$MY" "$FWD" || fail "the main view left the forwarded page ($(px "$MX" "$MY"))"
kill -0 "$pid" || fail "the program ended"
echo "PASS"
