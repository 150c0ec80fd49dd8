// The message catalogue: exact texts, icon and modality per message, the rule
// for message dialogs switched off, and showing from any thread.
#include "DirectorFixture.h"
#include "Error.h"
#include "Globals.h"
#include "XvfbGuard.h"

#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using DirectorTest::pumpUntil;
using DirectorTest::WidgetDriver;
using Receiver::Error;

// One row of the text table. The id is a plain number that the test casts to the catalogue's enum,
// so the rows pin the numeric ids as well as the texts.
struct TextCase
{
    int id;
    const char* text;
};

class CatalogueText : public ::testing::TestWithParam<TextCase>
{
};

// Compares the whole string, so markup, double spaces and punctuation count too. A message without
// text, such as id 5, has to give an empty string.
TEST_P(CatalogueText, is_built_exactly)
{
    EXPECT_EQ(Error::getErrorString(static_cast<Error::ErrorId>(GetParam().id)).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CatalogueText,
    ::testing::Values(
        TextCase{3, "Directory not found or can't access!"},
        TextCase{5, ""},
        TextCase{21, "A space may only be entered after Ctrl, Alt or Shift is pressed"},
        TextCase{22, "Setup Mode hotkey sequence is invalid.  The sequence has been reset to the default."},
        TextCase{26, "Invalid browser specified.<p>Using default browser."},
        TextCase{29, "Unable to connect to Sender!<p>The Receiver was unable to resolve the specified hostname or IP "
                     "Address.  Verify that you entered the value correctly."},
        TextCase{32, "The password is shorter than required.  (The password could also be too long, be too recent in "
                     "its change history, not have enough unique characters, or not meet another password policy "
                     "requirement.)"},
        TextCase{36, "The passwords you typed do not match.  Type the new password in both text boxes."}));

// The long messages are checked by their parts: how they begin, how many items they list and how
// they end.
TEST(CatalogueLists, have_their_heading_items_and_closing_sentence)
{
    const QString lost = Error::getErrorString(Error::ConnectionLost);
    EXPECT_TRUE(lost.startsWith("Connection Lost!<p>Possible reasons include the following:<ol><li>The Sender may "
                                "have explicitly closed your connection.  For example,"));
    // Only opening tags match, since "</li>" does not contain "<li>", so the count is the number
    // of items.
    EXPECT_EQ(lost.count("<li>"), 8);
    EXPECT_TRUE(lost.endsWith("</li></ol>"));
    const QString unable = Error::getErrorString(Error::UnableToConnect);
    EXPECT_EQ(unable.count("<li>"), 8);
    EXPECT_TRUE(unable.contains("<li>The Sender system is not started or connected to the network. You could try a "
                                "basic connectivity test, such as ping.</li>"));
    const QString auth = Error::getErrorString(Error::AuthenticationFailed);
    EXPECT_EQ(auth.count("<li>"), 2);
    EXPECT_TRUE(auth.contains("</ol>Please consult the User's manual"));
}

// One row of the look table: the icon and modality that setting up a box for this id has to give.
struct LookCase
{
    int id;
    QMessageBox::Icon icon;
    bool modal;
};

class CatalogueLook : public ::testing::TestWithParam<LookCase>
{
};

// The box is set up but never shown, so nothing blocks even for the modal rows. The minimum width
// is the same for each row.
TEST_P(CatalogueLook, sets_icon_modality_and_width)
{
    REQUIRE_X_DISPLAY();
    QMessageBox box;
    Error::setupMessageBox(&box, static_cast<Error::ErrorId>(GetParam().id));
    EXPECT_EQ(box.icon(), GetParam().icon);
    EXPECT_EQ(box.isModal(), GetParam().modal);
    EXPECT_EQ(box.minimumWidth(), 300);
}

// Icon and modality vary independently: Critical is modal for 15 but not for 22, and Information
// is modal for 0 but not for 26.
INSTANTIATE_TEST_SUITE_P(Table, CatalogueLook,
                         ::testing::Values(LookCase{0, QMessageBox::Information, true},
                                           LookCase{5, QMessageBox::Information, true},
                                           LookCase{15, QMessageBox::Critical, true},
                                           LookCase{18, QMessageBox::Warning, true},
                                           LookCase{22, QMessageBox::Critical, false},
                                           LookCase{25, QMessageBox::Critical, false},
                                           LookCase{26, QMessageBox::Information, false},
                                           LookCase{33, QMessageBox::Critical, true},
                                           LookCase{34, QMessageBox::Warning, true}));

// Message boxes with the dialog switch saved and put back.
class CatalogueDisplay : public ::testing::Test
{
protected:
    // The switch is a static shared by the whole program. Restoring it in the destructor covers
    // tests that end early through a failed assertion or a skip.
    CatalogueDisplay() : m_saved(Receiver::Globals::isShowGuiDialogs) {}
    ~CatalogueDisplay() override { Receiver::Globals::isShowGuiDialogs = m_saved; }
    bool m_saved;
};

TEST_F(CatalogueDisplay, a_parentless_box_is_rich_text_on_top_and_a_modal_one_waits_for_ok)
{
    REQUIRE_X_DISPLAY();
    Receiver::Globals::isShowGuiDialogs = true;
    Qt::WindowFlags flags;
    // Starts as a value other than the expected one, so the later check passes only if the format
    // was really read from the box.
    Qt::TextFormat format = Qt::PlainText;
    // The driver has to exist before the message is raised: the call below returns only after OK,
    // and nothing after it could click the button.
    WidgetDriver<QMessageBox> closer([&](QMessageBox& box) {
        flags = box.windowFlags();
        format = box.textFormat();
        box.button(QMessageBox::Ok)->click();
    });
    Error::error(Error::DnsLookupFailed, nullptr, false);
    // No pumping is needed here, as the synchronous call has already seen the box come and go.
    EXPECT_EQ(closer.seen(), 1);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(format, Qt::RichText);
}

TEST_F(CatalogueDisplay, dialogs_off_drop_all_but_the_password_messages_without_a_word)
{
    REQUIRE_X_DISPLAY();
    TestSupport::LogCapture log(5);
    Receiver::Globals::isShowGuiDialogs = false;
    std::vector<QString> shown;
    WidgetDriver<QMessageBox> closer([&shown](QMessageBox& box) {
        shown.push_back(box.text());
        box.button(QMessageBox::Ok)->click();
    });
    // A box of the first would be found no later than the second's.
    Error::error(Error::UnableToConnect, nullptr, true);
    // Raised second on purpose: once its box has been seen, a box for the first message would have
    // been seen too.
    Error::error(Error::PasswordChangeRequired, nullptr, true);
    ASSERT_TRUE(pumpUntil([&] { return closer.seen() == 1; }));
    // Comparing the whole list checks the number of boxes and the text at once; a box for the
    // dropped message would add an entry.
    EXPECT_EQ(shown, std::vector<QString>{"You must change your password before logging on."});
    EXPECT_EQ(log.text(), "");
}

TEST_F(CatalogueDisplay, a_synchronous_message_from_a_worker_returns_once_the_box_was_closed)
{
    REQUIRE_X_DISPLAY();
    Receiver::Globals::isShowGuiDialogs = true;
    // Written by the worker and read on the GUI thread, hence atomic.
    std::atomic<bool> returned{false};
    std::atomic<bool> returnedBeforeClose{false};
    WidgetDriver<QMessageBox> closer([&](QMessageBox& box) {
        // The 150 ms leave a worker that did not wait enough time to set its flag. The flag is
        // sampled just before the click, so true there means the call returned with the box still
        // open.
        QTimer::singleShot(150, &box, [&box, &returned, &returnedBeforeClose] {
            returnedBeforeClose = returned.load();
            box.button(QMessageBox::Ok)->click();
        });
    });
    std::thread worker([&] {
        Error::error(Error::ResolutionNotMatched, nullptr, false);
        returned = true;
    });
    // Events have to be pumped before the join. The worker waits for a box that this thread must
    // show and close, so joining first would leave both threads waiting for each other.
    EXPECT_TRUE(pumpUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_FALSE(returnedBeforeClose);
}

} // namespace
