"""Reads the editor's accessible tree through AT-SPI, as a screen reader does.

Every interactive object must have a name and a known role, and a change of
the selection, made through the Action interface, must arrive as an event.
Waits run the GLib main loop until a condition holds or a deadline passes.
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_LIST_ITEM,
    pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_TOGGLE_BUTTON,
}
DEADLINE_S = 90


def wait_for(condition, what):
    """Runs the main loop until `condition()` holds; fails after the deadline."""
    context = GLib.MainContext.default()
    end = time.monotonic() + DEADLINE_S
    # A periodic source wakes the loop, so conditions outside it are seen.
    source = GLib.timeout_add(50, lambda: True)
    try:
        while time.monotonic() < end:
            result = condition()
            if result:
                return result
            context.iteration(True)
    finally:
        GLib.source_remove(source)
    sys.exit(f"timed out waiting for {what}")


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node, depth=0):
    if node is None or depth > 80:
        return
    yield node
    for child in children(node):
        yield from walk(child, depth + 1)


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def named(app, role, name):
    for node in walk(app):
        try:
            if node.getRole() == role and node.name == name:
                return node
        except Exception:
            continue
    return None


def do_action(node, wanted):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in wanted:
            return action.doAction(i)
    sys.exit(f"{node.name}: no action among {wanted}")


def main():
    editor = sys.argv[1]
    process = subprocess.Popen([editor], stdin=subprocess.DEVNULL)
    try:
        app = wait_for(lambda: find_app(process.pid), "the editor on the accessibility bus")
        wait_for(lambda: named(app, pyatspi.ROLE_LIST_ITEM, "大标题，结构积木"), "the palette's blocks")

        nameless = []
        checked = 0
        for node in walk(app):
            try:
                role = node.getRole()
                if role not in INTERACTIVE and node.getRoleName() != "unknown":
                    continue
                checked += 1
                if node.getRoleName() == "unknown" or not node.name.strip():
                    nameless.append(f"{node.getRoleName()} '{node.name}' in {node.parent.getRoleName()} '{node.parent.name}'")
            except Exception as error:
                nameless.append(f"unreadable object: {error}")
        print(f"{checked} interactive objects read")
        if nameless:
            sys.exit("without a name or role:\n  " + "\n  ".join(nameless))

        heard = []
        own = lambda event: event.host_application is not None and event.host_application.get_process_id() == process.pid

        def listener(event):
            if own(event):
                heard.append((event.type, event.source.getRoleName() if event.source else ""))

        events = ["object:state-changed:selected", "object:selection-changed", "focus:",
                  "object:state-changed:focused", "object:active-descendant-changed"]
        pyatspi.Registry.registerEventListener(listener, *events)

        # A block pressed in the palette becomes a card and the selection: the
        # card says it is selected. (Qt's bridge reports a card, a tree item,
        # as a table cell.)
        do_action(named(app, pyatspi.ROLE_LIST_ITEM, "大标题，结构积木"), {"Press", "press"})
        wait_for(lambda: any(kind.startswith("object:state-changed:selected") and source in ("tree item", "table cell")
                             for kind, source in heard), "a selection event from the new card")
        print("heard:", sorted(set(heard)))
        pyatspi.Registry.deregisterEventListener(listener, *events)
    finally:
        process.terminate()
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()


if __name__ == "__main__":
    main()
