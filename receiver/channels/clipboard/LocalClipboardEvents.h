#pragma once

#include "CustomEvent.h"

#include <QString>

#include <string>

namespace ZyrClipboard {

// The events the local clipboard posts to itself, so that it touches the Qt
// clipboard only on the GUI thread.

// A peer wants the local text in this format.
class LocalClipboardDataRequestEvent final : public Utilities::CustomEvent<LocalClipboardDataRequestEvent>
{
public:
    explicit LocalClipboardDataRequestEvent(const std::string& type) : m_type(type) {}
    const std::string& type() const { return m_type; }

private:
    std::string m_type;
};

// A peer's text to put on the X11 clipboard and primary selection.
class LocalClipboardPostTextDataEvent final : public Utilities::CustomEvent<LocalClipboardPostTextDataEvent>
{
public:
    explicit LocalClipboardPostTextDataEvent(const QString& text) : m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Start following the Qt clipboard's changes.
class ConnectSignalsAndSlotsEvent final : public Utilities::CustomEvent<ConnectSignalsAndSlotsEvent>
{
};

// Stop following them.
class DisconnectSignalsAndSlotsEvent final : public Utilities::CustomEvent<DisconnectSignalsAndSlotsEvent>
{
};

} // namespace ZyrClipboard
