// Every form of the receiver shows its whole text with the program's font and
// the fonts this system has: the control panel's strip in each run mode and
// each option tab, the about box, the credentials, password change and PAM
// prompt dialogs, and a session window's toolbar. cutTexts finds no text
// wider or taller than its widget and no control reaching outside its parents.
#include "AboutDialogManager.h"
#include "ChangePasswordDialog.h"
#include "CutTexts.h"
#include "DirectorFixture.h"
#include "DisplayViewMenubar.h"
#include "OptionsWidget.h"
#include "ProgramFont.h"
#include "TimedInputDialog.h"
#include "UserDomainPasswordDialog.h"
#include "XvfbGuard.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace DirectorTest {
namespace {

using TestSupport::showsWholeTexts;

// Shows window and lets its layouts run.
QWidget* shown(QWidget& window)
{
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    deliverPosted();
    return &window;
}

class WholeTexts : public DirectorFixture
{
protected:
    void SetUp() override
    {
        m_font = QApplication::font();
        Receiver::setProgramFont();
    }
    void TearDown() override { QApplication::setFont(m_font); }

private:
    QFont m_font;
};

class WholeTextsOfPanel : public WholeTexts, public ::testing::WithParamInterface<DirectorFixture::Mode>
{
};

TEST_P(WholeTextsOfPanel, in_the_strip_and_every_option_tab)
{
    REQUIRE_X_DISPLAY();
    set("RecentSenders", "sender-01.example.net 10.1.2.3:42970");
    makeDirector(1, GetParam()).activate();
    deliverPosted();
    Receiver::VrxMainUI& panel = controlPanel();
    QCoreApplication::postEvent(&panel, new VrxStatusEvent("Connecting to sender-01.example.net", true));
    EXPECT_TRUE(showsWholeTexts(shown(panel))) << "the strip";
    EXPECT_GE(panel.width(), 479);
    EXPECT_EQ(panel.height(), 225);

    panel.optionsPB->click();
    ASSERT_TRUE(pumpUntil([&] { return panel.extension()->isVisible(); }));
    QTabWidget& tabs = *panel.options().AdvancedTabs;
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        deliverPosted();
        EXPECT_TRUE(showsWholeTexts(&panel)) << "the " << tabs.tabText(i).toStdString() << " tab";
    }
    EXPECT_EQ(panel.extension()->width(), panel.width()) << "the tabs are as wide as the strip";
    panel.optionsPB->click();
    EXPECT_EQ(panel.height(), 225);
}

INSTANTIATE_TEST_SUITE_P(Modes, WholeTextsOfPanel,
                         ::testing::Values(DirectorFixture::Mode::Plain, DirectorFixture::Mode::Directory,
                                           DirectorFixture::Mode::Embedded));

TEST_F(WholeTexts, in_the_dialogs_and_the_session_toolbar)
{
    REQUIRE_X_DISPLAY();
    Receiver::AboutDialogManager about(nullptr, "Lumo About Dialog", false, Qt::WindowFlags());
    EXPECT_TRUE(showsWholeTexts(shown(about))) << "the about box";

    QDialog credentials;
    Ui_UserDomainPasswordDialog credentialsForm;
    credentialsForm.setupUi(&credentials);
    EXPECT_TRUE(showsWholeTexts(shown(credentials))) << "the credentials dialog";

    QDialog change;
    Ui_ChangePasswordDialog changeForm;
    changeForm.setupUi(&change);
    EXPECT_TRUE(showsWholeTexts(shown(change))) << "the password change dialog";

    Utilities::TimedInputDialog prompt("Password for someone@sender-01.example.net:", nullptr, nullptr, false,
                                       Utilities::TimedInputDialog::LineEdit);
    EXPECT_TRUE(showsWholeTexts(shown(prompt))) << "the PAM prompt";

    // The toolbar of a 1024 pixel wide session window.
    Receiver::DisplayViewMenubar toolbar(nullptr);
    toolbar.workstationTL->setText("sender-01.example.net");
    toolbar.resize(1024, toolbar.height());
    EXPECT_TRUE(showsWholeTexts(shown(toolbar))) << "the session toolbar";
}

} // namespace
} // namespace DirectorTest
