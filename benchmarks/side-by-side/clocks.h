/* The two clocks the side-by-side tools read: the monotonic one in seconds for
 * intervals, the real-time one in nanoseconds for marks the other tool and the
 * script can line up with. */
#ifndef SIDE_BY_SIDE_CLOCKS_H
#define SIDE_BY_SIDE_CLOCKS_H

#include <time.h>

static inline double mono(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

static inline long long real_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

#endif
