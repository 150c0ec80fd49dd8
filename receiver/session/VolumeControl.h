#pragma once

#include <QObject>

namespace Receiver {

// Maps the control panel's volume slider onto the master playback volume of the
// receiver's audio output: 99 is full volume. Tied to no session.
// Threads: GUI thread.
class VolumeControl final : public QObject
{
    Q_OBJECT

public:
    explicit VolumeControl(QObject* parent = nullptr) : QObject(parent) {}

public slots:
    // The master volume to value / 99 (99 is full volume; larger values pass
    // on above 1.0).
    void setVolume(int value);
    // The master volume times 99, truncated toward zero.
    int getVolume();
    // Does nothing on this platform.
    void playBeep();
};

} // namespace Receiver
