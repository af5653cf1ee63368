#!/usr/bin/env bash
# What depends on the order in time of WebKit's reports, with Builder on a
# small project: the start pages meet no URL scan (each view has a scan
# that would cancel its own start page), an additional view's first
# navigation is not forwarded, its later links are, and a frame that
# appears after its page has loaded is not. Observed on screen pixels.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

app="$work/app"
mkdir -p "$app/Graphics" "$app/pages"
page() { colour_page "$app/pages/$1" "$2" "$3"; } # page NAME COLOUR BODY
START=D8E0EA SIDE=E0C040 POPUP=3C9A3C FRAME=A02060
page start.htm "$START" ""
page popup.htm "$POPUP" ""
page frame.htm "$FRAME" ""
# The side page: a link over its left half, and a frame that it adds once
# it has loaded.
page side.htm "$SIDE" "<a id=l href='popup.htm' style='position:absolute;left:0;top:0;width:150px;height:130px'></a>
<script>addEventListener('load', function () { setTimeout(function () {
  var f = document.createElement('iframe'); f.src = 'frame.htm';
  f.style = 'position:absolute;left:250px;top:20px;width:100px;height:80px;border:0';
  document.body.appendChild(f); }, 300); });</script>"

{
  small_project_head "Order of WebKit's reports"
  cat <<'WEX'
Object=Toolweb
Name=Side
Parent=Main Dialog
Alignment=left,top
Forward=1
Visible=1
Startpage=file://<_currentdir_>/pages/side.htm
WEX
  cancelling_scan side.htm
  cat <<'WEX'
end
Object=Web
Startpage=file://<_currentdir_>/pages/start.htm
Visible=1
ScrollBars=0
WEX
  cancelling_scan start.htm
  cat <<'WEX'
end
WEX
  normal_state_head
  cat <<'WEX'
Object=Web
Left=10
Top=10
Width=380
Height=140
end
Object=Toolweb
Name=Side
Left=10
Top=160
Width=380
Height=130
end
endState
WEX
} > "$app/Config.WEX"
convert -size 400x300 xc:'#304560' BMP3:"$app/Graphics/skin.bmp"
cp "$build/src/apps/Builder" "$app/Builder"

step "start pages show although a scan of each view would cancel them"
start_app
MX=$((X + 10 + 5)) MY=$((Y + 10 + 100))   # in the main view
SX=$((X + 10 + 200)) SY=$((Y + 160 + 110)) # in the side view, beside link and frame
wait_for 60 shows "$MX" "$MY" "$START" || fail "main start page not shown ($(px "$MX" "$MY"))"
wait_for 60 shows "$SX" "$SY" "$SIDE" || fail "side start page not shown or forwarded ($(px "$SX" "$SY"))"

step "a frame added after the side page loaded stays in the side view"
wait_for 30 shows $((X + 10 + 300)) $((Y + 160 + 60)) "$FRAME" || fail "late frame not shown in the side view"
sleep 2
shows "$MX" "$MY" "$START" || fail "the late frame reached the main view ($(px "$MX" "$MY"))"

step "a link in the side view opens in the main view"
xdotool mousemove $((X + 10 + 50)) $((Y + 160 + 50)) click 1
xdotool mousemove 1 1
wait_for 30 shows "$MX" "$MY" "$POPUP" || fail "the side view's link did not reach the main view"
shows "$SX" "$SY" "$SIDE" || fail "the side view left its page"
kill -0 "$pid" || fail "the program ended"
echo "PASS"
