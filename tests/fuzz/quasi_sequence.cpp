// Hot-key sequence texts come from the settings file and the sequence editor:
// parsing and validating any text, with any separator, and feeding the keys
// to a key filter holding the sequence must not crash, and a text the
// validator accepts must give a sequence that a key filter completes after an
// accepted number of keys.
#include "QuasiSequence.h"
#include "SequenceSteps.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // First byte: separator length (0..3); then the separator, then the text.
    if (size == 0)
        return 0;
    const std::size_t sepLength = data[0] % 4;
    if (size < 1 + sepLength)
        return 0;
    const QString separator = QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                                static_cast<int>(sepLength));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1 + sepLength),
                                           static_cast<int>(size - 1 - sepLength));
    const QuasiSequence sequence(text, separator, 0);
    // A longer sequence is walked as far as an accepted one can go, and one step past.
    const SequenceTest::SequenceSteps steps = SequenceTest::stepsOf(sequence, 6);
    const unsigned validity = QuasiSequence::validateSequence(text, separator, 2, 5);
    if (validity > QuasiSequence::UnrecognisedEvent)
        std::abort();
    if (validity == QuasiSequence::Valid &&
        (!steps.completes || steps.keys.size() < 2 || steps.keys.size() > 5))
        std::abort();
    return 0;
}
