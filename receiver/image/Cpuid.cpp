/*
 * Reads the processor's feature word once and keeps its SSE and SSE2 bits as flags.
 */
#include "Cpuid.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

Cpuid::Cpuid()
{
    const unsigned int edx = getCpuFeatures();
    m_sse = (edx >> 25) & 1u;
    m_sse2 = (edx >> 26) & 1u;
}

unsigned int Cpuid::getCpuFeatures() const
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // A zero result means leaf 1 is unsupported; both flags then stay false.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return edx;
#endif
    return 0;
}
