#pragma once

#include <cstddef>

class Driver;

// The raw bytes of one configuration (its configuration descriptor and every
// descriptor after it, wTotalLength bytes) with a read position at the start of
// the current descriptor. Every read stays inside the bytes: a descriptor whose
// bLength is below 2 or runs past the end ends the walk, and a copy from such a
// descriptor throws ZyrUtilities::Exception "Invalid descriptor data".
class CfgData final
{
public:
    CfgData() = default;
    virtual ~CfgData();
    CfgData(const CfgData&) = delete;
    CfgData& operator=(const CfgData&) = delete;

    // Reads configuration index (from 0) through driver: its 9-byte head, then
    // wTotalLength bytes.
    void create(Driver& driver, int index);

    // Moves past the current descriptor to the next one of type1 or type2 and
    // returns that type, or -1 with the position at the end when none follows.
    int find_next_desc(int type1, int type2);
    // Copies len bytes of the current descriptor, which must hold them.
    void copy_desc(unsigned char* dest, int len) const;
    // The type of the current descriptor, or -1 at the end or at a broken one.
    int current_type() const;
    // Byte index of the current descriptor, or -1 when the descriptor is
    // broken or shorter than that.
    int current_byte(int index) const;

    int length = 0; // bytes in data
    int offset = 0; // start of the current descriptor
    unsigned char* data = nullptr;

private:
    // The length of a whole descriptor at position, or 0 when there is none.
    int descriptor_length(int position) const;
};
