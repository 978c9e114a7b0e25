"""Reads the running Pelorin through the AT-SPI bus, as a screen reader does: finds the main
menu's Tests button, presses it and waits for the Tests screen. Exits non-zero on any failure."""
import sys
import time

import pyatspi


def frames(title):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for child in app:
            if child is not None and child.name == title:
                yield child


def wait_for(what, find, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    sys.exit(f"screen reader: FAILED: {what}")


def showing_frame(title):
    for frame in frames(title):
        if frame.getState().contains(pyatspi.STATE_SHOWING):
            return frame
    return None


def button(frame, name):
    return pyatspi.findDescendant(
        frame, lambda node: node is not None and node.getRole() == pyatspi.ROLE_PUSH_BUTTON
        and node.name == name)


menu = wait_for("no main menu 'Pelorin ' on the accessibility bus",
                lambda: showing_frame("Pelorin "))
names = sorted(node.name for node in pyatspi.findAllDescendants(
    menu, lambda node: node is not None and node.getRole() == pyatspi.ROLE_PUSH_BUTTON))
print("screen reader: main menu buttons:", ", ".join(names))
tests = wait_for("no button 'Tests' in the main menu", lambda: button(menu, "Tests"))
action = tests.queryAction()
press = next((i for i in range(action.nActions) if action.getName(i).lower() == "press"), None)
if press is None:
    sys.exit("screen reader: FAILED: the Tests button has no press action, only "
             + ", ".join(action.getName(i) for i in range(action.nActions)))
action.doAction(press)
wait_for("the Tests screen did not open after pressing Tests",
         lambda: showing_frame("Pelorin - Tests"))
print("screen reader: pressing Tests opened the Tests screen")
