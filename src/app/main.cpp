// The main program: builds the program and runs it. A send from the command line ("?3?S?file") also runs
// where there is no display at all (a cron job, a shop database on a server): the windows then load on the
// offscreen platform, nothing is shown, and messages go to standard error.
#include "app/Program.h"
#include "app/TerminationSignal.h"
#include "app/modMain.h"
#include "platform/Display.h"
#include "platform/ui/WidgetPrompts.h"

#include <QApplication>
#include <cstdio>

using namespace lumvo;

namespace {

bool needsWindow(const CommandLine& line) {
    switch (line.kind) {
    case CommandLine::Kind::Empty:
    case CommandLine::Kind::BarePath:
        return true;
    case CommandLine::Kind::Command:
        return line.action != QLatin1String("S");
    case CommandLine::Kind::Invalid:
        return false;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const bool noDisplay = platform::useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const QString commandLine = Program::commandLineText(app.arguments());
    if (noDisplay && needsWindow(parseCommandLine(commandLine))) {
        std::fputs("lumvo: there is no display: only a send from the command line (?machine?S?file) runs "
                   "without one\n",
                   stderr);
        return exitNoDisplay;
    }

    Program::Options options;
    options.unattended = !platform::hasScreen();
    Program program(std::move(options));
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::received, &program, &Program::requestClose);
    // The program ends when its main window's shutdown has run, not when some window closes.
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(&program, &Program::ended, &app, [&program] { QCoreApplication::exit(program.exitStatus()); });

    if (const std::optional<int> status = program.start(commandLine))
        return *status;
    return app.exec();
}
