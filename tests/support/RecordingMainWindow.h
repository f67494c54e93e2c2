#pragma once
// A stand-in for the main window that records what the lower layers asked of it. Installs itself.

#include "foundation/MainWindowLink.h"
#include "platform/Services.h"

#include <QStringList>
#include <map>

namespace lumvo::test {

class RecordingMainWindow final : public MainWindowLink {
public:
    RecordingMainWindow() { platform::services().mainWindow = this; }
    ~RecordingMainWindow() override { platform::services().mainWindow = nullptr; }

    void statusbar(const QString& text) override { statusTexts << text; }
    void statusbarFor(const QString& text, int seconds) override {
        statusTexts << text;
        shownFor << seconds;
    }

    QStringList statusTexts;
    QList<int> shownFor; // the seconds of each text shown for a while

    // Help key and find window
    struct HelpKey {
        QString windowName;
        int keyCode = 0;
        int shift = 0;
        QString helpWindow;
    };
    void handleHelpKey(const QString& windowName, int keyCode, int shift, const QString& helpWindow) override {
        helpKeys.push_back({windowName, keyCode, shift, helpWindow});
    }
    void hideFindWindow() override { ++findWindowHidden; }
    QList<HelpKey> helpKeys;
    int findWindowHidden = 0;

    // Serial link
    QString statusText() const override { return statusLine; }
    void restoreStatusText(const QString& text) override {
        statusLine = text;
        restoredTexts << text;
    }
    void setToolStripPageEnabled(int page, bool enabled) override { toolStripPages[page] = enabled; }
    QString statusLine;
    QStringList restoredTexts;
    std::map<int, bool> toolStripPages;

    // Program file dialog and transfer log: the dialog answers from a script, empty (cancelled) when it runs out.
    struct FileDialogCall {
        QString purpose;
        QString title;
        FileDialogUse use = FileDialogUse::Plain;
    };
    QString OpenCNCFile(const QString& purpose, const QString& title, FileDialogUse use) override {
        fileDialogs.push_back({purpose, title, use});
        return fileDialogAnswers.isEmpty() ? QString() : fileDialogAnswers.takeFirst();
    }
    void writeLogFile(const QString& file) override { loggedFiles << file; }
    QList<FileDialogCall> fileDialogs;
    QStringList fileDialogAnswers;
    QStringList loggedFiles;

    // Main window: progress bars and locks; each call is recorded as "name(arguments)"
    void UpdateStatus(ProgressBox&, double percent, bool exact) override {
        calls << QStringLiteral("UpdateStatus(%1,%2)").arg(percent).arg(exact ? "true" : "false");
    }
    void disableMenus(bool on) override { calls << QStringLiteral("disableMenus(%1)").arg(on ? "true" : "false"); }
    void receivingMenuStatus(bool on) override {
        calls << QStringLiteral("receivingMenuStatus(%1)").arg(on ? "true" : "false");
    }
    void resetMainButtons(bool on) override {
        calls << QStringLiteral("resetMainButtons(%1)").arg(on ? "true" : "false");
    }
    void setSendheaderMenus() override { calls << QStringLiteral("setSendheaderMenus()"); }
    void disableDuringSeq(bool on) override {
        calls << QStringLiteral("disableDuringSeq(%1)").arg(on ? "true" : "false");
    }
    QStringList calls;
};

} // namespace lumvo::test
