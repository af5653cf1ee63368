"""The demo driven through WebKitWebDriver with Selenium: a link on its page
opens the next page, and a link that a scan cancels leaves the page where it
is while the state switches.

Usage: webdriver_demo.py <Builder> <demo folder> <screenshot file>
"""
import subprocess
import sys
import time

from selenium import webdriver
from selenium.common.exceptions import NoSuchWindowException
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait
from selenium.webdriver.webkitgtk.options import Options

builder, demo, screenshot = sys.argv[1:4]

options = Options()
options.binary_location = builder
options.add_argument("--automation")
options.add_argument("--project=" + demo)
# The session reports the program's file name as the browser's name.
options.set_capability("browserName", "Builder")
driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options)
# The driver started the application as its child.
children = subprocess.run(["pgrep", "-P", str(driver.service.process.pid)], capture_output=True, text=True)
builder_pids = [int(p) for p in children.stdout.split()]
assert builder_pids, "the driver started no program"


def window_size():
    """The size of the window that holds the main view."""
    rect = driver.get_window_rect()
    return rect["width"], rect["height"]


def wait_for(what, condition, seconds=30):
    try:
        return WebDriverWait(driver, seconds, poll_frequency=0.1).until(lambda d: condition())
    except Exception:
        raise AssertionError("%s (title %r, address %r)" % (what, driver.title, driver.current_url))


try:
    # The session's window is the demo's main view, on its start page.
    wait_for("the start page", lambda: driver.title == "Ambrelet demo")
    assert driver.current_url.endswith("/pages/index.htm"), driver.current_url
    state = lambda: driver.execute_script("return window.external.QX2GetValue('<_state_>')")
    assert state() == "Normal", state()

    # An ordinary link opens its page.
    driver.find_element(By.LINK_TEXT, "States").click()
    wait_for("the States page", lambda: driver.title == "States")
    assert driver.current_url.endswith("/pages/states.htm"), driver.current_url

    # A scan cancels do-compact.htm and switches the state: the page stays.
    driver.find_element(By.LINK_TEXT, "Compact").click()
    wait_for("the compact state", lambda: state() == "Compact")
    assert driver.title == "States", driver.title
    assert driver.current_url.endswith("/pages/states.htm"), driver.current_url
    # The state's parameter gave the window its compact size.
    wait_for("the compact window size", lambda: window_size() == (640, 420))
    driver.save_screenshot(screenshot)

    driver.find_element(By.LINK_TEXT, "Normal").click()
    wait_for("the normal state", lambda: state() == "Normal")
    wait_for("the normal window size", lambda: window_size() == (800, 600))
    print("webdriver: start page, link, cancelled scan link and state switch all seen")
finally:
    try:
        driver.quit()
    except NoSuchWindowException:
        # Closing the main view ends the application, and with it the
        # session's other windows (docs/probes-webkit.md).
        pass


def running(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().split()[2] != "Z"
    except OSError:
        return False


# Ending the session ends the application.
deadline = time.monotonic() + 20
while any(running(p) for p in builder_pids):
    assert time.monotonic() < deadline, "the application still runs after the session ended"
    time.sleep(0.1)
