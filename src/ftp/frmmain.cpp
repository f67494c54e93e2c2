#include "ftp/frmmain.h"

#include "foundation/FolderFileLists.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/FolderFileWidgets.h"
#include "ftp/Splitter.h"
#include "ftp/frmSplash.h"
#include "platform/EventYield.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace lumvo::ftp {

namespace {

const QString ftpSection = QStringLiteral("ftp");
constexpr int designWidth = 14535;
constexpr int designHeight = 8670;
constexpr int initialColumnWidth = 2000;
constexpr int buttonWidth = 1515;
constexpr int buttonHeight = 900;
// Where the three buttons stand at design: Send, Receive, Quit.
constexpr int buttonLefts[3] = {60, 60 + buttonWidth + 60, 60 + 2 * (buttonWidth + 60)};
constexpr int splitterLeft = 60;
constexpr int headerHeight = 300;
constexpr int folderListHeight = 2400;
constexpr int folderTreeHeight = 2000;
constexpr int infoHeight = 720;

int toTwips(int pixels) {
    return pixels * 15;
}

QFont namedFont(const QString& family, qreal points, bool bold) {
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel* paneHeader(const QString& text, const QColor& background, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(namedFont(QStringLiteral("Arial"), 12, true));
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Text));
    label->setPalette(palette);
    return label;
}

QIcon imageIcon(int image) {
    QStyle* style = QApplication::style();
    switch (image) {
    case folderImage:
        return style->standardIcon(QStyle::SP_DirClosedIcon);
    case openFolderImage:
        return style->standardIcon(QStyle::SP_DirOpenIcon);
    default:
        return style->standardIcon(QStyle::SP_FileIcon);
    }
}

QTreeWidget* fileListView(const QString& name, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(3);
    list->setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Size"), QStringLiteral("Date")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setUniformRowHeights(true);
    list->header()->setSectionsClickable(true);
    list->header()->setStretchLastSection(false);
    for (int column = 0; column < 3; ++column)
        list->header()->resizeSection(column, twipsToPixels(initialColumnWidth));
    return list;
}

// A column narrower than what it shows is widened to it; a wider one (the operator's choice) stays.
void widenColumnsToContents(QTreeWidget* list) {
    for (int column = 0; column < list->columnCount(); ++column) {
        const int chosen = list->header()->sectionSize(column);
        list->resizeColumnToContents(column);
        if (list->header()->sectionSize(column) < chosen)
            list->header()->resizeSection(column, chosen);
    }
}

// A number the settings hold in decimal text (fractions possible).
std::optional<double> settingNumber(const QString& key) {
    bool ok = false;
    const double value = GetSettingX(ftpSection, key, QString()).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// A date text of a list read back in the format it was written with; a two-digit year is one of this century.
QDateTime readDateText(const QString& text, const QString& format) {
    if (text.isEmpty())
        return {};
    QDateTime when = QLocale().toDateTime(text, format);
    if (when.isValid() && format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy")) &&
        when.date().year() < 2000)
        when = when.addYears(100);
    return when;
}

} // namespace

frmmain::frmmain(FtpProgram& program, QWidget* parent) : QWidget(parent), program_(program) {
    setObjectName(QStringLiteral("frmmain"));
    setWindowTitle(QStringLiteral("ftp"));
    widthTwips_ = designWidth;
    heightTwips_ = designHeight;
    resize(twipsToPixels(designWidth), twipsToPixels(designHeight));
    for (int& width : columnTwips_)
        width = initialColumnWidth;

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    const QString captions[3] = {QStringLiteral("Send"), QStringLiteral("Receive"), QStringLiteral("Quit")};
    const QStyle::StandardPixmap pictures[3] = {QStyle::SP_ArrowUp, QStyle::SP_ArrowDown, QStyle::SP_DialogCloseButton};
    int buttonTwips = buttonHeight;
    for (int i = 0; i < 3; ++i) {
        btnToolBar[i] = new QToolButton(Picture1);
        btnToolBar[i]->setObjectName(QStringLiteral("btnToolBar(%1)").arg(i));
        btnToolBar[i]->setText(captions[i]);
        btnToolBar[i]->setIcon(style()->standardIcon(pictures[i]));
        btnToolBar[i]->setIconSize(QSize(24, 24));
        btnToolBar[i]->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        btnToolBar[i]->setFont(namedFont(QStringLiteral("MS Sans Serif"), 8.25, true));
        buttonTwips = std::max(buttonTwips, toTwips(btnToolBar[i]->sizeHint().height()));
        connect(btnToolBar[i], &QToolButton::clicked, this, [this, i] { btnToolBar_Click(i); });
    }
    for (int i = 0; i < 3; ++i)
        place(btnToolBar[i], {buttonLefts[i], 30, buttonWidth, buttonTwips});
    toolBarHeight_ = std::max(960, buttonTwips + 60);

    SplitterProperties split;
    split.SplitterAppearance = 0;
    split.SplitterColor = 255;
    split.SplitterPos = 6923;
    split.Child1 = QStringLiteral("frmLeft");
    split.Child2 = QStringLiteral("frmRight");
    split.LiveUpdate = false;
    splitLeft = new Splitter(split, this);
    splitLeft->setObjectName(QStringLiteral("splitLeft"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        panels_[i] = new QLabel(StatusBar1);
        panels_[i]->setObjectName(QStringLiteral("Panel(%1)").arg(i + 1));
    }
    StatusBar1->addWidget(panels_[0], 1);
    StatusBar1->addPermanentWidget(panels_[1]);
    panels_[1]->setText(QStringLiteral("Off-Line"));

    // The computer pane.
    frmLeft = new QFrame(splitLeft);
    frmLeft->setObjectName(QStringLiteral("frmLeft"));
    Label2 = paneHeader(QStringLiteral(" Computer"), Qt::green, QStringLiteral("Label2"), frmLeft);
    picDrive = new QFrame(frmLeft);
    picDrive->setObjectName(QStringLiteral("picDrive"));
    Drive1 = new StartingPointList(picDrive);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->installEventFilter(this);
    driveHeight_ = toTwips(Drive1->sizeHint().height());
    Dir1 = new FolderTree(frmLeft);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    ListView1 = fileListView(QStringLiteral("ListView1"), frmLeft);
    Picture2 = new QFrame(frmLeft);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Combo1 = new QComboBox(Picture2);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    comboHeight_ = toTwips(Combo1->sizeHint().height());
    File1 = new FileList(frmLeft);
    File1->setObjectName(QStringLiteral("File1"));
    File1->hide();

    // The machine pane.
    frmRight = new QFrame(splitLeft);
    frmRight->setObjectName(QStringLiteral("frmRight"));
    Label4 = paneHeader(QStringLiteral(" CNC Machine"), Qt::yellow, QStringLiteral("Label4"), frmRight);
    TView1 = new QTreeWidget(frmRight);
    TView1->setObjectName(QStringLiteral("TView1"));
    TView1->setHeaderHidden(true);
    TView1->setColumnCount(1);
    ListView2 = fileListView(QStringLiteral("ListView2"), frmRight);
    txtInfo = new QPlainTextEdit(frmRight);
    txtInfo->setObjectName(QStringLiteral("txtInfo"));
    txtInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette tip = txtInfo->palette();
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, tip.color(QPalette::ToolTipText));
    txtInfo->setPalette(tip);

    connect(splitLeft, &Splitter::Resize, this, &frmmain::layoutPanes);
    connect(Drive1, &QComboBox::activated, this, [this] { Drive1_Change(); });
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1_DblClick(); });
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { ListView2_DblClick(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListView_ColumnClick(ListView1, column); });
    connect(ListView2->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListView_ColumnClick(ListView2, column); });
    connect(TView1, &QTreeWidget::itemDoubleClicked, this, [this] { TView1_DblClick(); });
    connect(TView1, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* now, QTreeWidgetItem* before) {
        if (before)
            before->setIcon(0, imageIcon(before->data(0, ImageRole).toInt()));
        if (now)
            now->setIcon(0, imageIcon(now->data(0, SelectedImageRole).toInt()));
    });

    // The folder list starts on the program folder; the load moves it to the configured one.
    Drive1->choosePointOf(platform::programFolder());
    Dir1->showFolder(platform::programFolder());
    connect(Dir1, &FolderTree::folderChanged, this, [this] { Dir1_Change(); });
    splitLeft->model().setChild1(split.Child1); // the panes exist now: lay them out
}

frmmain::~frmmain() = default;

void frmmain::place(QWidget* widget, const TwipRect& rect) {
    if (rect.width < 0 || rect.height < 0)
        return; // a size below zero leaves the control where it was
    twips_[widget] = rect;
    const int left = twipsToPixels(rect.left);
    const int top = twipsToPixels(rect.top);
    widget->setGeometry(left, top, twipsToPixels(rect.left + rect.width) - left,
                        twipsToPixels(rect.top + rect.height) - top);
}

QString frmmain::localDateFormat() const {
    // The general date: the short date and the long time (without a time zone, which a file's time lacks).
    QString time = QLocale().timeFormat(QLocale::LongFormat);
    time.remove(QLatin1Char('t'));
    return shortDateFormat + QLatin1Char(' ') + time.trimmed();
}

QString frmmain::remoteDateFormat() const {
    return shortDateFormat + QStringLiteral(" HH:mm");
}

RunOutcome frmmain::Form_Load() {
    shortDateFormat = QLocale().dateFormat(QLocale::ShortFormat);
    const FtpProgramValues& values = program_.values;
    if (!values.browseMode()) {
        const RunOutcome outcome =
            values.transferDirection == 0 ? program_.prepareUpload() : program_.prepareDownload();
        unload();
        return outcome;
    }

    const Edition edition = editionOf(values.settingsPath);
    const bool upload = values.transferDirection == 0;
    QString key;
    if (edition == Edition::Lumvo || edition == Edition::Tolvan)
        key = upload ? QStringLiteral("SendDirectory") : QStringLiteral("ReceiveDirectory");
    else if (edition == Edition::Kelvaworks)
        key = QStringLiteral("Alias1");
    const QString folder = key.isEmpty() ? platform::programFolder()
                                         : GetSettingX(values.ftpMachineSection, key, platform::programFolder());
    if (upload) {
        const QString word = edition == Edition::Kelvaworks ? QStringLiteral("kelvaWorks ")
                             : edition == Edition::None     ? QString()
                                                            : QStringLiteral("Lumvo ");
        setWindowTitle(word + QStringLiteral("FTP File Transfer System"));
        btnToolBar[0]->show();
        btnToolBar[1]->hide();
        TwipRect quit = twips_[btnToolBar[2]];
        quit.left = twips_[btnToolBar[1]].left;
        place(btnToolBar[2], quit);
    } else {
        btnToolBar[0]->hide();
        btnToolBar[1]->show();
        TwipRect receive = twips_[btnToolBar[1]];
        receive.left = twips_[btnToolBar[0]].left;
        place(btnToolBar[1], receive);
        TwipRect quit = twips_[btnToolBar[2]];
        quit.left = receive.left + receive.width;
        place(btnToolBar[2], quit);
    }

    setLocalFolder(folder); // a folder that cannot be shown leaves the list where it was

    QTreeWidget* lists[2] = {ListView1, ListView2};
    for (int i = 0; i < 6; ++i) {
        if (const auto width = settingNumber(QStringLiteral("ftpColW%1").arg(i + 1)); width && *width >= 0) {
            columnTwips_[i] = static_cast<int>(std::lround(*width));
            lists[i / 3]->header()->resizeSection(i % 3, twipsToPixels(columnTwips_[i]));
        }
    }
    listLocalFiles();
    sizeByFormState();

    Combo1->clear();
    Combo1->addItems({values.fileFilter, QStringLiteral("*.TXT"), QStringLiteral("*.*")});
    Combo1->setCurrentIndex(0);
    Combo1_Click();
    return RunOutcome::Complete;
}

void frmmain::sizeByFormState() {
    const int state = static_cast<int>(settingNumber(QStringLiteral("FTPFormState")).value_or(-1));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    int width = 9900;
    int height = 7500;
    if (state == -1) {
        width = toTwips(area.width()) - 340;
        height = toTwips(area.height()) - 340;
    } else if (state != 1 && state != 2) {
        width = static_cast<int>(std::lround(settingNumber(QStringLiteral("FTPFormW")).value_or(9900)));
        height = static_cast<int>(std::lround(settingNumber(QStringLiteral("FTPFormH")).value_or(7500)));
    }
    widthTwips_ = width;
    heightTwips_ = height;
    resize(twipsToPixels(width), twipsToPixels(height));
    move(area.center() - rect().center());
    platform::keepOnScreen(this);
    if (state == 2)
        setWindowState(Qt::WindowMaximized);
}

bool frmmain::setLocalFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (!Dir1->showFolder(clean))
        return false;
    Drive1->choosePointOf(clean);
    return true;
}

void frmmain::showConnected() {
    TView1->clear();
    txtInfo->clear();
    appendInfo(QStringLiteral("Connected : Please Wait..."));
    statusBar(2, QStringLiteral("On-line"));
    auto* root = new QTreeWidgetItem(TView1, {QStringLiteral("..")});
    root->setData(0, KeyRole, QString::fromUtf8(program_.remoteFolder));
    root->setData(0, ImageRole, openFolderImage);
    root->setData(0, SelectedImageRole, openFolderImage);
    root->setIcon(0, imageIcon(openFolderImage));
    TView1->setCurrentItem(root);
    // The first listing shows the folder the transfers use, also when the initial folder was not found.
    program_.remotePattern = program_.remoteFolder + "*.*";
    List();
}

QTreeWidgetItem* frmmain::nodeByKey(const QString& key) const {
    QList<QTreeWidgetItem*> pending;
    for (int i = 0; i < TView1->topLevelItemCount(); ++i)
        pending << TView1->topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem* node = pending.takeFirst();
        if (node->data(0, KeyRole).toString() == key)
            return node;
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
    }
    return nullptr;
}

void frmmain::addFileRow(QTreeWidget* list, const QByteArray& name, qint64 size, const QString& date) {
    auto* row = new QTreeWidgetItem(list, {QFile::decodeName(name), QString::number(size), date});
    row->setData(0, NameRole, name);
    row->setData(0, ImageRole, fileIconIndex);
    row->setIcon(0, imageIcon(fileIconIndex));
}

void frmmain::List() {
    if (!program_.connected()) {
        platform::prompts().message(QStringLiteral("You are not connected to any server"), platform::Buttons::Ok,
                                    platform::Icon::Information, QStringLiteral("ftp"));
        return;
    }
    statusBar(1, QStringLiteral("  > Sending request..., wait."));
    hourglassPointer();
    ListView2->clear();
    const QString folder = QString::fromUtf8(program_.remoteFolder);
    appendInfo(QStringLiteral(" > Transfering data..."));
    appendInfo(QStringLiteral(" > Opening folder: \"") + folder + Combo1->currentText() + QLatin1Char('"'));
    QByteArray listed = program_.remotePattern;
    if (listed.endsWith("*.*"))
        listed.chop(3);
    const RemoteListing listing = program_.listRemote(listed, fileFilter);
    if (QTreeWidgetItem* parent = nodeByKey(folder)) {
        for (const platform::FtpListEntry& entry : listing.folders) {
            const QString key = folder + QString::fromUtf8(entry.name) + QLatin1Char('/');
            if (nodeByKey(key))
                continue;
            auto* node = new QTreeWidgetItem(parent, {QString::fromUtf8(entry.name)});
            node->setData(0, KeyRole, key);
            node->setData(0, ImageRole, folderImage);
            node->setData(0, SelectedImageRole, folderImage);
            node->setIcon(0, imageIcon(folderImage));
            TView1->expandItem(TView1->topLevelItem(0));
        }
    }
    for (const platform::FtpListEntry& entry : listing.files)
        addFileRow(ListView2, entry.name, entry.size, formatRemoteDate(entry.modified));
    widenColumnsToContents(ListView2);
    appendInfo(QStringLiteral(" > Data transfer completed succesfully."));
    ListView2->clearSelection();
    ListView2->setCurrentItem(nullptr);
    normalPointer();
    statusBar(1, QStringLiteral("Ready..."));
}

void frmmain::TView1_DblClick() {
    QTreeWidgetItem* node = TView1->currentItem();
    if (!node)
        return;
    node->setData(0, SelectedImageRole, openFolderImage);
    node->setIcon(0, imageIcon(openFolderImage));
    TView1->expandItem(node);
    // The root node opens its own key, the folder found at connection.
    program_.remoteFolder = node->data(0, KeyRole).toString().toUtf8();
    program_.remotePattern = program_.remoteFolder + "*.*";
    qDeleteAll(node->takeChildren());
    List();
}

void frmmain::zRefreshRemote_Click() {
    if (program_.cancelRequested)
        return; // after a cancelled run the machine pane waits for the next run
    if (!program_.connected()) {
        platform::prompts().message(QStringLiteral("Not connected to any server!"), platform::Buttons::Ok,
                                    platform::Icon::Information, QStringLiteral("ftp"));
        return;
    }
    if (!TView1->currentItem())
        return;
    TView1_DblClick();
}

void frmmain::listLocalFiles() {
    File1->setFolder(Dir1->currentFolder());
    File1->setPattern(Combo1->currentIndex() >= 0 ? Combo1->currentText() : fileFilter);
    File1->refresh();
    ListView1->clear();
    localFolder_ = Dir1->currentFolder();
    if (!localFolder_.endsWith(QLatin1Char('/')))
        localFolder_ += QLatin1Char('/');
    const QLocale locale;
    const QString dateFormat = localDateFormat();
    for (const QString& name : File1->fileNames()) {
        const QFileInfo file(localFolder_ + name);
        addFileRow(ListView1, QFile::encodeName(name), file.size(), locale.toString(file.lastModified(), dateFormat));
    }
    widenColumnsToContents(ListView1);
    const bool any = ListView1->topLevelItemCount() > 0;
    btnToolBar[0]->setEnabled(any);
    if (any) {
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
        ListView1->topLevelItem(0)->setSelected(true);
    } else {
        ListView1->clearSelection();
    }
    statusBar(1, QStringLiteral("Ready..."));
}

void frmmain::Dir1_Change() {
    Picture1->setEnabled(false); // no transfer may start while the pane is listed again
    listLocalFiles();
    Picture1->setEnabled(true);
}

void frmmain::Drive1_Change() {
    hourglassPointer();
    const QString point = Drive1->currentPoint();
    statusBar(1, QStringLiteral("Accessing Drive ") + point + QStringLiteral("..."));
    Picture1->setEnabled(false);
    if (!setLocalFolder(point)) {
        normalPointer();
        platform::prompts().message(point + QStringLiteral(" cannot be read"), platform::Buttons::Ok,
                                    platform::Icon::Exclamation, QStringLiteral("ftp"));
        hourglassPointer();
        setLocalFolder(platform::programFolder());
        Drive1->choosePointOf(platform::programFolder());
    }
    Picture1->setEnabled(true);
    normalPointer();
}

void frmmain::Combo1_Click() {
    fileFilter = Combo1->currentText();
    listLocalFiles();
    zRefreshRemote_Click();
}

void frmmain::btnToolBar_Click(int index) {
    switch (index) {
    case 0:
        program_.prepareUpload();
        break;
    case 1:
        program_.prepareDownload();
        break;
    default:
        program_.disconnectFtp();
        unload();
        break;
    }
}

void frmmain::ListView1_DblClick() {
    if (program_.values.transferDirection == 0)
        program_.prepareUpload();
}

void frmmain::ListView2_DblClick() {
    if (program_.values.transferDirection == 1)
        program_.prepareDownload();
}

void frmmain::ListView_ColumnClick(QTreeWidget* list, int column) {
    sortToggle = !sortToggle;
    const QString dateFormat = list == ListView1 ? localDateFormat() : remoteDateFormat();
    // Names sort descending while the flag is set; sizes and dates ascending.
    const bool descending = column == 0 ? sortToggle : !sortToggle;
    const auto before = [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const QString x = a->text(column);
        const QString y = b->text(column);
        if (column == 1)
            return x.toLongLong() < y.toLongLong(); // compareSizeItems: an empty text counts as 0
        if (column == 2) {
            const QDateTime dx = readDateText(x, dateFormat);
            const QDateTime dy = readDateText(y, dateFormat);
            return dx.isValid() ? dy.isValid() && dx < dy : dy.isValid(); // compareDateItems
        }
        return x.compare(y, Qt::CaseInsensitive) < 0;
    };
    QList<QTreeWidgetItem*> rows;
    QList<QTreeWidgetItem*> selected = list->selectedItems();
    QTreeWidgetItem* current = list->currentItem();
    while (list->topLevelItemCount() > 0)
        rows << list->takeTopLevelItem(0);
    std::stable_sort(rows.begin(), rows.end(),
                     [&](QTreeWidgetItem* a, QTreeWidgetItem* b) { return descending ? before(b, a) : before(a, b); });
    list->addTopLevelItems(rows);
    if (current)
        list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    list->clearSelection();
    for (QTreeWidgetItem* row : selected)
        row->setSelected(true);
}

void frmmain::statusBar(int panel, const QString& text) {
    if (panel == 1 || panel == 2)
        panels_[panel - 1]->setText(text);
}

QString frmmain::statusBarText(int panel) const {
    return panel == 1 || panel == 2 ? panels_[panel - 1]->text() : QString();
}

QList<FtpRunFile> frmmain::selectedRemoteFiles() {
    QList<FtpRunFile> files;
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem* row = ListView2->topLevelItem(i); row->isSelected())
            files.append({row->data(0, NameRole).toByteArray(), row->text(1).toLongLong()});
    return files;
}

QList<FtpRunFile> frmmain::selectedLocalFiles() {
    QList<FtpRunFile> files;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem* row = ListView1->topLevelItem(i); row->isSelected())
            files.append({row->data(0, NameRole).toByteArray(), row->text(1).toLongLong()});
    return files;
}

void frmmain::appendInfo(const QString& line) {
    // Always at the end, wherever the operator has put the caret.
    txtInfo->appendPlainText(line);
    txtInfo->moveCursor(QTextCursor::End);
}

void frmmain::unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    hide();
    if (program_.connected())
        program_.disconnectFtp();
    normalPointer();
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    const auto kept = [](int pixels, int twips) { return pixels == twipsToPixels(twips) ? twips : toTwips(pixels); };
    SaveSettingX(ftpSection, QStringLiteral("FTPFormW"), kept(width(), widthTwips_));
    SaveSettingX(ftpSection, QStringLiteral("FTPFormH"), kept(height(), heightTwips_));
    SaveSettingX(ftpSection, QStringLiteral("FTPFormState"), state);
    const QTreeWidget* lists[2] = {ListView1, ListView2};
    for (int i = 0; i < 6; ++i)
        SaveSettingX(ftpSection, QStringLiteral("ftpColW%1").arg(i + 1),
                     kept(lists[i / 3]->header()->sectionSize(i % 3), columnTwips_[i]));
    emit Unloaded();
}

void frmmain::closeEvent(QCloseEvent* event) {
    unload();
    event->accept();
}

void frmmain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isMinimized())
        return;
    const int width = toTwips(this->width());
    const int height = toTwips(this->height());
    place(Picture1, {0, 0, width, toolBarHeight_});
    const int statusHeight = toTwips(StatusBar1->sizeHint().height());
    place(StatusBar1, {0, height - statusHeight, width, statusHeight});
    const int top = toolBarHeight_ + 100;
    place(splitLeft, {splitterLeft, top, std::max(width - splitterLeft, 0), std::max(height - statusHeight - top, 0)});
}

void frmmain::layoutPanes() {
    const TwipRect left = splitLeft->model().paneRect(0, false);
    const TwipRect right = splitLeft->model().paneRect(1, false);
    const int headerTwips = std::max(headerHeight, toTwips(Label2->sizeHint().height()));

    place(Label2, {0, 0, left.width, headerTwips});
    const int labelWidth = twips_[Label2].width;
    const TwipRect drive{0, headerTwips, labelWidth + 6, driveHeight_ - 60};
    place(picDrive, drive);
    place(Drive1, {-40, -30, twips_[picDrive].width + 42, driveHeight_});
    const int dirTop = twips_[picDrive].top + twips_[picDrive].height + 30;
    place(Dir1, {0, dirTop, labelWidth, folderListHeight});
    const int listTop = dirTop + folderListHeight + 30;
    const int pictureHeight = comboHeight_ - 20;
    place(ListView1, {0, listTop, labelWidth, left.height - listTop - 50 - pictureHeight + 10});
    const TwipRect list = twips_[ListView1];
    place(Picture2, {list.left - 10, list.top + list.height - 30, labelWidth + 20, pictureHeight});
    place(Combo1, {-10, -10, twips_[Picture2].width + 10, comboHeight_});

    place(Label4, {0, 0, right.width - 50, headerTwips});
    const int paneWidth = twips_[Label4].width;
    place(TView1, {0, headerTwips + 30, paneWidth, folderTreeHeight});
    const int infoTwips = std::max(infoHeight, toTwips(txtInfo->fontMetrics().lineSpacing() * 3 + 8));
    const int remoteTop = headerTwips + 30 + folderTreeHeight + 30;
    place(ListView2, {0, remoteTop, paneWidth, right.height - remoteTop - 50 - infoTwips});
    const TwipRect remote = twips_[ListView2];
    place(txtInfo, {0, remote.top + remote.height - 6, paneWidth, infoTwips});
}

bool frmmain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Drive1 && event->type() == QEvent::FocusIn)
        statusBar(1, QStringLiteral("Local: Choose Local Disc"));
    return QWidget::eventFilter(watched, event);
}

} // namespace lumvo::ftp
