/*
 * damage-meter: a neutral "frames drawn per second" meter for one window
 * on an X display, measured from outside the program that draws it; the
 * one meter of the side-by-side measurement (frames-side-by-side.sh), so
 * that our receiver and the peer viewer are counted alike.
 *
 * It asks the X server (DAMAGE extension) to report every rectangle drawn
 * into the target window and its inferiors, whatever the drawing request
 * (PutImage, ShmPutImage, CopyArea, RENDER Composite, ...),
 * and sums the damaged area.  Frames per second is estimated as
 *
 *     fps = (damaged pixels per second) / (visible window area)
 *
 * so a client that draws the whole window once per frame, in one request or
 * in many tiles, counts one frame per window-area drawn.
 *
 * Build:  cc -O2 -Wall -o damage-meter damage-meter.c -lX11 -lXdamage -lXfixes
 *
 * Usage:  damage-meter [options]
 *   -d DISPLAY     X display (default $DISPLAY)
 *   -w WINID       target window id (0x... or decimal)
 *   -n SUBSTRING   target: a window whose WM_NAME/_NET_WM_NAME contains
 *                  SUBSTRING (searched in the whole tree; waits for it)
 *   -P PID         target: a window whose _NET_WM_PID is PID (waits for it)
 *   -t SECONDS     measurement duration (default 10)
 *   -W SECONDS     warm-up before measuring (default 0)
 *   -m raw|nonempty  damage report level (default raw):
 *                  raw: one event per damaged rectangle, every pixel counted
 *                  (re-drawn pixels count again: this is what measures fps);
 *                  nonempty: one event when the damage region becomes non-empty,
 *                  then XDamageSubtract and sum the region; pixels drawn twice
 *                  before the meter subtracts count once (undercounts when the
 *                  meter lags; for cross-checking only).
 *   -F             wait for the target's first content frame before warm-up
 *                  (implied when the target window is created after start)
 *   -T EPOCH_NS    reference time (CLOCK_REALTIME, ns, e.g. `date +%s%N` taken
 *                  just before starting the measured program); first-frame
 *                  times are printed relative to it (default: meter start)
 *   -c PID[,PID]   report CPU use of these processes over the measured window
 *   -u PID[,PID]   send SIGUSR1 to these processes when the measured window
 *                  opens and when it closes (lets a generator print its own
 *                  frame count over exactly the same interval)
 *   -X SECONDS     give up waiting for the window / first frame (default 30)
 *   -i             print one line per second while measuring
 *   -v             verbose
 *
 * Output: lines of key=value, prefixed "meter:", easy to grep and parse.
 * Exit status 0 on success, 2 on usage error, 3 if the window or its first
 * frame never came, 4 if the window went away while measuring.
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "clocks.h"

/* ---- options ---- */
static const char *opt_display;
static Window opt_win;
static const char *opt_name;
static long opt_pid = -1;
static double opt_secs = 10.0;
static double opt_warm = 0.0;
static int opt_nonempty;
static int opt_wait_first;
static long long opt_t0_ns = -1;
static double opt_timeout = 30.0;
static int opt_interval;
static int opt_verbose;
static long cpu_pids[16];
static int n_cpu_pids;
static long usr1_pids[16];
static int n_usr1_pids;

static void parse_pids(char *s, long *out, int *n) {
    char *e;
    while (*s && *n < 16) {
        out[(*n)++] = strtol(s, &e, 10);
        if (*e != ',') break;
        s = e + 1;
    }
}
static void signal_marks(void) {
    for (int i = 0; i < n_usr1_pids; i++) kill((pid_t)usr1_pids[i], SIGUSR1);
}

/* ---- X state ---- */
static Display *dpy;
static Window root;
static int damage_ev, damage_err;
static Atom a_net_wm_name, a_utf8, a_net_wm_pid;
static int target_gone;


static Window err_watch_win;
static int on_xerror(Display *d, XErrorEvent *e) {
    char buf[128];
    /* Windows come and go while we watch the tree: BadWindow / BadDrawable /
     * BadDamage on a window that vanished is expected.  Note it if it is the
     * target. */
    if (e->resourceid == err_watch_win && err_watch_win)
        target_gone = 1;
    if (opt_verbose) {
        XGetErrorText(d, e->error_code, buf, sizeof buf);
        fprintf(stderr, "meter: X error ignored: %s (req %d.%d, id 0x%lx)\n", buf,
                e->request_code, e->minor_code, e->resourceid);
    }
    return 0;
}

/* ---- window naming / matching ---- */
static char *window_name(Window w) {
    Atom type;
    int fmt;
    unsigned long n, after;
    unsigned char *data = NULL;
    if (XGetWindowProperty(dpy, w, a_net_wm_name, 0, 1024, False, a_utf8, &type, &fmt, &n,
                           &after, &data) == Success &&
        data && n > 0)
        return (char *)data;
    if (data) XFree(data);
    data = NULL;
    if (XGetWindowProperty(dpy, w, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &fmt,
                           &n, &after, &data) == Success &&
        data && n > 0 && fmt == 8)
        return (char *)data;
    if (data) XFree(data);
    return NULL;
}

static long window_pid(Window w) {
    Atom type;
    int fmt;
    unsigned long n, after;
    unsigned char *data = NULL;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, a_net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &fmt, &n,
                           &after, &data) == Success &&
        data && n == 1 && fmt == 32)
        pid = (long)*(unsigned long *)data;
    if (data) XFree(data);
    return pid;
}

static int window_matches(Window w) {
    if (opt_name) {
        char *nm = window_name(w);
        int ok = nm && strstr(nm, opt_name) != NULL;
        if (nm) XFree(nm);
        if (!ok) return 0;
    }
    if (opt_pid >= 0 && window_pid(w) != opt_pid) return 0;
    if (!opt_name && opt_pid < 0) return 0;
    /* Only viewable windows with a real size count. */
    XWindowAttributes wa;
    if (!XGetWindowAttributes(dpy, w, &wa)) return 0;
    return wa.map_state == IsViewable && wa.width > 1 && wa.height > 1;
}

/* Depth-first search of the tree for a matching window. */
static Window search_tree(Window w) {
    Window r, parent, *kids = NULL, found = None;
    unsigned int nk;
    if (w != root && window_matches(w)) return w;
    if (!XQueryTree(dpy, w, &r, &parent, &kids, &nk)) return None;
    for (int i = (int)nk - 1; i >= 0 && !found; i--) /* topmost first */
        found = search_tree(kids[i]);
    if (kids) XFree(kids);
    return found;
}

/* ---- candidates: windows created after start, watched from birth ---- */
typedef struct {
    Window win;
    Damage dmg;
    double first_damage; /* monotonic s, 0 = none yet */
    double mapped;       /* monotonic s of MapNotify, 0 = not seen */
} Cand;
#define MAXCAND 256
static Cand cands[MAXCAND];
static int ncands;

static Cand *cand_find(Window w) {
    for (int i = 0; i < ncands; i++)
        if (cands[i].win == w) return &cands[i];
    return NULL;
}

static void cand_add(Window w) {
    if (ncands >= MAXCAND || cand_find(w)) return;
    Cand *c = &cands[ncands++];
    memset(c, 0, sizeof *c);
    c->win = w;
    XSelectInput(dpy, w, PropertyChangeMask | StructureNotifyMask);
    c->dmg = XDamageCreate(dpy, w, XDamageReportRawRectangles);
}

/* ---- target geometry ---- */
static int tw, th, tax, tay; /* size, absolute position */
static double t_area;        /* visible area in pixels */

static int target_geometry(Window w) {
    XWindowAttributes wa;
    Window child;
    if (!XGetWindowAttributes(dpy, w, &wa)) return 0;
    XTranslateCoordinates(dpy, w, root, 0, 0, &tax, &tay, &child);
    tw = wa.width;
    th = wa.height;
    int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
    int x0 = tax < 0 ? 0 : tax, y0 = tay < 0 ? 0 : tay;
    int x1 = tax + tw > sw ? sw : tax + tw, y1 = tay + th > sh ? sh : tay + th;
    t_area = (x1 > x0 && y1 > y0) ? (double)(x1 - x0) * (y1 - y0) : 0;
    return 1;
}

/* Sample the middle row of the target as shown on screen (one request, one
 * round trip, to keep the check short): 1 if it is not uniform, i.e. the
 * window shows some content rather than a cleared background. */
static int target_has_content(void) {
    int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
    int x0 = tax < 0 ? 0 : tax, x1 = tax + tw > sw ? sw : tax + tw;
    int y = tay + th / 2;
    if (x1 <= x0 || y < 0 || y >= sh) return 0;
    XImage *im = XGetImage(dpy, root, x0, y, x1 - x0, 1, AllPlanes, ZPixmap);
    if (!im) return 0;
    unsigned long first = XGetPixel(im, 0, 0);
    int varied = 0;
    for (int x = 1; x < x1 - x0 && !varied; x++) varied = XGetPixel(im, x, 0) != first;
    XDestroyImage(im);
    return varied;
}

/* ---- CPU use from /proc ---- */
static int read_cpu(long pid, unsigned long long *ticks, char *comm, size_t commsz) {
    char path[64], buf[2048];
    snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE *f = fopen(path, "r");
    if (!f) return 0;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    char *lp = strchr(buf, '('), *rp = strrchr(buf, ')');
    if (!lp || !rp) return 0;
    if (comm) {
        size_t l = (size_t)(rp - lp - 1);
        if (l >= commsz) l = commsz - 1;
        memcpy(comm, lp + 1, l);
        comm[l] = 0;
    }
    /* fields after ')': state(3) ... utime(14) stime(15) */
    char *p = rp + 2;
    unsigned long long ut = 0, st = 0;
    int field = 3;
    char *save = NULL;
    for (char *tok = strtok_r(p, " ", &save); tok; tok = strtok_r(NULL, " ", &save), field++) {
        if (field == 14) ut = strtoull(tok, NULL, 10);
        if (field == 15) {
            st = strtoull(tok, NULL, 10);
            break;
        }
    }
    *ticks = ut + st;
    return 1;
}

/* ---- measurement accumulators ---- */
typedef struct {
    unsigned long events, ops, full_events;
    double area;
} Acc;

static double *frame_t;
static size_t nframe_t, capframe_t;
static void push_frame(double t) {
    if (nframe_t == capframe_t) {
        capframe_t = capframe_t ? capframe_t * 2 : 1024;
        frame_t = realloc(frame_t, capframe_t * sizeof *frame_t);
    }
    frame_t[nframe_t++] = t;
}
static int cmp_d(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

static void usage(void) {
    fprintf(stderr,
            "usage: damage-meter [-d DISPLAY] (-w WINID | -n NAME | -P PID) [-t SECS] [-W SECS]\n"
            "                    [-m raw|nonempty] [-F] [-T EPOCH_NS] [-c PID,...] [-u PID,...]\n"
            "                    [-X SECS] [-i] [-v]\n");
    exit(2);
}

int main(int argc, char **argv) {
    int c;
    while ((c = getopt(argc, argv, "d:w:n:P:t:W:m:FT:c:u:X:iv")) != -1) {
        switch (c) {
        case 'd': opt_display = optarg; break;
        case 'w': opt_win = (Window)strtoul(optarg, NULL, 0); break;
        case 'n': opt_name = optarg; break;
        case 'P': opt_pid = strtol(optarg, NULL, 10); break;
        case 't': opt_secs = atof(optarg); break;
        case 'W': opt_warm = atof(optarg); break;
        case 'm':
            if (!strcmp(optarg, "raw")) opt_nonempty = 0;
            else if (!strcmp(optarg, "nonempty")) opt_nonempty = 1;
            else usage();
            break;
        case 'F': opt_wait_first = 1; break;
        case 'T': opt_t0_ns = strtoll(optarg, NULL, 10); break;
        case 'c': parse_pids(optarg, cpu_pids, &n_cpu_pids); break;
        case 'u': parse_pids(optarg, usr1_pids, &n_usr1_pids); break;
        case 'X': opt_timeout = atof(optarg); break;
        case 'i': opt_interval = 1; break;
        case 'v': opt_verbose = 1; break;
        default: usage();
        }
    }
    if (!opt_win && !opt_name && opt_pid < 0) usage();
    setvbuf(stdout, NULL, _IOLBF, 0);

    double t_start = mono();
    /* Reference for first-frame times, on the monotonic clock. */
    double t_ref = t_start;
    if (opt_t0_ns >= 0) t_ref = t_start - (real_ns() - opt_t0_ns) * 1e-9;

    dpy = XOpenDisplay(opt_display);
    if (!dpy) {
        fprintf(stderr, "meter: cannot open display %s\n", opt_display ? opt_display : "");
        return 2;
    }
    XSetErrorHandler(on_xerror);
    root = DefaultRootWindow(dpy);
    if (!XDamageQueryExtension(dpy, &damage_ev, &damage_err)) {
        fprintf(stderr, "meter: no DAMAGE extension on this display\n");
        return 2;
    }
    int fx_ev, fx_err;
    if (!XFixesQueryExtension(dpy, &fx_ev, &fx_err)) {
        fprintf(stderr, "meter: no XFIXES extension on this display\n");
        return 2;
    }
    int dmaj = 0, dmin = 0, fmaj = 0, fmin = 0;
    XDamageQueryVersion(dpy, &dmaj, &dmin);
    XFixesQueryVersion(dpy, &fmaj, &fmin);
    a_net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    a_utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    a_net_wm_pid = XInternAtom(dpy, "_NET_WM_PID", False);

    /* Watch the top level for windows being born, so that a window created
     * after we start is watched (damage object made) before it is mapped. */
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    Window target = opt_win;
    int born_after_start = 0;
    Cand *tc = NULL;
    int fd = ConnectionNumber(dpy);

    if (!target) {
        target = search_tree(root);
        /* Not there yet: it is born while we watch, so time its first frame.
         * (A client window found by the tree search below, i.e. reparented by
         * a window manager, is watched from when it is found, not from birth.) */
        if (!target) born_after_start = 1;
        double next_search = mono() + 0.05;
        while (!target) {
            double now = mono();
            if (now - t_start > opt_timeout) {
                printf("meter: error=no-window waited_s=%.1f\n", now - t_start);
                return 3;
            }
            struct pollfd pfd = {fd, POLLIN, 0};
            if (!XPending(dpy)) poll(&pfd, 1, 10);
            while (XPending(dpy) && !target) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                double tnow = mono();
                if (ev.type == CreateNotify && ev.xcreatewindow.parent == root) {
                    cand_add(ev.xcreatewindow.window);
                } else if (ev.type == MapNotify) {
                    Cand *cd = cand_find(ev.xmap.window);
                    if (cd && !cd->mapped) cd->mapped = tnow;
                    if (cd && window_matches(cd->win)) target = cd->win;
                } else if (ev.type == PropertyNotify) {
                    Cand *cd = cand_find(ev.xproperty.window);
                    if (cd && window_matches(cd->win)) target = cd->win;
                } else if (ev.type == damage_ev + XDamageNotify) {
                    XDamageNotifyEvent *de = (XDamageNotifyEvent *)&ev;
                    Cand *cd = cand_find(de->drawable);
                    if (cd && !cd->first_damage) cd->first_damage = tnow;
                }
            }
            if (!target && mono() >= next_search) {
                /* A window manager may reparent the client window: search. */
                target = search_tree(root);
                next_search = mono() + 0.05;
            }
        }
        tc = cand_find(target);
        /* Drop the watches on the other candidates. */
        for (int i = 0; i < ncands; i++)
            if (&cands[i] != tc) XDamageDestroy(dpy, cands[i].dmg);
        XSelectInput(dpy, root, 0);
    }
    err_watch_win = target;
    XSelectInput(dpy, target, StructureNotifyMask);
    if (!target_geometry(target)) {
        printf("meter: error=bad-window id=0x%lx\n", target);
        return 3;
    }
    double t_found = mono();
    {
        char *nm = window_name(target);
        printf("meter: window=0x%lx name=\"%s\" size=%dx%d pos=%d,%d visible_area=%.0f "
               "damage=%d.%d level=%s found_s=%.3f\n",
               target, nm ? nm : "", tw, th, tax, tay, t_area, dmaj, dmin,
               opt_nonempty ? "nonempty" : "raw", t_found - t_ref);
        if (nm) XFree(nm);
    }
    if (t_area <= 0) {
        printf("meter: error=window-not-on-screen\n");
        return 3;
    }

    /* The raw damage object on the target (candidate's, or a new one). */
    Damage dmg = tc ? tc->dmg : XDamageCreate(dpy, target, XDamageReportRawRectangles);
    XSync(dpy, False);

    /* ---- first frame ---- */
    double first_damage = tc ? tc->first_damage : 0, first_content = 0, first_full = 0;
    double first_content_seen = 0; /* when the check that saw it returned */
    double mapped = tc ? tc->mapped : 0;
    if (born_after_start || opt_wait_first) {
        double acc_since_content = 0;
        int checked_now = 0;
        while (!first_full) {
            double now = mono();
            if (now - t_found > opt_timeout) {
                printf("meter: error=no-first-frame waited_s=%.1f\n", now - t_found);
                return 3;
            }
            struct pollfd pfd = {fd, POLLIN, 0};
            if (!XPending(dpy)) poll(&pfd, 1, 20);
            int got = 0;
            double batch_area = 0;
            while (XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                if (ev.type == damage_ev + XDamageNotify) {
                    XDamageNotifyEvent *de = (XDamageNotifyEvent *)&ev;
                    if (de->drawable != target) continue;
                    double tnow = mono();
                    if (!first_damage) first_damage = tnow;
                    batch_area += (double)de->area.width * de->area.height;
                    if (opt_verbose)
                        fprintf(stderr, "meter: t=%.4f damage %dx%d+%d+%d more=%d\n", tnow - t_ref,
                                de->area.width, de->area.height, de->area.x, de->area.y, de->more);
                    got = 1;
                } else if (ev.type == MapNotify && ev.xmap.window == target && !mapped) {
                    mapped = mono();
                } else if (ev.type == ConfigureNotify && ev.xconfigure.window == target) {
                    target_geometry(target);
                } else if (ev.type == DestroyNotify && ev.xdestroywindow.window == target) {
                    printf("meter: error=window-destroyed\n");
                    return 4;
                }
            }
            if (!got && checked_now) continue;
            checked_now = 1;
            double tnow = mono();
            if (!first_content) {
                int has = target_has_content();
                if (opt_verbose)
                    fprintf(stderr, "meter: t=%.4f content check: %s\n", mono() - t_ref,
                            has ? "content" : "uniform");
                if (has) {
                    first_content = tnow;
                    first_content_seen = mono();
                    acc_since_content = batch_area;
                }
            } else {
                acc_since_content += batch_area;
            }
            if (first_content && acc_since_content >= t_area) first_full = tnow;
        }
        printf("meter: first_frame ref=%s mapped_s=%.3f first_damage_s=%.3f "
               "first_content_s=%.3f first_content_seen_s=%.3f first_full_content_s=%.3f\n",
               opt_t0_ns >= 0 ? "T0" : "meter-start", mapped ? mapped - t_ref : -1,
               first_damage ? first_damage - t_ref : -1, first_content - t_ref,
               first_content_seen - t_ref, first_full - t_ref);
    }

    /* ---- warm-up: read and discard ---- */
    double t_warm_end = mono() + opt_warm;
    for (;;) {
        double now = mono();
        if (now >= t_warm_end) break;
        struct pollfd pfd = {fd, POLLIN, 0};
        if (!XPending(dpy)) poll(&pfd, 1, (int)((t_warm_end - now) * 1000) + 1);
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == ConfigureNotify && ev.xconfigure.window == target)
                target_geometry(target);
            if (ev.type == DestroyNotify && ev.xdestroywindow.window == target) {
                printf("meter: error=window-destroyed\n");
                return 4;
            }
        }
    }

    /* ---- measure ---- */
    XserverRegion region = None;
    if (opt_nonempty) {
        XDamageDestroy(dpy, dmg);
        dmg = XDamageCreate(dpy, target, XDamageReportNonEmpty);
        region = XFixesCreateRegion(dpy, NULL, 0);
        XDamageSubtract(dpy, dmg, None, None);
    }
    /* Drain anything already queued before the window opens. */
    XSync(dpy, False);
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
    }

    unsigned long long cpu0[16] = {0}, cpu1[16] = {0};
    int cpu_ok[16] = {0};
    char comm[16][64];
    for (int i = 0; i < n_cpu_pids; i++)
        cpu_ok[i] = read_cpu(cpu_pids[i], &cpu0[i], comm[i], sizeof comm[i]);
    signal_marks();

    Acc tot = {0, 0, 0, 0}, sec = {0, 0, 0, 0};
    double t0 = mono(), t_end = t0 + opt_secs, t_next_sec = t0 + 1.0;
    double acc_frame = 0;
    int second = 0;
    while (!target_gone) {
        double now = mono();
        if (now >= t_end) break;
        if (opt_interval && now >= t_next_sec) {
            second++;
            printf("meter: second=%d events=%lu ops=%lu full_window_events=%lu fps=%.2f\n", second,
                   sec.events, sec.ops, sec.full_events, sec.area / t_area);
            memset(&sec, 0, sizeof sec);
            t_next_sec += 1.0;
        }
        double wake = t_end;
        if (opt_interval && t_next_sec < wake) wake = t_next_sec;
        struct pollfd pfd = {fd, POLLIN, 0};
        if (!XPending(dpy)) poll(&pfd, 1, (int)((wake - now) * 1000) + 1);
        double tnow = mono();
        if (tnow >= t_end) break; /* do not count events that came after the window */
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == damage_ev + XDamageNotify) {
                XDamageNotifyEvent *de = (XDamageNotifyEvent *)&ev;
                if (de->drawable != target) continue;
                double a;
                if (opt_nonempty) {
                    int nr = 0;
                    XRectangle bounds;
                    XDamageSubtract(dpy, dmg, None, region);
                    XRectangle *r = XFixesFetchRegionAndBounds(dpy, region, &nr, &bounds);
                    a = 0;
                    for (int i = 0; i < nr; i++) a += (double)r[i].width * r[i].height;
                    if (r) XFree(r);
                    tot.ops++;
                    sec.ops++;
                } else {
                    a = (double)de->area.width * de->area.height;
                    if (!de->more) {
                        tot.ops++;
                        sec.ops++;
                    }
                }
                tot.events++;
                sec.events++;
                if (a >= t_area) {
                    tot.full_events++;
                    sec.full_events++;
                }
                if (opt_verbose)
                    fprintf(stderr, "meter: t=%.4f damage %dx%d+%d+%d more=%d area=%.0f\n",
                            tnow - t0, de->area.width, de->area.height, de->area.x, de->area.y,
                            de->more, a);
                tot.area += a;
                sec.area += a;
                acc_frame += a;
                while (acc_frame >= t_area) {
                    acc_frame -= t_area;
                    push_frame(tnow);
                }
            } else if (ev.type == ConfigureNotify && ev.xconfigure.window == target) {
                target_geometry(target);
            } else if (ev.type == DestroyNotify && ev.xdestroywindow.window == target) {
                target_gone = 1;
            }
        }
    }
    double t1 = mono();
    signal_marks();
    for (int i = 0; i < n_cpu_pids; i++)
        if (cpu_ok[i]) cpu_ok[i] = read_cpu(cpu_pids[i], &cpu1[i], NULL, 0);
    if (target_gone) {
        printf("meter: error=window-destroyed after_s=%.3f\n", t1 - t0);
        return 4;
    }
    double el = t1 - t0;

    /* Full-window frame intervals (ms) from the area accumulator. */
    double med = 0, p95 = 0, mx = 0;
    if (nframe_t >= 2) {
        size_t ni = nframe_t - 1;
        double *iv = malloc(ni * sizeof *iv);
        for (size_t i = 0; i < ni; i++) iv[i] = (frame_t[i + 1] - frame_t[i]) * 1000.0;
        qsort(iv, ni, sizeof *iv, cmp_d);
        med = iv[ni / 2];
        p95 = iv[(size_t)(ni * 0.95) < ni ? (size_t)(ni * 0.95) : ni - 1];
        mx = iv[ni - 1];
        free(iv);
    }
    printf("meter: seconds=%.3f events=%lu ops=%lu full_window_events=%lu damaged_px=%.0f "
           "window_area=%.0f\n",
           el, tot.events, tot.ops, tot.full_events, tot.area, t_area);
    printf("meter: fps=%.2f events_per_s=%.1f ops_per_s=%.1f mpx_per_s=%.1f full_frames=%zu "
           "interval_ms_median=%.2f interval_ms_p95=%.2f interval_ms_max=%.2f\n",
           tot.area / t_area / el, tot.events / el, tot.ops / el, tot.area / el / 1e6, nframe_t,
           med, p95, mx);
    long hz = sysconf(_SC_CLK_TCK);
    for (int i = 0; i < n_cpu_pids; i++) {
        if (cpu_ok[i])
            printf("meter: cpu pid=%ld comm=%s pct=%.1f\n", cpu_pids[i], comm[i],
                   (double)(cpu1[i] - cpu0[i]) / hz / el * 100.0);
        else
            printf("meter: cpu pid=%ld comm=? pct=nan\n", cpu_pids[i]);
    }
    XCloseDisplay(dpy);
    return 0;
}
