// The analyzer's candidates, its walk through the speed groups, its verdict and the keys a verdict is stored as.
#include "seriallink/ProtocolAnalysis.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace lumvo;

namespace {

// The order matters twice: the candidate table numbers its entries from 1 with four per rate,
// while the stored iBaudrate is the zero-based place in this list, so 9600 fills entries 25 to 28
// and is stored as 6. The last two rates appear in none of the three groups walked below.
const QStringList rates = {"150",   "300",   "600",   "1200",   "2400",   "4800",  "9600",
                           "19200", "38400", "57600", "115200", "230400", "460800"};

// The settings the first n shunts of a fresh start in the group apply.
QStringList walk(ProtocolAnalysis& analysis, int group, int n) {
    // Selecting the group puts the walk just before its first candidate, so the first shunt
    // applies that one. A caller that wants 8-bit candidates sets eightBits beforehand.
    analysis.selectCNC(group, rates);
    QStringList applied;
    for (int i = 0; i < n; ++i)
        applied << analysis.shunt().settings;
    return applied;
}

// count characters cycling through the given ones.
QString cycle(const QString& characters, int count) {
    // The index wraps with the modulo, so cycle("abc", 5) gives "abcab"; characters must not be
    // empty, since that would divide by zero.
    QString text;
    for (int i = 0; i < count; ++i)
        text += characters[i % characters.size()];
    return text;
}

} // namespace

TEST(ProtocolAnalysis, CandidatesOfEachGroupInOrderThenTheGroupAgain) {
    const struct {
        bool eightBits;
        int group;
        QStringList applied; // the group walked once and its first candidate again
    } cases[] = {
        {false,
         1,
         {"2400,e,7,2", "2400,e,7,1", "2400,n,7,2", "2400,n,7,1", "4800,e,7,2", "4800,e,7,1", "4800,n,7,2",
          "4800,n,7,1", "9600,e,7,2", "9600,e,7,1", "9600,n,7,2", "9600,n,7,1", "2400,e,7,2"}},
        {true,
         1,
         {"2400,e,8,2", "2400,e,8,1", "2400,n,8,2", "2400,n,8,1", "4800,e,8,2", "4800,e,8,1", "4800,n,8,2",
          "4800,n,8,1", "9600,e,8,2", "9600,e,8,1", "9600,n,8,2", "9600,n,8,1", "2400,e,8,2"}},
        {false,
         0,
         {"150,e,7,2", "150,e,7,1", "150,n,7,2", "150,n,7,1", "300,e,7,2", "300,e,7,1", "300,n,7,2", "300,n,7,1",
          "600,e,7,2", "600,e,7,1", "600,n,7,2", "600,n,7,1", "1200,e,7,2", "1200,e,7,1", "1200,n,7,2", "1200,n,7,1",
          "150,e,7,2"}},
        {true,
         2,
         {"19200,e,8,2", "19200,e,8,1", "19200,n,8,2", "19200,n,8,1", "38400,e,8,2", "38400,e,8,1", "38400,n,8,2",
          "38400,n,8,1", "57600,e,8,2", "57600,e,8,1", "57600,n,8,2", "57600,n,8,1", "115200,e,8,2", "115200,e,8,1",
          "115200,n,8,2", "115200,n,8,1", "19200,e,8,2"}},
    };
    for (const auto& c : cases) {
        ProtocolAnalysis analysis;
        analysis.eightBits = c.eightBits;
        // The length of the expected list sets the number of shunts: 3 rates by 4 framings and one
        // more make 13 for group 1, 4 rates make 17 for the others. The last shunt shows that the
        // walk wraps inside the group.
        EXPECT_EQ(walk(analysis, c.group, int(c.applied.size())), c.applied) << c.group << " " << c.eightBits;
    }
}

TEST(ProtocolAnalysis, CandidateTableHoldsEveryRateWithTheFourFramings) {
    ProtocolAnalysis analysis;
    analysis.seedBauds(rates);
    // Entry 25 is 6 x 4 + 1, the first framing of the seventh rate; 52 is 13 x 4, the last framing
    // of the last rate; one further there is nothing and the text is empty.
    EXPECT_EQ(analysis.candidate(25), "9600,e,7,2");
    EXPECT_EQ(analysis.candidate(52), "460800,n,7,1");
    EXPECT_EQ(analysis.candidate(53), "");
    // A custom rate in entry 1 takes the place of 150.
    QStringList custom = rates;
    custom[0] = "110";
    analysis.eightBits = true;
    analysis.seedBauds(custom);
    EXPECT_EQ(analysis.candidate(1), "110,e,8,2");
    EXPECT_EQ(analysis.candidate(4), "110,n,8,1");
}

// passCount goes up with each return to the group's first candidate. Ten returns stay in the
// group, and the next one goes on to the following group instead; after group 2 comes group 0
// again.
TEST(ProtocolAnalysis, TheEleventhWrapMovesToTheNextGroupAndAppliesItsFirstCandidate) {
    const struct {
        int group;
        int size;
        int next;
        const char* first;
    } cases[] = {{0, 16, 1, "2400,e,7,2"}, {1, 12, 2, "19200,e,7,2"}, {2, 16, 0, "150,e,7,2"}};
    for (const auto& c : cases) {
        ProtocolAnalysis analysis;
        // The first shunt lands on the group's first candidate; each further c.size shunts wrap once.
        const QStringList applied = walk(analysis, c.group, 1 + 11 * c.size - 1);
        // For group 0 that was 11 x 16 = 176 shunts: wraps fell on shunts 17, 33 and so on up to
        // 161, ten in all, and shunt 177 will be the eleventh.
        EXPECT_EQ(analysis.speedGroup, c.group);
        EXPECT_EQ(analysis.passCount, 10);
        // The groups share no rate, so finding the next group's first candidate here would mean
        // that the change came too early.
        EXPECT_FALSE(applied.contains(c.first)) << c.group;
        const ProtocolAnalysis::Shunt eleventh = analysis.shunt();
        EXPECT_TRUE(eleventh.groupChanged);
        EXPECT_EQ(eleventh.settings, c.first) << c.group;
        EXPECT_EQ(analysis.speedGroup, c.next);
        EXPECT_EQ(analysis.passCount, 0);
        EXPECT_FALSE(analysis.shunt().groupChanged);
    }
}

TEST(ProtocolAnalysis, Verdicts) {
    const QString plain = "N10G01X1.5Y-2.\r\n";
    // 189 plain characters and 21 others: exactly 90 %.
    const QString ninety = cycle(plain, 189) + QString(21, QChar(0xC3));
    // Two limits are tried. 200 characters give no verdict even though all are plain, while 210
    // do. Of those 210, 189 plain ones are 90 % and enough for a detection, 188 are 89.5 % and
    // count as garbage. A status without settings leaves everything unchanged however good the
    // sample.
    const struct {
        QString sample;
        QString status;
        AnalysisVerdict::Outcome outcome;
        const char* text; // the start of the verdict's text
    } cases[] = {
        {cycle(plain, 200), "4800,E,7,2", AnalysisVerdict::NothingDetected, "Nothing Has Been Detected..."},
        {ninety, "4800,E,7,2", AnalysisVerdict::Detected, "The DNC wizard has detected the protocol to be 4800,E,7,2"},
        {cycle(plain, 188) + QString(22, QChar('#')), "4800,E,7,2", AnalysisVerdict::Garbage,
         "The DNC wizard has detected data from the CNC but it appears to be garbage\n\nPlease retry"},
        {cycle(plain, 300), "Waiting For Data From CNC...", AnalysisVerdict::Unchanged, ""},
        {cycle(plain, 300), "Analyzing Next...", AnalysisVerdict::Unchanged, ""},
        {cycle(plain, 300), "9600,n,8,1", AnalysisVerdict::Detected,
         "The DNC wizard has detected the protocol to be 9600,N,8,1\n\nThe stop-bits can be either 1 or 2\n\n"
         "For most CNCs it does not really matter\n\nEnd Of Block Detected As CR/LF"},
    };
    for (const auto& c : cases) {
        const AnalysisVerdict verdict = checkWhatYouHave(c.sample, c.status);
        EXPECT_EQ(verdict.outcome, c.outcome) << c.sample.size() << " " << c.status.toStdString();
        EXPECT_EQ(verdict.text.left(int(strlen(c.text))), QString::fromLatin1(c.text));
        EXPECT_EQ(verdict.endOfBlock.isEmpty(), c.outcome != AnalysisVerdict::Detected);
    }
}

TEST(ProtocolAnalysis, EndOfBlockNames) {
    // 1500 characters are 250 whole repeats with no line end, so the line end added behind them
    // shows whether the search reached that far.
    const QString longLine = cycle("G01X1.", 1500);
    // The order of the search matters because the longer line ends contain the shorter ones: LF CR
    // CR holds LF CR, CR and LF. Where no line end is found, the answer falls back to CR/LF.
    const struct {
        QString text;
        const char* name;
    } cases[] = {
        {"N1\n\r\rN2\r\nN3", "LF/CR/CR"}, // found before CR LF wherever it stands
        {"N1\r\nN2\r\n", "CR/LF"},
        {"N1\n\rN2", "LF/CR"},
        {"N1\rN2\r", "CR"},
        {"N1\nN2\n", "LF"},
        {"\n\rO1000\n\r", "CR/LF"}, // line ends only at the ends do not count
        {"G01X1.", "CR/LF"},
        {longLine + "\nX", "LF"},               // 1501 characters: all of it is looked at
        {longLine + longLine + "\nX", "CR/LF"}, // over 2048: only the first 1024, which hold no line end
    };
    for (const auto& c : cases)
        EXPECT_EQ(getEOB(c.text), c.name) << c.text.left(40).toStdString();
}

TEST(ProtocolAnalysis, StoredKeysOfADetectedProtocol) {
    using Keys = QList<QPair<QString, QString>>;
    // The result is a list of pairs, not a map, so the comparison below also fixes the order in
    // which the keys come.
    const auto keys = [](std::initializer_list<std::pair<const char*, const char*>> list) {
        Keys out;
        for (const auto& [key, value] : list)
            out.append(qMakePair(QString::fromLatin1(key), QString::fromLatin1(value)));
        return out;
    };
    // The stored numbers are codes: in these rows E gives parity 1 and N gives 0, 7 data bits give
    // 2 and 8 give 3, and the stop bits and the COM number are stored less one (COM10 as 9).
    // Blanks and lower case make no difference. A status needs all four parts, so 4800,E,7 gives
    // no key.
    const struct {
        QString status;
        QString eob;
        QString port;
        Keys expected;
    } cases[] = {
        {"9600,E,7,2", "CR/LF", "COM10",
         keys({{"iBaudrate", "6"},
               {"iParity", "1"},
               {"iDataLength", "2"},
               {"iStopBits", "1"},
               {"EOBSend", "0"},
               {"CommPort", "9"}})},
        {" 2400 , n , 8 , 1 ", "LF/CR/CR", "com3",
         keys({{"iBaudrate", "4"},
               {"iParity", "0"},
               {"iDataLength", "3"},
               {"iStopBits", "0"},
               {"EOBSend", "1"},
               {"CommPort", "2"}})},
        // Odd parity and an unknown rate are left out; so is an end-of-block name never detected (CR/LF's 0).
        {"1234,O,7,1", "", "COM1",
         keys({{"iDataLength", "2"}, {"iStopBits", "0"}, {"EOBSend", "0"}, {"CommPort", "0"}})},
        {"4800,E,7,2", "LF", "COM2",
         keys({{"iBaudrate", "5"},
               {"iParity", "1"},
               {"iDataLength", "2"},
               {"iStopBits", "1"},
               {"EOBSend", "2"},
               {"CommPort", "1"}})},
        {"4800,E,7,2", "CR", "COM2",
         keys({{"iBaudrate", "5"},
               {"iParity", "1"},
               {"iDataLength", "2"},
               {"iStopBits", "1"},
               {"EOBSend", "3"},
               {"CommPort", "1"}})},
        {"4800,E,7,2", "LF/CR", "COM2",
         keys({{"iBaudrate", "5"},
               {"iParity", "1"},
               {"iDataLength", "2"},
               {"iStopBits", "1"},
               {"EOBSend", "4"},
               {"CommPort", "1"}})},
        // No settings text was captured: nothing at all.
        {"Waiting For Data From CNC...", "CR/LF", "COM1", {}},
        {"Analyzing Next...", "CR/LF", "COM1", {}},
        {"4800,E,7", "CR/LF", "COM1", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detectedSettingsKeys(c.status, c.eob, c.port, rates), c.expected) << c.status.toStdString();
}
