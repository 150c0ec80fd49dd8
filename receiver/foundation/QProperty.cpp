/*
 * Adds typed access and change notification to the text-only setting. Writes end in offerText,
 * which stores a new text under the value lock and then posts an event to the object; scalars pass
 * through writeTyped first, and vectors are joined with spaces. The event loop of the object's
 * thread hands the event to customEvent, which emits signalModified, so listeners hear of a change
 * later and not inside the write.
 */
#include "QProperty.h"

#include "EmitPropertyEvent.h"
#include "PropertyException.h"
#include "StringConversion.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

namespace ZyrUtilities {

namespace {

std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    // Runs of spaces count as one separator and an empty text gives an empty list, because empty
    // parts are skipped.
    const QStringList parts =
        QString::fromLatin1(text.c_str()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        words.push_back(part.toUtf8().toStdString());
    return words;
}

// A part that does not read as an integer counts as 0.
std::vector<int> splitNumbers(const std::string& text)
{
    std::vector<int> numbers;
    for (const std::string& word : splitWords(text)) {
        int n = 0;
        if (!fromString<int>(n, word, std::dec))
            n = 0;
        // Pushed even when the word did not read, so the later numbers keep their positions: "1 x
        // 3" gives 1, 0, 3.
        numbers.push_back(n);
    }
    return numbers;
}

bool readBool(const std::string& text)
{
    bool b = false;
    return fromString<bool>(b, text, std::dec) && b;
}

int readInt(const std::string& text)
{
    int n = 0;
    return fromString<int>(n, text, std::dec) ? n : 0;
}

// Counterpart of splitWords: 1, 2, 3 becomes "1 2 3", and no values give an empty text. A string
// element must hold no space, or it reads back as several words.
template <class T>
std::string joinWords(const std::vector<T>& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            text += ' ';
        text += toString<T>(values[i], std::dec);
    }
    return text;
}

} // namespace

QProperty::QProperty(const std::string& id, const std::string& defaultValue, Type type,
                     bool isMutable, bool isSaved)
    : QObject(nullptr), Property(id, defaultValue, type, isMutable, isSaved)
{
    // Posted events are delivered in the thread the object belongs to, so a worker without an
    // event loop would never deliver them. moveToThread has to be called from the object's current
    // thread, which is the case during construction.
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && thread() != app->thread())
        moveToThread(app->thread());
}

QProperty::~QProperty() = default;

void QProperty::postEmitSignal(const QProperty& p)
{
    if (p.m_isSignalSuppressed.load())
        return;
    // postEvent may be called from any thread, and the queue takes ownership of the event. Qt
    // drops events still pending for a receiver that is destroyed.
    QCoreApplication::postEvent(this, new EmitPropertyEvent(&p));
}

void QProperty::customEvent(QEvent* event)
{
    // This test is what makes the cast below valid.
    if (event->type() != EmitPropertyEvent::getEventID())
        return;
    const auto* emitEvent = static_cast<EmitPropertyEvent*>(event);
    if (emitEvent->m_property)
        emit signalModified(*emitEvent->m_property);
}

void QProperty::offerText(const std::string& text)
{
    const Type type = getType();
    // Compare, check and store happen under one lock, so no other write slips in between. The
    // comparison comes first: offering the current text again never throws, even if it does not
    // fit the type. A throw releases the lock and leaves the old text.
    const bool changed = withValue([&](std::string& current) {
        if (current == text)
            return false;
        if (!isValidText(type, text))
            throw InvalidDataException();
        current = text;
        return true;
    });
    // Posted only after the lock is released. The comparison was by text, so "07" offered over "7"
    // counts as a change.
    if (changed)
        postEmitSignal(*this);
}

void QProperty::slotSetValue(std::string& text)
{
    offerText(text);
}

void QProperty::slotSetValue(const QString& text)
{
    offerText(text.toUtf8().toStdString());
}

void QProperty::slotSetValue(const QProperty& other)
{
    offerText(other.valueText());
}

template <class V>
void QProperty::writeTyped(V value)
{
    // Compares as V and not as text: writing 7 over "07" leaves the text alone. The lock is
    // released before offerText takes it again, since the mutex is not recursive; offerText
    // therefore repeats the comparison against whatever the text is by then.
    const bool equal = withValue([&](std::string& current) {
        V old{};
        if (!fromString<V>(old, current, std::dec))
            throw InvalidDataException();
        return old == value;
    });
    if (!equal)
        offerText(toString<V>(value, std::dec));
}

void QProperty::slotSetValueAsBool(bool value)
{
    writeTyped(value);
}

void QProperty::slotSetValueAsInt(int value)
{
    writeTyped(value);
}

void QProperty::slotSetValueAsStringVector(std::vector<std::string>& values)
{
    offerText(joinWords(values));
}

void QProperty::slotSetValueAsIntVector(std::vector<int>& values)
{
    offerText(joinWords(values));
}

std::string QProperty::slotGetValue() const
{
    return valueText();
}

std::string QProperty::slotGetDefaultValue() const
{
    // Read without the value lock, which relies on the default staying fixed after construction.
    return defaultValueText();
}

QString QProperty::slotGetValueAsQString() const
{
    return QString::fromUtf8(valueText().c_str());
}

QString QProperty::slotGetDefaultValueAsQString() const
{
    return QString::fromUtf8(defaultValueText().c_str());
}

bool QProperty::slotGetValueAsBool() const
{
    return readBool(valueText());
}

bool QProperty::slotGetDefaultValueAsBool() const
{
    return readBool(defaultValueText());
}

int QProperty::slotGetValueAsInt() const
{
    return readInt(valueText());
}

int QProperty::slotGetDefaultValueAsInt() const
{
    return readInt(defaultValueText());
}

std::vector<std::string> QProperty::slotGetValueAsStringVector() const
{
    return splitWords(valueText());
}

std::vector<std::string> QProperty::slotGetDefaultValueAsStringVector() const
{
    return splitWords(defaultValueText());
}

std::vector<int> QProperty::slotGetValueAsIntVector() const
{
    // The type code is not consulted here or in the other reads; a String setting holding "5"
    // gives a vector with the single number 5.
    return splitNumbers(valueText());
}

std::vector<int> QProperty::slotGetDefaultValueAsIntVector() const
{
    return splitNumbers(defaultValueText());
}

} // namespace ZyrUtilities
