/*
 * Guesses the line ending used in received text and, if the operator agrees, stores its number for
 * sending.
 */
#include "machines/EndOfBlockAnalysis.h"

#include "machines/MachineProfile.h"
#include "platform/Prompts.h"

namespace lumvo {

QString detectEndOfBlock(const QByteArray& text) {
    // The longest pattern goes first: two LF CR CR endings in a row also contain CR LF, so testing
    // that first would misjudge them.
    if (text.contains("\n\r\r"))
        return QStringLiteral("LF\\CR\\CR~1");
    if (text.contains("\r\n"))
        return QStringLiteral("CR\\LF~0");
    if (text.contains('\r'))
        return QStringLiteral("CR~3");
    if (text.contains('\n'))
        return QStringLiteral("LF~2");
    return QStringLiteral("CR\\LF~0");
}

void analyseReceivedData(int mode, const ReceivedTextSource& textboxTerm) {
    if (mode != 0)
        return;
    const QString style = detectEndOfBlock(textboxTerm.receivedText());
    // Splits name from number, so "CR~3" asks about "CR" and stores 3, the number sendEndOfBlock
    // turns into CR.
    const qsizetype tilde = style.indexOf(QLatin1Char('~'));
    const QString name = style.left(tilde);
    const int value = style.mid(tilde + 1).toInt();
    const QString question = QStringLiteral("The End Of Block Has Been Detected As <") + name + QStringLiteral(">\n") +
                             QStringLiteral("Do You Want To Update Your Settings To This...?");
    if (platform::prompts().message(question, platform::Buttons::YesNo) == platform::Answer::Yes)
        MachineSettings::current().setIndex(QStringLiteral("EOBSend"), value);
}

} // namespace lumvo
