// The credentials dialog, the password field with its Caps Lock hint, and the
// legal banner with its search by language.
#include "ClientEvents.h"
#include "CredentialsDialog.h"
#include "DisclaimerDisplayDialog.h"
#include "GlobalServices.h"
#include "InternalSettings.h"
#include "MorvikCredentialsDialog.h"
#include "MorvikDisclaimerDisplayDialog.h"
#include "MorvikWidget_LineEdit_Password.h"
#include "PrivateFolders.h"
#include "StringUtils.h"
#include "TempDir.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using ostrel_dovra_morvik::MorvikCredentialsDialog;

namespace {

// Answers the next credentials window: types password and ends it with how
// ("ok", "return", "cancel" or "escape"); records what the window showed.
struct CredentialsSeen
{
    QString title;
    QString message;
    // The defaults say no user field, not modal and no form, so a prompt that never comes up
    // leaves values the tests can tell from a real window.
    bool userFieldShown = false;
    QString userShown;
    bool modal = false;
    QPointer<CredentialsDialog> form; // the window, while it lasts
};

// The answer is set up before Exec, because the typing and the closing happen while Exec is
// running. By the time this function returns the window has been answered, the dialog object holds
// the result, and the returned struct holds what was on screen beforehand. The user text is typed
// only if the window offers a field for it, so tests that give the dialog a user pass an empty
// QString.
CredentialsSeen runPrompt(MorvikCredentialsDialog& dialog, const QString& user, const QString& password,
                          const std::string& how)
{
    CredentialsSeen seen;
    UiTest::WhenShown answer([&](QWidget* w) {
        // Returning false for a window of another type leaves the answer pending for a later one;
        // returning true marks it as done, which is checked after Exec.
        auto* form = qobject_cast<CredentialsDialog*>(w);
        if (!form)
            return false;
        // Taken before anything is typed or clicked, since isVisible would be false once the
        // window has closed. The values fill CredentialsSeen by position, so their order must
        // follow the order of its fields.
        seen = {form->windowTitle(), form->textLabel_Message->text(), form->lineEdit_Username->isVisible(),
                form->textLabel_Username_Value->text(), form->isModal(), form};
        if (form->lineEdit_Username->isVisible())
            QTest::keyClicks(form->lineEdit_Username, user);
        QLineEdit* field = UiTest::PasswordField(*form);
        if (!field) {
            // ASSERT_* cannot be used here: it expands to a plain return, which a lambda returning
            // bool does not accept. The failure is recorded by hand, and reject closes the window
            // so that Exec does not go on waiting for an answer.
            ADD_FAILURE() << "the window has no password field";
            form->reject();
            return true;
        }
        // QTest types ASCII only; other characters are inserted as typed text.
        if (password.toLatin1() == password.toUtf8())
            QTest::keyClicks(field, password);
        else
            field->insert(password);
        // Return goes to the password field, where a user's cursor would be, while Escape goes to
        // the window itself. An unknown value of how also ends in Escape.
        if (how == "ok")
            QTest::mouseClick(form->pushButton_Ok, Qt::LeftButton);
        else if (how == "return")
            QTest::keyClick(field, Qt::Key_Return);
        else if (how == "cancel")
            QTest::mouseClick(form->pushButton_Cancel, Qt::LeftButton);
        else
            QTest::keyClick(form, Qt::Key_Escape);
        return true;
    });
    dialog.Exec();
    EXPECT_TRUE(answer.done());
    return seen;
}

// Undoes both steps of a stored value: the text is turned back into scrambled bytes, then those
// into the plain password.
std::string unscrambled(const QString& scrambled)
{
    return UnscramblePassword(ScrambledBytes(scrambled));
}

TEST(CredentialsDialog, shows_a_given_user_and_hands_back_the_password_scrambled)
{
    REQUIRE_UI_DISPLAY();
    QWidget parent;
    parent.show();
    MorvikCredentialsDialog dialog(&parent, "Lab", "ACME\\jdoe");
    dialog.SetMessage("Enter credentials to perform this operation");
    // The é is one byte in Latin-1 but two in UTF-8 (c3 a9), so the two encodings differ and
    // runPrompt inserts this password instead of typing it. It also shows that a character outside
    // ASCII survives scrambling and unscrambling.
    const CredentialsSeen seen = runPrompt(dialog, QString(), QString::fromUtf8("s3cr\xc3\xa9t"), "ok");
    EXPECT_EQ(seen.title, "Lab");
    EXPECT_EQ(seen.message, "Enter credentials to perform this operation");
    EXPECT_FALSE(seen.userFieldShown);
    EXPECT_EQ(seen.userShown, "ACME\\jdoe");
    EXPECT_TRUE(seen.modal);
    EXPECT_TRUE(dialog.m_accepted);
    // Without this check a dialog that kept the typed text as it was could go unnoticed.
    EXPECT_NE(ScrambledBytes(dialog.m_password), "s3cr\xc3\xa9t");
    EXPECT_EQ(unscrambled(dialog.m_password), "s3cr\xc3\xa9t");
    EXPECT_TRUE(parent.isVisible());
}

TEST(CredentialsDialog, asks_for_a_user_where_none_is_given)
{
    REQUIRE_UI_DISPLAY();
    QWidget parent;
    MorvikCredentialsDialog dialog(&parent, "Lab", QString());
    const CredentialsSeen seen = runPrompt(dialog, "admin", "pw", "return");
    EXPECT_TRUE(seen.userFieldShown);
    EXPECT_TRUE(dialog.m_accepted);
    // A user name typed into the window comes back scrambled like the password, whereas one given
    // to the constructor stays plain, as the next test expects of "jdoe".
    EXPECT_EQ(unscrambled(dialog.m_userName), "admin");
    EXPECT_EQ(unscrambled(dialog.m_password), "pw");
    EXPECT_FALSE(parent.isVisible()) << "a hidden parent stays hidden";
}

TEST(CredentialsDialog, empty_cancelled_and_escaped_answers)
{
    REQUIRE_UI_DISPLAY();
    QWidget parent;
    parent.show();
    struct Case
    {
        std::string how;
        QString password;
        bool accepted;
    };
    // An empty password confirmed with Ok counts as accepted, so m_accepted is what tells it from
    // a cancelled prompt: m_password is empty in all three cases.
    for (const Case& c : {Case{"ok", "", true}, Case{"cancel", "typed", false}, Case{"escape", "typed", false}}) {
        MorvikCredentialsDialog dialog(&parent, "Lab", "jdoe");
        const CredentialsSeen seen = runPrompt(dialog, QString(), c.password, c.how);
        EXPECT_EQ(dialog.m_accepted, c.accepted) << c.how;
        EXPECT_EQ(dialog.m_password, QString()) << c.how;
        EXPECT_EQ(dialog.m_userName, "jdoe") << c.how;
        // Checked inside the loop, while the dialog object is still in scope. The QPointer would
        // turn null if the window had been deleted, so the assertion also guards the dereferences
        // below.
        if (c.how == "escape") {
            // Escape only hides the window: the field and its window stay.
            ASSERT_NE(seen.form, nullptr);
            EXPECT_FALSE(seen.form->isVisible());
            QLineEdit* field = UiTest::PasswordField(*seen.form);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->text(), "typed");
        }
    }
}

TEST(PasswordField, caps_label_follows_the_lock_when_shown_and_on_caps_lock_keys)
{
    REQUIRE_UI_DISPLAY();
    QWidget form;
    // The label lives on the stack but has form as its parent. Being declared after form, it is
    // destroyed first and leaves the parent's child list; in the opposite order form would delete
    // a stack object. The field is on the heap and is deleted by form.
    QLabel caps("CAPS", &form);
    auto* field = new MorvikWidget_LineEdit_Password(&form, &caps);
    EXPECT_EQ(field->maxLength(), 80);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);

    UiTest::SetCapsLock(true);
    form.show();
    EXPECT_TRUE(caps.isVisible());
    // The lock changes while the field is hidden and no key is sent, so the following show is what
    // has to pick up the new state.
    field->hide();
    UiTest::SetCapsLock(false);
    field->show();
    EXPECT_FALSE(caps.isVisible());

    // A Caps Lock key event (X key code as its native scan code) re-reads the lock.
    UiTest::SetCapsLock(true);
    // The key code depends on the keyboard mapping of the display, so it is looked up by name.
    const unsigned capsCode = UiTest::KeycodeOf("Caps_Lock");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier, capsCode, 0xFFE5, 0);
    QApplication::sendEvent(field, &press);
    EXPECT_TRUE(caps.isVisible());
    // The lock is now off while the label still says on. The A key must leave that outdated label
    // alone, and the release of Caps Lock then corrects it, which shows that both press and
    // release re-read the lock.
    UiTest::SetCapsLock(false);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, UiTest::KeycodeOf("a"), 0x61, 0, "a");
    QApplication::sendEvent(field, &other);
    EXPECT_TRUE(caps.isVisible()) << "other keys do not look";
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier, capsCode, 0xFFE5, 0);
    QApplication::sendEvent(field, &release);
    EXPECT_FALSE(caps.isVisible());

    // The field is filled to its maximum of 80, so one more key must be dropped and the length
    // stay at 80.
    field->setText(QString(80, 'p'));
    QTest::keyClick(field, Qt::Key_Q);
    EXPECT_EQ(field->text().size(), 80);
}

TEST(PasswordField, credentials_prompt_reads_the_caps_lock_when_it_comes_up)
{
    REQUIRE_UI_DISPLAY();
    for (const bool caps : {true, false}) {
        UiTest::SetCapsLock(!caps);
        MorvikCredentialsDialog dialog(nullptr, "Lab", "jdoe"); // made with the lock the other way
        UiTest::SetCapsLock(caps);
        // Starts as the opposite of the expected value, so the comparison fails if the window
        // never appears. For caps true the lock is off at construction and on at Exec, and the
        // hint must show; a state read at construction would give the wrong answer in both rounds.
        bool hintShown = !caps;
        UiTest::WhenShown answer([&](QWidget* w) {
            auto* form = qobject_cast<CredentialsDialog*>(w);
            if (!form)
                return false;
            hintShown = form->textLabel_CapsLock->isVisible();
            QTest::mouseClick(form->pushButton_Cancel, Qt::LeftButton);
            return true;
        });
        dialog.Exec();
        EXPECT_TRUE(answer.done());
        EXPECT_EQ(hintShown, caps);
    }
}

// A legal banner tree in /opt and /root of the test's own: the installation's
// site directory and the one of its writable copy.
class Banner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_UI_DISPLAY();
        REQUIRE_PRIVATE_FOLDERS(folders);
        _g_SetInternalSettings(&settings);
        UiTest::ClearLogs();
    }
    void TearDown() override
    {
        // The global setting points at a member of this fixture, so it has to be cleared before
        // the fixture is destroyed.
        _g_SetInternalSettings(nullptr);
        // The environment belongs to the whole process, so a LANG left set here would reach later
        // tests.
        unsetenv("LANG");
    }
    static std::string first() { return "/opt/ostreltarnix/site/"; }
    static std::string second() { return "/root/writable/opt/ostreltarnix/site/"; }
    // Needed before each search case, as a file left by an earlier case could be found in place of
    // the expected one. Directories that do not exist are no error for remove_all.
    static void removeSites()
    {
        std::filesystem::remove_all(first());
        std::filesystem::remove_all(second());
    }
    // Writes a w x h image (a GIF name gets PNG bytes: Qt writes no GIF).
    std::string image(const std::string& path, int w = 40, int h = 30)
    {
        // The path is put between single quotes for the shell, so it must not contain one itself.
        const std::string slash = path.substr(0, path.rfind('/'));
        EXPECT_EQ(system(("mkdir -p '" + slash + "'").c_str()), 0);
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        // The format is passed to save explicitly, so it does not depend on Qt recognising the
        // file name. For example "disclaimer.JPG" is written as JPEG and "disclaimer.gif" as PNG.
        const std::string extension = path.substr(path.rfind('.') + 1);
        const char* format = extension == "jpg" || extension == "JPG" ? "JPEG"
                             : extension == "bmp" || extension == "BMP" ? "BMP"
                                                                        : "PNG"; // Qt writes no GIF
        EXPECT_TRUE(picture.save(QString::fromStdString(path), format));
        return path;
    }
    // The banner search, through the dialog's slot table (a private slot).
    static std::string search(MorvikDisclaimerDisplayDialog& dialog)
    {
        std::string path;
        // The slot is looked up by its name as text, so renaming it still compiles and shows up
        // here as a failed call. The direct connection runs the slot at once, so path is filled
        // when invokeMethod returns.
        EXPECT_TRUE(QMetaObject::invokeMethod(&dialog, "getDisclaimerFile", Qt::DirectConnection,
                                              Q_RETURN_ARG(std::string, path)));
        return path;
    }
    // A null pointer removes the variable, which the search treats differently from an empty
    // value.
    void setLang(const char* lang)
    {
        if (lang)
            setenv("LANG", lang, 1);
        else
            unsetenv("LANG");
    }

    ClientTest::PrivateFolders folders{{"/opt", "/root"}};
    InternalSettings settings;
};

TEST_F(Banner, search_tries_each_extension_per_directory_with_en_only_for_the_default_language)
{
    // One dialog serves all cases, so each search must read LANG and the disk afresh.
    MorvikDisclaimerDisplayDialog dialog(nullptr, "Lab", nullptr);
    struct Case
    {
        const char* lang;
        std::vector<std::string> files; // relative to the first site directory
        std::string expected;           // "" for none
    };
    // The first two rows fix the order: en/disclaimer.jpg beats en_US.UTF-8/disclaimer.gif, and
    // that gif beats en/disclaimer.bmp, so an extension is tried in both language directories
    // before the next one. With a named language such as de_DE.UTF-8, or even en_US, en is not
    // searched. An empty LANG gives an empty directory name, hence the doubled slash in
    // "site//disclaimer.gif". Values with ".." fall back to the default language.
    const std::vector<Case> cases = {
        {nullptr, {"en/disclaimer.jpg", "en_US.UTF-8/disclaimer.gif"}, "en/disclaimer.jpg"},
        {nullptr, {"en_US.UTF-8/disclaimer.gif", "en/disclaimer.bmp"}, "en_US.UTF-8/disclaimer.gif"},
        {nullptr, {"en/disclaimer.BMP"}, "en/disclaimer.BMP"},
        {"de_DE.UTF-8", {"en/disclaimer.jpg"}, ""},
        {"en_US", {"en/disclaimer.jpg"}, ""},
        {"de_DE.UTF-8", {"de_DE.UTF-8/disclaimer.JPG"}, "de_DE.UTF-8/disclaimer.JPG"},
        {"", {"disclaimer.gif"}, "/disclaimer.gif"},
        {"../../etc", {"en_US.UTF-8/disclaimer.jpg"}, "en_US.UTF-8/disclaimer.jpg"},
        {"de/../..", {"en/disclaimer.gif"}, "en/disclaimer.gif"},
        {"..", {"en/disclaimer.gif"}, "en/disclaimer.gif"},
    };
    for (const Case& c : cases) {
        removeSites();
        for (const std::string& file : c.files)
            image(first() + file);
        setLang(c.lang);
        EXPECT_EQ(search(dialog), c.expected.empty() ? "" : first() + c.expected)
            << (c.lang ? c.lang : "(unset)");
    }
}

TEST_F(Banner, the_first_site_directory_wins_and_the_quiet_setting_silences_the_search)
{
    // The second site offers a jpg and the first just a BMP, yet the first must win: the
    // extensions are gone through in one site before the other is looked at.
    image(second() + "en_US.UTF-8/disclaimer.jpg");
    image(first() + "en_US.UTF-8/disclaimer.BMP");
    setLang(nullptr);
    MorvikDisclaimerDisplayDialog dialog(nullptr, "Lab", nullptr);
    EXPECT_EQ(search(dialog), first() + "en_US.UTF-8/disclaimer.BMP");
    EXPECT_TRUE(UiTest::LogContains("Legal banner disclaimer found at: " + first()));

    std::filesystem::remove_all(first());
    EXPECT_EQ(search(dialog), second() + "en_US.UTF-8/disclaimer.jpg");

    settings.SetString("Application.LegalBanner.Quiet", "TRUE");
    // The searches above have already logged the same text, so the log has to be emptied for the
    // absence check to mean anything.
    UiTest::ClearLogs();
    EXPECT_FALSE(search(dialog).empty());
    EXPECT_FALSE(UiTest::LogContains("Legal banner disclaimer"));
}

// Receives the banner's ShowMainFormEvent.
struct Receiver : QObject
{
    // The event type is compared at run time because EventType() is a function call, and other
    // custom events are ignored. A virtual override needs no slot, so the struct does without
    // Q_OBJECT.
    void customEvent(QEvent* e) override
    {
        if (static_cast<int>(e->type()) == ShowMainFormEvent::EventType())
            ++shown;
    }
    int shown = 0;
};

TEST_F(Banner, is_laid_out_centred_around_the_image_and_ok_or_escape_lets_the_login_window_follow)
{
    image(first() + "en_US.UTF-8/disclaimer.jpg", 400, 300);
    setLang(nullptr);
    MorvikDisclaimerDisplayDialog dialog(nullptr, "Lab", nullptr);
    ASSERT_TRUE(dialog.IsDisplayable());
    // The window can be found by its name before Show is called, so its layout is checked without
    // displaying it.
    auto* form = UiTest::TopLevel<DisclaimerDisplayDialog>("Disclaimer Display");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "Disclaimer Display");
    EXPECT_EQ(form->windowTitle(), "Lab- Security Disclaimer");
    EXPECT_TRUE(form->windowFlags() & Qt::X11BypassWindowManagerHint);
    // The image of 400 by 300 has a margin of 2 on the left, top and right, which gives a width of
    // 404; below it the form leaves room for the button, up to 338.
    EXPECT_EQ(form->size(), QSize(404, 338));
    // The centre (640, 512) belongs to a 1280 by 1024 display, which the test relies on. The
    // offset is half the image, 200 and 150, not half the form, so the form's corner is at (440,
    // 362).
    EXPECT_EQ(form->pos(), QPoint(640 - 200, 512 - 150));
    EXPECT_EQ(form->pushButton_Ok->pos(), QPoint(156, 301));
    EXPECT_EQ(form->pushButton_Ok->text(), "Ok");
    EXPECT_EQ(form->pixmapLabel_Disclaimer->geometry(), QRect(2, 2, 400, 300));

    Receiver receiver;
    // The same dialog is shown twice, once per way of closing, so the window must be hidden and
    // reusable after the first round.
    for (const bool escape : {false, true}) {
        UiTest::WhenShown dismiss([&](QWidget* w) {
            if (w != form)
                return false;
            if (escape)
                QTest::keyClick(form, Qt::Key_Escape);
            else
                QTest::mouseClick(form->pushButton_Ok, Qt::LeftButton);
            return true;
        });
        dialog.Show(&receiver);
        EXPECT_TRUE(dismiss.done());
        EXPECT_FALSE(form->isVisible());
    }
    // Lets events still waiting in the queue reach the receiver before they are counted: one for
    // each Show.
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.shown, 2);
}

TEST_F(Banner, without_a_banner_or_after_its_removal_the_login_window_follows_at_once)
{
    setLang(nullptr);
    Receiver receiver;
    MorvikDisclaimerDisplayDialog none(nullptr, "Lab", nullptr);
    EXPECT_FALSE(none.IsDisplayable());
    // With nothing to display, Show needs no user action, and each call still notifies the
    // receiver; two calls make two events.
    none.Show(&receiver);
    none.Show(&receiver);
    EXPECT_TRUE(UiTest::LogContains("MorvikDisclaimerDisplayDialog::Show() -- Could not Display Dialog"));

    const std::string path = image(first() + "en/disclaimer.gif");
    MorvikDisclaimerDisplayDialog removed(nullptr, "Lab", nullptr);
    EXPECT_TRUE(removed.IsDisplayable());
    // The file disappears between construction and Show, so Show has to notice that what was found
    // earlier is gone.
    std::remove(path.c_str());
    // The quiet setting silences the search, but the message about a removed banner is still
    // expected in the log.
    settings.SetString("Application.LegalBanner.Quiet", "1");
    UiTest::ClearLogs();
    removed.Show(&receiver);
    EXPECT_FALSE(removed.IsDisplayable());
    EXPECT_TRUE(UiTest::LogContains("Legal banner disclaimer appears to have been removed"));
    QCoreApplication::processEvents();
    // Two events from the dialog without a banner and one from the dialog whose banner was
    // removed.
    EXPECT_EQ(receiver.shown, 3);
}

} // namespace
