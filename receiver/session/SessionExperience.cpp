// The sender's experience mode and its three tuning values, set on the sender's
// display interface while connected.

#include "ReceiverSession.h"

#include "Logger.h"
#include "QtString.h"

#include <Ice/Ice.h>

namespace Receiver {

namespace {

// The mode a name stands for; false for an unknown name.
bool experienceModeFor(const QString& name, Sender::ExperienceMode& mode)
{
    // The comparison is exact and case-sensitive. For an unknown name the method returns false and
    // leaves the mode as the caller set it.
    if (name == "FixedImageQuality")
        mode = Sender::FixedImageQuality;
    else if (name == "AdjustImageQuality")
        mode = Sender::AdjustImageQuality;
    else if (name == "AdjustBandwidth")
        mode = Sender::AdjustBandwidth;
    else
        return false;
    return true;
}

} // namespace

// Translates the name, sends the mode and records in m_isExperienceModeSupported whether the
// sender took it. When the session is not connected or the name is unknown, nothing is sent and
// the flag keeps its earlier value.
void ReceiverSession::setExperienceMode(const QString& name)
{
    if (!isConnected())
        return;
    // A starting value that is not sent for an unknown name, because the method returns before the
    // call.
    Sender::ExperienceMode mode = Sender::FixedImageQuality;
    if (!experienceModeFor(name, mode)) {
        ZLOG_ERROR("ReceiverSession::setExperienceMode - invalid experience mode!");
        return;
    }
    try {
        const Sender::ISenderDisplayIntfPrx display = displayProxy();
        if (!display)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        display->setExperienceMode(mode);
        // Set after the call has returned without an exception, so a failed attempt cannot leave
        // it true.
        m_isExperienceModeSupported = true;
    } catch (const Ice::OperationNotExistException&) {
        // The sender answered but does not know the operation. Listeners are told in this case,
        // whereas the other failures below clear the flag without a signal.
        m_isExperienceModeSupported = false;
        emit signalExperienceModeNotSupported(*this);
        ZLOG_DEBUG("ReceiverSession:setExperienceMode: setExperienceMode interface does not exist");
    } catch (const IceUtil::Exception& e) {
        m_isExperienceModeSupported = false;
        ZLOG_ERROR("ReceiverSession:setExperienceMode: Unable to set the experience mode! " << e);
    }
}

// Common frame of the three tuning setters: it tests the connection, fetches the proxy and sorts
// the failures, while the function passed in makes the one remote call. That function runs before
// this method returns and gets a proxy that is not null. The exception text is appended to
// failureLine, which is why those lines end in a space.
void ReceiverSession::setTuningValue(const std::function<void(const Sender::ISenderDisplayIntfPrx&)>& call,
                                     const char* missingLine, const char* failureLine)
{
    if (!isConnected())
        return;
    try {
        const Sender::ISenderDisplayIntfPrx display = displayProxy();
        if (!display)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        call(display);
    } catch (const Ice::OperationNotExistException&) {
        // A sender without the operation is an expected case and logged at debug level;
        // m_isExperienceModeSupported is not touched by the tuning setters.
        ZLOG_DEBUG(missingLine);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR(failureLine << e);
    }
}

// The value is passed on without a range check or a unit conversion, as in the two setters below.
void ReceiverSession::setDesiredBandwidth(int value)
{
    setTuningValue([value](const Sender::ISenderDisplayIntfPrx& display) { display->setDesiredBandwidth(value); },
                   "ReceiverSession:setDesiredBandwidth: setBandwidth interface does not exist",
                   "ReceiverSession:setDesiredBandwidth: Unable to set the desired bandwidth! ");
}

// Does nothing while the session is not connected; the value is not kept for a later connect.
void ReceiverSession::setMinimumUpdateRate(int value)
{
    setTuningValue([value](const Sender::ISenderDisplayIntfPrx& display) { display->setMinimumUpdateRate(value); },
                   "ReceiverSession:setMinimumUpdateRate: setMinimumUpdateRate interface does not exist",
                   "ReceiverSession:setMinimumUpdateRate: Unable to set the minimum update rate! ");
}

// A failure is logged and not returned, so the caller cannot tell whether the sender took the
// value.
void ReceiverSession::setMinimumImageQuality(int value)
{
    setTuningValue([value](const Sender::ISenderDisplayIntfPrx& display) { display->setMinimumImageQuality(value); },
                   "ReceiverSession:setMinimumImageQuality: setMinimumImageQuality interface does not exist",
                   "ReceiverSession:setMinimumImageQuality: Unable to set the minimum image quality! ");
}

} // namespace Receiver
