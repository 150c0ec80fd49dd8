#include "SecretWipe.h"

#include <cstring>

namespace SecurityNS {

void SecretWipe::wipe(std::string& text)
{
    // explicit_bzero is not removed by the optimiser as a dead store.
    if (!text.empty())
        explicit_bzero(&text[0], text.size());
    text.clear();
}

void SecretWipe::zero(QString& text)
{
    const int length = text.length();
    QChar* data = text.data();
    for (int i = 0; i < length; ++i)
        data[i] = QChar(0);
}

} // namespace SecurityNS
