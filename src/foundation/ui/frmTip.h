#pragma once
// The shared warning box: a message, an optional action button and the check box "&Don't Warn Me Again".
// The Tag of Text1 names the warning and so the "Settings" key under which OK stores the check box:
//   a Tag containing "Settings"  -> WarnIniSettings (the settings-file write warning),
//   else one containing "XModem" -> XModemWarn (the XModem notice of the machine settings dialog),
//   else                         -> CheckServicePack (the missing-system-files warning; the Tag is then the
//                                   document or web address that the action button opens).
// The owner of each warning shows it only while its key reads "0".

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lumvo {

class frmTip final : public QDialog {
    Q_OBJECT
public:
    explicit frmTip(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QCheckBox* chkLoadTipsAtStartup = nullptr;
    QPushButton* cmdOK = nullptr;

    // The Tag of Text1.
    void setTag(const QString& tag);
    QString tag() const;

    // The machine settings dialog whose line settings the XModem action sets. When none is given, the
    // top-level window named "frmProperties" is used.
    void setPropertiesDialog(QWidget* dialog);

    // The "Settings" key that stores the check box for a Tag.
    static QString warningKey(const QString& tag);

    void cmdOK_Click();
    void Command1_Click();

    void reject() override; // Esc is OK

private:
    QWidget* propertiesDialog() const;
    QWidget* propertiesDialog_ = nullptr;
};

} // namespace lumvo
