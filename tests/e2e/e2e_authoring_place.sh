#!/usr/bin/env bash
# "ambrelet run" keeps the author's place: with the main view on a page
# other than its start page, scrolled down, an edit of that page reloads
# only that view (no new window, the place kept), and an edit of the
# project file makes a new window whose view comes back to that page,
# scrolled as it was. The
# pages report where they are through the script bridge (Exec Program of
# a script that writes a line per report).
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"
. "$(dirname "$0")/authoring-lib.sh"

app="$work/app"
mkdir -p "$app/Graphics" "$app/pages"
convert -size 400x300 xc:'#304560' BMP3:"$app/Graphics/skin.bmp"
cat >"$app/stamp.sh" <<'SH'
#!/bin/sh
echo "$*" >>"$(dirname "$0")/../stamps.txt"
SH
chmod +x "$app/stamp.sh"
: >"$work/stamps.txt"
report='function report(t) { window.external.QX2Command("Main Dialog, Exec Program, <_currentdir_>/stamp.sh " + t); }'
cat >"$app/pages/index.htm" <<HTML
<!DOCTYPE html><html><head><title>index</title><script>$report
addEventListener('load', function () { report('index'); });</script></head>
<body style="margin:0;background:#D8E0EA"><a href="page2.htm" style="display:block;height:100vh">on</a></body></html>
HTML
page2() { # page2 VERSION: a tall page that reports its version and where it is scrolled
  cat >"$work/page2.htm" <<HTML
<!DOCTYPE html><html><head><title>page2</title><script>$report
var timer = 0;
function where() { clearTimeout(timer); timer = setTimeout(function () { report('page2 $1 ' + scrollY); }, 400); }
addEventListener('load', where); addEventListener('scroll', where);</script></head>
<body style="margin:0;background:#3C9A3C"><div style="height:6000px">page two</div></body></html>
HTML
  mv "$work/page2.htm" "$app/pages/page2.htm"
}
page2 v1
{
  small_project_head "Keeps the place"
  cat <<'WEX'
Object=Web
Startpage=file://<_currentdir_>/pages/index.htm
Visible=1
end
Object=Label
Name=Caption
Style=Custom Text
Text=First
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
endState
WEX
} | sed 's/$/\r/' >"$app/Config.WEX"
"$ambrelet" check --strict --quiet "$app" || fail "the project does not check clean"

"$ambrelet" run --trace "$app" 2>"$work/run.log" &
pid=$!
project_window || fail "no window"
last() { tail -1 "$work/stamps.txt"; }
reported() { grep -q "$1" "$work/stamps.txt"; }
wait_for 60 reported '^index$' || fail "the start page did not report: $(cat "$work/run.log")"

step "go to the second page and scroll down"
xdotool mousemove $((WX + 200)) $((WY + 150)) click 1
wait_for 30 reported '^page2 v1 0$' || fail "the second page did not open: $(cat "$work/stamps.txt")"
xdotool key Next Next Next
scrolled() { last | grep -q '^page2 v1 [1-9]'; }
wait_for 30 scrolled || fail "the page did not scroll: $(last)"
place=$(last | cut -d' ' -f3)
echo "scrolled to $place"
window_before=$wid

step "edit the page"
started=$(date +%s%N)
page2 v2
wait_for 30 reported "^page2 v2 " || fail "the edited page was not reloaded: $(cat "$work/stamps.txt")"
echo "edited page reported $(( ($(date +%s%N) - started) / 1000000 )) ms after the save"
grep -q "^trace: reload page: .*page2.htm in Main Web" "$work/run.log" || fail "no page reload in the trace"
! grep -q "^trace: reload: " "$work/run.log" || fail "a page edit read the whole project again"
project_window || fail "no window after the page edit"
[ "$wid" = "$window_before" ] || fail "a page edit made a new window"
[ "$(grep -c '^index$' "$work/stamps.txt")" = 1 ] || fail "the start page came back: $(cat "$work/stamps.txt")"
wait_for 10 reported "^page2 v2 $place\$" || fail "the scroll position was lost: $(grep 'page2 v2' "$work/stamps.txt")"

step "edit the project file"
: >"$work/stamps.txt"
replace_line "$app/Config.WEX" "Text=First" "Text=Second"
reloads_are() { [ "$(grep -c '^trace: reload: ' "$work/run.log")" = "$1" ]; }
wait_for 60 reloads_are 1 || fail "the project was not reloaded"
wait_for 30 reported "^page2 v2 " || fail "the view did not come back to the second page: $(cat "$work/stamps.txt")"
grep -q "^trace: reload place: Main Web back to file://.*page2.htm" "$work/run.log" || fail "no place in the trace"
wait_for 30 reported "^page2 v2 $place\$" || fail "the scroll position was lost: $(cat "$work/stamps.txt")"
echo "after the project edit: $(cat "$work/stamps.txt" | tr '\n' ';')"
kill -0 "$pid" || fail "Builder ended"
echo "PASS"
