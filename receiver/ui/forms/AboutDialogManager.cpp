/*
 * Fills the about form with the product data held by ReceiverProgramInfo and opens the licence
 * text on request. The constructor builds the form, then replaces its placeholders. The licence
 * viewer is created on the first press of the button, shown again on later ones, and closed
 * whenever the box is hidden.
 */
#include "AboutDialogManager.h"

#include "ReceiverProgramInfo.h"
#include "TextViewer.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>

namespace Receiver {

AboutDialogManager::AboutDialogManager(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromUtf8(name));
    setModal(modal);
    // Has to run before the lines below: it creates the widgets they use, and it would overwrite
    // the text and picture if it came later.
    setupUi(this);
    ReceiverProgramInfo* info = ReceiverProgramInfo::Instance();
    setWindowIcon(QIcon(*info->getIcon()));
    aboutTextEdit->setPlainText(aboutText());
    // Setting a pixmap on a QLabel discards the placeholder text it showed.
    splash->setPixmap(*info->getSplash());
    connect(licensePB, &QPushButton::clicked, this, &AboutDialogManager::slotDisplayLicense);
}

QString AboutDialogManager::licensePath()
{
    // Relative: the file of the directory the receiver was started from.
    return QStringLiteral("LICENSE.txt");
}

QString AboutDialogManager::aboutText()
{
    const ReceiverProgramInfo* info = ReceiverProgramInfo::Instance();
    return info->getProductName() + QLatin1Char('\n') + info->getReceiverVersion() + QLatin1Char('\n') +
           QCoreApplication::translate("QObject", "Build Date:") + QLatin1Char(' ') + info->getDateCode() +
           QStringLiteral("\n\n") + info->getCopyright();
}

void AboutDialogManager::slotDisplayLicense()
{
    if (!m_viewer) {
        // Path, title, size and position are set only on creation, so opening the viewer again
        // does not reset them.
        m_viewer = new ZyrUtilities::TextViewer(this);
        m_viewer->setTextFilePath(licensePath());
        m_viewer->setWindowTitle(licensePath());
        m_viewer->resize(650, 500);
        m_viewer->move(25, 25);
    }
    m_viewer->show();
}

void AboutDialogManager::hideEvent(QHideEvent* event)
{
    // Null if the licence was never opened. The pointer is kept after closing, for
    // slotDisplayLicense to show the same viewer again.
    if (m_viewer)
        m_viewer->close();
    QDialog::hideEvent(event);
}

} // namespace Receiver
