#!/usr/bin/env bash
# A project in a folder whose name the two spellings of a file address
# write differently ("(", "!", Cyrillic letters, a blank) still shows its
# own start page: the rules that keep pages to the project's folder match
# the address the runtime makes of <_currentdir_> as well as the engine's.
set -euo pipefail
. "$(dirname "$0")/builder-lib.sh"

app="$work/Проект (2) !"
mkdir -p "$app/Graphics" "$app/pages"
convert -size 400x300 xc:'#304560' BMP3:"$app/Graphics/skin.bmp"
colour_page "$app/pages/index.htm" 3CB371 ""
{
  small_project_head "Folder names"
  printf 'Object=Web\nStartpage=file://<_currentdir_>/pages/index.htm\nend\n'
  normal_state_head
  printf 'Object=Web\nLeft=20\nTop=20\nWidth=360\nHeight=260\nend\nendState\n'
} >"$app/Config.WEX"
cp "$build/src/apps/Builder" "$app/Builder"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

step "the start page of a project in \"$(basename "$app")\""
start_app
wait_for 30 shows $((X + 200)) $((Y + 150)) 3CB371 ||
  fail "the own start page did not show: $(px $((X + 200)) $((Y + 150))) at the view's middle"
echo PASS
