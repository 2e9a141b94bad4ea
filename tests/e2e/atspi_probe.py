"""Reads a program's accessibility tree over AT-SPI, or acts on one of its elements; run by
the harness with the system's Python (which has the AT-SPI bindings) in a session that has
the accessibility bus.

    atspi_probe.py tree PID            prints the tree as JSON: one object per element with
                                       its role, name, text, states and actions
    atspi_probe.py do PID NAME ACTION  runs the named action of the first element so named
    atspi_probe.py watch PID           prints "ready", then one line per name change of the
                                       program's elements: the new name (until killed)
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def Application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def Walk(element, depth=0):
    yield element, depth
    if depth > 8:
        return
    for i in range(element.get_child_count()):
        child = element.get_child_at_index(i)
        if child is not None:
            yield from Walk(child, depth + 1)


# Roles by the names older AT-SPI gives them: from at-spi2-core 2.50 on (Debian 13) the push
# button's role is named "button", the same role.
ROLE_NAMES = {Atspi.Role.PUSH_BUTTON: "push button"}


def Describe(element, depth):
    text = None
    iface = element.get_text_iface()
    if iface is not None:
        text = iface.get_text(0, iface.get_character_count())
    actions = []
    action = element.get_action_iface()
    if action is not None:
        actions = [action.get_action_name(i) for i in range(action.get_n_actions())]
    states = [Atspi.StateType(s).value_nick for s in element.get_state_set().get_states()]
    return {
        "role": ROLE_NAMES.get(element.get_role()) or element.get_role_name(),
        "name": element.get_name(),
        "text": text,
        "states": states,
        "actions": actions,
        "depth": depth,
    }


def Watch(pid):
    def Changed(event):
        try:
            if event.source.get_process_id() == pid:
                event.source.clear_cache()  # the name as the program tells it now
                print(json.dumps(event.source.get_name(), ensure_ascii=False), flush=True)
        except Exception:  # an element gone meanwhile
            pass

    listener = Atspi.EventListener.new(Changed)
    listener.register("object:property-change:accessible-name")
    print("ready", flush=True)
    Atspi.event_main()


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    if command == "watch":
        Watch(pid)
        return 0
    app = Application(pid)
    if app is None:
        print("null")
        return 0
    if command == "tree":
        print(json.dumps([Describe(e, d) for e, d in Walk(app)], ensure_ascii=False))
        return 0
    if command == "do":
        name, wanted = sys.argv[3], sys.argv[4]
        for element, _ in Walk(app):
            if element.get_name() != name:
                continue
            action = element.get_action_iface()
            names = (
                [action.get_action_name(i) for i in range(action.get_n_actions())]
                if action is not None
                else []
            )
            if wanted in names:
                print(json.dumps(action.do_action(names.index(wanted))))
                return 0
        print("false")
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
