#!/usr/bin/python3
"""Finds a control of a running program by its accessible name and role, the way a screen reader does, and
prints its place on the screen as "x y width height". The name is the control's caption as shown (mnemonic
ampersands ignored) or, for a control without one, its tool tip. Waits up to 30 s for the control to show;
exits 1 when it does not.

Usage: control.py PID WINDOW-TITLE-REGEX ROLE NAME
ROLE is an AT-SPI role name such as "page tab", "push button", "check box", "label", "menu item"."""
import re
import sys
import time

import pyatspi


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def named(node, name):
    shown = (node.name or "").replace("&", "").strip()
    return shown == name.strip() or (not shown and (node.description or "").strip() == name.strip())


def search(node, role, name):
    stack = [node]
    while stack:
        current = stack.pop(0)  # breadth first: the outer control before a namesake inside it
        try:
            if current.getRoleName() == role and named(current, name) and showing(current):
                box = current.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                if box.width > 0 and box.height > 0:
                    return box.x, box.y, box.width, box.height
            stack.extend(child for child in current if child is not None)
        except Exception:  # a control that went away while it was read
            continue
    return None


def find(pid, title, role, name):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None or app.get_process_id() != pid:
                continue
            for window in app:
                if window is not None and re.search(title, window.name or "") and showing(window):
                    point = search(window, role, name)
                    if point:
                        return point
        except Exception:
            continue
    return None


def main():
    pid, title, role, name = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    deadline = time.time() + 30
    while time.time() < deadline:
        point = find(pid, title, role, name)
        if point:
            print(*point)
            return 0
        time.sleep(0.2)
    print(f'screenshots: no {role} "{name}" in a window "{title}"', file=sys.stderr)
    return 1


sys.exit(main())
