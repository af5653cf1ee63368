"""The demo's controls on the accessibility bus, driven by e2e_desktop_access.sh.

Lists every control with its role and name, checks what a screen reader
needs (roles, names, the "click" action, the disabled state), presses the
home button through its action and then by the keyboard alone (Tab to it,
Enter), and sees the page change through the page title label. Prints the
list of controls for whoever reads the log.
"""
import subprocess
import sys
import time

import pyatspi

WINDOW = sys.argv[1]  # X window id of the demo's main window
LIST_FILE = sys.argv[2] if len(sys.argv) > 2 else None


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(seconds, condition, what):
    until = time.monotonic() + seconds
    while True:
        try:
            result = condition()
        except Exception:  # the tree changes under us while pages load
            result = None
        if result:
            return result
        if time.monotonic() > until:
            fail("timed out waiting for " + what)
        time.sleep(0.2)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "Builder":
            return app
    return None


def controls(node, found, inside_page=False):
    """Every object below node, except inside web pages (their own tree)."""
    for child in node:
        if child is None:
            continue
        found.append(child)
        if child.getRole() != pyatspi.ROLE_DOCUMENT_WEB:
            controls(child, found)
    return found


def states(acc):
    return acc.getState()


def role_name(acc):
    return acc.getRoleName()


def find(app, role, name):
    for acc in controls(app, []):
        if acc.getRole() == role and acc.name == name:
            return acc
    return None


def main_document(app):
    """The page shown in the main view: the document below "Main Web"."""
    for acc in controls(app, []):
        if acc.name == "Main Web":
            stack = [acc]
            while stack:
                node = stack.pop()
                if node is None:
                    continue
                if node.getRole() == pyatspi.ROLE_DOCUMENT_WEB:
                    return node
                stack.extend(c for c in node)
    return None


def title_text(app):
    """The title of the main view's page, as the screen reader reads it."""
    document = main_document(app)
    return document.name if document is not None and document.name else None


def first_link(app, name="States"):
    """A link of the main view's page to another page (the first links of the
    start page switch the window's look): the page's own tree is reachable."""
    stack = [main_document(app)]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        if node.getRole() == pyatspi.ROLE_LINK and node.name == name:
            return node
        stack.extend(reversed([c for c in node]))
    return None


def act(acc, action_name):
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if action_name not in names:
        fail(f"{role_name(acc)} '{acc.name}' has no action {action_name} (it has {names})")
    action.doAction(names.index(action_name))


app = wait_for(60, application, "the demo on the accessibility bus")
start_title = wait_for(60, lambda: title_text(app), "the page title label")
print("start page title:", start_title)

# The list of controls a screen reader sees.
listed = []
for acc in controls(app, []):
    role = acc.getRole()
    if role in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LABEL,
                pyatspi.ROLE_PANEL, pyatspi.ROLE_FRAME, pyatspi.ROLE_DOCUMENT_WEB, pyatspi.ROLE_SCROLL_PANE) \
            or acc.name:
        enabled = states(acc).contains(pyatspi.STATE_ENABLED)
        listed.append((role_name(acc), acc.name, acc.description, enabled))
lines = [f"{r:14} | {n!r:28} | {d!r:16} | {'enabled' if e else 'disabled'}" for r, n, d, e in listed]
print("\n".join(lines))
if LIST_FILE:
    with open(LIST_FILE, "w") as f:
        f.write("\n".join(lines) + "\n")

# Buttons are named by their hints; every one answers "click".
expected_buttons = ["Drag to move the window", "Minimise", "Close", "Back", "Forward", "Start page",
                    "Compact view", "Show the guide"]
for name in expected_buttons:
    button = find(app, pyatspi.ROLE_PUSH_BUTTON, name)
    if button is None:
        fail(f"no push button named '{name}'")
    action = button.queryAction()
    if action.nActions != 1 or action.getName(0) != "click":
        fail(f"button '{name}' does not answer 'click'")
# The address field, the main view and the labels.
address = find(app, pyatspi.ROLE_COMBO_BOX, "Address") or find(app, pyatspi.ROLE_TEXT, "Address")
if address is None:
    fail("no address field named 'Address'")
if not any(acc.name == "Main Web" for acc in controls(app, [])):
    fail("no web view named 'Main Web'")
brand = [acc for acc in controls(app, []) if acc.getRole() == pyatspi.ROLE_LABEL and acc.description == "Brand"]
if not brand or not brand[0].name:
    fail("no label described as 'Brand' that reads its text")

# Away from the start page through a link of the page's own tree, then
# home again through the button's action.
def leave_start():
    link = wait_for(30, lambda: first_link(app), "a link in the start page")
    act(link, link.queryAction().getName(0))
    wait_for(30, lambda: title_text(app) not in (None, start_title), "another page after the link")
    print("left the start page for:", title_text(app))


leave_start()
# Back through its action: at the start page again, nothing lies behind,
# and the button is shown disabled to screen readers too.
back = find(app, pyatspi.ROLE_PUSH_BUTTON, "Back")
act(back, "click")
wait_for(30, lambda: title_text(app) == start_title, "the start page after 'click' on Back")
wait_for(30, lambda: not states(back).contains(pyatspi.STATE_ENABLED), "Back shown disabled")
print("back through the accessible action, then disabled: ok")

leave_start()
home = find(app, pyatspi.ROLE_PUSH_BUTTON, "Start page")
act(home, "click")
wait_for(30, lambda: title_text(app) == start_title, "the start page after 'click' on Start page")
print("home through the accessible action: ok")

# The guide panel, shown by its button's action: a panel named after its
# object, with its own button and view.
act(find(app, pyatspi.ROLE_PUSH_BUTTON, "Show the guide"), "click")
wait_for(30, lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Close the guide"), "the guide's close button")
wait_for(10, lambda: find(app, pyatspi.ROLE_PANEL, "Guide"), "the guide panel named 'Guide'")
wait_for(10, lambda: any(a.name == "Sidebar" for a in controls(app, [])), "the guide's view named 'Sidebar'")
act(find(app, pyatspi.ROLE_PUSH_BUTTON, "Close the guide"), "click")
print("guide panel: ok")

# The keyboard alone: Tab until the home button has the focus, Enter.
leave_start()
xdotool("windowfocus", "--sync", WINDOW)
home = find(app, pyatspi.ROLE_PUSH_BUTTON, "Start page")
seen = []
for presses in range(1, 80):
    xdotool("key", "Tab")
    time.sleep(0.1)
    if states(home).contains(pyatspi.STATE_FOCUSED):
        break
    focused = [a.name for a in controls(app, []) if states(a).contains(pyatspi.STATE_FOCUSED)]
    seen.append(focused[0] if focused else "?")
else:
    fail("Tab never reached the home button; the focus went through " + ", ".join(seen))
print(f"Tab reached the home button after {presses} presses, through: {', '.join(seen[-12:])}")
# Escape does not close the window.
xdotool("key", "Escape")
xdotool("key", "Return")
wait_for(30, lambda: title_text(app) == start_title, "the start page after Tab and Enter")
if not states(home).contains(pyatspi.STATE_FOCUSED):
    fail("the home button lost the focus")
print("home by Tab and Enter: ok")
# Shift+Tab goes back the same way: to the enabled button before it (Back;
# Forward is disabled, nothing lies ahead in the history).
xdotool("key", "shift+Tab")
wait_for(10, lambda: states(find(app, pyatspi.ROLE_PUSH_BUTTON, "Back")).contains(pyatspi.STATE_FOCUSED),
         "Shift+Tab to the back button")
print("Shift+Tab: ok")
