#pragma once
// Stand-ins for the main window and the send status window during a send: every call is recorded, in order,
// in one shared list of steps ("lock", "status:show", "indicator:Sending File", ...), so tests can check the
// order of a send's steps across both windows.

#include "transmit/SendLinks.h"

#include <QStringList>
#include <functional>

namespace lumvo::test {

class RecordingSendWindow final : public SendWindowLink {
public:
    explicit RecordingSendWindow(QStringList& steps) : steps_(steps) {}
    void lockForSend(bool locked) override { steps_ << (locked ? "lock" : "unlock"); }
    QString machineName() const override { return QStringLiteral("Lathe"); }
    QString caption() const override { return caption_; }
    void setCaption(const QString& text) override { caption_ = text; }
    bool isMinimized() const override { return minimized_; }
    void setMinimized(bool minimized) override {
        minimized_ = minimized;
        steps_ << (minimized ? "minimise" : "restore");
    }
    void writeLogFile(const QString& file) override {
        steps_ << "log";
        logged << file;
    }
    void writeLogFileEnd(const QString& file, const QString& action) override { endings << file + " : " + action; }
    void refreshRecentMenu(const QString& which) override { steps_ << "recent:" + which; }
    void offerToSaveBeforeSend(const QString& file, const QString& question) override {
        steps_ << "offer:" + file.section('/', -1);
        questions << question;
    }
    void showSentData(const QByteArray& data) override { shown += data; }

    QStringList logged;
    QStringList endings;   // each end line: the file, " : " and the action
    QStringList questions; // the question of each offer to save
    QByteArray shown;      // what went to the debug terminal
    QString caption_ = QStringLiteral("lumvo - part.nc");
    bool minimized_ = false;

private:
    QStringList& steps_;
};

class RecordingSendStatus final : public SendStatusLink {
public:
    explicit RecordingSendStatus(QStringList& steps) : steps_(steps) {}
    void prepare(const Start& s) override {
        start = s;
        steps_ << "status:prepare";
    }
    void show() override { steps_ << "status:show"; }
    void hide() override { steps_ << "status:hide"; }
    void unload() override { steps_ << "status:unload"; }
    void setCaption(const QString& text) override {
        steps_ << "caption:" + text;
        caption = text;
    }
    void setFrameCaption(const QString& text) override { steps_ << "frame:" + text; }
    void setContinueCaption(const QString& text) override { continueCaption = text; }
    void setContinueEnabled(bool enabled) override { continueEnabled = enabled; }
    void updateIndicator(bool ok, const QString& text) override {
        steps_ << (ok ? "indicator:" : "error:") + text;
        if (onIndicator)
            onIndicator(text);
    }
    void startSendProgress(const QString&, int) override {}
    void updateProgress(int percent) override { progress << percent; }
    void showBlock(int blocksSent, const QByteArray& block) override {
        blocks << blocksSent;
        shownBlocks << block;
    }
    void showChunk(int blocksSent, const QByteArray& data) override {
        blocks << blocksSent;
        shownChunks << data;
    }

    Start start;
    QString caption;
    QString continueCaption;
    bool continueEnabled = false;
    QList<int> progress;
    QList<int> blocks;
    QList<QByteArray> shownBlocks;
    QList<QByteArray> shownChunks; // data of a chunk send, cut anywhere
    std::function<void(const QString&)> onIndicator;

private:
    QStringList& steps_;
};

// Whether the recorded steps hold the expected ones in this order (others may stand between them); a test
// failure names the first one missing.
bool stepsInOrder(const QStringList& steps, const QStringList& expected);

} // namespace lumvo::test
