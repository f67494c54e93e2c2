#pragma once
// The set-up wizard's protocol analyzer without its window: the candidate line settings it walks through while
// a machine punches a program, the verdict on the text that came in, the name of its end-of-block and the
// machine keys the verdict is stored as.
//
// The candidates are the 13 rates of baudRates, each with four framings (even parity before none, two stop
// bits before one) at the chosen number of data bits: candidate 4 x (rate - 1) + framing, counted from 1.
// A speed group is a range of them; the analyzer walks its group and, after eleven passes without a clean
// line, moves on to the next group (slow, average, fast, then slow again). The two fastest rates are never
// tried.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace lumvo {

class ProtocolAnalysis {
public:
    static constexpr int candidateCount = 52;
    static constexpr int groupCount = 3;

    // Rebuilds the four framings for eightBits and the candidates from the 13 rates (entry 1 first).
    void seedBauds(const QStringList& baudRates);
    // Chooses speed group 0 (slow), 1 (average) or 2 (fast) and rebuilds the candidates; any other value keeps
    // the range. The next shunt applies the group's first candidate.
    void selectCNC(int group, const QStringList& baudRates);

    struct Shunt {
        QString settings;          // the candidate to apply to the port
        bool groupChanged = false; // the walk moved on to speedGroup
    };
    // Moves to the next candidate of the group, counting a pass each time the group starts over.
    Shunt shunt();

    // Candidate k (1 to 52) as built by the last seedBauds; empty outside.
    QString candidate(int k) const { return candidateSettings_.value(k - 1); }
    QString currentSettings() const { return candidate(candidateIndex); }

    bool eightBits = false;
    int speedGroup = 1;
    int groupFirst = 17;
    int groupLast = 28;
    int candidateIndex = 16;
    int passCount = 0;

private:
    QStringList settingSuffixes_;
    QStringList candidateSettings_;
    QStringList baudRates_;
};

// The verdict on a received sample. The status text is what the analyzer showed last: the port's settings
// text once data came in, one of its waiting texts before.
struct AnalysisVerdict {
    enum Outcome {
        NothingDetected, // 200 characters or fewer
        Garbage,         // under 90 % plain NC program characters
        Unchanged,       // plain enough, but no settings text was captured: the last verdict stands
        Detected,
    };
    Outcome outcome = NothingDetected;
    QString text;       // the verdict as the result page shows it (empty for Unchanged)
    QString endOfBlock; // Detected: the end-of-block name
};
// Plain are the characters of an NC program: line ends, space, "%()*+-.:;=", digits and letters. The end of
// block is named from endOfBlockSample, the characters as they came off the line (the display has turned every
// line end into CR LF); from sampleText when that is empty.
AnalysisVerdict checkWhatYouHave(const QString& sampleText, const QString& statusText,
                                 const QString& endOfBlockSample = {});

// The end-of-block of a text, named "LF/CR/CR", "CR/LF", "LF/CR", "CR" or "LF"; line ends standing only at
// the start or the end of the text do not count, and a text without any is taken as "CR/LF". A text longer
// than 2048 characters is judged on its first 1024.
QString getEOB(const QString& text);

// The machine keys a detected protocol is stored as, in the order they are written: iBaudrate, iParity,
// iDataLength, iStopBits, EOBSend and CommPort. None unless statusText is a settings text with three commas;
// a rate that is not among baudRates, a parity other than E or N, or a field that is not a number is left
// out.
QList<QPair<QString, QString>> detectedSettingsKeys(const QString& statusText, const QString& endOfBlock,
                                                    const QString& portName, const QStringList& baudRates);

} // namespace lumvo
