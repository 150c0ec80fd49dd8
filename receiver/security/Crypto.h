#pragma once

#include <cstddef>

namespace Utilities {

// A scrambled secret held for a user's credentials. Nothing in the receiver
// creates one yet; the credentials only read it back.
class Crypto
{
public:
    virtual ~Crypto() = default;
    // The scrambled bytes, owned by this object.
    virtual const unsigned char* getCypherText() const = 0;
    // Their number.
    virtual std::size_t getCypherTextSize() const = 0;
};

} // namespace Utilities
