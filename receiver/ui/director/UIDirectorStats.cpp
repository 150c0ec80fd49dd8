// Traffic statistics: every second while a session is connected, the rates of
// each session on its window and their sums on the control panel.
#include "UIDirector.h"

#include "VrxMainUI.h"
#include "DisplayViewWindow.h"
#include "IReceiverSession.h"
#include "TrafficRates.h"

#include <QTimer>

namespace Receiver {

void UIDirector::slotUpdateStats()
{
    m_statsTimer->setSingleShot(true);
    if (countActiveSessions() != 0) {
        calcStats();
        m_statsTime.restart();
    }
    m_statsTimer->start(1000);
}

void UIDirector::calcStats()
{
    double totalBandwidth = 0.0;
    int totalUpdates = 0;
    int totalCopies = 0;
    double compression = -1.0;
    for (const auto& entry : m_sessions) {
        const int n = entry.first;
        IReceiverSession& session = *entry.second;
        const double seconds = static_cast<double>(m_statsTime.elapsed()) / 1000.0;
        StatsAccumulator& s = *m_stats.at(n);
        s.receivedDelta = StatsAccumulator::advance(session.getBandwidthReceived(), s.lastReceived);
        s.sentDelta = StatsAccumulator::advance(session.getBandwidthSent(), s.lastSent);
        s.updateDelta = StatsAccumulator::advance(TrafficRates::total(session.getNumFrameBufferUpdates()),
                                                  s.lastUpdates);
        s.copyDelta = StatsAccumulator::advance(TrafficRates::total(session.getNumCopyUpdates()), s.lastCopies);
        s.byteDelta = StatsAccumulator::advance(TrafficRates::total(session.getNumFrameBufferBytesUpdated()),
                                                s.lastBytes);
        const TrafficRates rates = TrafficRates::of(s, seconds);
        const auto found = m_windows.find(n);
        DisplayViewWindow* window = found != m_windows.end() ? found->second : nullptr;
        if (window) {
            window->slotSetBandwidth(TrafficRates::bandwidthText(rates.megabits));
            window->slotSetNumUpdates(TrafficRates::updatesText(rates.updates));
        }
        // The compression shown is that of the window with the keyboard focus
        // (its focus proxy is its view), or of the only window there is.
        const bool chosen = window && (window->hasFocus() || m_windows.size() == 1);
        if (chosen && s.receivedDelta > 0)
            compression = static_cast<double>(s.byteDelta) / static_cast<double>(s.receivedDelta);
        totalUpdates += rates.updates;
        totalBandwidth += rates.megabits;
        totalCopies += rates.copies;
    }
    m_controlPanel->updateStats(totalBandwidth, totalUpdates, totalCopies, compression);
}

} // namespace Receiver
