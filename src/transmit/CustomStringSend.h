#pragma once
// Sending a typed string over the port that is already open: as literal text (its bytes as they stand) or as
// a control-code list (characters and pauses), whole, one character at a time with a delay, or paced by the
// operator character by character. It neither opens nor closes the port.
//
// Mended against the machine's old behaviour on purpose:
// - a pause of a code list is carried out also after Run Through, never written as data, and a code 240 is a
//   character like any other; literal text holds no pauses;
// - pauses and the character delay sleep on the monotonic clock and let events through, so Quit acts;
// - a closed port sends nothing and says so, and a write that fails ends the send and says so.

#include <QByteArray>
#include <QString>

#include <functional>

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

class CustomStringSend {
public:
    explicit CustomStringSend(platform::SerialPort& SaxComm1) : SaxComm1(SaxComm1) {}

    enum class PaceAnswer { sendCharacter, runThrough, cancel };
    struct PaceStep {
        int position = 0;    // 1-based position in the data
        QString display;     // the character as the pacing window shows it ("<CR>", "A", ...)
        QString alreadySent; // the display forms of the characters sent so far in this press
    };
    // Asks the operator before each paced character (the pacing window).
    void setPacer(std::function<PaceAnswer(const PaceStep&)> pacer) { pacer_ = std::move(pacer); }

    // Send and Pace: text is the box's bytes, asCodes a control-code list, delay the milliseconds between
    // characters.
    void send(const QByteArray& text, bool asCodes, int delay, bool paced);

    // True when every character is one of "0123456789,#!".
    static bool preCheckBeforeSavingOK(const QString& theString);
    // The pacing window's form of a character.
    static QString displayForm(char c);

private:
    bool put(const QByteArray& bytes);
    bool pause(qint64 milliseconds, bool showWaiting);

    platform::SerialPort& SaxComm1;
    std::function<PaceAnswer(const PaceStep&)> pacer_;
    bool failed_ = false;
};

} // namespace lumvo
