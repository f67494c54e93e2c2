// Proof that the send engine runs without a widget library: this program links only the engine's libraries
// (the build fails if one of them needs a widget), and sends a short program from memory through the real
// serial port, port layer and send engine to a pseudo-terminal, whose far end it reads back.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/IniFile.h"
#include "platform/ProgramText.h"
#include "platform/TermiosSerialPort.h"
#include "seriallink/PortLayer.h"
#include "transmit/SendEngine.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A program's lines in memory (line ends LF only, enough for this probe).
class LinesText final : public lumvo::platform::ProgramText {
public:
    explicit LinesText(const QByteArray& text) : text_(text), lines_(text.split('\n')) {}
    QByteArray Text() const override { return text_; }
    int TextLength() const override { return int(text_.size()); }
    int LineCount() const override { return int(lines_.size()); }
    QByteArray GetLine(int line) const override {
        return line >= 1 && line <= lines_.size() ? lines_[line - 1] : QByteArray();
    }
    bool Modified() const override { return false; }
    QString Tag() const override { return QStringLiteral("O1000.nc"); }
    int CaretLine() const override { return 1; }
    bool LoadFromFile(const QString&, QString* error) override {
        if (error)
            *error = QStringLiteral("no files here");
        return false;
    }
    bool Highlight() const override { return false; }
    void SetHighlight(bool) override {}
    void SetFirstVisibleLine(int) override {}
    void SetEnabled(bool) override {}

private:
    QByteArray text_;
    QList<QByteArray> lines_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("LUMVO_HOME", home.path().toLocal8Bit());
    lumvo::programState().settingsFile = lumvo::TheIni();

    // The machine: the far end of a pseudo-terminal that the port map names COM1.
    int machine = -1, device = -1;
    char name[128] = {};
    if (::openpty(&machine, &device, name, nullptr, nullptr) != 0)
        return 2;
    termios raw{};
    ::tcgetattr(device, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(device, TCSANOW, &raw);
    lumvo::platform::IniFile::write(lumvo::TheIni(), QStringLiteral("Ports"), QStringLiteral("COM1"),
                                    QString::fromLocal8Bit(name));

    auto port = lumvo::makeSerialPort();
    lumvo::PortLayer layer(*port);
    LinesText hidden({});
    LinesText program("%\nO1000\nG0X0Y0\nM30\n%");
    lumvo::SendEngine engine(*port, layer, hidden);
    QString file = QStringLiteral("O1000.nc");
    int blocks = 0;
    engine.sendTextBlock(file, true, program, blocks);
    port.reset();

    QByteArray wire;
    ::fcntl(machine, F_SETFL, O_NONBLOCK);
    char buffer[256];
    for (ssize_t n; (n = ::read(machine, buffer, sizeof buffer)) > 0;)
        wire.append(buffer, int(n));
    ::close(device);
    ::close(machine);
    std::printf("headless engine: %d blocks, %d bytes on the wire%s%s\n", blocks, int(wire.size()),
                engine.outputFailure.isEmpty() ? "" : ", failed: ", qPrintable(engine.outputFailure));
    return wire == "%\r\nO1000\r\nG0X0Y0\r\nM30\r\n%\r\n" && engine.outputFailure.isEmpty() ? 0 : 1;
}
