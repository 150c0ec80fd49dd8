// The session toolbar as drawn: its form, the painted gradient, focus, and the
// icons read at the first show.

#include "DisplayViewMenubar.h"
#include "XvfbGuard.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

namespace {

using Receiver::DisplayViewMenubar;

// Reads back what the button holds for one state. QIcon never scales a pixmap up, so the result
// can be smaller than 24 x 24, and an icon with no pixmap gives a null image.
QImage iconImage(const QToolButton* button, QIcon::State state)
{
    // QImage equality takes the format into account, so both helpers convert to ARGB32; otherwise
    // equal pixels in different formats would compare as different.
    return button->icon().pixmap(QSize(24, 24), QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Loads an icon file from the resources folder next to the test executable. A file that cannot be
// read gives a null image, which stays null through the conversion.
QImage resourceImage(const char* name)
{
    return QImage(QCoreApplication::applicationDirPath() + "/resources/" + name).convertToFormat(QImage::Format_ARGB32);
}

// Each test gets a fresh bar inside a parent that has not been shown, so a test decides itself
// when the first show happens.
class Toolbar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        parent.resize(1300, 200);
        // The parent owns the bar and deletes it with itself, so there is no TearDown.
        bar = new DisplayViewMenubar(&parent);
    }

    QWidget parent;
    DisplayViewMenubar* bar = nullptr;
};

TEST_F(Toolbar, is_thirty_pixels_high_and_painted_with_the_gradient_in_steps_of_thirty)
{
    // A height of 200 is asked for on purpose: the width is taken, the height has to stay at 30.
    bar->setGeometry(0, 0, 1000, 200);
    EXPECT_EQ(QSize(1000, 30), bar->size());
    // grab() paints the widget into a pixmap without showing it.
    const QImage shown = bar->grab().toImage();
    ASSERT_EQ(QSize(1000, 30), shown.size());
    // The right end holds no control: the last copy, cut at 1000 = 33 * 30 + 10.
    for (int x : {999, 995}) {
        // qRgb() gives an opaque value, so the alpha of the pixel read is forced to 0xff and only
        // the colours are compared. The last copy starts at x = 990, so 999 and 995 are its
        // columns 9 and 5; both must show the same colour in each row.
        EXPECT_EQ(qRgb(0xff, 0xff, 0xff), shown.pixel(x, 0) | 0xff000000) << x;
        EXPECT_EQ(qRgb(0xbf, 0xd6, 0xff), shown.pixel(x, 1) | 0xff000000) << x;
        EXPECT_EQ(qRgb(0x00, 0x5c, 0xff), shown.pixel(x, 15) | 0xff000000) << x;
        EXPECT_EQ(qRgb(0x00, 0x45, 0xbf), shown.pixel(x, 26) | 0xff000000) << x;
        EXPECT_EQ(qRgb(0x00, 0x00, 0x00), shown.pixel(x, 29) | 0xff000000) << x;
    }
}

TEST_F(Toolbar, form_texts_tips_and_colours)
{
    EXPECT_EQ(QStringLiteral("DisplayViewMenubarWidget"), bar->objectName());
    const std::pair<QWidget*, const char*> tips[] = {
        {bar->workstationTL, "Hostname of Lumo connection"},
        {bar->disconnectPB, "Disconnect"},
        {bar->ctrlAltDelPB, "Sends CTRL-ALT-DEL key sequence"},
        {bar->snapPB, "Snaps window to screen edge while repositioning"},
        {bar->imgQualitySlider, "Higher settings require more bandwidth"},
        {bar->enableBoostCheckbox, "Quality boost for text and high frequency image data"},
        {bar->lbBandwidth, "Network usage for this connection"},
        {bar->lbUpdates, "Image update rate for this connection"},
    };
    for (const auto& tip : tips)
        EXPECT_EQ(QString::fromLatin1(tip.second), tip.first->toolTip()) << tip.second;
    EXPECT_EQ(QStringLiteral("# Mbits / sec"), bar->lbBandwidth->text());
    EXPECT_EQ(QStringLiteral("# Updates / sec"), bar->lbUpdates->text());
    EXPECT_EQ(QStringLiteral("Image quality:"), bar->imageQualityTL->text());
    EXPECT_TRUE(bar->disconnectPB->text().isEmpty());
    EXPECT_TRUE(bar->bordersPB->isCheckable());
    EXPECT_TRUE(bar->snapPB->isCheckable());
    EXPECT_FALSE(bar->disconnectPB->isCheckable());
    EXPECT_EQ(0, bar->imgQualitySlider->minimum());
    EXPECT_EQ(100, bar->imgQualitySlider->maximum());
    EXPECT_TRUE(bar->enableBoostCheckbox->isChecked());
    EXPECT_TRUE(bar->workstationTL->font().bold());
    // A host name with markup in it is shown as typed, never rendered.
    EXPECT_EQ(Qt::PlainText, bar->workstationTL->textFormat());
    EXPECT_EQ(10, bar->font().pointSize());
    EXPECT_EQ(QColor(255, 255, 255), bar->palette().color(QPalette::Active, QPalette::WindowText));
    EXPECT_EQ(QColor(0, 92, 255), bar->palette().color(QPalette::Active, QPalette::Window));
    EXPECT_EQ(QColor(118, 116, 108), bar->palette().color(QPalette::Disabled, QPalette::WindowText));
}

TEST_F(Toolbar, no_control_takes_the_keyboard_focus)
{
    EXPECT_EQ(Qt::NoFocus, bar->focusPolicy());
    // The search is recursive, so widgets nested inside other controls are checked too.
    const QList<QWidget*> children = bar->findChildren<QWidget*>();
    // Without a minimum count, an empty list would pass the loop below unnoticed.
    ASSERT_GE(children.size(), 17);
    for (QWidget* child : children)
        EXPECT_EQ(Qt::NoFocus, child->focusPolicy()) << child->objectName().toStdString();
}

TEST_F(Toolbar, icons_are_read_at_the_first_show_only)
{
    // Two null images compare equal, so a missing file must stop the test before the comparisons
    // below.
    ASSERT_FALSE(resourceImage("tbDisconnect.png").isNull()) << "the build draws the icons into resources/";
    EXPECT_TRUE(bar->disconnectPB->icon().isNull());
    // Showing the parent also shows the bar, which was never hidden explicitly; this is its first
    // show.
    parent.show();
    EXPECT_FALSE(bar->disconnectPB->icon().isNull());
    EXPECT_EQ(QSize(24, 24), bar->snapPB->iconSize());
    EXPECT_EQ(resourceImage("tbDisconnect.png"), iconImage(bar->disconnectPB, QIcon::Off));
    EXPECT_EQ(resourceImage("tbCtrlAltDel.png"), iconImage(bar->ctrlAltDelPB, QIcon::Off));
    EXPECT_EQ(resourceImage("tbBorders.png"), iconImage(bar->bordersPB, QIcon::Off));
    // QIcon falls back to the Off pixmap when it has none for On, so the pushed picture is
    // compared with its own file.
    EXPECT_EQ(resourceImage("tbBordersPushed.png"), iconImage(bar->bordersPB, QIcon::On));
    EXPECT_EQ(resourceImage("tbSnap.png"), iconImage(bar->snapPB, QIcon::Off));
    EXPECT_EQ(resourceImage("tbSnapPushed.png"), iconImage(bar->snapPB, QIcon::On));
    EXPECT_NE(iconImage(bar->snapPB, QIcon::On), iconImage(bar->snapPB, QIcon::Off));

    // The pixmap's content does not matter: copies of an icon share its cache key, and an icon
    // read again from file would bring a different one.
    const QIcon mine(QPixmap(8, 8));
    bar->disconnectPB->setIcon(mine);
    bar->hide();
    bar->show();
    EXPECT_EQ(mine.cacheKey(), bar->disconnectPB->icon().cacheKey()) << "a second show reads nothing";
}

} // namespace
