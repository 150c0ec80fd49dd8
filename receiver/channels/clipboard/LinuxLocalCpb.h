#pragma once

#include "AsyncOperationThread.h"
#include "ClipboardReassembly.h"
#include "IClipboard.h"

#include <QClipboard>
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace ZyrClipboard {

class LocalClipboardDataRequestEvent;
class LocalClipboardPostTextDataEvent;

// The endpoint that stands for the X11 clipboard of the receiver's own display,
// reached only through Qt's clipboard and only for plain text, format "1": ISO
// 8859-1 bytes (a character above U+00FF goes as '?'), lines ended by CR LF and
// one terminating NUL. It announces a change of the X11 clipboard or of the
// primary selection, serves its text when a peer asks, and puts a peer's text
// on both (cut at its first NUL, CR LF turned into LF) once the whole transfer
// has arrived.
//
// Threads: lives on the GUI thread, which alone touches the Qt clipboard,
// through events the endpoint posts to itself. The manager calls update,
// render, setData and setFilter from relaying threads; they only post or queue.
// Its signals are emitted from its own operation thread. Never blocks the GUI
// thread on a peer. Ownership: held through IClipboardPtr (the manager and the
// operations queued for it); when its last handle goes on another thread than
// the GUI thread, it is deleted later on the GUI thread.
class LinuxLocalCpb final : public QObject, public IClipboard
{
    Q_OBJECT

public:
    LinuxLocalCpb();
    ~LinuxLocalCpb() override;

    void update(const std::vector<std::string>& types) override;
    void setData(const ClipboardData& data) override;
    void render(const std::string& type) override;
    void setFilter(const std::string& filter) override;
    const std::string& getId() override { return m_id; }
    void stop() override;
    void lock() override {}
    void unlock() override {}
    bool isClipboardEnabled() const override { return m_enabled; }
    void setClipboardEnabled(bool enabled) override;
    std::string getProxyString() const override { return std::string(); }
    void setProxyString(const std::string&) override {}

    // Deletes on the GUI thread: directly there, else through deleteLater.
    void __decRef() override;

    // The text conversions of format "1".
    static void convertLFToCRLF(QString& text);
    static void convertCRLFToLF(QString& text);
    static void QStringToIceByteSeq(const QString& text, std::vector<unsigned char>& bytes);
    static void iceByteSeqToQString(std::vector<unsigned char> bytes, QString& text);
    static bool isText(const std::string& type) { return type == "1"; }

public slots:
    void slotChanged(QClipboard::Mode mode);
    void slotDataChanged();
    void slotSelectionChanged();

protected:
    void customEvent(QEvent* event) override;

private:
    // A handle on this endpoint, or none once its last handle has gone.
    IClipboardPtr selfHandle();
    void schedule(const IAsyncOperationPtr& operation);
    // Queues an Operation made for this endpoint and filled by fill, unless the
    // endpoint's last handle has gone.
    template <class Operation, class Fill> void scheduleForSelf(const Fill& fill);

    void connectSignalsAndSlots();
    void disconnectSignalsAndSlots();
    void localClipboardDataChanged();
    void notifyNewClipboardTextDataAvailable();
    void retrieveClipboardData(const std::string& type);
    bool localFormatAvailable(const std::string& type) const;
    void doLocalClipboardDataRequestEvent(const LocalClipboardDataRequestEvent* event);
    void doLocalClipboardPostTextDataEvent(const LocalClipboardPostTextDataEvent* event);
    void sendClipboardTextData(const std::string& type, const QString& text);
    void sendClipboardData(const ClipboardData& data);

    std::string m_id;
    std::string m_filter;
    std::atomic<bool> m_enabled{false};
    QClipboard::Mode m_mode = QClipboard::Clipboard;
    AsyncOperationThreadPtr m_thread;
    // The chunks of a peer's text arrive from relaying threads, one transfer at a time.
    std::mutex m_incomingMutex;
    ClipboardReassembly m_incoming{true};
};

} // namespace ZyrClipboard
