"""Reads the running Pelorin through the AT-SPI bus, as a screen reader does: finds the main
menu as a frame named by its caption, the welcome title by its text, presses Exit and gets the
reply at once (the close question follows and is answered Cancel), then presses Tests and reads
the Tests screen's answer boxes by their examples. Exits non-zero on any failure."""
import re
import sys
import time

import pyatspi


def top_levels():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for child in app:
            if child is not None:
                yield child


def wait_for(what, find, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    sys.exit(f"screen reader: FAILED: {what}")


def showing(title, *roles):
    for window in top_levels():
        if (window.name == title and window.getRole() in roles
                and window.getState().contains(pyatspi.STATE_SHOWING)):
            return window
    return None


def showing_frame(title):
    return showing(title, pyatspi.ROLE_FRAME)


def descendant(root, role, name):
    return pyatspi.findDescendant(
        root, lambda node: node is not None and node.getRole() == role and node.name == name)


def button(root, name):
    return descendant(root, pyatspi.ROLE_PUSH_BUTTON, name)


def press(node):
    """Presses the node and returns how long the call took, in seconds."""
    action = node.queryAction()
    index = next((i for i in range(action.nActions) if action.getName(i).lower() == "press"),
                 None)
    if index is None:
        sys.exit(f"screen reader: FAILED: '{node.name}' has no press action, only "
                 + ", ".join(action.getName(i) for i in range(action.nActions)))
    start = time.monotonic()
    action.doAction(index)
    return time.monotonic() - start


menu = wait_for("no frame 'Pelorin ' (the main menu) on the accessibility bus",
                lambda: showing_frame("Pelorin "))
names = sorted(node.name for node in pyatspi.findAllDescendants(
    menu, lambda node: node is not None and node.getRole() == pyatspi.ROLE_PUSH_BUTTON))
print("screen reader: main menu buttons:", ", ".join(names))
title = wait_for("no button 'Welcome to Your Personal Pelorin!' in the main menu",
                 lambda: button(menu, "Welcome to Your Personal Pelorin!"))
print(f"screen reader: the welcome title reads '{title.name}', '{title.description}'")

# The press must come back before the question is answered; Orca waits for it.
exit_button = wait_for("no button 'Exit' in the main menu", lambda: button(menu, "Exit"))
took = press(exit_button)
if took > 1.0:
    sys.exit(f"screen reader: FAILED: pressing Exit took {took:.1f} s to return")
print(f"screen reader: pressing Exit returned after {took:.2f} s")
# A message box is an alert to a screen reader.
QUESTION = (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
question = wait_for("no close question after pressing Exit",
                    lambda: showing("Pelorin ", *QUESTION))
cancel = wait_for("no Cancel in the close question", lambda: button(question, "Cancel"))
press(cancel)
wait_for("the close question did not close on Cancel",
         lambda: None if showing("Pelorin ", *QUESTION) else True)
print("screen reader: the close question came after the press and Cancel answered it")

took = press(wait_for("no button 'Tests' in the main menu", lambda: button(menu, "Tests")))
tests = wait_for("the Tests screen did not open after pressing Tests",
                 lambda: showing_frame("Pelorin - Tests"))
print(f"screen reader: pressing Tests returned after {took:.2f} s and opened the Tests screen")
boxes = [node.name for node in pyatspi.findAllDescendants(
    tests, lambda node: node is not None and node.getRole() == pyatspi.ROLE_TEXT
    and node.getState().contains(pyatspi.STATE_EDITABLE))]
if len(boxes) != 3 or not all(re.fullmatch(r"[2-9] times [2-9]", name) for name in boxes):
    sys.exit("screen reader: FAILED: the answer boxes read " + ", ".join(boxes))
print("screen reader: the answer boxes read", ", ".join(boxes))
