#!/usr/bin/python3
# Reads the main window's grid over AT-SPI as a screen reader does, from outside the program.
#
#   read_grid_atspi.py PID
#
# Finds the running program on the accessibility bus, shows 01.01.1987-31.12.2026 through the window's
# own controls (the two date fields and "Auswahl anzeigen"), then asks the grid ("Anzeige") for its
# child count and for all its children at once, presses "Letzter Datensatz" and asks again. Prints
# each answer with its time and the program's resident memory (VmRSS, peak VmHWM). Needs python3-dbus.
import os
import sys
import time

import dbus

pid = int(sys.argv[1])
ACCESSIBLE = 'org.a11y.atspi.Accessible'
PROPERTIES = 'org.freedesktop.DBus.Properties'
CALL_TIMEOUT = float(os.environ.get('CALL_TIMEOUT', '600'))


def memory():
    fields = dict(line.split(':', 1) for line in open(f'/proc/{pid}/status'))
    return f"VmRSS {fields['VmRSS'].strip()}, VmHWM {fields['VmHWM'].strip()}"


session = dbus.SessionBus()
address = session.get_object('org.a11y.Bus', '/org/a11y/bus').GetAddress(dbus_interface='org.a11y.Bus')
bus = dbus.bus.BusConnection(address)


def prop(node, name, interface=ACCESSIBLE):
    return node.Get(interface, name, dbus_interface=PROPERTIES)


def find(bus_name, path, role, name, depth=0):
    node = bus.get_object(bus_name, path)
    node_role = str(node.GetRoleName(dbus_interface=ACCESSIBLE))
    if node_role == role and str(prop(node, 'Name')) == name:
        return node
    if depth > 12 or node_role == 'table':
        return None
    for i in range(int(prop(node, 'ChildCount'))):
        child_bus, child_path = node.GetChildAtIndex(i, dbus_interface=ACCESSIBLE)
        if str(child_path) != '/org/a11y/atspi/null':
            found = find(str(child_bus), str(child_path), role, name, depth + 1)
            if found is not None:
                return found
    return None


registry = bus.get_object('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root')
application = [(str(b), str(p)) for b, p in registry.GetChildren(dbus_interface=ACCESSIBLE)][0]


def control(role, name):
    found = find(*application, role, name)
    if found is None:
        sys.exit(f'no {role} "{name}" on the accessibility bus')
    return found


def read_children(table, when):
    count = int(prop(table, 'ChildCount'))
    rows = int(prop(table, 'NRows', 'org.a11y.atspi.Table'))
    start = time.monotonic()
    try:
        children = table.GetChildren(dbus_interface=ACCESSIBLE, timeout=CALL_TIMEOUT)
        answer = f'{len(children)} children'
        if children:
            last = bus.get_object(str(children[-1][0]), str(children[-1][1]))
            answer += f', the last one reads "{prop(last, "Name")}"'
    except dbus.exceptions.DBusException as error:
        answer = f'no answer ({error.get_dbus_name()})'
    print(f'{when}: NRows {rows}, ChildCount {count}; GetChildren: {answer} after '
          f'{time.monotonic() - start:.2f} s; {memory()}')


grid = control('table', 'Anzeige')
print(f'at start: {memory()}')
control('text', 'Zeitraum:  vom').SetTextContents('01.01.1987', dbus_interface='org.a11y.atspi.EditableText')
control('text', 'bis').SetTextContents('31.12.2026', dbus_interface='org.a11y.atspi.EditableText')
control('push button', 'Auswahl anzeigen').DoAction(0, dbus_interface='org.a11y.atspi.Action')
time.sleep(3)  # the first rows, then the count of the whole result in steps
read_children(grid, '40 years shown')
try:
    control('push button', 'Letzter Datensatz').DoAction(0, dbus_interface='org.a11y.atspi.Action')
except dbus.exceptions.DBusException as error:
    sys.exit(f'the program is no longer on the accessibility bus ({error.get_dbus_name()}); {memory()}')
time.sleep(2)
read_children(grid, '"Letzter Datensatz"')
