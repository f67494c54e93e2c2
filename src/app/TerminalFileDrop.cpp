#include "app/TerminalFileDrop.h"

#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

namespace lumvo {

TerminalFileDrop::TerminalFileDrop(frmTerminal& window) : window_(window) {
    QToolButton* send = window_.controls().btnToolBar.value(0);
    send->setAcceptDrops(true);
    send->installEventFilter(this);
}

bool TerminalFileDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_.controls().btnToolBar.value(0) ||
        (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop))
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    // Anything may be dragged onto the button: what it is is only judged when it is dropped.
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop)
        btnToolBarDrop(0, drop->mimeData());
    return true;
}

void TerminalFileDrop::btnToolBarDrop(int index, const QMimeData* data) {
    ProgramState& st = programState();
    // Only Send takes drops; a running transfer or the open debug terminal ignores them without a word.
    if (index != 0 || st.transferMode != -1)
        return;
    auto tell = [](const char* text) {
        platform::prompts().message(QString::fromLatin1(text), platform::Buttons::Ok, platform::Icon::Information,
                                    platform::programTitle());
    };
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    if (urls.size() > 1) {
        tell("You Can't Drag And Send More Than One File At A Time");
        return;
    }
    // Text without a file list, or a link that is no local file, is nothing to send.
    if (urls.size() != 1 || !urls.first().isLocalFile()) {
        tell("Don't Think This Is A Valid Filetype Bud !");
        return;
    }
    const QString path = urls.first().toLocalFile();
    if (!FileExists(path))
        return; // deleted in the meantime
    st.binaryTransfer = false;
    const TerminalRoutes& routes = window_.routes();
    if (routes.sendFileNoWindow)
        routes.sendFileNoWindow(path);
}

} // namespace lumvo
