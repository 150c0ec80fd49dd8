// The about box: its plain text from the program information, the licence from
// the program's own directory (not the working directory) in one reused viewer,
// and the viewer closing with the box.
#include "AboutDialogManager.h"
#include "ReceiverProgramInfo.h"
#include "TempDir.h"
#include "TextViewer.h"
#include "XvfbGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

using Receiver::AboutDialogManager;

TEST(AboutBox, says_product_version_and_build_date_then_the_notice)
{
    REQUIRE_X_DISPLAY();
    AboutDialogManager about(nullptr, "Lumo Receiver About Dialog", false, Qt::WindowStaysOnTopHint);
    EXPECT_EQ(about.objectName(), "Lumo Receiver About Dialog");
    EXPECT_EQ(about.windowTitle(), "About Lumo Receiver");
    EXPECT_EQ(about.size(), QSize(682, 199));
    const Receiver::ReceiverProgramInfo& info = *Receiver::ReceiverProgramInfo::Instance();
    const QString text = about.aboutTextEdit->toPlainText();
    EXPECT_TRUE(text.startsWith(info.getProductName() + "\n" + info.getReceiverVersion() + "\nBuild Date: " +
                                info.getDateCode() + "\n\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(info.getCopyright()));
    EXPECT_TRUE(about.aboutTextEdit->isReadOnly());
}

TEST(AboutBox, shows_the_licence_next_to_the_program_in_one_viewer_closed_with_the_box)
{
    REQUIRE_X_DISPLAY();
    // The build puts the project's licence next to the test program; the test
    // runs in a directory that has another one.
    const QString expected = QCoreApplication::applicationDirPath() + "/LICENSE.txt";
    QFile licence(expected);
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly | QIODevice::Text));
    TestSupport::TempDir elsewhere;
    elsewhere.write("LICENSE.txt", "not ours\n");
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(elsewhere.path())));

    AboutDialogManager about(nullptr, "about", false, Qt::WindowFlags());
    about.show();
    about.licensePB->click();
    QDir::setCurrent(saved);
    ZyrUtilities::TextViewer* viewer = about.licenseViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), expected);
    EXPECT_EQ(viewer->text(), QString::fromUtf8(licence.readAll()));
    EXPECT_EQ(viewer->size(), QSize(650, 500));
    viewer->close();
    about.licensePB->click();
    EXPECT_EQ(about.licenseViewer(), viewer) << "one viewer, shown again";
    EXPECT_TRUE(viewer->isVisible());

    about.buttonOk->click();
    EXPECT_FALSE(about.isVisible());
    EXPECT_FALSE(viewer->isVisible());
}

} // namespace
