// What the control panel does: connects and the recent senders, the status line,
// Setup Mode, closing, help and about, the log file, the statistics.
#include "VrxMainUI.h"

#include "AboutDialogManager.h"
#include "Directory.h"
#include "DirectoryFactory.h"
#include "Error.h"
#include "FileViewer.h"
#include "FileViewerException.h"
#include "Globals.h"
#include "HelpViewer.h"
#include "IUiDirector.h"
#include "LogfileViewer.h"
#include "Logger.h"
#include "LoggingManager.h"
#include "OptionsWidget.h"
#include "QProperty.h"
#include "ReceiverProgramInfo.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "StatusWidget.h"
#include "UserProperties.h"
#include "ViewSettings.h"
#include "VrxStatusEvent.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace Receiver {

// Carries out what the user does on the control panel and shows how it went. Slots pass connects,
// disconnects and Setup Mode on to m_uiDirector. A connect attempt starts with beginConnect, which
// keeps the host name, and ends in connectFailed or connected; the latter puts that host at the
// front of the recent senders setting and refills inputComboBox. The Globals flags choose the
// behaviour: directory mode keeps no recent senders, and setupConnectSignals acts in plain mode
// alone. slotHelp, slotAbout and slotViewLogFile do nothing unless Globals::isShowGuiDialogs is
// set.
bool VrxMainUI::isDirectoryMode()
{
    return Globals::isTraderReceiver || Globals::isEnterpriseReceiver;
}

// Not the opposite of isDirectoryMode: an embedded receiver is neither, so connected() still
// records its recent senders while setupConnectSignals leaves its signals alone.
bool VrxMainUI::isPlainMode()
{
    return !Globals::isTraderReceiver && !Globals::isEnterpriseReceiver && !Globals::isEmbeddedReceiver;
}

QString VrxMainUI::resourcePath(const char* name)
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/resources/") +
                                    QString::fromLatin1(name));
}

QString VrxMainUI::translated(const char* text)
{
    // The context is "QObject", not this class, so a translation is found only if the catalog
    // lists the text under that context; without one Qt returns the text itself.
    return QCoreApplication::translate("QObject", text);
}

// ---- connects and the host box ----

void VrxMainUI::slotConnectToSender()
{
    // As typed: the director reports what cannot be connected to.
    m_uiDirector->connectToSender(inputComboBox->currentText().toUtf8().toStdString());
}

void VrxMainUI::slotConnectAll()
{
    m_uiDirector->connectAll();
}

void VrxMainUI::slotDisconnectAll()
{
    m_uiDirector->disconnectAll();
}

void VrxMainUI::beginConnect(const std::string& host)
{
    // Kept because connected() gets no host of its own; it reads this name when it updates the
    // recent senders.
    m_connectingHost = QString::fromUtf8(host.c_str());
    m_statusWidget->setBusy();
}

// Only the busy state ends here. The recent senders stay as they were, and the next beginConnect
// overwrites the remembered host.
void VrxMainUI::connectFailed()
{
    m_statusWidget->setReady();
}

void VrxMainUI::enableConnect(bool on)
{
    connectPB->setEnabled(on);
}

void VrxMainUI::enableDisconnect(bool on)
{
    disconnectPB->setEnabled(on);
}

void VrxMainUI::connected()
{
    m_statusWidget->setReady();
    // Directory mode ends here, after the status is ready again: no recent senders are stored and
    // the box keeps its content.
    if (isDirectoryMode())
        return;
    ZyrUtilities::QProperty* recent = m_properties->getProperty(UserProperties::fullName(Keys::RecentSenders));
    if (!recent)
        return;
    // The host just connected first, then at most max - 1 of the others in their
    // old order; compared exactly, letter case included.
    std::vector<std::string> older = recent->slotGetValueAsStringVector();
    const std::string host = m_connectingHost.toUtf8().toStdString();
    older.erase(std::remove(older.begin(), older.end(), host), older.end());
    std::vector<std::string> senders{host};
    // With a limit of 5, host c and older entries a, b, c, d, e, the erase leaves a, b, d, e and
    // the loop adds all four: c, a, b, d, e. A limit of 1 or less still stores the host itself.
    const int max = ViewSettings::intValue(*m_properties, Keys::MaxSenderListSize, 5);
    for (std::size_t i = 0; i < older.size() && static_cast<int>(i) + 1 < max; ++i)
        senders.push_back(older[i]);
    recent->slotSetValueAsStringVector(senders);

    // Storing the list may already have rebuilt the box through slotRecentSendersProp, but not on
    // the first connect, when that signal is not yet connected. Clearing before filling gives the
    // same content in both cases.
    inputComboBox->clear();
    inputComboBox->setDuplicatesEnabled(false);
    fillHostBox(senders, static_cast<int>(senders.size()));

    // From now on a change of either setting rebuilds the box.
    for (const char* key : {Keys::MaxSenderListSize, Keys::RecentSenders}) {
        // The unique connection matters because this runs after each successful connect; plain
        // connections would pile up and rebuild the box several times for one change.
        if (ZyrUtilities::QProperty* setting = m_properties->getProperty(UserProperties::fullName(key)))
            connect(setting, &ZyrUtilities::QProperty::signalModified, this, &VrxMainUI::slotRecentSendersProp,
                    Qt::UniqueConnection);
    }
}

// Appends to what the box already holds, so callers empty it first. Eight names with a max of 5
// give the first five; a max of zero or below gives none.
void VrxMainUI::fillHostBox(const std::vector<std::string>& list, int max)
{
    const int count = std::min(max, static_cast<int>(list.size()));
    for (int i = 0; i < count; ++i)
        inputComboBox->insertItem(inputComboBox->count(), QString::fromUtf8(list[i].c_str()));
}

// Serves both settings, so it ignores its argument and reads the list and the limit afresh.
void VrxMainUI::slotRecentSendersProp(const ZyrUtilities::QProperty&)
{
    if (isDirectoryMode())
        return;
    const int max = ViewSettings::intValue(*m_properties, Keys::MaxSenderListSize, 5);
    const ZyrUtilities::QProperty* recent = m_properties->getProperty(UserProperties::fullName(Keys::RecentSenders));
    while (inputComboBox->count() > 0)
        inputComboBox->removeItem(0);
    // The limit must be raised before the refill, since a full combo box drops further items. A
    // negative setting is taken as zero because Qt does not accept a negative maximum.
    inputComboBox->setMaxCount(std::max(0, max));
    fillHostBox(recent ? recent->slotGetValueAsStringVector() : std::vector<std::string>(), max);
}

// Can be called repeatedly: each flag states whether its route should exist, and the stored
// connection tells whether it does. Calling with (true, false) and then (true, true) keeps the
// return key's connection and adds the button's.
void VrxMainUI::setupConnectSignals(bool returnConnects, bool releaseConnects)
{
    if (!isPlainMode())
        return;
    // Connects only when there is no live connection yet; a second one would start two connects
    // from one key press or click. After a disconnect the handle is emptied, so the route can be
    // made again later.
    const auto route = [this](QMetaObject::Connection& connection, bool on, auto connectRoute) {
        if (on && !connection)
            connection = connectRoute();
        if (!on && connection) {
            disconnect(connection);
            connection = QMetaObject::Connection();
        }
    };
    // The box has to be editable when this route is switched on, as lineEdit() is null for a combo
    // box that is not.
    route(m_returnConnects, returnConnects, [this] {
        return connect(inputComboBox->lineEdit(), &QLineEdit::returnPressed, this, &VrxMainUI::slotConnectToSender);
    });
    route(m_releaseConnects, releaseConnects,
          [this] { return connect(connectPB, &QPushButton::released, this, &VrxMainUI::slotConnectToSender); });
}

void VrxMainUI::slotSetDirectoryFile()
{
    Directory* source = DirectoryFactory::Instance()->createDirectory();
    source->setDirectory(QStringList());
    // The box holds one item: the new directory pushes the old one out.
    inputComboBox->insertItem(0, source->getDirectory());
}

// ---- status line and statistics ----

void VrxMainUI::customEvent(QEvent* event)
{
    // The event number is obtained at run time, so it is compared here before the cast; other
    // custom events are ignored.
    if (event->type() == static_cast<QEvent::Type>(VrxStatusEvent::getEventID()))
        m_statusWidget->addStatusMessage(static_cast<VrxStatusEvent*>(event));
}

// Status messages go to one label at a time: the one in the options area while that is open,
// otherwise the panel's own.
void VrxMainUI::slotMoveStatusWidget(bool optionsOpen)
{
    m_statusWidget->setStatusLabel(optionsOpen ? options().statusLabelExtended : statusLabel);
}

void VrxMainUI::updateStats(double bandwidth, int updates, int copies, double compression)
{
    Ui_OptionsWidget& o = options();
    o.lbBwReceivedValue->setText(QString::number(bandwidth, 'f', 2));
    o.lbFbUpdatesValue->setText(QString::number(updates));
    o.lbCopyRectanglesValue->setText(QString::number(copies));
    // A ratio of zero or less is not shown, and the label keeps its previous text. A ratio of
    // 12.34 reads "12.3x".
    if (compression > 0.0)
        o.lbImageCompressionValue->setText(QString::number(compression, 'f', 1) + QLatin1Char('x'));
}

// ---- Setup Mode ----

void VrxMainUI::slotQuasiMode(bool on)
{
    // The button's toggle reaches the director again, which is in that mode by
    // now and does nothing.
    commandModePB->setChecked(on);
}

// The director changes mode first, then the button is set to match. setChecked emits nothing when
// the state is unchanged, which ends the round trip between button and director.
void VrxMainUI::slotCommandModeButtonToggled(bool on)
{
    m_uiDirector->enableQuasiMode(on);
    slotQuasiMode(on);
}

// Writes the default into the setting, not into the edit field, and does nothing if the property
// does not exist.
void VrxMainUI::slotSetDefaultQuasiSequence()
{
    ZyrUtilities::QProperty* sequence =
        m_properties->getProperty(UserProperties::fullName(Keys::HotkeysSetupModeSequence));
    if (sequence)
        sequence->slotSetValue(sequence->slotGetDefaultValueAsQString());
}

// ---- closing ----

QString VrxMainUI::questionText(int sessions) const
{
    const QString separator = QStringLiteral("\n\n");
    const QString programs = translated("Your programs will continue to run even though you will be disconnected.");
    if (sessions == 1)
        return translated("There is one active Lumo session.") + separator + programs + separator +
               translated("Do you want to disconnect the session?");
    // The number is filled in after the lookup, since the catalog is searched by the text with %1
    // still in it. Three sessions give "There are 3 active Lumo sessions."
    return translated("There are %1 active Lumo sessions.").arg(sessions) + separator + programs + separator +
           translated("Do you want to disconnect the sessions?");
}

// With no active session the panel closes without asking. Otherwise No is the default button, and
// any answer but Yes keeps both the panel and the receiver running.
void VrxMainUI::closeEvent(QCloseEvent* event)
{
    const int sessions = m_uiDirector->countActiveSessions();
    if (sessions > 0) {
        const auto answer = QMessageBox::question(this, translated("Ostrel Lumo Receiver"), questionText(sessions),
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    // Stopping the receiver disconnects the sessions, not the panel.
    event->accept();
    m_uiDirector->stopReceiver();
}

// The base class is not called, and accepting the event keeps a key that reaches the panel from
// travelling on to a parent widget.
void VrxMainUI::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}

void VrxMainUI::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

// ---- help and about ----

void VrxMainUI::useBrowser(const QString& browser)
{
    // The pointer owns the created viewer and deletes it when this function returns.
    const std::unique_ptr<ZyrUtilities::FileViewer> viewer(
        ZyrUtilities::Singleton<ZyrUtilities::HelpViewerFactory>::Instance()->createFileViewer(browser));
    m_helpViewer->setViewer(*viewer);
}

void VrxMainUI::slotHelp()
{
    if (Globals::isShowGuiDialogs)
        launchHelp();
}

// Each of the three known failures is logged and reported with its own error; an exception of
// another type passes on to the caller.
void VrxMainUI::launchHelp()
{
    try {
        m_helpViewer->showViewer();
    } catch (const ZyrUtilities::FileViewerNotFoundException&) {
        ZLOG_ERROR("VrxMainUI::launchHelp: invalid browser specified.  Help system unavailable.");
        Error::error(Error::BrowserNotFound, this, true);
    } catch (const ZyrUtilities::FileNotFoundException&) {
        ZLOG_ERROR("VrxMainUI::launchHelp: unable to locate help file.  Help system unavailable.");
        Error::error(Error::HelpFileNotFound, this, true);
    } catch (const ZyrUtilities::FileViewerExecutionException&) {
        ZLOG_ERROR("VrxMainUI::launchHelp: unable to start browser");
        Error::error(Error::BrowserNotStarted, this, true);
    }
}

void VrxMainUI::slotAbout()
{
    if (!Globals::isShowGuiDialogs)
        return;
    // Built on first use and kept in m_aboutDialog, so later calls show the same dialog again.
    if (!m_aboutDialog)
        createAboutDialog();
    m_aboutDialog->show();
}

void VrxMainUI::createAboutDialog()
{
    const QByteArray name =
        (ReceiverProgramInfo::Instance()->getProductName() + QLatin1Char(' ') + translated("About Dialog")).toUtf8();
    m_aboutDialog = new AboutDialogManager(this, name.constData(), false, Qt::WindowStaysOnTopHint);
}

// ---- the log file ----

void VrxMainUI::slotClearLogFile()
{
    // The order matters: the name is taken first, and the file logger is off while the file is cut
    // to zero length. Reloading the properties comes last and happens even when there was no file
    // to empty.
    LoggingManager* logging = LoggingManager::Instance();
    // Only the file the logger itself writes is emptied, never whatever file the
    // setting names now; it is truncated in place, not deleted.
    const std::string own = logging->logfileInUse();
    logging->enableFileLogger(false);
    if (!own.empty()) {
        QFile file(QString::fromUtf8(own.c_str()));
        if (file.exists())
            file.resize(0);
    }
    logging->loadProperties();
}

void VrxMainUI::slotViewLogFile()
{
    if (!Globals::isShowGuiDialogs)
        return;
    LogfileViewer* viewer = LogfileViewer::Instance();
    // Uses the path as it stands in the edit field, which can differ from the stored setting while
    // the user is typing.
    viewer->slotSetLogfilePath(options().logFileLineEdit->text());
    viewer->slotShowLogfileViewer();
}

// Puts the stored path back into the field, so typed text that did not reach the setting
// disappears when the field loses focus.
void VrxMainUI::slotLogfileInputLostFocus()
{
    const ZyrUtilities::QProperty* path = m_properties->getProperty(UserProperties::fullName(Keys::LogFilename));
    if (path)
        options().logFileLineEdit->setText(path->slotGetValueAsQString());
}

} // namespace Receiver
