// The role choice (roles in use left out, several chosen, every way out of a
// run) and the disconnect choice (entries by configuration and dynamic
// policy, the password it stores, Cancel and Escape).
#include "AppTestSupport.h"

#include "CxPasswordHelper.h"
#include "DisconnectDialog.h"
#include "MorvikDisconnectDialog.h"
#include "MorvikRoleSelectionDialog.h"
#include "RoleSelectionDialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxPasswordHelper;
using ostrel_dovra_morvik::MorvikRoleSelectionDialog;

namespace {

using UiTest::AppFixture;

// Covers the role choice without starting the application: addAssignment() puts roles in use, and
// run() drives one pass of the dialog.
class RoleChoice : public AppFixture
{
protected:
    // Runs the dialog with the offered rows; act drives the window.
    void run(MorvikRoleSelectionDialog& dialog, const std::vector<std::vector<std::string>>& rows,
             const std::function<void(RoleSelectionDialog*)>& act)
    {
        // A test may run one dialog several times, so the rows of the run before have to go first.
        dialog.ClearRoles();
        for (const auto& row : rows)
            dialog.AddRole(row);
        dialog.Show();
        // The callback is set up before Exec(), which blocks until the window is answered. Show()
        // may bring the window up earlier, so a form that is not yet modal is passed over. act has
        // to end the run itself with a click or a key, or Exec() would not return.
        UiTest::WhenShown drive([&](QWidget* w) {
            auto* form = qobject_cast<RoleSelectionDialog*>(w);
            if (!form || !form->isModal())
                return false;
            act(form);
            return true;
        });
        dialog.Exec();
    }
    // The choice's window, shown or not.
    static RoleSelectionDialog* form()
    {
        // A missing window is recorded as a failure but null is still returned, so tests assert on
        // form() before they rely on it.
        auto* form = UiTest::TopLevel<RoleSelectionDialog>();
        EXPECT_NE(form, nullptr);
        return form;
    }
    static QTreeWidgetItem* row(RoleSelectionDialog* form, int index)
    {
        return form->listView_RoleSelection->topLevelItem(index);
    }
};

TEST_F(RoleChoice, offers_the_roles_not_in_use_and_hands_back_every_selected_one)
{
    // Makes Admin a role in use, which leaves two of the three rows offered below.
    addAssignment(CxAssignmentState::Connected, "Admin");
    MorvikRoleSelectionDialog dialog(nullptr, "Lab");
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->windowTitle(), "Lab- Please select a role");
    QStringList shown;
    // Starts as the opposite of what is expected, so the check after the run also fails if the
    // callback never ran.
    bool okAtFirst = true;
    run(dialog, {{"Nurse", "Ward access", "No"}, {"Admin", "Everything", "No"}, {"Doctor", "Wards", "Yes"}},
        [&](RoleSelectionDialog* form) {
            QTreeWidget* list = form->listView_RoleSelection;
            okAtFirst = form->pushButton_Ok->isEnabled();
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                shown << list->topLevelItem(i)->text(0);
            EXPECT_EQ(list->headerItem()->text(1), "Description");
            // The 1 allows for rounding in the column widths.
            EXPECT_GE(list->columnWidth(1), list->width() / 2 - 1) << "a fifth, a half and a fifth of the list";
            EXPECT_GE(list->columnWidth(0), list->fontMetrics().horizontalAdvance("Doctor")) << "grown to its entries";
            // Clicks go to the viewport because an item view takes its mouse events there and
            // visualItemRect() uses its coordinates. Row 0 is Doctor although Nurse was added
            // first, as the list is sorted.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row(form, 0)).center());
            EXPECT_EQ(form->textLabel_Role->text(), "Role: ");
            EXPECT_EQ(form->textLabel_Role_Value->text(), "Doctor");
            EXPECT_EQ(form->textLabel_Public_Value->text(), "Yes");
            EXPECT_TRUE(form->pushButton_Ok->isEnabled());
            // Control adds Nurse to the selection; a plain click would replace Doctor with it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualItemRect(row(form, 1)).center());
            QTest::mouseClick(form->pushButton_Ok, Qt::LeftButton);
        });
    EXPECT_FALSE(okAtFirst);
    EXPECT_EQ(shown, (QStringList{"Doctor", "Nurse"})) << "sorted; the role in use is left out";
    EXPECT_TRUE(dialog.IsChosen());
    EXPECT_EQ(dialog.m_selectedRoles, (std::vector<std::string>{"Doctor", "Nurse"}));
    // Checked before NextRole() is called, since each call moves on to the following role: two
    // calls use up the two roles.
    EXPECT_EQ(dialog.m_nextRoleIndex, 0);
    // The window outlives the run, hidden and emptied, so form() still finds it here.
    EXPECT_FALSE(form()->isVisible());
    EXPECT_EQ(form()->listView_RoleSelection->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.NextRole(), "Doctor");
    EXPECT_EQ(dialog.NextRole(), "Nurse");
    EXPECT_FALSE(dialog.HasNextRole());
}

TEST_F(RoleChoice, every_other_way_out_leaves_nothing_chosen)
{
    // One dialog serves all the runs. The first one chooses Nurse, so the later checks also show
    // that a new run drops an earlier choice.
    MorvikRoleSelectionDialog dialog(nullptr, "Lab");
    run(dialog, {{"Nurse", "", "No"}}, [](RoleSelectionDialog* form) {
        QTreeWidget* list = form->listView_RoleSelection;
        // As the window system gives it: a click, then the double click.
        const QPoint place = list->visualItemRect(row(form, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place);
    });
    // Asserted, because the loop below proves little unless there is a choice to lose.
    ASSERT_TRUE(dialog.IsChosen()) << "a double click takes the row like Ok";

    for (const char* how : {"cancel", "escape", "empty-ok"}) {
        run(dialog, {{"Nurse", "", "No"}, {"Doctor", "", "No"}}, [&](RoleSelectionDialog* form) {
            if (std::string(how) == "cancel") {
                // A row is selected first, to show that Cancel discards a selection and not just
                // an empty list.
                form->listView_RoleSelection->topLevelItem(0)->setSelected(true);
                QTest::mouseClick(form->pushButton_Cancel, Qt::LeftButton);
            } else if (std::string(how) == "escape") {
                QTest::keyClick(form, Qt::Key_Escape);
            } else {
                // Ok with no row selected does nothing; the user then cancels.
                form->pushButton_Ok->setEnabled(true);
                // The button was enabled by hand above because a click on a disabled one would not
                // reach the dialog's handler. The window staying up shows that the handler itself
                // checks for a selection.
                QTest::mouseClick(form->pushButton_Ok, Qt::LeftButton);
                EXPECT_TRUE(form->isVisible());
                QTest::mouseClick(form->pushButton_Cancel, Qt::LeftButton);
            }
        });
        EXPECT_FALSE(dialog.IsChosen()) << how;
        EXPECT_TRUE(dialog.m_selectedRoles.empty()) << how;
        EXPECT_FALSE(dialog.HasNextRole()) << how;
    }
}

TEST_F(RoleChoice, with_every_role_in_use_warns_and_cancels)
{
    addAssignment(CxAssignmentState::Connected, "Nurse");
    MorvikRoleSelectionDialog dialog(nullptr, "Lab");
    std::string warning;
    // run() is of no use here: it waits for the choice's own window, while this case brings up a
    // message box. The callback is in place before Show() and Exec(), so it can answer the box
    // whichever of them raises it.
    UiTest::WhenShown answer([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return false;
        warning = (box->windowTitle() + " | " + box->text()).toStdString();
        UiTest::ClickOk(box);
        return true;
    });
    dialog.ClearRoles();
    dialog.AddRole({"Nurse", "", "No"});
    dialog.Show();
    dialog.Exec();
    EXPECT_EQ(warning, "Lab - Warning | You are connected to all your allowable sessions");
    EXPECT_FALSE(dialog.IsChosen());
    ASSERT_NE(form(), nullptr);
    EXPECT_FALSE(form()->isVisible());
}

// Covers the disconnect choice. The window is looked up by its class, so form() and entries() are
// meant for moments when a test has a single choice alive.
class DisconnectTypes : public AppFixture
{
protected:
    // The window of the one choice the test has made, shown or not.
    static DisconnectDialog* form()
    {
        auto* form = UiTest::TopLevel<DisconnectDialog>();
        EXPECT_NE(form, nullptr);
        return form;
    }
    // Without a window this gives an empty list, and form() has already recorded the failure.
    static QStringList entries()
    {
        QStringList texts;
        QComboBox* box = form() ? form()->comboBox_DisconnectType : nullptr;
        for (int i = 0; box && i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // Runs the dialog and ends it with act.
    int run(MorvikDisconnectDialog& dialog, const std::function<void(DisconnectDialog*)>& act)
    {
        // Unlike the role choice, nothing shows the window before Exec(), so there is no check for
        // a modal one. act has to close the window here too.
        UiTest::WhenShown drive([&](QWidget* w) {
            auto* form = qobject_cast<DisconnectDialog*>(w);
            if (!form)
                return false;
            act(form);
            return true;
        });
        dialog.Exec();
        return dialog.GetResult();
    }
};

struct EntryCase
{
    const char* name;
    // 1 asks about one session, whose id the test passes on; 2 asks about all sessions and goes
    // with an id of -1.
    int scope;
    // Each inner list is one connected assignment, so {{}} means one assignment without policy
    // entries, not none.
    std::vector<std::vector<std::string>> policies; // per assignment
    bool showLogoff;
    QStringList entries;
};

// The parameter comes through WithParamInterface because AppFixture already derives from Test;
// TestWithParam would bring in a second Test base.
class DisconnectEntries : public DisconnectTypes, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(DisconnectEntries, come_from_the_configuration_and_the_dynamic_policies)
{
    const EntryCase& c = GetParam();
    // Keeps the id of the last assignment added. The cases with scope 1 have a single one, so it
    // is the session asked about.
    int id = -1;
    for (const auto& policy : c.policies)
        id = addAssignment(CxAssignmentState::Connected, "", policy);
    // Set before the dialog is made: its constructor already fills the list, so the entries are
    // compared without running it.
    config().ConnectionBar.ShowLogoff = c.showLogoff;
    MorvikDisconnectDialog dialog(nullptr, "Lab", &config(), c.scope, "jdoe", c.scope == 1 ? id : -1);
    EXPECT_EQ(entries(), c.entries);
}

// On and 1 show an entry and Off hides it, whatever the configuration says. User Choice, -1 and an
// empty value leave it to the configuration: Logoff= with ShowLogoff false shows no log off. Over
// all sessions, one user choice is enough to ask the configuration, so On with -1 and ShowLogoff
// false hides the entry. With no user choice among them a single On wins: Off with 1 shows it, and
// so does a Powercycle=On that just one of the two sessions has.
INSTANTIATE_TEST_SUITE_P(
    Policies, DisconnectEntries,
    ::testing::Values(
        EntryCase{"defaults", 1, {{}}, false, {"Disconnect session"}},
        EntryCase{"policy_on_beats_configuration", 1, {{"Logoff=On"}}, false,
                  {"Disconnect session", "Log off resource"}},
        EntryCase{"user_choice_asks_configuration", 1, {{"Logoff=User Choice"}}, true,
                  {"Disconnect session", "Log off resource"}},
        EntryCase{"user_choice_configuration_off", 1, {{"Logoff="}}, false, {"Disconnect session"}},
        EntryCase{"other_value_hides", 1, {{"Logoff=Off", "Restart=1", "Powercycle=-1"}}, true,
                  {"Disconnect session", "Restart resource"}},
        EntryCase{"all_sessions_any_user_choice_lets_configuration_decide", 2, {{"Logoff=On"}, {"Logoff=-1"}}, false,
                  {"Disconnect all sessions"}},
        EntryCase{"all_sessions_one_on_is_enough", 2, {{"Logoff=Off"}, {"Logoff=1", "Powercycle=On"}}, false,
                  {"Disconnect all sessions", "Log off all resources", "Cycle power on all resources"}}),
    AssignmentTest::CaseName());

TEST_F(DisconnectTypes, ok_stores_the_password_and_gives_the_choice)
{
    const int id = addAssignment(CxAssignmentState::Connected, "", {"Restart=On"});
    MorvikDisconnectDialog dialog(nullptr, "Lab", &config(), 1, "jdoe", id);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->windowTitle(), "Lab- Confirm Disconnect Choice");
    // The window opens at its smallest size.
    EXPECT_EQ(form()->size(), form()->minimumSize());
    // Disconnect session is current at first and needs no password, so the credentials stay off
    // until a power operation is picked.
    EXPECT_FALSE(form()->groupBox_Credentials->isEnabled());
    const int result = run(dialog, [&](DisconnectDialog* f) {
        // Index 1 is Restart resource, after Disconnect session. Setting the index in code does
        // not send textActivated, which Qt keeps for a pick by the user, so the signal is emitted
        // by hand.
        f->comboBox_DisconnectType->setCurrentIndex(1);
        emit f->comboBox_DisconnectType->textActivated("Restart resource");
        EXPECT_TRUE(f->groupBox_Credentials->isEnabled());
        QLineEdit* password = UiTest::PasswordField(*f);
        ASSERT_NE(password, nullptr);
        QTest::keyClicks(password, "pw");
        QTest::mouseClick(f->pushButton_Ok, Qt::LeftButton);
    });
    EXPECT_EQ(result, DisconnectChoice::Restart);
    EXPECT_EQ(CxPasswordHelper::GetInstance()->GetPasswordForUser("jdoe"), "pw");

    // A second dialog for the same user, answered with Ok and an untouched password field. The
    // empty text replaces the "pw" stored above, and the store then reports no password for jdoe.
    MorvikDisconnectDialog plain(nullptr, "Lab", &config(), 1, "jdoe", id);
    EXPECT_EQ(run(plain, [](DisconnectDialog* f) { QTest::mouseClick(f->pushButton_Ok, Qt::LeftButton); }),
              DisconnectChoice::Disconnect);
    EXPECT_FALSE(CxPasswordHelper::GetInstance()->IsPasswordForUserInStore("jdoe")) << "the empty field is stored too";
}

TEST_F(DisconnectTypes, cancel_and_escape_give_99_and_empty_the_store)
{
    const int id = addAssignment(CxAssignmentState::Connected);
    for (const bool escape : {false, true}) {
        // Stored anew in each pass, since the Cancel of the pass before emptied the store. The
        // name differs from the dialog's jdoe to show that the whole store is emptied and not just
        // that user's entry.
        CxPasswordHelper::GetInstance()->SetPassword("other", "kept?");
        MorvikDisconnectDialog dialog(nullptr, "Lab", &config(), 1, "jdoe", id);
        const int result = run(dialog, [&](DisconnectDialog* f) {
            if (escape)
                QTest::keyClick(f, Qt::Key_Escape);
            else
                QTest::mouseClick(f->pushButton_Cancel, Qt::LeftButton);
        });
        EXPECT_EQ(result, DisconnectChoice::Cancelled) << (escape ? "escape" : "cancel");
        EXPECT_FALSE(CxPasswordHelper::GetInstance()->IsPasswordForUserInStore("other"));
    }
}

TEST_F(DisconnectTypes, a_power_operation_first_in_the_list_asks_for_the_password_once_picked)
{
    // Takes away the usual first entry, so the power operation stands at index 0 and is current
    // from the start.
    config().ConnectionBar.ShowDisconnect = false;
    const int id = addAssignment(CxAssignmentState::Connected, "", {"Powercycle=On"});
    {
        // The inner block ends this dialog before the next one is made, so that entries() below
        // can't find the wrong window.
        MorvikDisconnectDialog dialog(nullptr, "Lab", &config(), 1, "jdoe", id);
        EXPECT_EQ(entries(), QStringList{"Cycle power on resource"});
        ASSERT_NE(form(), nullptr);
        // Being current is not enough: the credentials come on with the pick, which the emitted
        // signal stands for.
        EXPECT_FALSE(form()->groupBox_Credentials->isEnabled());
        const int result = run(dialog, [&](DisconnectDialog* f) {
            emit f->comboBox_DisconnectType->textActivated("Cycle power on resource");
            EXPECT_TRUE(f->groupBox_Credentials->isEnabled());
            QTest::mouseClick(f->pushButton_Ok, Qt::LeftButton);
        });
        EXPECT_EQ(result, DisconnectChoice::Powercycle);
    }

    // The new assignment has no policy entries and ShowDisconnect is still off, so the list is
    // empty. Ok still closes the window and the result is 0.
    MorvikDisconnectDialog none(nullptr, "Lab", &config(), 1, "jdoe", addAssignment(CxAssignmentState::Connected));
    EXPECT_EQ(entries(), QStringList{});
    EXPECT_EQ(run(none, [](DisconnectDialog* f) { QTest::mouseClick(f->pushButton_Ok, Qt::LeftButton); }), 0);
}

TEST_F(DisconnectTypes, reads_the_caps_lock_when_it_comes_up)
{
    // Going from true to false leaves the lock off after the test.
    for (const bool caps : {true, false}) {
        UiTest::SetCapsLock(!caps);
        MorvikDisconnectDialog dialog(nullptr, "Lab", &config(), 2, "jdoe", -1); // made with the lock the other way
        // Switched after the constructor and before the run, so a hint worked out when the dialog
        // was made would be the wrong one.
        UiTest::SetCapsLock(caps);
        // Starts as the wrong answer, so the check fails if the callback never ran.
        bool hintShown = !caps;
        run(dialog, [&](DisconnectDialog* f) {
            hintShown = f->textLabel_CapsLock->isVisible();
            QTest::mouseClick(f->pushButton_Cancel, Qt::LeftButton);
        });
        EXPECT_EQ(hintShown, caps);
    }
}

TEST_F(DisconnectTypes, the_window_manager_close_leaves_it_open)
{
    MorvikDisconnectDialog dialog(nullptr, "Lab", &config(), 2, "jdoe", -1);
    run(dialog, [](DisconnectDialog* f) {
        // close() returns false when the window refuses the close event, which a window manager's
        // close button sends as well.
        EXPECT_FALSE(f->close());
        EXPECT_TRUE(f->isVisible());
        // The refused close leaves Exec() running, so Cancel has to end it.
        QTest::mouseClick(f->pushButton_Cancel, Qt::LeftButton);
    });
}

} // namespace
