"""The demo driven through WebKitWebDriver with Selenium: a link on its page
opens the next page, and a link that a scan cancels leaves the page where it
is while the state switches.

Usage: webdriver_demo.py <Builder> <demo folder> <screenshot file>
"""
import sys

from selenium import webdriver
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait
from selenium.webdriver.webkitgtk.options import Options

builder, demo, screenshot = sys.argv[1:4]

options = Options()
options.binary_location = builder
options.add_argument("--automation")
options.add_argument("--project=" + demo)
driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options)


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
    driver.save_screenshot(screenshot)

    driver.find_element(By.LINK_TEXT, "Normal").click()
    wait_for("the normal state", lambda: state() == "Normal")
    print("webdriver: start page, link, cancelled scan link and state switch all seen")
finally:
    driver.quit()
