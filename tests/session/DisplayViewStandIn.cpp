/*
 * Makes placeholder display views for tests that draw nothing, through one factory shared by the
 * whole process.
 */
#include "DisplayViewStandIn.h"

namespace SessionTest {

DisplayViewStandIn::DisplayViewStandIn(Receiver::IReceiverSession&, const char* name, Receiver::DisplayModel*)
{
    // A null name becomes an empty object name.
    setObjectName(QString::fromLatin1(name ? name : ""));
}

void DisplayViewStandIn::setup(int&, int&) {}

Receiver::ISessionDisplayView* DisplayViewStandInFactory::createDisplayView(Receiver::IReceiverSession& session,
                                                                           const char* name,
                                                                           Receiver::DisplayModel* model)
{
    // Made without a parent widget, so no Qt parent deletes it.
    return new DisplayViewStandIn(session, name, model);
}

DisplayViewStandInFactory& standInViews()
{
    static DisplayViewStandInFactory views;
    return views;
}

} // namespace SessionTest
