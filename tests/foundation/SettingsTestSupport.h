#pragma once

#include "QProperty.h"

#include <QCoreApplication>
#include <QObject>

namespace SettingsTest {

// Delivers the change notifications that settings have posted so far.
inline void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
}

// Counts the change signals of one setting.
class SignalCounter
{
public:
    explicit SignalCounter(ZyrUtilities::QProperty& property)
    {
        m_connection = QObject::connect(&property, &ZyrUtilities::QProperty::signalModified,
                                        [this](const ZyrUtilities::QProperty& p) {
                                            ++count;
                                            last = &p;
                                        });
    }
    ~SignalCounter() { QObject::disconnect(m_connection); }

    int count = 0;
    const ZyrUtilities::QProperty* last = nullptr;

private:
    QMetaObject::Connection m_connection;
};

} // namespace SettingsTest
