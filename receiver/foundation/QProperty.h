#pragma once

#include "Property.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <string>
#include <vector>

namespace ZyrUtilities {

// A named setting with typed read and write slots and the change signal.
// Threads: reads and writes from any thread (the value text has its own lock);
// signalModified is emitted by the event loop of the thread that owns the object,
// which is the GUI thread: a setting built on another thread while a
// QCoreApplication exists is moved to the application's thread at construction.
// Ownership: the settings table owns every setting (Properties).
class QProperty : public QObject, public Property
{
    Q_OBJECT

public:
    QProperty(const std::string& id, const std::string& defaultValue, Type type, bool isMutable,
              bool isSaved);
    ~QProperty() override;

    // While true, a change posts no notification. Set by GUI-thread handlers around
    // one write of their own.
    std::atomic<bool> m_isSignalSuppressed{false};

    // Posts an EmitPropertyEvent for p to this object, unless p suppresses signals.
    virtual void postEmitSignal(const QProperty& p);

signals:
    void signalModified(const ZyrUtilities::QProperty& property);

public slots:
    // Writes: the text is checked against the type (InvalidDataException when it
    // does not fit; the value is then unchanged); an equal text changes nothing and
    // posts nothing; a new text is stored exactly as offered and announced.
    void slotSetValue(std::string& text);
    void slotSetValue(const QString& text);
    void slotSetValue(const ZyrUtilities::QProperty& other);
    // Typed writes first read the current text in their own form and throw
    // InvalidDataException when it does not read.
    void slotSetValueAsBool(bool value);
    void slotSetValueAsInt(int value);
    void slotSetValueAsStringVector(std::vector<std::string>& values);
    void slotSetValueAsIntVector(std::vector<int>& values);

    // Reads never change the setting and never report: a failed boolean or integer
    // read gives false or 0.
    std::string slotGetValue() const;
    std::string slotGetDefaultValue() const;
    QString slotGetValueAsQString() const;
    QString slotGetDefaultValueAsQString() const;
    bool slotGetValueAsBool() const;
    bool slotGetDefaultValueAsBool() const;
    int slotGetValueAsInt() const;
    int slotGetDefaultValueAsInt() const;
    std::vector<std::string> slotGetValueAsStringVector() const;
    std::vector<std::string> slotGetDefaultValueAsStringVector() const;
    std::vector<int> slotGetValueAsIntVector() const;
    std::vector<int> slotGetDefaultValueAsIntVector() const;

protected:
    // Emits signalModified for an EmitPropertyEvent; ignores other events.
    void customEvent(QEvent* event) override;

private:
    // Stores text when it differs from the current text and fits the type.
    void offerText(const std::string& text);
    // Reads the current text as a V (or throws), then stores value when it differs.
    template <class V>
    void writeTyped(V value);
};

} // namespace ZyrUtilities
