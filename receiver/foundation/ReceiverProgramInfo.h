#pragma once

#include "ProgramInfo.h"

#include <QMutex>

#include <atomic>

class QPixmap;

namespace Receiver {

// The receiver's program information, with its window icon and splash image read
// from "resources/" next to the program. Process-wide: Instance() from any thread;
// the images are loaded once, on first use, and need a running QGuiApplication.
// The instance and its images live until the process ends.
class ReceiverProgramInfo final : public Utilities::ProgramInfo
{
public:
    static ReceiverProgramInfo* Instance();

    // The translated product name followed by " Receiver".
    QString getProductName() const override;

    // Empty pixmaps when the files are missing or unreadable. Not owned by the caller.
    QPixmap* getIcon();
    QPixmap* getSplash();

private:
    ReceiverProgramInfo() = default;
    QPixmap* load(std::atomic<QPixmap*>& cache, const char* name);

    static std::atomic<ReceiverProgramInfo*> m_instance;
    static QMutex m_imageMutex;

    std::atomic<QPixmap*> m_icon{nullptr};
    std::atomic<QPixmap*> m_splash{nullptr};
};

} // namespace Receiver
