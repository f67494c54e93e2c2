#pragma once
// The browse window: the computer (left) and the machine (right) side by side, the file filter, and Send,
// Receive and Quit. In a direct transfer it stays hidden: its load runs the one transfer and its unload ends
// the program. Either way its unload writes its size, state and column widths into section "ftp".
//
// Controls are placed in twips (15 a pixel), converted only where a widget is placed.

#include "ftp/FtpBrowseLink.h"
#include "ftp/FtpProgram.h"
#include "ftp/SplitterModel.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumvo {
class FileList;
class FolderTree;
class StartingPointList;
} // namespace lumvo

namespace lumvo::ftp {

class Splitter;

// What the rows and nodes carry beside their texts.
enum FtpItemRole {
    NameRole = 0x0100, // the file's name as bytes
    ImageRole,         // image number
    SelectedImageRole, // image number while selected (tree nodes)
    KeyRole,           // tree node key: an absolute folder ending in "/"
};

// Image numbers of the lists and the tree.
constexpr int fileIconIndex = 10;
constexpr int folderImage = 12;
constexpr int openFolderImage = 13;

class frmmain final : public QWidget, public FtpBrowseLink {
    Q_OBJECT
public:
    explicit frmmain(FtpProgram& program, QWidget* parent = nullptr);
    ~frmmain() override;

    // The load: in a direct transfer it runs the transfer and unloads, giving the run's outcome.
    RunOutcome Form_Load();
    // The connection is up (browse mode): the machine pane's root node and its first listing.
    void showConnected();
    // Hides the window, closes the connection, writes the layout keys. Once only.
    void unload();
    bool isUnloaded() const { return unloaded_; }

    // The machine pane.
    void List();
    void TView1_DblClick();
    void zRefreshRemote_Click();

    // The computer pane and the window's commands.
    void Drive1_Change();
    void Dir1_Change();
    void Combo1_Click();
    void btnToolBar_Click(int index);
    void ListView1_DblClick();
    void ListView2_DblClick();
    void ListView_ColumnClick(QTreeWidget* list, int column);

    void statusBar(int panel, const QString& text);
    QString statusBarText(int panel) const;

    // FtpBrowseLink
    QList<FtpRunFile> selectedRemoteFiles() override;
    QList<FtpRunFile> selectedLocalFiles() override;
    QString localFolder() override { return localFolder_; }
    void appendInfo(const QString& line) override;
    void setStatus(int panel, const QString& text) override { statusBar(panel, text); }
    void listLocalFiles() override;
    void refreshRemote() override { zRefreshRemote_Click(); }
    QWidget* window() override { return this; }

    // Controls, in the window's order.
    QFrame* Picture1 = nullptr;
    QToolButton* btnToolBar[3] = {};
    Splitter* splitLeft = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QFrame* frmLeft = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* picDrive = nullptr;
    StartingPointList* Drive1 = nullptr;
    FolderTree* Dir1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QFrame* Picture2 = nullptr;
    QComboBox* Combo1 = nullptr;
    FileList* File1 = nullptr;
    QFrame* frmRight = nullptr;
    QLabel* Label4 = nullptr;
    QTreeWidget* TView1 = nullptr;
    QTreeWidget* ListView2 = nullptr;
    QPlainTextEdit* txtInfo = nullptr;

    QString fileFilter;
    bool sortToggle = false;
    QString shortDateFormat;

    // The texts of the Date columns, as written and read back for sorting.
    QString localDateFormat() const;
    QString remoteDateFormat() const;

signals:
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(QWidget* widget, const TwipRect& rect);
    void layoutPanes();
    void sizeByFormState();
    QTreeWidgetItem* nodeByKey(const QString& key) const;
    void addFileRow(QTreeWidget* list, const QByteArray& name, qint64 size, const QString& date);
    bool setLocalFolder(const QString& folder);

    FtpProgram& program_;
    QHash<QWidget*, TwipRect> twips_; // where each placed control stands, in twips
    // The window's size and the column widths as last set in twips; written back unchanged while the pixels
    // still match, so that a twips value that is no whole number of pixels does not drift from run to run.
    int widthTwips_ = 0;
    int heightTwips_ = 0;
    int columnTwips_[6] = {};
    QString localFolder_;
    QLabel* panels_[2] = {};
    int toolBarHeight_ = 960;
    int driveHeight_ = 0;
    int comboHeight_ = 0;
    bool unloaded_ = false;
};

} // namespace lumvo::ftp
