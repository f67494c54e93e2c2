// The machine settings dialog's window: the controls of its seven tabs in the order they are listed, their
// handlers and the caption editing.
#include "app/frmProperties.h"

#include "foundation/ProgramState.h"
#include "foundation/ui/DialogParts.h"
#include "foundation/ui/modLanguage.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumvo {

using namespace dialog;

// Creates one numbered label and files it in Label7 under the same number its object name carries,
// so index 18 gives "Label7(18)". The slot is overwritten without a check, so each number may be
// used once only, and it must lie inside the array. The returned pointer goes straight into a
// layout row, while wireLabelClicks() and wireCaptionEditing() later find the label through the
// array.
QLabel* frmProperties::label7(int index, const QString& text) {
    Label7[index] = label(QStringLiteral("Label7(%1)").arg(index), text);
    return Label7[index];
}

// Does for lblCaption what label7() does for Label7. The numbers follow no screen order and are
// scattered over the tabs, so look through every caption() call, and the calls that pass a
// captionIndex, before taking a new one. wireLabelClicks() and wireCaptionEditing() pick out
// certain labels by number, so renumbering one also changes how it reacts to the mouse.
QLabel* frmProperties::caption(int index, const QString& text) {
    lblCaption[index] = label(QStringLiteral("lblCaption(%1)").arg(index), text);
    return lblCaption[index];
}

// Builds one row of caption, text box and dots button for the codes sent before or after a
// transfer. Side 0 is the Send tab and side 1 the Receive tab; trailer chooses between the text
// sent before and the text sent after. Both tabs call it twice, and together the four calls fill
// every cmdAltChars slot that wireHandlers() connects.
void frmProperties::addCodesRow(QGridLayout* grid, QWidget* frame, int side, bool trailer, int captionIndex,
                                const QString& text) {
    // A reference to the member slot, not a copy of the pointer: the assignment below has to land
    // in txtHeader or txtTrailer itself, or the member would never learn of the new box.
    QLineEdit*& box = trailer ? txtTrailer[side] : txtHeader[side];
    box = lineEdit(
        QStringLiteral("%1(%2)").arg(trailer ? QStringLiteral("txtTrailer") : QStringLiteral("txtHeader")).arg(side),
        frame);
    // Packs side and trailer into one number from 0 to 3: Send header 0, Send trailer 1, Receive
    // header 2, Receive trailer 3. cmdAltChars_Click() gets this number, so the order must stay as
    // it is.
    const int dots = side * 2 + (trailer ? 1 : 0);
    cmdAltChars[dots] = dotsButton(QStringLiteral("cmdAltChars(%1)").arg(dots), frame);
    addRow(grid, caption(captionIndex, text), box, cmdAltChars[dots]);
}

// Builds the End of Block row for one side, 0 for Send and 1 for Receive. The list and its dots
// button share the side as their index, and wireHandlers() passes that index on to cmbEOB_Click()
// and cmdCustomEOB_Click().
void frmProperties::addEobRow(QGridLayout* grid, QWidget* frame, int side, int captionIndex) {
    cmbEOB[side] = dropDown(QStringLiteral("cmbEOB(%1)").arg(side), frame);
    cmdCustomEOB[side] = dotsButton(QStringLiteral("cmdCustomEOB(%1)").arg(side), frame,
                                    QStringLiteral("Click To Set or View Current Custom EOB"));
    addRow(grid, caption(captionIndex, QStringLiteral("End of Block :")), cmbEOB[side], cmdCustomEOB[side]);
}

// Creates all the controls and lays them out from top to bottom: the name row, the tabs, then the
// buttons. No signal is connected here. The wire functions use the member pointers set during this
// call, so they can run only after it has finished.
void frmProperties::buildControls() {
    auto* outer = new QVBoxLayout(this);

    Frame6 = frame(QStringLiteral("Frame6"), QStringLiteral("CNC Name"), this);
    auto* nameRow = new QHBoxLayout(Frame6);
    Text1 = lineEdit(QStringLiteral("Text1"), Frame6);
    Command2 =
        button(QStringLiteral("Command2"), QStringLiteral("Examples"), Frame6, QStringLiteral("Example CNC Settings"));
    // The stretch of 1 gives all spare width to the name box, so the Examples button keeps its
    // natural size.
    nameRow->addWidget(Text1, 1);
    nameRow->addWidget(Command2);
    outer->addWidget(Frame6);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The same titles, in the same order, as the addTab() calls below. A tab that is added, moved
    // or renamed needs its change in both places.
    SSTab1->setProperty("Tag", QStringLiteral("Com Port,Send,Receive,Folders,Remove,Wireless,Ftp"));
    SSTab1->addTab(buildComPortTab(), QStringLiteral("Com Port"));
    SSTab1->addTab(buildSendTab(), QStringLiteral("Send"));
    SSTab1->addTab(buildReceiveTab(), QStringLiteral("Receive"));
    SSTab1->addTab(buildFoldersTab(), QStringLiteral("Folders"));
    SSTab1->addTab(buildRemoveTab(), QStringLiteral("Remove"));
    SSTab1->addTab(buildWirelessTab(), QStringLiteral("Wireless"));
    SSTab1->addTab(buildFtpTab(), QStringLiteral("Ftp"));
    // Called once all the pages have been added, since it is handed the whole tab widget rather
    // than a single page.
    dialog::scrollPages(SSTab1);
    outer->addWidget(SSTab1);

    cmdLanguageSelect = languageSelectButton(this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter presses OK from anywhere in the dialog that does not use the key itself.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Push buttons in a Qt dialog are auto-default, which lets the focused one take over Enter
    // from the default button. With that off, Enter still means OK while Cancel has the focus;
    // Space presses Cancel.
    cmdCancel->setAutoDefault(false);
    outer->addLayout(bottomButtonRow(cmdLanguageSelect, {cmdOK, cmdCancel}));
}

// Builds the serial port page in two columns: port, baud rate and protocol on the left, character
// set and flow control on the right. The page has no parent here; addTab() in buildControls()
// takes it over.
QWidget* frmProperties::buildComPortTab() {
    auto* fraSettings = new QWidget;
    fraSettings->setObjectName(QStringLiteral("fraSettings"));
    auto* columns = new QHBoxLayout(fraSettings);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // No stretch: a stretched column would be cut to an even share below what its widest entry (a port's
    // device name) needs.
    columns->addLayout(left);
    columns->addLayout(right);

    Frame15 = frame(QStringLiteral("Frame15"), QStringLiteral("&Port"), fraSettings);
    auto* g = grid(Frame15);
    cboPort = dropDown(QStringLiteral("cboPort"), Frame15);
    // 128 ports: a list that scrolls at the usual height, not a pop-up menu as tall as the screen.
    cboPort->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    Command1 = dotsButton(QStringLiteral("Command1"), Frame15, QStringLiteral("Detect com ports on your computer..."));
    addRow(g, label7(18, QStringLiteral("Port :")), cboPort, Command1);
    chkKeepAlive = checkBox(QStringLiteral("chkKeepAlive"), Frame15);
    addRow(g, label7(13, QStringLiteral("Keep Port Alive :")), chkKeepAlive);
    left->addWidget(Frame15);

    Frame1 = frame(QStringLiteral("Frame1"), QStringLiteral("&Baudrate"), fraSettings);
    auto* g1 = new QVBoxLayout(Frame1);
    cboSpeed = dropDown(QStringLiteral("cboSpeed"), Frame1);
    g1->addWidget(cboSpeed);
    left->addWidget(Frame1);

    fraConnection = frame(QStringLiteral("fraConnection"), QStringLiteral("Pro&tocols"), fraSettings);
    auto* g2 = grid(fraConnection);
    cboDataBits = dropDown(QStringLiteral("cboDataBits"), fraConnection);
    cboParity = dropDown(QStringLiteral("cboParity"), fraConnection);
    cboStopBits = dropDown(QStringLiteral("cboStopBits"), fraConnection);
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Data Bits :"));
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("Parity :"));
    Label5 = label(QStringLiteral("Label5"), QStringLiteral("Stop Bits :"));
    addRow(g2, Label3, cboDataBits);
    addRow(g2, Label4, cboParity);
    addRow(g2, Label5, cboStopBits);
    chkDTREnable = checkBox(QStringLiteral("chkDTREnable"), fraConnection);
    chkRTSEnable = checkBox(QStringLiteral("chkRTSEnable"), fraConnection);
    addRow(g2, label7(7, QStringLiteral("Enable DTR :")), chkDTREnable);
    addRow(g2, label7(8, QStringLiteral("Enable RTS :")), chkRTSEnable);
    left->addWidget(fraConnection);
    // Takes up the spare height at the bottom, so the frames stay together at the top when the
    // other column is taller.
    left->addStretch(1);
    // The two frames have separate grids, whose label columns would otherwise each be sized on
    // their own. It comes after the last row of both frames so that every label is there to be
    // counted.
    alignLabelColumns({Frame15, fraConnection});

    Frame7 = frame(QStringLiteral("Frame7"), QStringLiteral("&Character Set"), fraSettings);
    auto* g3 = new QVBoxLayout(Frame7);
    cmbCharacterSet = dropDown(QStringLiteral("cmbCharacterSet"), Frame7);
    g3->addWidget(cmbCharacterSet);
    right->addWidget(Frame7);

    Frame5 = frame(QStringLiteral("Frame5"), QStringLiteral("&Flow Control"), fraSettings);
    auto* g4 = grid(Frame5);
    lstFlowControl = new QListWidget(Frame5);
    lstFlowControl->setObjectName(QStringLiteral("lstFlowControl"));
    // Room for seven lines of text plus 12 pixels for the border, so with a font 16 pixels high
    // the list is 7 * 16 + 12 = 124 pixels. Working from the font metrics keeps the line count
    // right at larger font sizes.
    lstFlowControl->setFixedHeight(lstFlowControl->fontMetrics().height() * 7 + 12);
    g4->addWidget(lstFlowControl, 0, 0, 1, 2);
    cmbFlowMethod = dropDown(QStringLiteral("cmbFlowMethod"), Frame5);
    Label6 = label(QStringLiteral("Label6"), QStringLiteral("Method Used"));
    addRow(g4, Label6, cmbFlowMethod);
    // Belongs to one flow control entry only: the row handler in wireHandlers() shows it for row 4
    // and hides it for the others.
    Command3 = button(QStringLiteral("Command3"), QStringLiteral("Pad"), Frame5,
                      QStringLiteral("Last Block Padout Character..."));
    // rowCount() is one past the last row in use, so the button lands below whatever rows were
    // added before it. Calling this earlier would put it in a row that a later addRow() might
    // want.
    g4->addWidget(Command3, g4->rowCount(), 1, Qt::AlignRight);
    right->addWidget(Frame5);
    right->addStretch(1);
    return fraSettings;
}

// Builds the Send page, itself a tab widget with four inner tabs. The frames that fill a whole
// inner tab are made without a parent and get one when page() gathers them; the punch tape tab is
// laid out by hand because part of it must hide as a unit.
QWidget* frmProperties::buildSendTab() {
    SSTab2 = new QTabWidget;
    SSTab2->setObjectName(QStringLiteral("SSTab2"));
    // Repeats the inner tab titles in order. The space before Special is part of the title and
    // stands in the addTab() call too.
    SSTab2->setProperty("Tag", QStringLiteral("Configs,Delays,Punch Paper Tape, Special"));

    // Configs
    Frame2 = frame(QStringLiteral("Frame2"), QStringLiteral("Data Format"), nullptr);
    auto* g = grid(Frame2);
    addCodesRow(g, Frame2, 0, false, 0, QStringLiteral("Send Before File :"));
    addCodesRow(g, Frame2, 0, true, 1, QStringLiteral("Send After File :"));
    addEobRow(g, Frame2, 0, 4);
    cmbDripfeedPacket = dropDown(QStringLiteral("cmbDripfeedPacket"), Frame2);
    addRow(g, caption(8, QStringLiteral("Data Transfer Mode :")), cmbDripfeedPacket);

    Frame12 = frame(QStringLiteral("Frame12"), QStringLiteral("Ignore Data"), nullptr);
    auto* g2 = grid(Frame12);
    cmbIgnoreBlocks = dropDown(QStringLiteral("cmbIgnoreBlocks"), Frame12);
    Label1 = label(QStringLiteral("Label1"), QStringLiteral(">>"));
    txtIgnoreBlock = lineEdit(QStringLiteral("txtIgnoreBlock"), Frame12, 1);
    txtIgnoreBlock->setFixedWidth(40);
    auto* ignoreRow = new QHBoxLayout;
    ignoreRow->setSpacing(4); // a nested row gets no spacing of its own from the grid
    ignoreRow->addWidget(cmbIgnoreBlocks, 1);
    ignoreRow->addWidget(Label1);
    ignoreRow->addWidget(txtIgnoreBlock);
    g2->addWidget(caption(17, QStringLiteral("Ignore Blocks That Contain :")), 0, 0);
    g2->addLayout(ignoreRow, 0, 1);
    chkStripSpaces = checkBox(QStringLiteral("chkStripSpaces"), Frame12);
    addRow(g2, label7(2, QStringLiteral("Don't Send Any Spaces In NC File :")), chkStripSpaces);
    chkBlankLines = checkBox(QStringLiteral("chkBlankLines"), Frame12);
    addRow(g2, label7(9, QStringLiteral("Don't Send Any Blank Lines In NC File :")), chkBlankLines);

    Frame18 = frame(QStringLiteral("Frame18"), QStringLiteral("Buffer Size In Bytes"), nullptr);
    auto* g3 = grid(Frame18);
    // Here the index does not follow the side used elsewhere in the dialog: 1 is the output buffer
    // on the Send tab and 0 the input buffer on the Receive tab.
    cmbBufferSize[1] = dropDown(QStringLiteral("cmbBufferSize(1)"), Frame18);
    addRow(g3, label7(15, QStringLiteral("Output Buffer Size:")), cmbBufferSize[1]);
    SSTab2->addTab(page({Frame2, Frame12, Frame18}), QStringLiteral("Configs"));

    // Delays
    Frame13 = frame(QStringLiteral("Frame13"), QStringLiteral("Delay Transfer"), nullptr);
    auto* g4 = grid(Frame13);
    cmbDelay[0] = dropDown(QStringLiteral("cmbDelay(0)"), Frame13);
    addRow(g4, caption(6, QStringLiteral("Data Packet Delay (ms) :")), cmbDelay[0]);
    cmbDelay[1] = dropDown(QStringLiteral("cmbDelay(1)"), Frame13);
    addRow(g4, caption(11, QStringLiteral("Char Delay (ms) :")), cmbDelay[1]);
    Frame14 = frame(QStringLiteral("Frame14"), QStringLiteral("General Delays"), nullptr);
    auto* g5 = grid(Frame14);
    cmbXON = dropDown(QStringLiteral("cmbXON"), Frame14);
    addRow(g5, label7(1, QStringLiteral("Wait For Character Before Sending to CNC :")), cmbXON);
    chkRemoteDevice = checkBox(QStringLiteral("chkRemoteDevice"), Frame14);
    addRow(g5, label7(0, QStringLiteral("CNC Needs To See Remote Device :")), chkRemoteDevice);
    cmbWaitClosePort = dropDown(QStringLiteral("cmbWaitClosePort"), Frame14);
    addRow(g5, caption(14, QStringLiteral("Wait For After Sending :")), cmbWaitClosePort);
    txtTimeOut = lineEdit(QStringLiteral("txtTimeOut"), Frame14);
    addRow(g5, caption(18, QStringLiteral("Abort After This Inactivity (secs) :")), txtTimeOut);
    chkWaitXON = checkBox(QStringLiteral("chkWaitXON"), Frame14);
    // This box is in no layout, so if shown it would sit in the top left corner of the frame, over
    // the other controls. It has to be hidden explicitly, because a child widget otherwise appears
    // together with its parent. The member pointer stays valid for code that reads or sets it.
    chkWaitXON->setVisible(false);
    SSTab2->addTab(page({Frame13, Frame14}), QStringLiteral("Delays"));

    // Punch Paper Tape
    auto* punchPage = new QWidget;
    auto* pv = new QVBoxLayout(punchPage);
    auto* punchRow = new QHBoxLayout;
    chkPunch = checkBox(QStringLiteral("chkPunch"), punchPage);
    punchRow->addWidget(label7(12, QStringLiteral("Punch Man Readables :")));
    punchRow->addWidget(chkPunch);
    punchRow->addStretch(1);
    pv->addLayout(punchRow);
    // A plain container without a title around the two frames below, so that the chkPunch handler
    // can show or hide both with one call.
    Frame11 = new QWidget(punchPage);
    Frame11->setObjectName(QStringLiteral("Frame11"));
    auto* f11 = new QVBoxLayout(Frame11);
    // Without this the container's own margins would indent the two frames against the check box
    // row above.
    f11->setContentsMargins(0, 0, 0, 0);
    Frame9 = frame(QStringLiteral("Frame9"), QStringLiteral("&Assume Man Readable Until This Character"), Frame11);
    auto* g6 = new QHBoxLayout(Frame9);
    txtIgnore = lineEdit(QStringLiteral("txtIgnore"), Frame9, 1);
    txtIgnore->setFixedWidth(40);
    g6->addWidget(txtIgnore);
    g6->addStretch(1);
    Frame10 = frame(QStringLiteral("Frame10"), QStringLiteral("Paper Tape &Spacing"), Frame11);
    auto* g7 = grid(Frame10);
    const char* leaderCaptions[3] = {
        "&Before Man Readable Nulls :", "A&fter Man Readable Nulls :", "A&fter End Of Tape Nulls :"};
    // Pairs each box with its label number, as the two do not run in step: txtLeader(0) goes with
    // Label2(3), txtLeader(1) with Label2(1) and txtLeader(2) with Label2(2). Label2(0) is the
    // explanation on the Remove tab, so it must not be used here.
    const int leaderLabels[3] = {3, 1, 2};
    for (int i = 0; i < 3; ++i) {
        txtLeader[i] = lineEdit(QStringLiteral("txtLeader(%1)").arg(i), Frame10, 3);
        txtLeader[i]->setFixedWidth(60);
        auto* l = label(QStringLiteral("Label2(%1)").arg(leaderLabels[i]), QString::fromLatin1(leaderCaptions[i]));
        // The buddy makes the ampersand in the caption work as a shortcut: the Alt key combination
        // moves the focus to this box.
        l->setBuddy(txtLeader[i]);
        Label2[leaderLabels[i]] = l;
        addRow(g7, l, txtLeader[i]);
    }
    // Column 2 is empty in this grid and takes the spare width, which keeps the 60 pixel boxes
    // next to their captions.
    g7->setColumnStretch(2, 1);
    f11->addWidget(Frame9);
    f11->addWidget(Frame10);
    pv->addWidget(Frame11);
    pv->addStretch(1);
    SSTab2->addTab(punchPage, QStringLiteral("Punch Paper Tape"));

    // Special
    Frame21 = frame(QStringLiteral("Frame21"), QStringLiteral("Special Parameters"), nullptr);
    auto* g8 = grid(Frame21);
    chkDoubleSpaceAfterN = checkBox(QStringLiteral("chkDoubleSpaceAfterN"), Frame21);
    addRow(g8, caption(26, QStringLiteral("Double Space After Block Number :")), chkDoubleSpaceAfterN);
    txtBombOut = lineEdit(QStringLiteral("txtBombOut"), Frame21);
    addRow(g8, caption(33, QStringLiteral("Abort Transfer After This Block :")), txtBombOut);
    SSTab2->addTab(page({Frame21}), QStringLiteral(" Special"));
    return SSTab2;
}

// Builds the Receive page with three inner tabs. It uses the same row helpers as the Send page,
// with side 1, so the Receive controls fill the second half of the shared arrays.
QWidget* frmProperties::buildReceiveTab() {
    SSTab3 = new QTabWidget;
    SSTab3->setObjectName(QStringLiteral("SSTab3"));
    SSTab3->setProperty("Tag", QStringLiteral("Configs,Misc,CNC Save-All"));

    Frame3 = frame(QStringLiteral("Frame3"), QStringLiteral("Receive"), nullptr);
    auto* g = grid(Frame3);
    QFont terminal(QStringLiteral("Terminal"));
    // If no font named Terminal is installed, the hint makes Qt look for a typewriter style font
    // instead of falling back to the ordinary dialog font.
    terminal.setStyleHint(QFont::TypeWriter);
    // Index 0 is the row for stripping before a character and 1 the row for stripping after it;
    // they use captions 2 and 3. Each row ends in a check box that wireHandlers() enables only
    // while an entry past the first is chosen in the list beside it.
    for (int i = 0; i < 2; ++i) {
        cmbStrip[i] = dropDown(QStringLiteral("cmbStrip(%1)").arg(i), Frame3);
        cmbStrip[i]->setFont(terminal);
        chkStrip[i] = checkBox(QStringLiteral("chkStrip(%1)").arg(i), Frame3);
        // The box says what it does beside the list, to the eye and to a screen reader.
        chkStrip[i]->setText(QStringLiteral("Keep Character"));
        chkStrip[i]->setAccessibleName(i == 0 ? QStringLiteral("Keep Character Before")
                                              : QStringLiteral("Keep Character After"));
        chkStrip[i]->setToolTip(i == 0 ? QStringLiteral("Keep The Character Itself, Strip Only What Comes Before It")
                                       : QStringLiteral("Keep The Character Itself, Strip Only What Comes After It"));
        addRow(g,
               caption(2 + i, i == 0 ? QStringLiteral("Strip Everything Before Character :")
                                     : QStringLiteral("Strip Everything After Character :")),
               cmbStrip[i], chkStrip[i]);
    }
    cmbDiscardType = dropDown(QStringLiteral("cmbDiscardType"), Frame3);
    addRow(g, caption(5, QStringLiteral("Discard Characters :")), cmbDiscardType);
    addEobRow(g, Frame3, 1, 16);
    // With side 1 these two rows fill txtHeader(1) and txtTrailer(1), and their buttons become
    // cmdAltChars(2) and cmdAltChars(3).
    addCodesRow(g, Frame3, 1, false, 12, QStringLiteral("Send Before Receiving :"));
    addCodesRow(g, Frame3, 1, true, 7, QStringLiteral("Send After Receiving :"));
    Frame19 = frame(QStringLiteral("Frame19"), QStringLiteral("Buffer Size In Bytes"), nullptr);
    auto* g2 = grid(Frame19);
    cmbBufferSize[0] = dropDown(QStringLiteral("cmbBufferSize(0)"), Frame19);
    addRow(g2, label7(14, QStringLiteral("Input Buffer Size :")), cmbBufferSize[0]);
    SSTab3->addTab(page({Frame3, Frame19}), QStringLiteral("Configs"));

    Frame17 = frame(QStringLiteral("Frame17"), QStringLiteral("Misc"), nullptr);
    auto* g3 = grid(Frame17);
    cmbWaitReceive = dropDown(QStringLiteral("cmbWaitReceive"), Frame17);
    addRow(g3, caption(9, QStringLiteral("Wait After Receiving File (s) :")), cmbWaitReceive);
    cmbFanusSwapO = dropDown(QStringLiteral("cmbFanusSwapO"), Frame17);
    addRow(g3, label7(25, QStringLiteral("Swap Program O or colon :")), cmbFanusSwapO);
    cmbRefreshRate = dropDown(QStringLiteral("cmbRefreshRate"), Frame17);
    addRow(g3, caption(15, QStringLiteral("Refresh Buffer Every (ms) :")), cmbRefreshRate);
    chkAudit = checkBox(QStringLiteral("chkAudit"), Frame17);
    addRow(g3, label7(16, QStringLiteral("Audit Trail Files :")), chkAudit);
    chkFly = checkBox(QStringLiteral("chkFly"), Frame17);
    addRow(g3, label7(3, QStringLiteral("Show Data Being Received With Best EOB :")), chkFly);
    chkEcho = checkBox(QStringLiteral("chkEcho"), Frame17);
    addRow(g3, label7(17, QStringLiteral("Echo Data To Screen :")), chkEcho);
    cmbLargeFiles = dropDown(QStringLiteral("cmbLargeFiles"), Frame17);
    addRow(g3, caption(19, QStringLiteral("Receiving Very Large Files :")), cmbLargeFiles);
    chkOpenUpAfterReceive = checkBox(QStringLiteral("chkOpenUpAfterReceive"), Frame17);
    addRow(g3, label7(23, QStringLiteral("Open Into Editor After Receiving :")), chkOpenUpAfterReceive);
    SSTab3->addTab(page({Frame17}), QStringLiteral("Misc"));

    Frame16 = frame(QStringLiteral("Frame16"), QStringLiteral("Parameters"), nullptr);
    auto* g4 = grid(Frame16);
    cmbWordBefore = dropDown(QStringLiteral("cmbWordBefore"), Frame16);
    addRow(g4, caption(21, QStringLiteral("Before  Program # Type :")), cmbWordBefore);
    cmbWordAfter = dropDown(QStringLiteral("cmbWordAfter"), Frame16);
    addRow(g4, caption(20, QStringLiteral("After Program # Type :")), cmbWordAfter);
    chkProgramNumberType = checkBox(QStringLiteral("chkProgramNumberType"), Frame16);
    addRow(g4, label7(20, QStringLiteral("Use Comment As Program # :")), chkProgramNumberType);
    chkStripPercent = checkBox(QStringLiteral("chkStripPercent"), Frame16);
    addRow(g4, label7(10, QStringLiteral("Strip Out Master Program % Symbols :")), chkStripPercent);
    chkPutBackPercentsFanuc = checkBox(QStringLiteral("chkPutBackPercentsFanuc"), Frame16);
    addRow(g4, label7(21, QStringLiteral("Put Program % Symbols Into Each Split File :")), chkPutBackPercentsFanuc);
    chkStripBlankLines = checkBox(QStringLiteral("chkStripBlankLines"), Frame16);
    addRow(g4, label7(11, QStringLiteral("Strip Out Blank Lines :")), chkStripBlankLines);
    chkPrefixO = checkBox(QStringLiteral("chkPrefixO"), Frame16);
    addRow(g4, label7(24, QStringLiteral("Prefix Filename With O :")), chkPrefixO);
    cmbOpenFanuc = dropDown(QStringLiteral("cmbOpenFanuc"), Frame16);
    addRow(g4, caption(22, QStringLiteral("After Receiving Files :")), cmbOpenFanuc);
    chkUseFanucSaveAll = checkBox(QStringLiteral("chkUseFanucSaveAll"), Frame16);
    addRow(g4, label7(19, QStringLiteral("Always Default To CNC Save-All When Receiving :")), chkUseFanucSaveAll);
    chkRenameDetected = checkBox(QStringLiteral("chkRenameDetected"), Frame16);
    addRow(g4, label7(22, QStringLiteral("Rename Detected Files")), chkRenameDetected);
    // The row is made like the others and then hidden, so both pointers stay usable. Box and label
    // are separate widgets, so each needs its own call; hiding only the box would leave a caption
    // with nothing beside it. Hidden widgets take no room in the layout.
    chkRenameDetected->setVisible(false);
    Label7[22]->setVisible(false);
    SSTab3->addTab(page({Frame16}), QStringLiteral("CNC Save-All"));
    return SSTab3;
}

// Builds one frame for the Send folder and one for the Receive folder, then the browsing options
// below them. Index 0 is Send and 1 is Receive in Frame4, txtDirs, cmdDir and cmdExt.
QWidget* frmProperties::buildFoldersTab() {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    const QString names[2] = {QStringLiteral("Send"), QStringLiteral("Receive")};
    // Caption numbers for the two frames. They are not consecutive, so they cannot be worked out
    // from the loop index.
    const int captions[2] = {10, 13};
    for (int i = 0; i < 2; ++i) {
        Frame4[i] = frame(QStringLiteral("Frame4(%1)").arg(i), names[i], w);
        auto* g = grid(Frame4[i]);
        txtDirs[i] = lineEdit(QStringLiteral("txtDirs(%1)").arg(i), Frame4[i]);
        txtDirs[i]->setMinimumWidth(320);
        g->addWidget(caption(captions[i], QStringLiteral("Look In...")), 0, 0);
        g->addWidget(txtDirs[i], 0, 1, 1, 3);
        cmdDir[i] = button(QStringLiteral("cmdDir(%1)").arg(i), QStringLiteral("Folders"), Frame4[i],
                           QStringLiteral("Click to Select Folder"));
        cmdExt[i] = button(QStringLiteral("cmdExt(%1)").arg(i), QStringLiteral("Extensions"), Frame4[i],
                           QStringLiteral("Click to Setup File Extensions"));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(6); // the grid's two spacings give a nested row none of its own
        buttons->addStretch(1);
        buttons->addWidget(cmdDir[i]);
        buttons->addWidget(cmdExt[i]);
        // Only the Receive frame gets the button for the temporary files location, so Command6 is
        // a single member and not an array.
        if (i == 1) {
            Command6 = button(QStringLiteral("Command6"), QStringLiteral("Tmp Location"), Frame4[i],
                              QStringLiteral("Location Of Temporary Files..."));
            buttons->addWidget(Command6);
        }
        g->addLayout(buttons, 1, 1, 1, 3);
        // Each frame owns two extension boxes: i = 0 makes txtExt(0) and txtExt(1), i = 1 makes
        // txtExt(2) and txtExt(3). They are in no layout and stay hidden, so they hold text
        // without showing it.
        for (int k = i * 2; k < i * 2 + 2; ++k) {
            txtExt[k] = lineEdit(QStringLiteral("txtExt(%1)").arg(k), Frame4[i]);
            txtExt[k]->setVisible(false);
        }
        v->addWidget(Frame4[i]);
    }
    // This grid belongs to no widget until v->addLayout() below, which makes it and the labels in
    // it part of the page.
    auto* options = new QGridLayout;
    chkDefaultDirectories = checkBox(QStringLiteral("chkDefaultDirectories"), w);
    addRow(options, label7(4, QStringLiteral("Always Default To Send && Receive Folders :")), chkDefaultDirectories);
    Label7[4]->setBuddy(chkDefaultDirectories); // "&&" shows one ampersand
    // Both radio buttons have the page as their parent, and that alone makes them exclude each
    // other. Moving one into a frame of its own would let both be on at once.
    optBrowse[0] = new QRadioButton(w);
    optBrowse[0]->setObjectName(QStringLiteral("optBrowse(0)"));
    addRow(options, label7(5, QStringLiteral("Browse Standard Dialog :")), optBrowse[0]);
    optBrowse[1] = new QRadioButton(w);
    optBrowse[1]->setObjectName(QStringLiteral("optBrowse(1)"));
    addRow(options, label7(6, QStringLiteral("Browse Extended Shell Folders And Networks :")), optBrowse[1]);
    options->setColumnStretch(2, 1);
    v->addLayout(options);
    v->addStretch(1);
    return w;
}

// Builds the page with eight boxes for texts to be removed, in two columns under an explanation
// that spans both.
QWidget* frmProperties::buildRemoveTab() {
    Frame8 = frame(QStringLiteral("Frame8"), QStringLiteral("Remove Text From Received Data"), nullptr);
    auto* g = grid(Frame8);
    auto* l = new QLabel(
        QStringLiteral("Remove text from received data. Example you may need to remove the &&HE: from a Fanuc file"));
    l->setObjectName(QStringLiteral("Label2(0)"));
    l->setWordWrap(true);
    Label2[0] = l;
    g->addWidget(l, 0, 0, 1, 2);
    for (int i = 0; i < 8; ++i) {
        txtRemoveString[i] = lineEdit(QStringLiteral("txtRemoveString(%1)").arg(i), Frame8);
        // Fills column by column, starting below the explanation in row 0: box 0 is at row 1,
        // column 0, box 3 at row 4, column 0, and box 5 at row 1 + 5 % 4 = 2, column 5 / 4 = 1.
        g->addWidget(txtRemoveString[i], 1 + i % 4, i / 4);
    }
    l->setBuddy(txtRemoveString[0]); // "&&" shows one ampersand
    return page({Frame8});
}

// Builds the page for machines reached by IP address. Some of its controls are created and then
// hidden, so their pointers can be used although the user does not see them.
QWidget* frmProperties::buildWirelessTab() {
    auto* w = new QWidget;
    auto* g = grid(w);
    txtIP = lineEdit(QStringLiteral("txtIP"), w);
    g->addWidget(caption(23, QStringLiteral("IP Address :")), 0, 0);
    g->addWidget(txtIP, 0, 1);
    const char* texts[3] = {"PING", "TELNET", "MONITOR"};
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (int i = 0; i < 3; ++i) {
        Command4[i] = button(QStringLiteral("Command4(%1)").arg(i), QString::fromLatin1(texts[i]), w);
    }
    // The screen order is 0, 2, 1, which leaves the two visible buttons side by side and the
    // hidden TELNET button last. The array index still matches the texts above, and it is this
    // index that Command4_Click() receives.
    buttons->addWidget(Command4[0]);
    buttons->addWidget(Command4[2]);
    buttons->addWidget(Command4[1]);
    buttons->addStretch(1);
    Command4[1]->setVisible(false);
    g->addLayout(buttons, 1, 1);
    cmbIPWaitTime = dropDown(QStringLiteral("cmbIPWaitTime"), w);
    g->addWidget(caption(24, QStringLiteral("Buffer Clear Time :")), 2, 0);
    g->addWidget(cmbIPWaitTime, 2, 1);
    editRemotePort = lineEdit(QStringLiteral("editRemotePort"), w);
    g->addWidget(caption(25, QStringLiteral("Port :")), 3, 0);
    g->addWidget(editRemotePort, 3, 1);
    // The casts are needed because the list mixes pointer types; without them the compiler cannot
    // settle on one element type for the braced list. The captions are hidden with their controls
    // so that no label is left alone.
    for (QWidget* hidden : {static_cast<QWidget*>(cmbIPWaitTime), static_cast<QWidget*>(lblCaption[24]),
                            static_cast<QWidget*>(editRemotePort), static_cast<QWidget*>(lblCaption[25])})
        hidden->setVisible(false);
    // Row 4 and column 2 are empty and take the spare space, so the controls stay in the top left
    // corner.
    g->setRowStretch(4, 1);
    g->setColumnStretch(2, 1);
    return w;
}

// Builds the FTP page: the transfer mode, five text boxes for the connection and the logon button.
// txtFTP runs in the order of the captions below: address, user name, password, port, start
// folder.
QWidget* frmProperties::buildFtpTab() {
    auto* w = new QWidget;
    auto* g = grid(w);
    chkPassive = checkBox(QStringLiteral("chkPassive"), w);
    addRow(g, caption(27, QStringLiteral("Passive Transfer :")), chkPassive);
    const char* captions[5] = {
        "Server Address :", "Username :", "Password :", "Port Number :", "Remote Start Folder :"};
    for (int i = 0; i < 5; ++i) {
        txtFTP[i] = lineEdit(QStringLiteral("txtFTP(%1)").arg(i), w);
        txtFTP[i]->setMinimumWidth(240);
        // The five boxes take captions 28 to 32, so the password box, i = 2, has caption 30.
        // Caption 33 is used on the Send tab, so a sixth box here would collide with it.
        addRow(g, caption(28 + i, QString::fromLatin1(captions[i])), txtFTP[i]);
    }
    // Masks only what is drawn; text() still returns the password as typed.
    txtFTP[2]->setEchoMode(QLineEdit::Password);
    Command5 = button(QStringLiteral("Command5"), QStringLiteral("Logon To CNC Server"), w);
    g->addWidget(Command5, g->rowCount(), 1, Qt::AlignLeft);
    // By now rowCount() counts the button's row as well, so the stretch goes to the empty row
    // below it. Before the addWidget() call it would have stretched the button's own row.
    g->setRowStretch(g->rowCount(), 1);
    g->setColumnStretch(2, 1);
    return w;
}

// Connects the controls to their handlers, so every control must exist by now. The list, check box
// and radio button signals used here also fire when code changes a value, so filling the dialog
// after this call runs the handlers just as a user's click would. The buttons' clicked signals
// come only from a real or simulated click.
void frmProperties::wireHandlers() {
    for (int i = 0; i < 2; ++i) {
        connect(cmbEOB[i], &QComboBox::currentIndexChanged, this, [this, i] { cmbEOB_Click(i); });
        connect(cmdCustomEOB[i], &QPushButton::clicked, this, [this, i] { cmdCustomEOB_Click(i); });
        connect(cmbStrip[i], &QComboBox::currentIndexChanged, this,
                [this, i](int index) { chkStrip[i]->setEnabled(index > 0); });
        connect(chkStrip[i], &QCheckBox::stateChanged, this, [this] { setCaptionChkStrip(); });
        connect(cmdDir[i], &QPushButton::clicked, this, [this, i] { cmdDir_Click(i); });
        connect(cmdExt[i], &QPushButton::clicked, this, [this, i] { cmdExt_Click(i); });
        // A switch between the two buttons sends two signals, one for the button going off and one
        // for the button going on. Only the latter is used, so folderBrowserType becomes 0 or 1 at
        // once, without waiting for OK.
        connect(optBrowse[i], &QRadioButton::toggled, this, [i](bool on) {
            if (on)
                programState().folderBrowserType = i;
        });
        txtDirs[i]->installEventFilter(this);
    }
    for (int i = 0; i < 4; ++i)
        connect(cmdAltChars[i], &QPushButton::clicked, this, [this, i] { cmdAltChars_Click(i); });
    for (int i = 0; i < 3; ++i)
        connect(Command4[i], &QPushButton::clicked, this, [this, i] { Command4_Click(i); });
    connect(chkPunch, &QCheckBox::stateChanged, this,
            [this] { Frame11->setVisible(chkPunch->checkState() == Qt::Checked); });
    // Works in one direction: ticking the box turns DTR and RTS on, while unticking it leaves both
    // as they are. The user can still clear either of them afterwards.
    connect(chkRemoteDevice, &QCheckBox::stateChanged, this, [this] {
        if (chkRemoteDevice->checkState() == Qt::Checked) {
            chkDTREnable->setCheckState(Qt::Checked);
            chkRTSEnable->setCheckState(Qt::Checked);
        }
    });
    connect(lstFlowControl, &QListWidget::currentRowChanged, this, [this](int row) {
        // The list reports row -1 when it has no current entry, for example after being cleared.
        // The stored mode is then left alone.
        if (row < 0)
            return;
        // The row number itself is stored as the mode, so the order of the list entries carries
        // meaning: inserting or sorting entries would change what a stored number selects. Row 4
        // is the one that uses the Pad button.
        programState().handshakingMode = static_cast<short>(row);
        Command3->setVisible(row == 4);
    });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // tabBarClicked reports clicks by the user only, not tab changes made by code. It also fires
    // for the tab that is already open, and passes -1 when the click hits no tab.
    connect(SSTab1, &QTabWidget::tabBarClicked, this, [this](int tab) { SSTab1_Click(tab); });
    connect(SSTab2, &QTabWidget::tabBarClicked, this, [this](int tab) { SSTab2_Click(tab); });
    connect(SSTab3, &QTabWidget::tabBarClicked, this, [this](int tab) { SSTab3_Click(tab); });
    // One handler serves all three tab bars. The pointer is captured by value, because the loop
    // variable is gone by the time a double click arrives. The check inside skips double clicks on
    // the empty part of the bar, which arrive as -1.
    for (QTabWidget* tabs : {SSTab1, SSTab2, SSTab3})
        connect(tabs, &QTabWidget::tabBarDoubleClicked, this, [this, tabs](int tab) {
            if (tab >= 0)
                editTabCaption(this, tabs, tab);
        });
    // The windows of other parts exist only when installed.
    const bool companions = links_.companions != nullptr;
    // Without companions these buttons stay in view but greyed out. Command4[1] is left out
    // because buildWirelessTab() hides it.
    for (QPushButton* b : {Command1, Command3, Command4[0], Command4[2]})
        b->setEnabled(companions);

    // Every key reaches the window first: F1 opens its help.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// A QLabel has no clicked signal, so the window watches the mouse events of these labels through
// its event filter. Included are all of Label7 and the four captions listed below, which stand in
// rows that have a check box.
void frmProperties::wireLabelClicks() {
    // Passes over empty slots, so a gap in the label numbers does no harm.
    auto clickable = [this](QLabel* label) {
        if (label)
            label->installEventFilter(this);
    };
    for (QLabel* l : Label7)
        clickable(l);
    clickable(lblCaption[2]);
    clickable(lblCaption[3]);
    clickable(lblCaption[26]);
    clickable(lblCaption[27]);
}

// Lets the user change the dialog's captions, with the trigger chosen per group. Label7 and
// captions 26 and 27 already have their single clicks watched by wireLabelClicks(), so they are
// edited by double click. Label6 and the Label2 texts have no such use and open on a single click.
// It must run after buildControls(), because the frames and single labels are passed on without a
// null check.
void frmProperties::wireCaptionEditing() {
    // Frame11 is not in the list: it is a plain widget without a title, so it has no caption to
    // edit.
    for (QGroupBox* f :
         {fraConnection, Frame1,  Frame2,  Frame3,  Frame4[0], Frame4[1], Frame5,  Frame6,  Frame7,  Frame8, Frame9,
          Frame10,       Frame12, Frame13, Frame14, Frame15,   Frame16,   Frame17, Frame18, Frame19, Frame21})
        editCaptionOn(f, CaptionTrigger::DoubleClick);
    for (QLabel* l : {Label3, Label4, Label5})
        editCaptionOn(l, CaptionTrigger::DoubleClick);
    for (QLabel* l : Label7)
        if (l)
            editCaptionOn(l, CaptionTrigger::DoubleClick);
    // The limit of 34 matches the highest caption number in use, 33, so a caption numbered above
    // that needs a higher limit to be editable. Captions 2 and 3, the two strip rows, are left out
    // on purpose and react only to the click filter set in wireLabelClicks().
    for (int i = 0; i < 34; ++i)
        if (lblCaption[i] && i != 2 && i != 3)
            editCaptionOn(lblCaption[i], CaptionTrigger::DoubleClick);
    editCaptionOn(Label6, CaptionTrigger::Click);
    for (QLabel* l : Label2)
        if (l)
            editCaptionOn(l, CaptionTrigger::Click);
}

} // namespace lumvo
