#pragma once

#include <cstdint>

namespace ZyrCodec {

// Builds the NC quantisation tables from a quality number: the four still
// tables (Y and chroma, normal and alternate scale) and the two video tables.
// Pure functions; any thread.
class NcQuantiser final
{
public:
    using Table = int32_t[64];

    // The four still tables for quality q (T = 2^18).
    static void buildStill(int q, Table tables[4]);
    // The two video tables for quality q (T = 2^16).
    static void buildVideo(int q, Table tables[2]);

private:
    static void build(int q, float t, int count, Table* tables);
};

} // namespace ZyrCodec
