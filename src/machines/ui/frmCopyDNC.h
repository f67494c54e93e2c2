#pragma once
// Copies the settings of one machine onto another. Both lists name the machines offered in the main window
// (stored `Visible` exactly "-1"), in machine order, with the machine number as item data.
//
// What is copied is the machine's settings, not its run-time state: the destination keeps its name, its
// port, its last-sent file and restart line, its recent-file lists and its send queue.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace lumvo {

class frmCopyDNC final : public QDialog {
    Q_OBJECT
public:
    explicit frmCopyDNC(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QListWidget* List1[2] = {};
    QPushButton* Command1[2] = {};

    // Keys that a copy leaves as they are on the destination (compared without regard to case).
    static bool staysOnDestination(const QString& key);

    void List1_Click();
    void Command1_Click(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace lumvo
