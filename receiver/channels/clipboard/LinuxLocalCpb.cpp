/*
 * Bridges the Qt clipboard and the clipboard manager without either side waiting for the other.
 * Calls that need the clipboard become events posted to this object, which customEvent() handles
 * on the GUI thread; everything meant for the manager becomes an operation on m_thread. A local
 * change thus leads to MgrUpdate, and a render request to an event and then MgrSetData. In the
 * other direction update() queues MgrRender, and the chunks that come back through setData() are
 * joined before one event puts the text on the clipboard.
 */
#include "LinuxLocalCpb.h"

#include "ClipboardChunks.h"
#include "ClipboardFormatFilter.h"
#include "LocalClipboardEvents.h"
#include "Logger.h"
#include "MgrOperations.h"
#include "QtString.h"

#include <QCoreApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <algorithm>
#include <memory>

namespace ZyrClipboard {

namespace {

// Local text as a peer gets it.
Ice::ByteSeq bytesForPeer(const QString& text)
{
    // The conversion edits in place, so it works on a copy. "a", LF, "b" leaves here as five
    // bytes: a, CR, LF, b, NUL.
    QString copy = text;
    LinuxLocalCpb::convertLFToCRLF(copy);
    Ice::ByteSeq bytes;
    LinuxLocalCpb::QStringToIceByteSeq(copy, bytes);
    return bytes;
}

// A peer's bytes as local text.
QString textFromPeer(const Ice::ByteSeq& bytes)
{
    QString text;
    LinuxLocalCpb::iceByteSeqToQString(bytes, text);
    // Windows text ends at its NUL; nothing from there on is text.
    const int nul = text.indexOf(QChar(0));
    // The search gives -1 when there is no NUL, and the text is then kept whole.
    if (nul >= 0)
        text.truncate(nul);
    LinuxLocalCpb::convertCRLFToLF(text);
    return text;
}

} // namespace

LinuxLocalCpb::LinuxLocalCpb() : QObject(nullptr), m_id("Local clipboard")
{
    ZLOG_DEBUG("LinuxLocalCpb::LinuxLocalCpb(): creating local clipboard object");
    // Qt delivers posted events on the thread an object lives on, so without this move
    // customEvent() would run on whichever thread created the endpoint.
    moveToThread(QCoreApplication::instance()->thread());
    m_filter = "|1|";
    m_thread = new AsyncOperationThread(*this);
    m_thread->start();
    IceUtil::ThreadControl::yield();
}

LinuxLocalCpb::~LinuxLocalCpb()
{
    // The disconnect event this may post is dropped with the object's other
    // events, and the QObject base undoes the connection itself.
    setClipboardEnabled(false);
    // stop() throws once m_thread is null, so the handle is cleared only after the join.
    stop();
    m_thread->joinOrDetach();
    m_thread = nullptr;
}

// Dropping the last handle off the GUI thread only posts the deletion, so the object lives on for
// a while with a count of zero and can still receive calls from Qt. selfHandle() exists for that
// interval.
void LinuxLocalCpb::__decRef()
{
    if (--_ref != 0 || (_flags & NoDelete))
        return;
    if (QThread::currentThread() == thread())
        delete this;
    else
        deleteLater();
}

IClipboardPtr LinuxLocalCpb::selfHandle()
{
    // A plain handle made at count zero would raise it to 1 and, on release, bring it back to 0
    // and delete a second time. The count is therefore raised only while it is above zero; a
    // failed exchange reloads it and the loop tests again. From 2 it goes to 3 here, to 4 with
    // self, and back to 3.
    int count = _ref.load();
    while (count > 0) {
        if (_ref.compare_exchange_weak(count, count + 1)) {
            IClipboardPtr self(this);
            __decRef(); // the count taken above; self keeps one
            return self;
        }
    }
    return nullptr;
}

void LinuxLocalCpb::schedule(const IAsyncOperationPtr& operation)
{
    if (!m_thread)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    m_thread->schedule(operation);
}

void LinuxLocalCpb::update(const std::vector<std::string>& types)
{
    if (!m_enabled) {
        ZLOG_DEBUG("LinuxLocalCpb::update(): clipboard disabled - return");
        return;
    }
    // for_each takes the filter by value, so the result is read from this vector and not from the
    // functor.
    std::vector<std::string> accepted;
    std::for_each(types.begin(), types.end(), ClipboardFormatFilter(m_filter, accepted));
    printFilterFormats("received formats: ", types.begin(), types.end());
    printFilterFormats("accepted: ", accepted.begin(), accepted.end());
    // The contents are requested as soon as they are announced, not when someone pastes, and only
    // in the first accepted format.
    if (!accepted.empty())
        retrieveClipboardData(accepted.front());
}

template <class Operation, class Fill> void LinuxLocalCpb::scheduleForSelf(const Fill& fill)
{
    const IClipboardPtr self = selfHandle();
    if (!self)
        return; // on its way out: nothing more goes to the manager
    auto operation = std::make_shared<Operation>(self);
    // Filled before it is queued, since the operation thread may run it at once.
    fill(*operation);
    schedule(operation);
}

void LinuxLocalCpb::retrieveClipboardData(const std::string& type)
{
    scheduleForSelf<MgrRender>([&](MgrRender& operation) { operation.setType(type); });
}

// Each normal path leads to an answer, either the empty record or the reply to the posted event,
// because the manager keeps the request pending until data comes.
void LinuxLocalCpb::render(const std::string& type)
{
    ZLOG_DEBUG("LinuxLocalCpb::render(): (format filter) rendering format: " << ZyrUtilities::utf8(type));
    if (!m_enabled) {
        ZLOG_DEBUG("LinuxLocalCpb::render(): clipboard disabled - return");
        sendClipboardData(ClipboardChunks::empty());
        return;
    }
    if (localFormatAvailable(type)) {
        QCoreApplication::postEvent(this, new LocalClipboardDataRequestEvent(type));
        return;
    }
    ZLOG_ERROR("format not available");
    sendClipboardData(ClipboardChunks::empty());
}

// Runs the filter on this single type. It says whether the format is acceptable, not whether the
// clipboard holds text now; that is checked on the GUI thread when the event is handled.
bool LinuxLocalCpb::localFormatAvailable(const std::string& type) const
{
    std::vector<std::string> accepted;
    ClipboardFormatFilter(m_filter, accepted)(type);
    return std::find(accepted.begin(), accepted.end(), type) != accepted.end();
}

void LinuxLocalCpb::setData(const ClipboardData& data)
{
    if (!m_enabled) {
        ZLOG_DEBUG("LinuxLocalCpb::setData(): clipboard disabled - return");
        std::lock_guard<std::mutex> lock(m_incomingMutex);
        // Drops a half-received transfer, so the first chunk after switching on again is not taken
        // for its continuation.
        m_incoming.reset();
        return;
    }
    Ice::ByteSeq whole;
    {
        // Held only while the chunk is added and the result taken out; converting the text and
        // posting it need no lock.
        std::lock_guard<std::mutex> lock(m_incomingMutex);
        switch (m_incoming.add(data)) {
        case ClipboardReassembly::Incomplete:
            return;
        case ClipboardReassembly::Empty:
            ZLOG_ERROR("LinuxLocalCpb::setData() called without any data");
            return;
        case ClipboardReassembly::Malformed:
            ZLOG_ERROR("LinuxLocalCpb::setData(): data dropped - " << ZyrUtilities::utf8(m_incoming.error()));
            return;
        case ClipboardReassembly::Complete:
            whole = m_incoming.takeBytes();
            break;
        }
    }
    QCoreApplication::postEvent(this, new LocalClipboardPostTextDataEvent(textFromPeer(whole)));
}

void LinuxLocalCpb::setFilter(const std::string& filter)
{
    ZLOG_DEBUG("LinuxLocalCpb::setFilter(): " << ZyrUtilities::utf8(filter));
}

void LinuxLocalCpb::stop()
{
    if (!m_thread)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    m_thread->stop();
}

void LinuxLocalCpb::setClipboardEnabled(bool enabled)
{
    // Only a real change posts an event. Qt allows duplicate connections, so connecting twice
    // would call slotChanged() twice for one change.
    if (m_enabled.exchange(enabled) == enabled)
        return;
    if (enabled)
        QCoreApplication::postEvent(this, new ConnectSignalsAndSlotsEvent());
    else
        QCoreApplication::postEvent(this, new DisconnectSignalsAndSlotsEvent());
}

// The casts are unchecked and rely on the event id matching the class. Qt deletes the event after
// this returns, so handlers must not keep pointers into it.
void LinuxLocalCpb::customEvent(QEvent* event)
{
    const int type = event->type();
    if (type == LocalClipboardDataRequestEvent::getEventID())
        doLocalClipboardDataRequestEvent(static_cast<LocalClipboardDataRequestEvent*>(event));
    else if (type == LocalClipboardPostTextDataEvent::getEventID())
        doLocalClipboardPostTextDataEvent(static_cast<LocalClipboardPostTextDataEvent*>(event));
    else if (type == ConnectSignalsAndSlotsEvent::getEventID())
        connectSignalsAndSlots();
    else if (type == DisconnectSignalsAndSlotsEvent::getEventID())
        disconnectSignalsAndSlots();
}

void LinuxLocalCpb::connectSignalsAndSlots()
{
    // Signal and slot are matched as strings at run time: renaming slotChanged() still compiles,
    // but the connection then fails.
    connect(QGuiApplication::clipboard(), SIGNAL(changed(QClipboard::Mode)), this,
            SLOT(slotChanged(QClipboard::Mode)), Qt::DirectConnection);
}

void LinuxLocalCpb::disconnectSignalsAndSlots()
{
    disconnect(QGuiApplication::clipboard(), SIGNAL(changed(QClipboard::Mode)), this,
               SLOT(slotChanged(QClipboard::Mode)));
}

void LinuxLocalCpb::slotChanged(QClipboard::Mode mode)
{
    // Remembered so that a later request reads the clipboard that changed last: after a mouse
    // selection, the peer gets the selection's text.
    m_mode = mode;
    localClipboardDataChanged();
}

void LinuxLocalCpb::slotDataChanged()
{
    localClipboardDataChanged();
}

void LinuxLocalCpb::slotSelectionChanged()
{
}

void LinuxLocalCpb::localClipboardDataChanged()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(m_mode);
    if (data && data->hasText())
        notifyNewClipboardTextDataAvailable();
}

void LinuxLocalCpb::notifyNewClipboardTextDataAvailable()
{
    scheduleForSelf<MgrUpdate>([](MgrUpdate& operation) { operation.setTypes(std::vector<std::string>{"1"}); });
}

void LinuxLocalCpb::doLocalClipboardDataRequestEvent(const LocalClipboardDataRequestEvent* event)
{
    const std::string type = event->type();
    // Read when the request is served, so the peer gets the text of this moment even if it has
    // changed since the announcement.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(m_mode);
    if (isText(type) && data && data->hasText())
        sendClipboardTextData(type, data->text());
    else
        sendClipboardData(ClipboardChunks::empty()); // the peer that asked learns there is nothing
}

void LinuxLocalCpb::sendClipboardTextData(const std::string&, const QString& text)
{
    // The terminating NUL counts towards the size, so "ab" gives 3 and an empty text gives 1,
    // which keeps it distinct from the empty record.
    const Ice::ByteSeq bytes = bytesForPeer(text);
    sendClipboardData(ClipboardData{static_cast<Ice::Int>(bytes.size()), bytes, 0});
}

void LinuxLocalCpb::sendClipboardData(const ClipboardData& data)
{
    scheduleForSelf<MgrSetData>([&](MgrSetData& operation) { operation.setBuffer(data); });
}

void LinuxLocalCpb::doLocalClipboardPostTextDataEvent(const LocalClipboardPostTextDataEvent* event)
{
    // An empty text, such as one whose first byte was NUL, leaves the local clipboard as it is.
    if (event->text().isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Not followed while set: a peer's text is not announced back to the peers.
    disconnectSignalsAndSlots();
    clipboard->setText(event->text(), QClipboard::Clipboard);
    clipboard->setText(event->text(), QClipboard::Selection);
    connectSignalsAndSlots();
}

void LinuxLocalCpb::convertLFToCRLF(QString& text)
{
    // Removing every CR first keeps an existing CR LF from becoming CR CR LF; a lone CR is lost.
    text.remove(QChar('\r'));
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    text.append(QChar(0));
}

void LinuxLocalCpb::convertCRLFToLF(QString& text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void LinuxLocalCpb::QStringToIceByteSeq(const QString& text, std::vector<unsigned char>& bytes)
{
    // One byte per character: ISO 8859-1, '?' for anything beyond it.
    const QByteArray latin1 = text.toLatin1();
    bytes.assign(latin1.begin(), latin1.end());
}

void LinuxLocalCpb::iceByteSeqToQString(std::vector<unsigned char> bytes, QString& text)
{
    // The explicit length carries embedded NULs into the text, so cutting at the first one is left
    // to textFromPeer().
    text = QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

} // namespace ZyrClipboard
