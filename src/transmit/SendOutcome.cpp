#include "transmit/SendOutcome.h"

namespace lumvo {

namespace {

QString atPercent(const char* words, int percent) {
    return QLatin1String(words) + QStringLiteral(" At ") + QString::number(percent) + QStringLiteral(" %");
}

QString withReason(const char* words, const QString& reason) {
    return reason.isEmpty() ? QLatin1String(words) : QLatin1String(words) + QStringLiteral(" : ") + reason;
}

QString words(const SendOutcome& outcome) {
    switch (outcome.end) {
    case SendOutcome::completed:
        return QStringLiteral("Completed");
    case SendOutcome::stopped: // Esc, or the program asked to end
    case SendOutcome::cancelled:
        // One word for a send someone ended, as the send status window's Cancel and the status line's
        // "[Esc=Cancel]" name it; whether the rest of a run goes on is the runs' business, not the operator's.
        return atPercent("Cancelled", outcome.percent);
    case SendOutcome::timedOut:
        return atPercent("Timed Out", outcome.percent);
    case SendOutcome::failed:
        return atPercent("Failed", outcome.percent);
    case SendOutcome::refused:
        break;
    }
    return QStringLiteral("Nothing Sent");
}

} // namespace

QString SendOutcome::text() const {
    switch (end) {
    case failed:
        return withReason("Transfer Failed", reason);
    case refused:
        return withReason("Nothing Sent", reason);
    default:
        return QStringLiteral("Transfer ") + words(*this);
    }
}

QString SendOutcome::logAction() const {
    return QStringLiteral("Send File To CNC : ") + words(*this);
}

} // namespace lumvo
