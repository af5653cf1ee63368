#!/usr/bin/env bash
# A view on a hidden panel gets its start page only after WebKit has
# reported the main view's page loaded (seen in the authors' trace), and
# then it must still count as the view's start page (no URL scan, not
# forwarded), the view's next navigation going to the main view (seen on
# screen pixels).
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

app="$work/app"
mkdir -p "$app/Graphics" "$app/pages"
page() { colour_page "$app/pages/$1" "$2" "$3"; } # page NAME COLOUR BODY
START=D8E0EA HELD=E0C040 FWD=3C9A3C
page start.htm "$START" ""
page fwd.htm "$FWD" ""
# In its narrow view the held page moves on by itself (late enough for the
# main view's start page to be seen first); forwarded wrongly
# into the wide main view, it stays.
page held.htm "$HELD" "<script>addEventListener('load', function () {
  if (innerWidth < 300) setTimeout(function () { location.href = 'fwd.htm'; }, 1500); });</script>"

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
export AMBRELET_TRACE=1
app_stderr="$work/trace"
start_app
MX=$((X + 10 + 100)) MY=$((Y + 10 + 100))
wait_for 60 shows "$MX" "$MY" "$START" || fail "main start page not shown ($(px "$MX" "$MY"))"

step "the hidden view loads its start page, and its next page goes to the main view"
wait_for 30 shows "$MX" "$MY" "$FWD" || fail "the held view's next page did not reach the main view ($(px "$MX" "$MY"))"
sleep 1
shows "$MX" "$MY" "$FWD" || fail "the main view left the forwarded page ($(px "$MX" "$MY"))"
kill -0 "$pid" || fail "the program ended"

step "the held start page opened after the main page had loaded"
line() { grep -n -F -- "$1" "$work/trace" | head -1 | cut -d: -f1; }
held=$(line "start page: Held: held while out of sight")
loaded=$(line "start page: the main view's page has loaded")
opened=$(line "start page: Held: file://$app/pages/held.htm")
[ -n "$held" ] && [ -n "$loaded" ] && [ -n "$opened" ] && [ "$held" -lt "$loaded" ] && [ "$loaded" -lt "$opened" ] ||
  fail "start pages out of order: held at line ${held:-none}, main loaded at ${loaded:-none}, opened at ${opened:-none}
$(cat "$work/trace")"
echo "PASS"
