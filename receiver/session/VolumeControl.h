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
    // value / 99, kept within the mixer's 0.0 to 1.0 (slider values past 99 are full volume).
    void setVolume(int value);
    // The master volume times 99, truncated toward zero.
    int getVolume();
    // Does nothing on this platform.
    void playBeep();
};

} // namespace Receiver
