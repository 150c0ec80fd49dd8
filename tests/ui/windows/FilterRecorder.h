#pragma once

#include "SpecialKeySequenceFilter.h"

#include <string>
#include <utility>

// Records what a key filter reports, in order and blank-separated:
// "A<id>" activated, "D<id>" deactivated, "Q<key>" a Setup Mode key.
class FilterRecorder
{
public:
    explicit FilterRecorder(SpecialKeySequenceFilter& filter)
    {
        using F = SpecialKeySequenceFilter;
        QObject::connect(&filter, &F::signalQuasiSequenceActivated,
                         [this](int id) { note("A" + std::to_string(id)); });
        QObject::connect(&filter, &F::signalQuasiSequenceDeactivated,
                         [this](int id) { note("D" + std::to_string(id)); });
        QObject::connect(&filter, &F::signalQuasiKey,
                         [this](unsigned short key) { note("Q" + std::to_string(key)); });
    }

    // What was reported since the last call.
    std::string take() { return std::exchange(m_reports, std::string()); }

private:
    void note(const std::string& s) { m_reports += m_reports.empty() ? s : " " + s; }

    std::string m_reports;
};
