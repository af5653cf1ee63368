#!/usr/bin/env bash
# The demo started by WebKitWebDriver and driven with Selenium (Debian's
# python3-selenium, installed for the system's python3).
set -euo pipefail
build=${AMBRELET_BUILD_DIR:?}
src=${AMBRELET_SOURCE_DIR:?}
work=$(mktemp -d "${TMPDIR:-/tmp}/ambrelet-webdriver-XXXXXX")
trap 'rm -rf "$work"' EXIT
[ -x /usr/bin/WebKitWebDriver ] || { echo "e2e_webdriver_demo: webkit2gtk-driver is not installed" >&2; exit 1; }
/usr/bin/python3 "$src/tests/e2e/webdriver_demo.py" "$build/src/apps/Builder" "$src/examples/demo" "$work/shot.png"
[ -s "$work/shot.png" ] || { echo "e2e_webdriver_demo: no screenshot" >&2; exit 1; }
