/*
 * Turns an X keysym into a Unicode code point: Latin-1 keysyms stand for themselves, other keysyms
 * are looked up by binary search in keysymtab, which must be sorted by ascending keysym, and -1
 * means no match.
 */
#include "Keysym2Ucs.h"

namespace ZyrKeybdMouse {

long keysym2ucs(unsigned long keysym)
{
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        return static_cast<long>(keysym);
    // A keysym that carries its code point: 0x010020ac gives 0x20ac.
    if ((keysym & 0xff000000UL) == 0x01000000UL)
        return static_cast<long>(keysym & 0x00ffffffUL);
    std::size_t first = 0;
    std::size_t end = keysymtabSize;
    while (first < end) {
        const std::size_t middle = first + (end - first) / 2;
        if (keysymtab[middle].keysym < keysym)
            first = middle + 1;
        else if (keysymtab[middle].keysym > keysym)
            end = middle;
        else
            return keysymtab[middle].ucs;
    }
    return -1;
}

} // namespace ZyrKeybdMouse
