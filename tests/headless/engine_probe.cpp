// Proof that the send engine runs without a widget library: this program links only the engine's libraries
// (the build fails if one of them needs a widget), and sends a short program from memory to the fake port
// through the real port layer and send engine.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/ProgramText.h"
#include "seriallink/PortLayer.h"
#include "transmit/SendEngine.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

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

    lumvo::platform::FakeSerialPort port;
    lumvo::PortLayer layer(port);
    LinesText hidden({});
    LinesText program("%\nO1000\nG0X0Y0\nM30\n%");
    lumvo::SendEngine engine(port, layer, hidden);
    QString file = QStringLiteral("O1000.nc");
    int blocks = 0;
    engine.sendTextBlock(file, true, program, blocks);

    const QByteArray wire = port.wire();
    std::printf("headless engine: %d blocks, %d bytes on the wire%s%s\n", blocks, int(wire.size()),
                engine.outputFailure.isEmpty() ? "" : ", failed: ", qPrintable(engine.outputFailure));
    return wire.contains("O1000") && wire.contains("M30") && engine.outputFailure.isEmpty() ? 0 : 1;
}
