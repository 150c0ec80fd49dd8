/*
 * Converts between slider steps and master volume, storing neither: 99 sets 1.0, and a volume of
 * 0.5 reads back as 49.
 */
#include "VolumeControl.h"

#include <PhysicalAudioDeviceSessionIce.h>

namespace Receiver {

void VolumeControl::setVolume(int value)
{
    ZyrAudio::PhysicalAudioDeviceSessionIce::setMasterVolume(value / 99.0);
}

int VolumeControl::getVolume()
{
    return static_cast<int>(ZyrAudio::PhysicalAudioDeviceSessionIce::getMasterVolume() * 99.0);
}

void VolumeControl::playBeep()
{
    ZyrAudio::PhysicalAudioDeviceSessionIce::playBeep();
}

} // namespace Receiver
