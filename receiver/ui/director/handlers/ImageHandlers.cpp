// Image codec quality and boost (the panel and every toolbar, the connected
// sessions), and the limit of outstanding image update requests.
#include "ImageCodecIsBoostEnabledHandler.h"
#include "ImageCodecIsMutableHandler.h"
#include "ImageCodecQualityHandler.h"
#include "MaxImageUpdateRequestsHandler.h"

#include "DisplayViewWindow.h"
#include "HandlerSupport.h"
#include "VrxMainUI.h"
#include "IReceiverSession.h"
#include "Logger.h"
#include "SettingKeys.h"
#include "UIDirector.h"

namespace Receiver {

using namespace HandlerSupport;

namespace {

using Panel = VrxMainUI;

// A codec control shown or enabled the same way in every toolbar, then in the panel.
template <class V>
void toToolbarsAndPanel(UIDirector& director, void (DisplayViewWindow::*toolbar)(V),
                        void (Panel::*inPanel)(V), V value)
{
    forEachWindow(director, [&](DisplayViewWindow& window) { (window.*toolbar)(value); });
    (panel(director).*inPanel)(value);
}

// The same for an enable step, only while ImageCodec.IsMutable is true.
void enableWhileCodecMutable(UIDirector& director, void (DisplayViewWindow::*toolbar)(bool),
                             void (Panel::*inPanel)(bool), bool on)
{
    if (boolSetting(Keys::ImageCodecIsMutable, true))
        toToolbarsAndPanel(director, toolbar, inPanel, on);
}

} // namespace

ImageCodecIsMutableHandler::ImageCodecIsMutableHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

void ImageCodecIsMutableHandler::enableUi(bool on)
{
    forEachWindow(m_director, [on](DisplayViewWindow& window) {
        window.enableImageCodec(on);
        window.enableImageCodecBoost(on);
    });
    panel(m_director).enableFixedImageQuality(on);
    panel(m_director).enableBoost(on);
}

ImageCodecQualityHandler::ImageCodecQualityHandler(UIDirector& director)
    : UIDirectorHandlerInt(director)
{}

void ImageCodecQualityHandler::updateUi(int quality)
{
    toToolbarsAndPanel(m_director, &DisplayViewWindow::updateCodecControls,
                       &Panel::setFixedImageQuality, quality);
}

void ImageCodecQualityHandler::enableUi(bool on)
{
    enableWhileCodecMutable(m_director, &DisplayViewWindow::enableImageCodecQualitySlider,
                            &Panel::enableFixedImageQuality, on);
}

void ImageCodecQualityHandler::updateDomain(int quality)
{
    ZLOG_DEBUG("ImageCodecQualityHandler::updateDomain - try to set image quality to " << quality);
    forEachConnectedSession(m_director, [quality](IReceiverSession& session) {
        ZLOG_DEBUG("  call slotSetCodecQuality for ImageCodec.Quality property");
        session.slotSetCodecQuality(quality);
    });
}

void ImageCodecQualityHandler::updateProperty(int quality)
{
    HandlerSupport::writeSetting(Keys::ImageCodecQuality, quality);
    // The minimum is never left above the quality the user chose.
    if (intSetting(Keys::ExperienceMinImageQuality, 0) > quality)
        writeSetting(Keys::ExperienceMinImageQuality, quality);
}

ImageCodecIsBoostEnabledHandler::ImageCodecIsBoostEnabledHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

void ImageCodecIsBoostEnabledHandler::updateUi(bool on)
{
    toToolbarsAndPanel(m_director, &DisplayViewWindow::setImageCodecBoost, &Panel::setBoost, on);
}

void ImageCodecIsBoostEnabledHandler::enableUi(bool on)
{
    enableWhileCodecMutable(m_director, &DisplayViewWindow::enableImageCodecBoost,
                            &Panel::enableBoost, on);
}

void ImageCodecIsBoostEnabledHandler::updateDomain(bool on)
{
    // A session still connecting has no codec at its sender yet: it gets the
    // boost with the other image settings once it is connected.
    forEachConnectedSession(m_director,
                            [on](IReceiverSession& session) { session.slotSetQualityBoost(on); });
}

MaxImageUpdateRequestsHandler::MaxImageUpdateRequestsHandler(UIDirector& director)
    : UIDirectorHandlerInt(director)
{}

int MaxImageUpdateRequestsHandler::validatePropertyValue(int count)
{
    if (count > 0)
        return count;
    const int fallback = defaultIntSetting(Keys::MaxImageUpdateRequests, 4);
    ZLOG_ERROR("MaxImageUpdateRequestsHandler::updateProperty: invalid value specified: " << count);
    ZLOG_ERROR("    using default value of " << fallback);
    HandlerSupport::writeSetting(Keys::MaxImageUpdateRequests, fallback);
    propertyHandler(intSetting(Keys::MaxImageUpdateRequests, fallback));
    return fallback;
}

void MaxImageUpdateRequestsHandler::updateDomain(int count)
{
    const int valid = validatePropertyValue(count);
    forEachConnectedSession(m_director, [valid](IReceiverSession& session) {
        session.setMaxImageUpdateRequests(valid);
    });
}

void MaxImageUpdateRequestsHandler::updateProperty(int count)
{
    HandlerSupport::writeSetting(Keys::MaxImageUpdateRequests, validatePropertyValue(count));
}

} // namespace Receiver
