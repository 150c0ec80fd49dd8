#include "Recorder.h"

namespace ZyrAudio {

IRecorderPtr createRecorder()
{
    return std::make_shared<Recorder>(0);
}

} // namespace ZyrAudio
