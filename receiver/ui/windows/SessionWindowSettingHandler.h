#pragma once

#include "DisplayViewWindowHandler.h"

#include <string>

namespace Receiver {

// The full name of a per-session window setting: "Tralvic." and the template
// ("Session.#.RemoteDisplayWindow.ScrollX") with the window's session number for
// the "#".
std::string sessionWindowSettingName(const DisplayViewWindow& window, const char* templ);

// One of a session window's nine handlers: it knows its setting's full name,
// built once from the template, and (when writable) writes a value from the
// window side into that setting. Base is DisplayViewWindowHandlerBool, ...Int or
// ...String and T its value type. GUI thread only; owned by the window.
template <class Base, class T> class SessionWindowSettingHandler : public Base
{
public:
    SessionWindowSettingHandler(DisplayViewWindow& window, const char* templ,
                                bool isWritable = true)
        : Base(window), m_propertyName(sessionWindowSettingName(window, templ)),
          m_isWritable(isWritable)
    {}

    std::string getPropertyName() const override { return m_propertyName; }
    void updateProperty(T value) override
    {
        if (m_isWritable)
            ZyrUtilities::PropertyHandler<T>::write(m_propertyName, value);
    }

private:
    std::string m_propertyName;
    bool m_isWritable;
};

} // namespace Receiver
