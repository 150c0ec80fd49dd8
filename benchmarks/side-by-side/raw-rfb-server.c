/*
 * raw-rfb-server: the peer viewer's sender in the side-by-side measurement
 * (frames-side-by-side.sh).  A minimal RFB 3.8 server (security None, or
 * VeNCrypt TLSNone: anonymous TLS) that serves a WxH true-colour framebuffer
 * whose every pixel changes every frame, always in Raw encoding, one
 * full-screen update per FramebufferUpdateRequest.
 *
 * Why: TigerVNC's own server (Xvnc) never sends Raw to TigerVNC's viewer:
 * the viewer always advertises Tight/ZRLE/... after its preferred encoding,
 * and Xvnc's EncodeManager then picks Tight JPEG (or ZRLE with -NoJPEG) for
 * full-colour areas whatever the preferred encoding is.  To measure how many
 * full-screen Raw frames vncviewer can receive and draw, something has to
 * send Raw; this does, with no X server behind it and no encoding cost, so
 * the viewer is the bottleneck.
 *
 * Build:  cc -O2 -Wall -o raw-rfb-server raw-rfb-server.c -lssl -lcrypto
 *
 * Usage:  raw-rfb-server [options]
 *   -l ADDR      listen address (default 127.0.0.1; loopback is the point)
 *   -p PORT      TCP port (default 5911)
 *   -g WxH       framebuffer size (default 1920x1080)
 *   -r FPS       at most FPS updates per second (default 0 = as requested)
 *   -P PATTERN   grad | noise (default grad); 4 frames are made up front and
 *                sent in turn, so consecutive frames differ in every pixel
 *   -N NAME      desktop name (default side-by-side-peer)
 *   -S SEC       none | tls (default none).  tls: offer only security type
 *                VeNCrypt (19), version 0.2, subtype TLSNone (257), then an
 *                OpenSSL server handshake with anonymous (EC)DH, TLS 1.2
 *                only, security level 0, server's cipher preference; the
 *                rest of RFB (SecurityResult, ClientInit/ServerInit, Raw
 *                updates) goes over TLS.  vncviewer: -SecurityTypes=TLSNone
 *   -C CIPHERS   OpenSSL cipher list for -S tls (default
 *                ADH-AES256-GCM-SHA384:AECDH-AES256-SHA:aNULL)
 *   -D DH        DH group for -S tls: auto (SSL_CTX_set_dh_auto: 3072 bits
 *                with AES-256 anon suites) | 2048 | 3072 | 4096 (RFC 7919
 *                ffdhe groups) (default auto)
 *   -B BYTES     -S tls: gather TLS records into socket writes of up to
 *                BYTES (default 1048576).  0 = one write() per 16 KiB
 *                record, OpenSSL's default: on a loopback link the kernel side
 *                of those writes costs the server more than the encryption,
 *                and a fast OpenSSL client then gets ~104 fps instead of
 *                ~144.  The records on the wire are the same either way.
 *   -1           exit when the first client leaves (default: serve the next)
 *   -q           no per-second lines on stderr
 *
 * On SIGUSR1 prints "server: mark t_ns=<CLOCK_REALTIME ns> frames=<sent>"
 * on stdout.  With -S tls, after each handshake prints on stdout
 * "server: tls protocol=TLSv1.2 cipher=<OpenSSL name> kx=<DH-bits|ECDH-curve>
 * handshake_ms=<ms>", and on stderr the anonymous suites the client offered.
 * Only 32 bits-per-pixel true-colour client formats with 8-bit channels are
 * served (what vncviewer asks for at depth 24).
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <limits.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <openssl/dh.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/ssl.h>

#include "clocks.h"

static volatile sig_atomic_t stop_flag, mark_flag;
static void on_stop(int s) { (void)s; stop_flag = 1; }
static void on_mark(int s) { (void)s; mark_flag = 1; }


static int read_all(int fd, void *p, size_t n) {
    char *c = p;
    while (n) {
        ssize_t r = read(fd, c, n);
        if (r < 0 && errno == EINTR && !stop_flag) continue;
        if (r <= 0) return -1;
        c += r;
        n -= (size_t)r;
    }
    return 0;
}
static int write_all(int fd, const void *p, size_t n) {
    const char *c = p;
    while (n) {
        ssize_t r = write(fd, c, n);
        if (r < 0 && errno == EINTR && !stop_flag) continue;
        if (r <= 0) return -1;
        c += r;
        n -= (size_t)r;
    }
    return 0;
}

/* A client connection: plain fd, or TLS on that fd once ssl is set. */
typedef struct {
    int fd;
    SSL *ssl;
} Conn;

static int ssl_retry(SSL *ssl, int r) { /* 1: call again (interrupted) */
    int e = SSL_get_error(ssl, r);
    if (stop_flag) return 0;
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return 1;
    return e == SSL_ERROR_SYSCALL && errno == EINTR;
}
static int c_read(Conn *c, void *p, size_t n) {
    if (!c->ssl) return read_all(c->fd, p, n);
    char *b = p;
    while (n) {
        int r = SSL_read(c->ssl, b, n > INT_MAX ? INT_MAX : (int)n);
        if (r <= 0) {
            if (ssl_retry(c->ssl, r)) continue;
            return -1;
        }
        b += r;
        n -= (size_t)r;
    }
    return 0;
}
static int c_write(Conn *c, const void *p, size_t n) {
    if (!c->ssl) return write_all(c->fd, p, n);
    const char *b = p;
    while (n) { /* blocking, no partial writes: r is the whole chunk */
        int r = SSL_write(c->ssl, b, n > INT_MAX ? INT_MAX : (int)n);
        if (r <= 0) {
            if (ssl_retry(c->ssl, r)) continue; /* same buffer and length */
            return -1;
        }
        b += r;
        n -= (size_t)r;
    }
    BIO *wb = SSL_get_wbio(c->ssl); /* push out what the write buffer (-B) holds */
    while (BIO_flush(wb) <= 0) {
        if (BIO_should_retry(wb) && !stop_flag) continue;
        return -1;
    }
    return 0;
}
/* Data already read from the socket and decrypted (or buffered) that
   poll() on the fd cannot see. */
static int c_pending(Conn *c) { return c->ssl && SSL_has_pending(c->ssl); }

typedef struct {
    uint8_t bpp, depth, big_endian, true_colour;
    uint16_t rmax, gmax, bmax;
    uint8_t rshift, gshift, bshift;
} PF;

static int W = 1920, H = 1080, pattern; /* 0 grad, 1 noise */
#define NFRAMES 4
static unsigned char *frames[NFRAMES]; /* 16-byte update header + pixels */
static size_t frame_bytes;
static unsigned long mark_frames;
static PF made; /* format the frames are in */

static void pf_to_wire(const PF *pf, unsigned char *b) {
    memset(b, 0, 16);
    b[0] = pf->bpp; b[1] = pf->depth; b[2] = pf->big_endian; b[3] = pf->true_colour;
    b[4] = pf->rmax >> 8; b[5] = pf->rmax & 255;
    b[6] = pf->gmax >> 8; b[7] = pf->gmax & 255;
    b[8] = pf->bmax >> 8; b[9] = pf->bmax & 255;
    b[10] = pf->rshift; b[11] = pf->gshift; b[12] = pf->bshift;
}
static void pf_from_wire(PF *pf, const unsigned char *b) {
    memset(pf, 0, sizeof *pf); /* padding too: formats are compared with memcmp */
    pf->bpp = b[0]; pf->depth = b[1]; pf->big_endian = b[2]; pf->true_colour = b[3];
    pf->rmax = (uint16_t)(b[4] << 8 | b[5]);
    pf->gmax = (uint16_t)(b[6] << 8 | b[7]);
    pf->bmax = (uint16_t)(b[8] << 8 | b[9]);
    pf->rshift = b[10]; pf->gshift = b[11]; pf->bshift = b[12];
}
static int pf_servable(const PF *pf) {
    return pf->bpp == 32 && pf->true_colour && pf->rmax == 255 && pf->gmax == 255 &&
           pf->bmax == 255 && pf->rshift <= 24 && pf->gshift <= 24 && pf->bshift <= 24;
}

/* Make NFRAMES full-screen Raw updates in the client's pixel format. */
static void make_frames(const PF *pf) {
    uint64_t rng = 0x9e3779b97f4a7c15ULL;
    frame_bytes = 16 + (size_t)W * H * 4;
    for (int f = 0; f < NFRAMES; f++) {
        if (!frames[f]) frames[f] = malloc(frame_bytes);
        unsigned char *b = frames[f];
        memset(b, 0, 16);
        b[0] = 0;      /* FramebufferUpdate */
        b[3] = 1;      /* one rectangle */
        b[8] = W >> 8; b[9] = W & 255; b[10] = H >> 8; b[11] = H & 255;
        /* x=y=0, encoding 0 = Raw (bytes 12..15 zero) */
        unsigned char *px = b + 16;
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                uint32_t r, g, bl;
                if (pattern == 0) { /* smooth gradients, frame f*64 apart */
                    unsigned t = (unsigned)f * 64 + 1;
                    r = (x / 4 + 3 * t) & 255;
                    g = (y / 2 + 5 * t) & 255;
                    bl = ((x + y) / 8 + 7 * t) & 255;
                } else {
                    rng ^= rng << 13; rng ^= rng >> 7; rng ^= rng << 17;
                    r = rng & 255; g = (rng >> 8) & 255; bl = (rng >> 16) & 255;
                }
                uint32_t v = r << pf->rshift | g << pf->gshift | bl << pf->bshift;
                unsigned char *p = px + ((size_t)y * W + x) * 4;
                if (pf->big_endian) {
                    p[0] = v >> 24; p[1] = v >> 16; p[2] = v >> 8; p[3] = v;
                } else {
                    p[0] = v; p[1] = v >> 8; p[2] = v >> 16; p[3] = v >> 24;
                }
            }
        }
    }
}

static int quiet;

/* Serve one client until it leaves.  Returns frames sent. */
static SSL_CTX *tls_ctx; /* non-NULL: -S tls */
static long tls_wbuf = 1 << 20; /* -B: TLS records gathered into writes of this size */

/* The key exchange, read from the ServerKeyExchange we send (OpenSSL frees
   its ephemeral key before SSL_accept returns, so SSL_get_tmp_key is empty). */
static char tls_kx[48];
static void on_tls_msg(int write_p, int version, int type, const void *buf, size_t len, SSL *ssl,
                       void *arg) {
    const unsigned char *b = buf;
    (void)version; (void)arg;
    if (!write_p || type != SSL3_RT_HANDSHAKE || len < 7 || b[0] != SSL3_MT_SERVER_KEY_EXCHANGE)
        return;
    const SSL_CIPHER *ci = SSL_get_pending_cipher(ssl);
    int kx = ci ? SSL_CIPHER_get_kx_nid(ci) : NID_undef;
    b += 4; /* handshake header */
    if (kx == NID_kx_dhe) { /* dh_p<1..2^16-1>, ... */
        snprintf(tls_kx, sizeof tls_kx, "DH-%d", 8 * (b[0] << 8 | b[1]));
    } else if (kx == NID_kx_ecdhe && b[0] == 3) { /* named_curve */
        int g = b[1] << 8 | b[2];
        const char *n = g == 0x1d ? "X25519" : g == 0x17 ? "P-256" : g == 0x18 ? "P-384" :
                        g == 0x19 ? "P-521" : g == 0x1e ? "X448" : NULL;
        if (n) snprintf(tls_kx, sizeof tls_kx, "ECDH-%s", n);
        else snprintf(tls_kx, sizeof tls_kx, "ECDH-group%d", g);
    }
}

/* After the VeNCrypt subtype is agreed: TLS server handshake on c->fd.
   Returns 0 with c->ssl set, or -1. */
static int tls_accept(Conn *c) {
    double t0 = mono();
    SSL *ssl = SSL_new(tls_ctx);
    BIO *rb = BIO_new_socket(c->fd, BIO_NOCLOSE), *wb = BIO_new_socket(c->fd, BIO_NOCLOSE);
    if (wb && tls_wbuf > 0) {
        /* OpenSSL writes each record (16 KiB of a frame) with its own write();
           a buffer BIO gathers them, so a frame goes out in few large writes as
           in plain mode.  The bytes on the wire are the same records. */
        BIO *bb = BIO_new(BIO_f_buffer());
        if (!bb || !BIO_set_write_buffer_size(bb, tls_wbuf)) {
            BIO_free(bb);
            BIO_free(wb);
            wb = NULL;
        } else {
            wb = BIO_push(bb, wb);
        }
    }
    if (!ssl || !rb || !wb) {
        ERR_print_errors_fp(stderr);
        BIO_free(rb);
        BIO_free_all(wb);
        SSL_free(ssl);
        return -1;
    }
    SSL_set_bio(ssl, rb, wb); /* ssl owns both now */
    snprintf(tls_kx, sizeof tls_kx, "?");
    SSL_set_msg_callback(ssl, on_tls_msg);
    for (;;) {
        int r = SSL_accept(ssl);
        if (r == 1) break;
        if (ssl_retry(ssl, r)) continue;
        fprintf(stderr, "server: TLS handshake failed (SSL_get_error %d, errno %d)\n",
                SSL_get_error(ssl, r), errno);
        ERR_print_errors_fp(stderr);
        SSL_free(ssl);
        return -1;
    }
    double ms = (mono() - t0) * 1e3;
    SSL_set_msg_callback(ssl, NULL);
    printf("server: tls protocol=%s cipher=%s kx=%s handshake_ms=%.1f\n", SSL_get_version(ssl),
           SSL_get_cipher_name(ssl), tls_kx, ms);
    {
        STACK_OF(SSL_CIPHER) *cl = SSL_get_client_ciphers(ssl);
        fprintf(stderr, "server: client offered anonymous suites:");
        for (int i = 0; cl && i < sk_SSL_CIPHER_num(cl); i++) {
            const SSL_CIPHER *ci = sk_SSL_CIPHER_value(cl, i);
            if (SSL_CIPHER_get_auth_nid(ci) == NID_auth_null)
                fprintf(stderr, " %s", SSL_CIPHER_get_name(ci));
        }
        fprintf(stderr, "\n");
    }
    c->ssl = ssl;
    return 0;
}

static unsigned long serve(int fd, double rate, const char *name) {
    unsigned char buf[64];
    PF pf;
    memset(&pf, 0, sizeof pf); /* padding too: formats are compared with memcmp */
    pf.bpp = 32; pf.depth = 24; pf.true_colour = 1;
    pf.rmax = pf.gmax = pf.bmax = 255;
    pf.rshift = 16; pf.gshift = 8; pf.bshift = 0;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    Conn conn = {fd, NULL}, *c = &conn;
    unsigned long sent = 0, sec_sent = 0;
    if (write_all(fd, "RFB 003.008\n", 12) || read_all(fd, buf, 12)) return 0;
    if (memcmp(buf, "RFB 003.00", 10) != 0) {
        fprintf(stderr, "server: not an RFB client\n");
        return 0;
    }
    int minor = (buf[10] - '0') * 10 + (buf[11] - '0');
    if (tls_ctx) { /* VeNCrypt 0.2, subtype TLSNone, then TLS */
        static const unsigned char subtypes[5] = {1, 0, 0, 1, 1}; /* 1 subtype: 257 */
        if (minor < 7) {
            static const char why[] = "VeNCrypt needs RFB 3.7 or later";
            unsigned char st[8] = {0, 0, 0, 0, 0, 0, 0, sizeof why - 1};
            write_all(fd, st, 8);
            write_all(fd, why, sizeof why - 1);
            fprintf(stderr, "server: RFB 3.%d client, no VeNCrypt\n", minor);
            return 0;
        }
        unsigned char st[2] = {1, 19}; /* one type: VeNCrypt */
        if (write_all(fd, st, 2) || read_all(fd, buf, 1)) return 0;
        if (buf[0] != 19) {
            fprintf(stderr, "server: client chose security type %d, not VeNCrypt\n", buf[0]);
            return 0;
        }
        unsigned char ver[2] = {0, 2};
        if (write_all(fd, ver, 2) || read_all(fd, buf, 2)) return 0;
        if (buf[0] != 0 || buf[1] != 2) {
            unsigned char no = 0xff;
            write_all(fd, &no, 1);
            fprintf(stderr, "server: client VeNCrypt version %d.%d, not 0.2\n", buf[0], buf[1]);
            return 0;
        }
        unsigned char ok = 0;
        if (write_all(fd, &ok, 1) || write_all(fd, subtypes, 5) || read_all(fd, buf, 4)) return 0;
        uint32_t sub = (uint32_t)buf[0] << 24 | buf[1] << 16 | buf[2] << 8 | buf[3];
        if (sub != 257) {
            fprintf(stderr, "server: client chose VeNCrypt subtype %u, not TLSNone (257)\n", sub);
            return 0;
        }
        ok = 1; /* TLS may begin */
        if (write_all(fd, &ok, 1) || tls_accept(c)) return 0;
        unsigned char res[4] = {0, 0, 0, 0}; /* SecurityResult OK, over TLS */
        if (c_write(c, res, 4)) goto out;
    } else if (minor >= 7) {
        unsigned char st[2] = {1, 1}; /* one type: None */
        if (write_all(fd, st, 2) || read_all(fd, buf, 1) || buf[0] != 1) return 0;
        if (minor >= 8) {
            unsigned char ok[4] = {0, 0, 0, 0};
            if (write_all(fd, ok, 4)) return 0;
        }
    } else {
        unsigned char st[4] = {0, 0, 0, 1};
        if (write_all(fd, st, 4)) return 0;
    }
    if (c_read(c, buf, 1)) goto out; /* ClientInit: shared flag */
    {
        size_t nl = strlen(name);
        unsigned char si[24];
        si[0] = W >> 8; si[1] = W & 255; si[2] = H >> 8; si[3] = H & 255;
        pf_to_wire(&pf, si + 4);
        si[20] = nl >> 24; si[21] = nl >> 16; si[22] = nl >> 8; si[23] = nl;
        if (c_write(c, si, 24) || c_write(c, name, nl)) goto out;
    }
    if (memcmp(&made, &pf, sizeof pf) != 0) {
        make_frames(&pf);
        made = pf;
    }

    int want = 0;
    double period = rate > 0 ? 1.0 / rate : 0, t_next = mono(), t_sec = mono() + 1.0;
    while (!stop_flag) {
        if (mark_flag) {
            mark_flag = 0;
            printf("server: mark t_ns=%lld frames=%lu\n", real_ns(), mark_frames);
        }
        double now = mono();
        if (now >= t_sec) {
            if (!quiet) fprintf(stderr, "server: fps=%lu\n", sec_sent);
            sec_sent = 0;
            t_sec += 1.0;
            if (t_sec < now) t_sec = now + 1.0;
        }
        int timeout = 100;
        if (want && period > 0) {
            double d = t_next - now;
            timeout = d > 0 ? (int)(d * 1000) : 0;
        } else if (want) {
            timeout = 0;
        }
        struct pollfd p = {fd, POLLIN, 0};
        int pr = c_pending(c) ? 1 : poll(&p, 1, timeout);
        if (pr < 0 && errno != EINTR) break;
        if (pr > 0) {
            if (c_read(c, buf, 1)) break;
            switch (buf[0]) {
            case 0: /* SetPixelFormat */
                if (c_read(c, buf, 19)) goto out;
            {
                PF npf;
                pf_from_wire(&npf, buf + 3);
                if (!pf_servable(&npf)) {
                    fprintf(stderr, "server: client pixel format bpp=%d depth=%d tc=%d not served\n",
                            npf.bpp, npf.depth, npf.true_colour);
                    goto out;
                }
                if (memcmp(&npf, &pf, sizeof pf) != 0) {
                    pf = npf;
                    make_frames(&pf);
                    made = pf;
                }
                break;
            }
            case 2: { /* SetEncodings */
                if (c_read(c, buf, 3)) goto out;
                unsigned n = (unsigned)buf[1] << 8 | buf[2];
                for (unsigned i = 0; i < n; i++)
                    if (c_read(c, buf, 4)) goto out;
                break;
            }
            case 3: /* FramebufferUpdateRequest */
                if (c_read(c, buf, 9)) goto out;
                want = 1;
                break;
            case 4: /* KeyEvent */
                if (c_read(c, buf, 7)) goto out;
                break;
            case 5: /* PointerEvent */
                if (c_read(c, buf, 5)) goto out;
                break;
            case 6: { /* ClientCutText */
                if (c_read(c, buf, 7)) goto out;
                uint32_t l = (uint32_t)buf[3] << 24 | buf[4] << 16 | buf[5] << 8 | buf[6];
                while (l) {
                    unsigned k = l > sizeof buf ? sizeof buf : l;
                    if (c_read(c, buf, k)) goto out;
                    l -= k;
                }
                break;
            }
            default:
                fprintf(stderr, "server: unknown client message %d, closing\n", buf[0]);
                goto out;
            }
            continue; /* drain all pending messages before sending */
        }
        if (want) {
            if (period > 0) {
                if (mono() < t_next) continue;
                t_next += period;
                if (t_next < mono() - period) t_next = mono();
            }
            if (c_write(c, frames[sent % NFRAMES], frame_bytes)) break;
            sent++;
            sec_sent++;
            mark_frames++;
            want = 0;
        }
    }
out:
    if (c->ssl) {
        SSL_shutdown(c->ssl); /* send close_notify; do not wait for the reply */
        SSL_free(c->ssl);
    }
    return sent;
}

/* Anonymous TLS 1.2 server context.  dhbits 0: SSL_CTX_set_dh_auto. */
static SSL_CTX *make_tls_ctx(const char *ciphers, int dhbits) {
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) goto fail;
    SSL_CTX_set_security_level(ctx, 0); /* aNULL suites are refused from level 1 */
    if (!SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) ||
        !SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION)) /* TLS 1.3 has no anon suites */
        goto fail;
    if (!SSL_CTX_set_cipher_list(ctx, ciphers)) {
        fprintf(stderr, "server: no usable cipher in '%s'\n", ciphers);
        goto fail;
    }
    SSL_CTX_set_options(ctx, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_RENEGOTIATION);
    if (dhbits == 0) {
        if (!SSL_CTX_set_dh_auto(ctx, 1)) goto fail;
    } else {
        int nid = dhbits == 2048 ? NID_ffdhe2048 : dhbits == 3072 ? NID_ffdhe3072 : NID_ffdhe4096;
        EVP_PKEY *dh = NULL;
        EVP_PKEY_CTX *pc = EVP_PKEY_CTX_new_from_name(NULL, "DH", NULL);
        if (!pc || EVP_PKEY_paramgen_init(pc) <= 0 || EVP_PKEY_CTX_set_dh_nid(pc, nid) <= 0 ||
            EVP_PKEY_paramgen(pc, &dh) <= 0 || !SSL_CTX_set0_tmp_dh_pkey(ctx, dh)) {
            EVP_PKEY_CTX_free(pc);
            EVP_PKEY_free(dh);
            goto fail;
        }
        EVP_PKEY_CTX_free(pc);
    }
    return ctx;
fail:
    ERR_print_errors_fp(stderr);
    SSL_CTX_free(ctx);
    return NULL;
}

int main(int argc, char **argv) {
    const char *addr = "127.0.0.1", *name = "side-by-side-peer";
    const char *ciphers = "ADH-AES256-GCM-SHA384:AECDH-AES256-SHA:aNULL";
    int port = 5911, once = 0, tls = 0, dhbits = 0;
    double rate = 0;
    int c;
    while ((c = getopt(argc, argv, "l:p:g:r:P:N:S:C:D:B:1q")) != -1) {
        switch (c) {
        case 'l': addr = optarg; break;
        case 'p': port = atoi(optarg); break;
        case 'g':
            if (sscanf(optarg, "%dx%d", &W, &H) != 2 || W < 1 || H < 1 || W > 16384 || H > 16384) {
                fprintf(stderr, "bad -g\n");
                return 2;
            }
            break;
        case 'r': rate = atof(optarg); break;
        case 'P':
            if (!strcmp(optarg, "grad")) pattern = 0;
            else if (!strcmp(optarg, "noise")) pattern = 1;
            else {
                fprintf(stderr, "bad -P\n");
                return 2;
            }
            break;
        case 'N': name = optarg; break;
        case 'S':
            if (!strcmp(optarg, "none")) tls = 0;
            else if (!strcmp(optarg, "tls")) tls = 1;
            else {
                fprintf(stderr, "bad -S (none|tls)\n");
                return 2;
            }
            break;
        case 'C': ciphers = optarg; break;
        case 'D':
            if (!strcmp(optarg, "auto")) dhbits = 0;
            else if ((dhbits = atoi(optarg)) != 2048 && dhbits != 3072 && dhbits != 4096) {
                fprintf(stderr, "bad -D (auto|2048|3072|4096)\n");
                return 2;
            }
            break;
        case 'B': tls_wbuf = atol(optarg); break;
        case '1': once = 1; break;
        case 'q': quiet = 1; break;
        default:
            fprintf(stderr, "usage: raw-rfb-server [-l ADDR] [-p PORT] [-g WxH] [-r FPS] "
                            "[-P grad|noise] [-N NAME] [-S none|tls] [-C CIPHERS]\n"
                            "       [-D auto|2048|3072|4096] [-B BYTES] [-1] [-q]\n");
            return 2;
        }
    }
    setvbuf(stdout, NULL, _IOLBF, 0);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_stop; /* no SA_RESTART: let accept/poll return */
    sigaction(SIGINT, &sa, NULL);
    sigaction(SIGTERM, &sa, NULL);
    sa.sa_handler = on_mark;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, NULL);
    signal(SIGPIPE, SIG_IGN);

    if (tls && !(tls_ctx = make_tls_ctx(ciphers, dhbits))) {
        fprintf(stderr, "server: cannot set up TLS\n");
        return 1;
    }
    int ls = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    sin.sin_port = htons((uint16_t)port);
    if (inet_pton(AF_INET, addr, &sin.sin_addr) != 1) {
        fprintf(stderr, "server: bad address %s\n", addr);
        return 2;
    }
    if (bind(ls, (struct sockaddr *)&sin, sizeof sin) || listen(ls, 1)) {
        perror("server: bind/listen");
        return 1;
    }
    {
        PF pf;
        memset(&pf, 0, sizeof pf);
        pf.bpp = 32; pf.depth = 24; pf.true_colour = 1;
        pf.rmax = pf.gmax = pf.bmax = 255;
        pf.rshift = 16; pf.gshift = 8; pf.bshift = 0;
        make_frames(&pf); /* up front, so the first client does not wait */
        made = pf;
    }
    fprintf(stderr, "server: listening on %s:%d, %dx%d Raw, pattern=%s\n", addr, port, W, H,
            pattern ? "noise" : "grad");
    if (tls) {
        char dh[16];
        snprintf(dh, sizeof dh, "%d", dhbits);
        fprintf(stderr, "server: security VeNCrypt/TLSNone, anonymous TLS 1.2, ciphers=%s dh=%s "
                "write_buffer=%ld\n", ciphers, dhbits ? dh : "auto", tls_wbuf);
    }
    while (!stop_flag) {
        int fd = accept(ls, NULL, NULL);
        if (fd < 0) {
            if (errno == EINTR) continue;
            perror("server: accept");
            break;
        }
        double t0 = mono();
        unsigned long n = serve(fd, rate, name);
        double el = mono() - t0;
        close(fd);
        printf("server: client done frames=%lu seconds=%.3f fps=%.2f\n", n, el, el > 0 ? n / el : 0);
        if (once) break;
    }
    if (mark_flag) printf("server: mark t_ns=%lld frames=%lu\n", real_ns(), mark_frames);
    close(ls);
    SSL_CTX_free(tls_ctx);
    return 0;
}
