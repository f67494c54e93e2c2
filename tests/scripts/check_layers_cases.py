#!/usr/bin/env python3
"""Runs scripts/check-layers on scratch source trees, each holding one include, and checks its verdict.

Usage: check_layers_cases.py <path of check-layers>
"""

import os
import subprocess
import sys
import tempfile

# (file that includes, include line, fault the checker must report or None when the include is allowed)
CASES = [
    ("seriallink/Port.cpp", '#include "app/frmTerminal.h"', "seriallink includes app (a later layer)"),
    ("editor/Editor.cpp", "#include <app/frmTerminal.h>", "editor includes app (a later layer)"),
    ("seriallink/Link.h", '#include "seriallink/../app/frmTerminal.h"', "seriallink includes app (a later layer)"),
    ("transmit/Send.cpp", '#include "../app/frmTerminal.h"', "transmit includes app (a later layer)"),
    ("transmit/Send.cpp", "  #  include <seriallink/../app/frmTerminal.h>", "transmit includes app (a later layer)"),
    ("remote/main.cpp", '#include "app/frmTerminal.h"', "remote includes app (the main program's window layer)"),
    ("remote/main.cpp", '#include "ftp/FtpForm.h"', "remote includes ftp (a program's own folder)"),
    ("app/Program.cpp", "#include <ftp/FtpForm.h>", "app includes ftp (a program's own folder)"),
    ("platform/Ini.cpp", '#include "foundation/Settings.h"', "platform includes foundation (a later layer)"),
    # A program folder the checker has never heard of is checked like the others.
    ("newtool/main.cpp", "#include <app/frmTerminal.h>", "newtool includes app (the main program's window layer)"),
    ("app/Program.cpp", '#include "platform/Ini.h"', None),
    ("app/Program.cpp", "#include <foundation/../platform/Ini.h>", None),
    ("remote/main.cpp", '#include "platform/Ini.h"', None),
    ("ftp/main.cpp", '#include "ftp/FtpForm.h"', None),
    ("ftp/main.cpp", '#include "FtpForm.h"', None),
    ("seriallink/Port.cpp", "#include <QString>", None),
    ("seriallink/Port.cpp", "#include <sys/stat.h>", None),
    ("seriallink/Port.cpp", '// #include "app/frmTerminal.h" once lived here', None),
    # A layer's engine (its files outside ui/) includes no window of any layer and no widget header.
    ("transmit/Send.cpp", "#include <QWidget>", "transmit engine includes a widget header"),
    ("platform/Ini.cpp", "#include <QtWidgets/QDialog>", "platform engine includes a widget header"),
    ("editor/Find.h", "#include <Qsci/qsciscintilla.h>", "editor engine includes a widget header"),
    ("seriallink/Port.cpp", "#include <qprinter.h>", "seriallink engine includes a widget header"),
    ("compare/Compare.cpp", "#include <QtWidgets>", "compare engine includes a widget header"),
    ("foundation/Settings.cpp", "#include <QApplication>", "foundation engine includes a widget header"),
    ("transmit/Send.cpp", '#include "transmit/ui/frmQueue.h"', "transmit engine includes the windows of transmit"),
    ("transmit/Run.h", '#include "ui/frmQueue.h"', "transmit engine includes the windows of transmit"),
    ("transmit/Send.cpp", "#include <transmit/../transmit/ui/frmQueue.h>",
     "transmit engine includes the windows of transmit"),
    ("nctools/Tool.cpp", '#include "platform/ui/EditControl.h"', "nctools engine includes the windows of platform"),
    # The layer order holds inside ui/ as well.
    ("seriallink/ui/frmShow.cpp", '#include "transmit/ui/frmQueue.h"', "seriallink includes transmit (a later layer)"),
    ("transmit/ui/frmQueue.cpp", "#include <QWidget>", None),
    ("transmit/ui/frmQueue.cpp", '#include "platform/ui/EditControl.h"', None),
    ("transmit/ui/frmQueue.cpp", '#include "transmit/Send.h"', None),
    # Qt 6 keeps these in Qt Gui, which the engine links.
    ("transmit/Send.cpp", "#include <QAction>", None),
    ("transmit/Send.cpp", "#include <QtGui/QKeyEvent>", None),
    ("transmit/Send.cpp", "#include <QGuiApplication>", None),
    # The main program's layer and the programs are windows through and through.
    ("app/Program.cpp", "#include <QWidget>", None),
    ("app/Program.cpp", '#include "transmit/ui/frmQueue.h"', None),
    ("ftp/main.cpp", '#include "platform/ui/EditControl.h"', None),
    ("ftp/main.cpp", "#include <QDialog>", None),
]

HEADERS = ["app/frmTerminal.h", "ftp/FtpForm.h", "platform/Ini.h", "foundation/Settings.h", "seriallink/Port.h",
           "transmit/Send.h", "editor/Editor.h", "remote/Remote.h", "newtool/Tool.h", "transmit/ui/frmQueue.h",
           "platform/ui/EditControl.h"]


def run_case(checker, including, line):
    with tempfile.TemporaryDirectory() as scratch:
        src = os.path.join(scratch, "src")
        for header in HEADERS:
            os.makedirs(os.path.dirname(os.path.join(src, header)), exist_ok=True)
            with open(os.path.join(src, header), "w") as f:
                f.write("#pragma once\n")
        os.makedirs(os.path.dirname(os.path.join(src, including)), exist_ok=True)
        with open(os.path.join(src, including), "a") as f:
            f.write("#pragma once\n\n" + line + "\n")
        result = subprocess.run([checker, src], capture_output=True, text=True, timeout=60)
        return result.returncode, result.stdout + result.stderr


def main():
    checker = sys.argv[1]
    failures = 0
    for including, line, fault in CASES:
        status, output = run_case(checker, including, line)
        if fault is None:
            ok = status == 0 and "every include follows the layer order" in output
        else:
            ok = status == 1 and f"{including}:3: {fault}: {line}" in output
        if not ok:
            failures += 1
            expected = fault or "no fault"
            print(f"FAIL {including}: {line!r}: expected {expected}, got status {status}:\n{output}")
    # A mistyped source folder must not pass as a tree without faults.
    missing = subprocess.run([checker, "/nonexistent/src"], capture_output=True, timeout=60)
    if missing.returncode == 0:
        failures += 1
        print("FAIL a missing source folder passed the check")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
