// The user message window with its re-flow and growth, the four message boxes
// and the status window.
#include "ClientEvents.h"
#include "CxAssignmentQueue.h"
#include "GlobalServices.h"
#include "IClientApplication.h"
#include "MessageBoxes.h"
#include "MorvikStatusDialog.h"
#include "MorvikUserMessageDialog.h"
#include "StatusDialog.h"
#include "UiTestSupport.h"
#include "UserMessageDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QMovie>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_morvik::MorvikStatusDialog;
using ostrel_dovra_morvik::MorvikUserMessageDialog;

namespace {

// One row of the table. The text is what goes in and wrapped is the exact output expected, down to
// trailing blanks and newlines. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct WrapCase
{
    const char* name;
    std::string text;
    std::string wrapped;
    // Expected count for the wrapped text, not for the input. It is not simply the number of
    // newlines: an output ending in two newlines still counts as 1, because the empty last line is
    // left out.
    int lines;
};

class WrapText : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(WrapText, reflows_long_lines_and_drops_empty_ones)
{
    const WrapCase& c = GetParam();
    const std::string wrapped = MorvikUserMessageDialog::WrapText(c.text);
    EXPECT_EQ(wrapped, c.wrapped);
    // CountLines is fed the output of WrapText, so a row checks the two as the pair they form when
    // the window is sized.
    EXPECT_EQ(MorvikUserMessageDialog::CountLines(wrapped), c.lines);
}

// 39 + 1 + 39 bytes, the longest line that is passed through untouched. Together with Line80 it
// pins the limit from both sides.
const std::string Line79 = std::string(39, 'a') + " " + std::string(39, 'b');       // 79 bytes
// 10 + 7 + 1 + 62 bytes, one more than Line79 and so the shortest line that is re-flowed.
const std::string Line80 = "aaaaaaaaa " + std::string(7, 'b') + " " + std::string(62, 'c'); // 80 bytes
const std::string Word100(100, 'w');

// A re-flowed line is rebuilt word by word with one blank after each word, so runs of blanks
// collapse: "y   z" becomes "y z ", while the short "a   b" keeps all three. The word of 100 is
// longer than the limit but stays whole, and the break comes after it. In the row of 80 the break
// falls after the last word and the closing newline follows, which gives two newlines but one
// counted line.
INSTANTIATE_TEST_SUITE_P(
    Texts, WrapText,
    ::testing::Values(
        WrapCase{"empty", "", "", 0}, WrapCase{"two_lines_and_a_blank_one", "first\n\nsecond\n", "first\nsecond\n", 2},
        WrapCase{"line_of_79_unchanged_with_its_blanks", Line79, Line79 + "\n", 1},
        WrapCase{"short_line_keeps_runs_of_blanks", "a   b", "a   b\n", 1},
        WrapCase{"line_of_80_reflowed_word_by_word", Line80,
                 "aaaaaaaaa " + std::string(7, 'b') + " " + std::string(62, 'c') + " \n\n", 1},
        WrapCase{"long_word_never_cut", "x " + Word100 + " y   z", "x " + Word100 + " \ny z \n", 2},
        WrapCase{"returns_and_tabs_stay_inside_a_line", "a\tb\r\nc", "a\tb\r\nc\n", 2}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// Shows text in the user message window and reports its sizes before Ok.
struct Shown
{
    QString title;
    int height = 0;
    int labelHeight = 0;
    int okY = 0;
    QString label;
};

Shown showMessage(const std::string& text)
{
    Shown shown;
    // The watcher has to exist before the window is opened below, because Ok must already have
    // been clicked by the time ShowUserMessageDialog returns.
    UiTest::WhenShown clickOk([&](QWidget* w) {
        auto* form = qobject_cast<UserMessageDialog*>(w);
        if (!form)
            return false;
        // Copied into plain values before the click, so nothing is read from the form once Ok has
        // ended it.
        shown = {form->windowTitle(), form->height(), form->textLabel_Message->height(), form->pushButton_Ok->y(),
                 form->textLabel_Message->text()};
        QTest::mouseClick(form->pushButton_Ok, Qt::LeftButton);
        return true;
    });
    ShowUserMessageDialog(nullptr, "Lab", nullptr, text);
    EXPECT_TRUE(clickOk.done());
    return shown;
}

// The heights follow from the line count. No lines gives 88, 20 and 47 for the window, label and
// Ok position; two lines add 2 * 20 to each, giving 128, 60 and 87.
TEST(UserMessageDialog, grows_twenty_pixels_a_line_and_is_always_titled_error)
{
    REQUIRE_UI_DISPLAY();
    Shown empty = showMessage("");
    EXPECT_EQ(empty.title, "Lab - Error");
    EXPECT_EQ(empty.height, 88);
    EXPECT_EQ(empty.labelHeight, 20);
    EXPECT_EQ(empty.okY, 47);

    // Three input lines, of which the blank one is dropped before counting, so the window grows by
    // 40 and not by 60.
    Shown two = showMessage("Settings were saved\n\nto the file");
    EXPECT_EQ(two.height, 128);
    EXPECT_EQ(two.labelHeight, 60);
    EXPECT_EQ(two.okY, 87);
    EXPECT_EQ(two.label, "Settings were saved\nto the file\n");
}

// Ends the next message box titled title with the given button (or Escape).
UiTest::WhenShown answerBox(const QString& title, QMessageBox::StandardButton button, QString* text = nullptr)
{
    // Captured by copy, since the watcher runs after this function has returned and its parameters
    // are gone. Only the pointer text is copied, so the caller's string must still exist when the
    // box appears.
    return UiTest::WhenShown([=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || box->windowTitle() != title)
            return false;
        if (text)
            *text = box->text();
        // NoButton serves as the marker for Escape. Any other value must be a button the box
        // really has, as QMessageBox::button returns null for one it lacks.
        if (button == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(button)->click();
        return true;
    });
}

TEST(MessageBoxes, error_box_keeps_a_hidden_window_hidden)
{
    REQUIRE_UI_DISPLAY();
    QWidget hidden;
    // Shown once and then hidden, so the parent is a window that was put away and not merely one
    // that was never opened.
    hidden.show();
    hidden.hide();
    QString text;
    UiTest::WhenShown ok = answerBox("Lab - Error", QMessageBox::Ok, &text);
    ShowErrorMessageBox(&hidden, "Lab", "Tarnix Server must be specified");
    EXPECT_TRUE(ok.done());
    EXPECT_EQ(text, "Tarnix Server must be specified");
    EXPECT_FALSE(hidden.isVisible());

    // The counterpart: a parent that was visible must still be visible after the box has closed.
    QWidget shown;
    shown.show();
    UiTest::WhenShown again = answerBox("Lab - Error", QMessageBox::Ok);
    ShowErrorMessageBox(&shown, "Lab", "text");
    EXPECT_TRUE(shown.isVisible());
}

TEST(MessageBoxes, warning_box_is_top_level_with_one_ok_that_escape_also_answers)
{
    REQUIRE_UI_DISPLAY();
    QWidget window;
    int shown = 0;
    QString text;
    // Returns false even after answering, so done() says nothing here. The counter proves instead
    // that exactly one box with this title came up.
    UiTest::WhenShown escape([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || box->windowTitle() != "Lab - Warning")
            return false;
        ++shown;
        text = box->text();
        // The window is passed to the call below, yet the box must not become its child.
        EXPECT_EQ(box->parentWidget(), nullptr);
        EXPECT_EQ(box->buttons().size(), 1);
        QTest::keyClick(box, Qt::Key_Escape);
        return false;
    });
    ShowWarningMessageBox(&window, "Lab", "Tarnix Client Settings were saved to /home/u/morvdc.tarnix");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(text, "Tarnix Client Settings were saved to /home/u/morvdc.tarnix");
    EXPECT_FALSE(window.isVisible());
}

TEST(MessageBoxes, question_box_is_true_only_for_the_first_button)
{
    REQUIRE_UI_DISPLAY();
    QWidget parent;
    parent.show();
    struct Answer
    {
        QMessageBox::StandardButton button;
        bool result;
    };
    // Yes gives true; No and Escape both give false, so closing the box without a choice counts as
    // a refusal.
    for (const Answer& answer : {Answer{QMessageBox::Yes, true}, Answer{QMessageBox::No, false},
                                 Answer{QMessageBox::NoButton, false}}) {
        QStringList labels;
        UiTest::WhenShown reply([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || box->windowTitle() != "Lab - Question")
                return false;
            // The caller's texts replace the standard ones, but the buttons are still found as Yes
            // and No. The labels are read before the answer closes the box.
            labels = QStringList{box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::No)->text()};
            if (answer.button == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(answer.button)->click();
            return true;
        });
        EXPECT_EQ(ShowQuestionMessageBox(&parent, "Lab", "Move the USB devices?", "Continue", "Cancel"),
                  answer.result);
        EXPECT_EQ(labels, (QStringList{"Continue", "Cancel"}));
    }
}

// Records what the _g_ services post to the application.
class RecordingApplication final : public QObject, public IClientApplication
{
public:
    // Returning the object itself brings events posted to the application into customEvent below.
    QObject* EventTarget() override { return this; }
    int Run() override { return 0; }
    void SaveMainFormGeometry() override {}
    void DispatchQueuedEvent(QEvent*) override {}
    void GetDesktopSize(unsigned*, unsigned*) override {}
    void GetScreenSize(int*, int*) override {}
    void GetScreenSizeForSpan(int*, int*, int) override {}
    void GetWorkArea(int*, int*, int*, int*) override {}
    // Qt calls this for event types from QEvent::User upwards. Only the number is kept, because a
    // posted event is deleted once it has been delivered.
    void customEvent(QEvent* e) override { types.push_back(static_cast<int>(e->type())); }
    std::vector<int> types;
};

TEST(StatusDialog, waiting_text_hides_the_button_any_other_offers_cancel)
{
    REQUIRE_UI_DISPLAY();
    // Declared before the dialog so that it is destroyed after it.
    RecordingApplication app;
    _g_SetApplication(&app);
    MorvikStatusDialog status("Lab");
    auto* form = UiTest::TopLevel<StatusDialog>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Lab");
    EXPECT_FALSE(form->isModal());

    status.SetMessage("Contacting https://tarnix.example");
    status.Show();
    EXPECT_EQ(form->size(), QSize(350, 140));
    EXPECT_TRUE(form->pushButton_Action->isVisible());
    EXPECT_EQ(form->pushButton_Action->text(), "Cancel");
    EXPECT_EQ(form->textLabel_Message->font().pointSize(), 10);
    EXPECT_TRUE(form->textLabel_Message->font().italic());

    status.SetMessage("Please wait...");
    EXPECT_EQ(form->size(), QSize(350, 110));
    EXPECT_FALSE(form->pushButton_Action->isVisible());
    // Only the exact waiting text hides the button. Without the three dots it counts as an
    // ordinary message, and the height goes from 110 back to 140.
    status.SetMessage("Please wait");
    EXPECT_EQ(form->height(), 140);

    QTest::mouseClick(form->pushButton_Action, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    // Cancel posts its event and does not send it, so the event loop must run once before the
    // recorder sees it.
    QCoreApplication::processEvents();
    EXPECT_EQ(app.types, std::vector<int>{CancelEvent::EventType()});
    // Takes the local object out of the global before it goes out of scope.
    _g_SetApplication(nullptr);
}

// The wait animation's status slot, reached through the dialog's slot table:
// the window stays while an assignment waits or is being connected, and goes
// once the queue has nothing pending or live (or there is no queue).
TEST(StatusDialog, the_animation_status_hides_the_window_once_nothing_is_pending_or_live)
{
    REQUIRE_UI_DISPLAY();
    struct Case
    {
        const char* name;
        bool withQueue;
        bool take;         // the entry is taken: active, Pending
        bool connected;    // then connected
        bool disconnected; // then disconnected
        bool staysShown;
    };
    const Case cases[] = {
        {"no queue", false, false, false, false, false},
        {"empty queue", true, false, false, false, false},
        {"an entry pending", true, false, false, false, true},
        {"an active entry being connected", true, true, false, false, true},
        {"an active entry connected", true, true, true, false, true},
        {"an active entry disconnected", true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withQueue)
            _g_SetAssignmentQueue(std::make_unique<CxAssignmentQueue>());
        // The pending row gets its entry through staysShown, as it takes nothing; the disconnected
        // row gets it through take, as its window goes. The empty queue row has neither and stays
        // empty.
        if (c.withQueue && (c.take || c.staysShown)) {
            CxAssignmentQueue* queue = CxAssignmentQueue::Instance();
            ASSERT_NE(queue, nullptr);
            CxAssignment a;
            a.m_Name = a.m_Hostname = "desk";
            queue->AddPendingAssignment(a, 3);
            // The returned entry replaces the local one, so connecting and disconnecting act on
            // the assignment the queue handed out.
            if (c.take)
                a = queue->TakeNextPendingAssignment();
            if (c.connected)
                queue->SetAssignmentConnected(a);
            if (c.disconnected)
                queue->SetAssignmentDisconnected(a);
        }
        MorvikStatusDialog status("Lab");
        status.SetMessage("Please wait...");
        status.Show();
        // Called by name, so the slot's name and its int parameter must match; otherwise
        // invokeMethod returns false and the test stops. The direct connection runs the slot
        // before the call returns. The status is Running in each row, so only the queue makes the
        // difference.
        ASSERT_TRUE(QMetaObject::invokeMethod(&status, "onUpdateMovieStatus", Qt::DirectConnection,
                                              Q_ARG(int, QMovie::Running)));
        auto* form = UiTest::TopLevel<StatusDialog>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->isVisible(), c.staysShown);
        // Removes this round's queue, so that the next row starts from its own state.
        _g_SetAssignmentQueue(nullptr);
    }
}

} // namespace
