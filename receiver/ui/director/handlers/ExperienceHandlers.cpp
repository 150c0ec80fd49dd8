// The Experience group: its group flag, the mode and the two minimums.
#include "ExperienceIsMutableHandler.h"
#include "ExperienceMinImageQualityHandler.h"
#include "ExperienceMinUpdateRateHandler.h"
#include "ExperienceMinimumHandler.h"
#include "ExperienceModeHandler.h"

#include "HandlerSupport.h"
#include "VrxMainUI.h"
#include "IReceiverSession.h"
#include "Logger.h"
#include "QtString.h"
#include "SettingKeys.h"
#include "UIDirector.h"

#include <typeinfo>

namespace Receiver {

using namespace HandlerSupport;

namespace {

// The director's Experience group handler (a failed cast throws std::bad_cast).
const ExperienceIsMutableHandler& experienceGroup(UIDirector& director)
{
    // The null test comes before the dereference because a reference cast cannot report a null
    // pointer. A missing handler and one of the wrong type thus reach the caller as the same
    // exception.
    const UIDirectorHandlerBool* handler = director.getExperienceIsMutableHandler();
    if (!handler)
        throw std::bad_cast();
    return dynamic_cast<const ExperienceIsMutableHandler&>(*handler);
}

// Exact, case-sensitive match that guards updateProperty. Three names pass, although the two radio
// slots below send only two of them.
bool isModeName(const QString& mode)
{
    return mode == QLatin1String(fixedImageQualityStr) ||
           mode == QLatin1String(adjustUpdateRateStr) || mode == QLatin1String(adjustBandwidthStr);
}

} // namespace

ExperienceIsMutableHandler::ExperienceIsMutableHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

bool ExperienceIsMutableHandler::isAnySessionLossy() const
{
    for (IReceiverSession* session : m_director.getSessions()) {
        if (!session->isCodecLossless())
            return true;
    }
    return false;
}

// With no session isAnySessionLossy is false, so the group is disabled even when on is true.
void ExperienceIsMutableHandler::enableUi(bool on)
{
    panel(m_director).enableExperienceControls(isAnySessionLossy() && on);
}

ExperienceModeHandler::ExperienceModeHandler(UIDirector& director)
    : UIDirectorHandlerString(director)
{
    // The radio slots do nothing but emit this signal, and the connection carries the mode on to
    // slotUiHandler. Without it a click on either button would change nothing.
    connect(this, &ExperienceModeHandler::signalExperienceRadioButtonClicked, this,
            &ExperienceModeHandler::slotUiHandler, Qt::AutoConnection);
}

ExperienceModeHandler::~ExperienceModeHandler()
{
    // The QObject destructor would also drop the connection; this ends it before the base class
    // parts are destroyed.
    disconnect(this, &ExperienceModeHandler::signalExperienceRadioButtonClicked, this,
               &ExperienceModeHandler::slotUiHandler);
}

bool ExperienceModeHandler::doesAnySessionSupportExperienceModeAdjustments() const
{
    // Tells "nobody is connected" apart from "connected, but without support". Two unconnected
    // sessions give true; one unconnected session and one connected session without support give
    // false; a single supporting connected session gives true at once.
    bool anyConnected = false;
    for (IReceiverSession* session : m_director.getSessions()) {
        if (!session->isConnected())
            continue;
        anyConnected = true;
        if (session->isExperienceModeSupported())
            return true;
    }
    return !anyConnected;
}

void ExperienceModeHandler::enableUi(bool on)
{
    // Returning early leaves the radio buttons as they are, because the whole group is then
    // governed by ExperienceIsMutableHandler. The flag is tested first, so the group handler is
    // not looked up while the group is locked.
    const bool groupMutable = boolSetting(Keys::ExperienceIsMutable, true);
    if (!groupMutable || !experienceGroup(m_director).isAnySessionLossy())
        return;
    panel(m_director)
        .enableExperienceModeControls(doesAnySessionSupportExperienceModeAdjustments() && on);
}

void ExperienceModeHandler::updateUi(QString mode)
{
    panel(m_director).setExperienceMode(mode);
}

void ExperienceModeHandler::updateDomain(QString mode)
{
    const QString fixed = QLatin1String(fixedImageQualityStr);
    // The mode is chosen per session, so one call can set different modes: with an adjusting mode
    // stored, a lossy session gets that mode while a lossless one beside it gets the fixed one.
    forEachSession(m_director, [&](IReceiverSession& session) {
        session.setExperienceMode(session.isCodecLossless() ? fixed : mode);
    });
}

void ExperienceModeHandler::updateProperty(QString mode)
{
    // A rejected name is logged and dropped, so the setting keeps its previous value.
    if (!isModeName(mode)) {
        ZLOG_ERROR("ExperienceModeHandler::updateProperty - invalid experience mode " << mode);
        return;
    }
    HandlerSupport::writeSetting(Keys::ExperienceMode, mode);
}

void ExperienceModeHandler::slotFixedImageQualityRadioButtonClicked(bool checked)
{
    // Checking one radio button unchecks the other. Ignoring the unchecked half means a switch
    // sends one mode, not two.
    if (checked)
        emit signalExperienceRadioButtonClicked(QLatin1String(fixedImageQualityStr));
}

// Sends adjustUpdateRateStr despite the slot's name. ExperienceMinimumHandler::enableUi compares
// the stored mode with the same constant, so the two must stay in step or the minimum boxes would
// no longer follow their flags.
void ExperienceModeHandler::slotAdjustImageQualityRadioButtonClicked(bool checked)
{
    if (checked)
        emit signalExperienceRadioButtonClicked(QLatin1String(adjustUpdateRateStr));
}

ExperienceMinimumHandler::ExperienceMinimumHandler(UIDirector& director, const char* key,
                                                   Enable enable)
    : UIDirectorHandlerInt(director), m_key(key), m_enable(enable)
{}

void ExperienceMinimumHandler::enableUi(bool on)
{
    // A missing mode setting reads as an empty string, which does not match, so the box is left
    // untouched in that case too.
    if (!boolSetting(Keys::ExperienceIsMutable, true) ||
        !experienceGroup(m_director).isAnySessionLossy() ||
        textSetting(Keys::ExperienceMode) != QLatin1String(adjustUpdateRateStr))
        return;
    (panel(m_director).*m_enable)(on);
}

// The conditions in enableUi still apply and read the stored mode, so checking the button enables
// the box only if Experience.Mode already holds the adjusting mode when this runs.
void ExperienceMinimumHandler::enableFromAdjustButton(bool checked)
{
    ZyrUtilities::runHandlerStep(*this, "slotEnableUi", UserProperties::fullName(m_key),
                                 [&] { enableUi(isMutable(m_key) ? checked : false); });
}

ExperienceMinImageQualityHandler::ExperienceMinImageQualityHandler(UIDirector& director)
    : ExperienceMinimumHandler(director, Keys::ExperienceMinImageQuality,
                               &VrxMainUI::enableExperienceMinImageQualityControls)
{}

void ExperienceMinImageQualityHandler::updateUi(int quality)
{
    panel(m_director).setExperienceMinimumImageQuailty(quality);
}

void ExperienceMinImageQualityHandler::updateDomain(int quality)
{
    forEachSession(m_director, [quality](IReceiverSession& session) {
        session.setMinimumImageQuality(quality);
    });
}

void ExperienceMinImageQualityHandler::updateProperty(int quality)
{
    // The proposed quality doubles as the fallback, so a missing ImageCodec.Quality means no
    // ceiling. With a ceiling of 80, a choice of 90 is stored as 80, while 70 is stored unchanged.
    const int ceiling = intSetting(Keys::ImageCodecQuality, quality);
    if (quality > ceiling) {
        quality = ceiling;
        // The box still shows the value the user picked, so it must be set back to match what is
        // stored.
        updateUi(ceiling);
    }
    writeSetting(m_key, quality);
}

ExperienceMinUpdateRateHandler::ExperienceMinUpdateRateHandler(UIDirector& director)
    : ExperienceMinimumHandler(director, Keys::ExperienceMinUpdateRate,
                               &VrxMainUI::enableExperienceMinUpdateRateControls)
{}

void ExperienceMinUpdateRateHandler::updateUi(int rate)
{
    panel(m_director).setExperienceMinimumUpdateRate(rate);
}

void ExperienceMinUpdateRateHandler::updateDomain(int rate)
{
    forEachSession(m_director,
                   [rate](IReceiverSession& session) { session.setMinimumUpdateRate(rate); });
}

} // namespace Receiver
