/*
 * Steps through numbered line settings, then judges the text that came in and turns the result
 * into machine keys. selectCNC places the index just before a group's first candidate; each shunt
 * moves on by one and returns the settings for the caller to apply, as the object touches no port
 * itself. The functions after it keep no state: checkWhatYouHave weighs the sample and names its
 * end of block through getEOB, and detectedSettingsKeys translates the status text and that name
 * into numbers.
 */
#include "seriallink/ProtocolAnalysis.h"

namespace lumvo {

namespace {

constexpr int rateCount = 13;
constexpr int framingCount = 4;
constexpr int sampleMinimum = 200; // a sample must hold more than this
constexpr int plainMinimum = 90;   // percent

// Both ends belong to the range and count from 1. With four framings to a rate, 17 to 28 covers
// the fifth to the seventh rate.
struct GroupRange {
    int first;
    int last;
};
// Slow 150-1200, average 2400-9600, fast 19200-115200 baud.
constexpr GroupRange groups[ProtocolAnalysis::groupCount] = {{1, 16}, {17, 28}, {29, 44}};

// Characters outside this set, such as a slash, a comma or a tab, count against the sample.
bool isPlain(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return true;
    return u == '\n' || u == '\r' || u == ' ' || u == '%' || u == '(' || u == ')' || u == '*' || u == '+' || u == '-' ||
           u == '.' || u == ':' || u == ';' || u == '=';
}

bool isLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

const QString garbageText =
    QStringLiteral("The DNC wizard has detected data from the CNC but it appears to be garbage\n\n"
                   "Please retry using different settings your baudrate group is wrong or you may need different "
                   "number of databits");

} // namespace

void ProtocolAnalysis::seedBauds(const QStringList& baudRates) {
    baudRates_ = baudRates;
    const QChar bits = eightBits ? QLatin1Char('8') : QLatin1Char('7');
    settingSuffixes_.clear();
    for (const char* framing : {",e,%1,2", ",e,%1,1", ",n,%1,2", ",n,%1,1"})
        settingSuffixes_ << QString::fromLatin1(framing).arg(bits);
    candidateSettings_.clear();
    // A list that is too short yields empty rates here instead of fewer candidates, so the numbers
    // in the group ranges keep their meaning.
    for (int i = 0; i < rateCount; ++i)
        for (int j = 0; j < framingCount; ++j)
            candidateSettings_ << baudRates.value(i) + settingSuffixes_[j];
}

void ProtocolAnalysis::selectCNC(int group, const QStringList& baudRates) {
    speedGroup = group;
    seedBauds(baudRates);
    if (group >= 0 && group < groupCount) {
        groupFirst = groups[group].first;
        groupLast = groups[group].last;
    }
    candidateIndex = groupFirst - 1;
}

ProtocolAnalysis::Shunt ProtocolAnalysis::shunt() {
    Shunt result;
    ++candidateIndex;
    if (candidateIndex > groupLast) {
        candidateIndex = groupFirst;
        ++passCount;
    }
    // Counting from 0, the eleventh restart gets here: in the average group of 12 candidates that
    // is the 133rd shunt after selectCNC.
    if (passCount > 10) {
        passCount = 0;
        selectCNC((speedGroup + 1) % groupCount, baudRates_);
        // selectCNC leaves the index one short for a shunt still to come, but this shunt must
        // already return a candidate. Without this line the move from average to fast would return
        // candidate 28, the end of the old group, instead of 29.
        candidateIndex = groupFirst;
        result.groupChanged = true;
    }
    result.settings = currentSettings();
    return result;
}

AnalysisVerdict checkWhatYouHave(const QString& sampleText, const QString& statusText,
                                 const QString& endOfBlockSample) {
    AnalysisVerdict verdict;
    if (sampleText.size() <= sampleMinimum) {
        verdict.outcome = AnalysisVerdict::NothingDetected;
        verdict.text = QStringLiteral("Nothing Has Been Detected...");
        return verdict;
    }
    // A sample of 201 characters needs 181 plain ones: 180 gives 18000, which is below 90 x 201 =
    // 18090, while 181 gives 18100.
    qsizetype plain = 0;
    for (QChar c : sampleText)
        plain += isPlain(c) ? 1 : 0;
    // Whole numbers: exactly 90 % passes.
    if (plain * 100 < plainMinimum * sampleText.size()) {
        verdict.outcome = AnalysisVerdict::Garbage;
        verdict.text = garbageText;
        return verdict;
    }
    if (!statusText.contains(QLatin1Char(','))) {
        verdict.outcome = AnalysisVerdict::Unchanged;
        return verdict;
    }
    verdict.outcome = AnalysisVerdict::Detected;
    verdict.endOfBlock = getEOB(endOfBlockSample.isEmpty() ? sampleText : endOfBlockSample);
    verdict.text = QStringLiteral("The DNC wizard has detected the protocol to be ") + statusText.toUpper() +
                   QStringLiteral("\n\nThe stop-bits can be either 1 or 2\n\nFor most CNCs it does not really matter"
                                  "\n\nEnd Of Block Detected As ") +
                   verdict.endOfBlock;
    return verdict;
}

QString getEOB(const QString& text) {
    QStringView rest(text);
    if (rest.size() > 2048)
        rest = rest.first(1024);
    // A sample cut at 1024 characters can end between the CR and the LF of one line end; trimming
    // keeps that half from being taken for a whole one.
    while (!rest.isEmpty() && isLineEnd(rest.back()))
        rest.chop(1);
    while (!rest.isEmpty() && isLineEnd(rest.front()))
        rest = rest.sliced(1);
    // The first match wins, so a sequence stands before the shorter ones it contains. CR/LF comes
    // before LF/CR because a blank line in CR/LF text (CR LF CR LF) holds LF CR as well.
    const struct {
        const char* sequence;
        const char* name;
    } endings[] = {{"\n\r\r", "LF/CR/CR"}, {"\r\n", "CR/LF"}, {"\n\r", "LF/CR"}, {"\r", "CR"}, {"\n", "LF"}};
    for (const auto& e : endings) {
        if (rest.contains(QLatin1String(e.sequence)))
            return QString::fromLatin1(e.name);
    }
    return QStringLiteral("CR/LF");
}

// The stored numbers are offsets, not the values shown: "9600,E,7,2" on COM3 gives iParity 1,
// iDataLength 2, iStopBits 1 and CommPort 2, and iBaudrate is the position of 9600 in baudRates
// counted from 0.
QList<QPair<QString, QString>> detectedSettingsKeys(const QString& statusText, const QString& endOfBlock,
                                                    const QString& portName, const QStringList& baudRates) {
    QList<QPair<QString, QString>> keys;
    if (statusText.count(QLatin1Char(',')) != 3)
        return keys;
    const QStringList fields = statusText.split(QLatin1Char(','));
    const QString speed = fields[0].trimmed();
    const QString parity = fields[1].trimmed().toUpper();
    const auto put = [&keys](const char* key, int value) {
        keys.append({QString::fromLatin1(key), QString::number(value)});
    };

    for (int k = 0; k < rateCount && k < baudRates.size(); ++k) {
        if (baudRates[k] == speed) {
            put("iBaudrate", k);
            break;
        }
    }
    if (parity == QLatin1String("E"))
        put("iParity", 1);
    else if (parity == QLatin1String("N"))
        put("iParity", 0);
    bool ok = false;
    if (const int dataBits = fields[2].trimmed().toInt(&ok); ok)
        put("iDataLength", dataBits - 5);
    if (const int stopBits = fields[3].trimmed().toInt(&ok); ok)
        put("iStopBits", stopBits - 1);

    const struct {
        const char* name;
        int value;
    } endings[] = {{"CR/LF", 0}, {"LF/CR/CR", 1}, {"LF", 2}, {"CR", 3}, {"LF/CR", 4}};
    // EOBSend is written even for a name not in the table, and then as 0, the number of CR/LF.
    int eobSend = 0;
    for (const auto& e : endings) {
        if (endOfBlock == QLatin1String(e.name))
            eobSend = e.value;
    }
    put("EOBSend", eobSend);

    QString number = portName.toUpper();
    number.remove(QStringLiteral("COM"));
    if (const int port = number.trimmed().toInt(&ok); ok)
        put("CommPort", port - 1);
    return keys;
}

} // namespace lumvo
