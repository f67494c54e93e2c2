/*
 * Checks the stored password, the login and the change dialog against a settings file in a
 * temporary folder. Tests plant a value through storePassword or straight into the file, act
 * through checkPassword or the dialog's own controls, then judge the return value, the stored text
 * and the recorded prompts. checkPassword does not return while its dialog is open, so what the
 * operator does is queued on a ModalDriver beforehand. Settings path, dialog result and find
 * window flag are shared through programState().
 */
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/FrmLogin.h"
#include "foundation/ui/frmChangePassword.h"
#include "foundation/ui/modPassword.h"
#include "support/ModalDriver.h"
#include "support/RecordingCaptions.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lumvo;
using lumvo::test::ModalDriver;
using lumvo::test::ScriptedPrompts;
using lumvo::test::typeKey;

namespace {

class PasswordTest : public ::testing::Test {
protected:
    test::TempProgramFolder folder;
    ScriptedPrompts prompts;

    // Asks for the path on each use instead of keeping a copy, so a test may change
    // programState().passwordFile first and still read the right file.
    QString file() const { return passwordFilePath(); }
    QString storedValue() const { return readIniFileValue("Main", "Password", file()); }
    // Bypasses storePassword, so a test can plant values in forms that storePassword would not
    // write. A failed ASSERT here leaves only this helper: the failure is recorded, but the
    // calling test runs on.
    void storeRaw(const QString& value) { ASSERT_TRUE(writeIniFileValue("Main", "Password", value, file())); }
    void setPassword(const QString& password) { ASSERT_TRUE(storePassword(password)); }

    // The login step: types the text into the password box and presses Enter.
    static ModalDriver::Step typeAndEnter(const QString& text) {
        // The text is captured by value because the step runs later, when the caller's string may
        // be gone.
        return [text](QWidget* dialog) {
            auto* login = qobject_cast<FrmLogin*>(dialog);
            ASSERT_NE(login, nullptr);
            login->txtPassword->setText(text);
            typeKey(login->txtPassword, Qt::Key_Return);
        };
    }
};

} // namespace

TEST_F(PasswordTest, NoPasswordLetsEveryGuardedActionRunWithoutAsking) {
    ModalDriver driver; // fails on any dialog
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_TRUE(checkPassword());
    // An empty value, "Not Used" and longer text that starts with "Not Used" all count as no
    // password.
    for (const QString& value : {QString(), QStringLiteral("Not Used"), QStringLiteral("Not Used yet")}) {
        storeRaw(value);
        EXPECT_TRUE(checkPassword()) << qPrintable(value);
    }
    EXPECT_EQ(driver.dialogsSeen(), 0);
}

TEST_F(PasswordTest, StoredFormIsSaltedOneWayAndOwnerOnly) {
    // A folder below the root, so that the permissions of the folder holding the file can be
    // checked as well as those of the file.
    programState().passwordFile = folder.root() + "/fresh/lumvosettings.ini";
    setPassword("Spindle7");
    const QString first = storedValue();
    // The fields are scheme, iteration count, salt and derived key. Base64 has no $ in its
    // alphabet, so the split cannot cut through the salt or the key.
    const QStringList parts = first.split('$');
    ASSERT_EQ(parts.size(), 4) << qPrintable(first);
    EXPECT_EQ(parts[0], "pbkdf2-sha256");
    // toInt gives 0 for text that is not a number, so a malformed count fails here too.
    EXPECT_GE(parts[1].toInt(), 100000);
    EXPECT_GE(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lower-cased before the search, since the password would be just as exposed if it were stored
    // in another case.
    EXPECT_FALSE(f.readAll().toLower().contains("spindle7"));
    const auto others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(file()) & others, 0);
    EXPECT_EQ(QFile::permissions(QFileInfo(file()).absolutePath()) & others, 0);

    // The same password gives different text the second time, so two stored values cannot be
    // compared to see whether the passwords are equal; passwordMatches has to do it.
    setPassword("Spindle7");
    EXPECT_NE(storedValue(), first) << "a new salt each time";
}

TEST_F(PasswordTest, MatchingIgnoresCaseOnly) {
    setPassword("Spindle7");
    const QString stored = storedValue();
    struct Case {
        QString typed;
        bool matches;
    };
    // Only case is forgiven: a shorter or longer text fails, and the leading blank in " spindle7"
    // is not trimmed away.
    for (const Case& c : {Case{"spindle7", true}, Case{"SPINDLE7", true}, Case{"sPiNdLe7", true},
                          Case{"spindle", false}, Case{"spindle77", false}, Case{"", false}, Case{" spindle7", false}})
        EXPECT_EQ(passwordMatches(c.typed, stored), c.matches) << qPrintable(c.typed);
    // An empty stored value means no password and matches only empty text. The change dialog
    // relies on this when a first password is set with the existing box left blank.
    EXPECT_TRUE(passwordMatches("", ""));
    EXPECT_FALSE(passwordMatches("x", ""));
}

TEST_F(PasswordTest, DamagedStoredValuesMatchNothing) {
    // In order: three fields instead of four, a count that is not a number, a huge count, a salt
    // outside the Base64 alphabet, and codes 3 and 5, which are too low to be text raised by 7.
    for (const QString& stored : {QStringLiteral("pbkdf2-sha256$100000$c2FsdA=="),
                                  QStringLiteral("pbkdf2-sha256$lots$c2FsdHNhbHRzYWx0c2FsdA==$aGFzaA=="),
                                  QStringLiteral("pbkdf2-sha256$999999999$c2FsdHNhbHRzYWx0c2FsdA==$aGFzaA=="),
                                  QStringLiteral("pbkdf2-sha256$100000$!!!$aGFzaA=="), QStringLiteral("\x03\x05")}) {
        // Empty text is tried as well, because a damaged value must not pass for "no password
        // set".
        EXPECT_FALSE(passwordMatches("", stored)) << qPrintable(stored);
        EXPECT_FALSE(passwordMatches("x", stored)) << qPrintable(stored);
    }
}

TEST_F(PasswordTest, ScrambledValueIsAcceptedOnceAndRewrittenOneWay) {
    // "secret" with every code raised by 7.
    storeRaw("zljyl{");
    // Each code drops by 7: z (122) becomes s (115), and { (123) becomes t (116).
    EXPECT_EQ(decodePassword("zljyl{"), std::optional<QString>("secret"));
    EXPECT_FALSE(verifyLogin("secrets"));
    EXPECT_EQ(storedValue(), "zljyl{") << "a wrong try changes nothing";

    ModalDriver driver;
    driver.then(typeAndEnter("SeCrEt"));
    EXPECT_TRUE(checkPassword());
    // The successful login replaced the scrambled value with the one-way form; the wrong try above
    // left it alone.
    EXPECT_TRUE(storedValue().startsWith("pbkdf2-sha256$"));
    EXPECT_TRUE(verifyLogin("secret"));
    // The old stored text is not itself a password, so having read it from the file does not help
    // to log in.
    EXPECT_FALSE(verifyLogin("zljyl{"));
}

TEST_F(PasswordTest, LoginAcceptsTheRightPasswordInAnyCase) {
    setPassword("Spindle7");
    for (const QString typed : {"spindle7", "SPINDLE7", "SpInDlE7"}) {
        // A new driver for each spelling, so dialogsSeen() counts this login alone.
        ModalDriver driver;
        driver.then(typeAndEnter(typed));
        // A leftover value proves that checkPassword sets the result itself: "~" after success,
        // empty text after Escape.
        programState().dialogResult = "stale";
        EXPECT_TRUE(checkPassword()) << qPrintable(typed);
        EXPECT_EQ(programState().dialogResult, "~");
        EXPECT_EQ(driver.dialogsSeen(), 1);
    }
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(PasswordTest, WrongPasswordIsToldAndTheLoginStaysOpen) {
    setPassword("spindle7");
    ModalDriver driver;
    driver.then(typeAndEnter("spindle8"));
    // Runs on the login that stayed open after the refusal. It submits by button where the first
    // step used Enter, so both ways are covered.
    driver.then([](QWidget* dialog) {
        auto* login = qobject_cast<FrmLogin*>(dialog);
        EXPECT_TRUE(login->isVisible());
        EXPECT_EQ(login->txtPassword->text(), "spindle8") << "the typed text stays";
        login->txtPassword->setText("spindle7");
        login->cmdSubmit->click();
    });
    EXPECT_TRUE(checkPassword());
    // Exactly one message: the wrong try is reported and the right one passes silently.
    EXPECT_EQ(prompts.texts(), QStringList{"Enter a Valid Password"});
    EXPECT_EQ(prompts.seen().front().icon, platform::Icon::Exclamation);
}

TEST_F(PasswordTest, EscapeOrCancelRefuses) {
    setPassword("spindle7");
    {
        ModalDriver driver;
        driver.then([](QWidget* dialog) {
            auto* login = qobject_cast<FrmLogin*>(dialog);
            // The right password is in the box, so the refusal can only come from Escape.
            login->txtPassword->setText("spindle7");
            typeKey(login->txtPassword, Qt::Key_Escape);
        });
        EXPECT_FALSE(checkPassword());
        EXPECT_EQ(programState().dialogResult, "");
    }
    {
        ModalDriver driver;
        driver.then([](QWidget* dialog) { qobject_cast<FrmLogin*>(dialog)->cmdCancel->click(); });
        EXPECT_FALSE(checkPassword());
    }
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(PasswordTest, LoginHidesTheFindWindowFirstAndHandsF1ToHelp) {
    test::RecordingMainWindow window;
    setPassword("spindle7");
    programState().findWindowShown = true;
    ModalDriver driver;
    driver.then([&](QWidget* dialog) {
        // Checked while the login is open, which proves the find window was hidden before the
        // dialog appeared and not after it closed.
        EXPECT_EQ(window.findWindowHidden, 1);
        auto* login = qobject_cast<FrmLogin*>(dialog);
        typeKey(login->txtPassword, Qt::Key_F1);
        typeKey(login->txtPassword, Qt::Key_F1, Qt::ShiftModifier);
        login->cmdCancel->click();
    });
    checkPassword();
    ASSERT_EQ(window.helpKeys.size(), 2);
    EXPECT_EQ(window.helpKeys[0].windowName, "FrmLogin");
    // 112 is the Windows virtual-key code for F1, not the value of Qt::Key_F1, so the key is
    // translated before it reaches the help.
    EXPECT_EQ(window.helpKeys[0].keyCode, 112);
    EXPECT_EQ(window.helpKeys[0].shift, 0);
    EXPECT_EQ(window.helpKeys[0].helpWindow, "o");
    EXPECT_EQ(window.helpKeys[1].shift, 1);
}

namespace {

// Tests that check the prompt themselves leave message empty.
struct ChangeCase {
    QString existing, new1, new2;
    QString message;
};

// Fills the three boxes and presses OK.
void submit(frmChangePassword& dialog, const ChangeCase& c) {
    dialog.txtExistingPassword->setText(c.existing);
    dialog.txtNewPassword1->setText(c.new1);
    dialog.txtNewPassword2->setText(c.new2);
    dialog.cmdOK->click();
}

} // namespace

TEST_F(PasswordTest, ChangeDialogSetsChangesAndRemovesThePassword) {
    frmChangePassword dialog;
    // Each step: what is typed, what the operator is told, and which password is in force afterwards.
    struct Step {
        ChangeCase typed;
        QString inForce;
    };
    // The steps build on each other: no password, then turret, then chuck, then none again.
    // "Turret" and "TURRET" count as equal new passwords because case is ignored there too.
    const Step steps[] = {
        {{"", "Turret", "TURRET", "Password changed OK"}, "turret"},
        {{"TURRET", "chuck", "chuck", "Password changed OK"}, "CHUCK"},
        {{"chuck", "", "", "Password changed OK"}, ""},
    };
    for (const Step& step : steps) {
        dialog.show();
        submit(dialog, step.typed);
        EXPECT_EQ(prompts.lastText(), step.typed.message);
        EXPECT_FALSE(dialog.isVisible());
        // Removal must leave an empty stored value. A derived key of empty text could also match
        // "", but the login would then still ask.
        EXPECT_EQ(readStoredPassword().isEmpty(), step.inForce.isEmpty());
        EXPECT_TRUE(passwordMatches(step.inForce, readStoredPassword())) << qPrintable(step.inForce);
    }
    // No steps are queued, so any login dialog would fail the test.
    ModalDriver none;
    EXPECT_TRUE(checkPassword());
}

TEST_F(PasswordTest, ChangeDialogRefusesWrongExistingAndMismatchedNewPasswords) {
    setPassword("turret");
    // Storing uses a new salt, so unchanged text proves that nothing was written, not even the
    // same password again.
    const QString before = storedValue();
    frmChangePassword dialog;
    const ChangeCase cases[] = {
        {"lathe", "a", "a", "The Existing Password is Incorrect!"},
        {"", "a", "a", "The Existing Password is Incorrect!"},
        {"turret", "mill", "mil", "The New Passwords Do Not Match"},
        {"turret", "mill", "", "The New Passwords Do Not Match"},
    };
    for (const ChangeCase& c : cases) {
        dialog.show();
        submit(dialog, c);
        EXPECT_EQ(prompts.lastText(), c.message);
        EXPECT_EQ(prompts.seen().back().icon, platform::Icon::Exclamation);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(storedValue(), before);
    }
}

TEST_F(PasswordTest, ChangeDialogForgetsTypedTextWhenCancelled) {
    setPassword("turret");
    frmChangePassword dialog;
    dialog.show();
    dialog.txtExistingPassword->setText("turret");
    dialog.txtNewPassword1->setText("x");
    dialog.cmdCancel->click();
    EXPECT_FALSE(dialog.isVisible());
    // The same dialog object is shown again, so typed text would still be there if cancelling had
    // not cleared it.
    dialog.show();
    for (QLineEdit* box : {dialog.txtExistingPassword, dialog.txtNewPassword1, dialog.txtNewPassword2}) {
        EXPECT_TRUE(box->text().isEmpty()) << qPrintable(box->objectName());
        EXPECT_EQ(box->maxLength(), 20);
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    }
    submit(dialog, {"", "y", "y", {}});
    EXPECT_EQ(prompts.lastText(), "The Existing Password is Incorrect!");
}

TEST_F(PasswordTest, FailedWriteIsReportedAndTheOldPasswordStays) {
    setPassword("turret");
    // Readable but not writable: the change fails, while the verifyLogin calls below can still
    // read the old value.
    ASSERT_TRUE(QFile::setPermissions(file(), QFile::ReadOwner));
    frmChangePassword dialog;
    dialog.show();
    submit(dialog, {"turret", "mill", "mill", {}});
    ASSERT_EQ(prompts.texts().size(), 1);
    EXPECT_TRUE(prompts.lastText().startsWith("The Password Could Not Be Changed")) << qPrintable(prompts.lastText());
    // The error text must not give away the password that was typed.
    EXPECT_FALSE(prompts.lastText().contains("mill"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(verifyLogin("turret"));
    EXPECT_FALSE(verifyLogin("mill"));
}

TEST_F(PasswordTest, ChangeDialogHandsCaptionEditingToTheCaptionLayer) {
    test::RecordingCaptions captions;
    frmChangePassword dialog;
    dialog.show();
    EXPECT_EQ(captions.calls, QStringList{"apply frmChangePassword"});
    // Drops the call made on showing, so the list below holds only what the clicks cause.
    captions.calls.clear();
    dialog.cmdLanguageSelect->click();
    test::mouseClick(dialog.Label2, false);
    test::mouseClick(dialog.FrChangePassword, true);
    test::mouseClick(&dialog, true);
    // The language button and a click on the dialog's own background edit the whole form; a click
    // on a label or frame edits that control.
    EXPECT_EQ(captions.calls, (QStringList{"form frmChangePassword", "control Label2", "control FrChangePassword",
                                           "form frmChangePassword"}));
}
