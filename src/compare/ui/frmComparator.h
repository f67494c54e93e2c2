#pragma once
// The synchroniser: the current machine's received programs beside those of its send folder. Each received
// file is paired with its namesake in the send folder (the same name exactly, else the same name in other
// letter case); the pair can be compared, the sent version replaced by the received one (Update), or the
// received file thrown away (Recycle Bin).

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace lumvo {
class FileList;
}

namespace lumvo::compare {

class frmComparator final : public QDialog {
    Q_OBJECT
public:
    // reloadEditorsShowing: the editor windows that show the given file load it again (unset: no editors).
    explicit frmComparator(std::function<void(const QString& path)> reloadEditorsShowing = {},
                           QWidget* parent = nullptr);

    QPushButton* Command1[5] = {}; // Compare, Update, Refresh, Quit, Recycle Bin
    QLabel* Label1[4] = {};
    FileList* File1[2] = {}; // received, sent

    // The selected received file and its namesake in the send folder (empty when there is none).
    QString receivedPath() const;
    QString sentPath() const;
    void selectReceived(int row);

    void Command1_Click(int index);

    void reject() override; // Esc is Quit

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pair();
    void readLists(bool sendListToo);
    void compare();
    void update();
    void recycle();
    void nothingSelected();

    std::function<void(const QString&)> reloadEditorsShowing_;
};

} // namespace lumvo::compare
