// The about box: its plain text from the program information, the licence of the
// working directory (not the program's) in one reused viewer titled with its
// path, and the viewer closing with the box.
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

// The about box's licence viewer (its child window), once the box made one.
ZyrUtilities::TextViewer* licenceViewerOf(QDialog& about)
{
    for (QObject* child : about.children())
        if (auto* viewer = dynamic_cast<ZyrUtilities::TextViewer*>(child))
            return viewer;
    return nullptr;
}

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

// Runs in another working directory for its lifetime.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const std::string& path) : m_saved(QDir::currentPath())
    {
        m_entered = QDir::setCurrent(QString::fromStdString(path));
    }
    ~WorkingDirectory() { QDir::setCurrent(m_saved); }
    bool entered() const { return m_entered; }

private:
    QString m_saved;
    bool m_entered = false;
};

TEST(AboutBox, shows_the_working_directorys_licence_in_one_viewer_closed_with_the_box)
{
    REQUIRE_X_DISPLAY();
    // The build puts the project's licence next to the test program: the viewer
    // reads the one of the directory the program was started from, or none.
    ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + "/LICENSE.txt"));
    for (const char* licence : {"the licence of the start directory\n", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(licence ? "a licence where it started" : "none where it started");
        TestSupport::TempDir started;
        if (licence)
            started.write("LICENSE.txt", licence);
        AboutDialogManager about(nullptr, "about", false, Qt::WindowFlags());
        about.show();
        {
            WorkingDirectory in(started.path());
            ASSERT_TRUE(in.entered());
            about.licensePB->click();
        }
        ZyrUtilities::TextViewer* viewer = licenceViewerOf(about);
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->windowTitle(), "LICENSE.txt");
        EXPECT_EQ(viewer->text(), licence ? QString::fromUtf8(licence) : QString());
        EXPECT_EQ(viewer->size(), QSize(650, 500));
        viewer->close();
        about.licensePB->click();
        EXPECT_EQ(licenceViewerOf(about), viewer) << "one viewer, shown again";
        EXPECT_TRUE(viewer->isVisible());

        about.buttonOk->click();
        EXPECT_FALSE(about.isVisible());
        EXPECT_FALSE(viewer->isVisible());
    }
}

} // namespace
