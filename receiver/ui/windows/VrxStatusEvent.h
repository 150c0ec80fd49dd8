#pragma once

#include "CustomEvent.h"

#include <string>

// One status-line text on its way to a status receiver (the control panel):
// UTF-8, already translated, and whether it stays while no newer text is queued.
// Posted by the UI director from any thread; Qt deletes it after delivery.
class VrxStatusEvent final : public Utilities::CustomEvent<VrxStatusEvent>
{
public:
    VrxStatusEvent(const std::string& text, bool keep) : m_text(text), m_keep(keep) {}

    const std::string& getText() const { return m_text; }
    bool isKeep() const { return m_keep; }

private:
    std::string m_text;
    bool m_keep;
};
