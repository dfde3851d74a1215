/* The timed attacker of the exchanger benchmark: a native Linux program, so that it reacts within
 * microseconds of the event it keys on.
 *
 *   exchanger FOLDER DECOY LO_NS HI_NS PHASE LOG [STOP_FILE]
 *
 * Watches FOLDER with inotify for IN_ATTRIB (a file's read-only bit cleared just before it is
 * marked for deletion and closed). At each such event for a file name it waits a delay on
 * CLOCK_MONOTONIC (busy, no sleep: a sleep's wake-up alone is tens of microseconds), exchanges
 * FOLDER with DECOY (renameat2 RENAME_EXCHANGE, both held by their parent folders' descriptors),
 * exchanges them back at once, and unlinks the name in FOLDER if it is still there, so that a look
 * by name after the deletion finds it gone. The delay of the k-th attempt is
 * LO + frac(PHASE + k * 0.618...) * (HI - LO): spread evenly over the range in any stretch of
 * attempts, and the same sequence for every program run with the same PHASE.
 *
 * Prints "ready" on stdout once it watches; SIGTERM, the parent's end or STOP_FILE appearing ends
 * it, and it prints one line of counts (events read, and "dropped": file events not fired on).
 * LOG receives one line per attempt: the delay asked, the times from reading the event to the start
 * and to the end of the first exchange (ns; an exchange on ext4 takes tens of microseconds, and the
 * folders change places somewhere within it), the outcome and the name:
 *   W  the DECOY's name was gone right after the exchange back (the deletion went there; one that
 *      looked its folder up through DECOY may also end just after this look: count DECOY's names)
 *   L  the name was already gone from FOLDER and DECOY's was there (the deletion went where meant)
 *   E  both were there (no deletion yet, or one that found the name exchanged and did nothing)
 *   X  an exchange failed
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

#define WARM_EVERY_NS 200000

static volatile sig_atomic_t stopping;

static void on_term(int sig) {
    (void)sig;
    stopping = 1;
}

static int64_t now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

/* The folder that holds `path`, opened, and its last component in `leaf`. */
static int open_parent(const char* path, char* leaf, size_t room) {
    char copy[PATH_MAX];
    if (snprintf(copy, sizeof copy, "%s", path) >= (int)sizeof copy)
        return -1;
    char* cut = strrchr(copy, '/');
    if (cut == NULL || cut[1] == '\0' || snprintf(leaf, room, "%s", cut + 1) >= (int)room)
        return -1;
    *cut = '\0';
    return open(cut == copy ? "/" : copy, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

static int exchange(int a_parent, const char* a, int b_parent, const char* b) {
    return (int)syscall(SYS_renameat2, a_parent, a, b_parent, b, RENAME_EXCHANGE);
}

static int present(int folder, const char* name) {
    struct stat st;
    return fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

int main(int argc, char** argv) {
    if (argc != 7 && argc != 8) {
        fprintf(stderr, "usage: exchanger FOLDER DECOY LO_NS HI_NS PHASE LOG [STOP_FILE]\n");
        return 2;
    }
    const char* folder_path = argv[1];
    const char* decoy_path = argv[2];
    const int64_t lo = strtoll(argv[3], NULL, 10), hi = strtoll(argv[4], NULL, 10);
    const double phase = strtod(argv[5], NULL);
    const char* stop_file = argc == 8 ? argv[7] : NULL;
    if (lo < 0 || hi < lo) {
        fprintf(stderr, "exchanger: a delay range LO <= HI, in ns\n");
        return 2;
    }
    /* Nothing of it outlives the driver that started it. */
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_term;
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGINT, &sa, NULL);
    if (getppid() == 1)
        return 1;

    char folder_leaf[NAME_MAX + 1], decoy_leaf[NAME_MAX + 1];
    const int folder_parent = open_parent(folder_path, folder_leaf, sizeof folder_leaf);
    const int decoy_parent = open_parent(decoy_path, decoy_leaf, sizeof decoy_leaf);
    /* The two folders themselves, wherever the exchanges put them: the names are looked at there. */
    const int folder = open(folder_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int decoy = open(decoy_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_parent < 0 || decoy_parent < 0 || folder < 0 || decoy < 0) {
        perror("exchanger: opening the folders");
        return 1;
    }
    FILE* log = fopen(argv[6], "w");
    if (log == NULL) {
        perror("exchanger: the log");
        return 1;
    }
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, folder_path, IN_ATTRIB) < 0) {
        perror("exchanger: inotify");
        return 1;
    }
    /* An exchange after a pause of a few milliseconds costs 40 to 60 us, one right after another
     * about 10: two folders of its own beside DECOY, exchanged again and again while nothing
     * happens, keep the timed exchange's cost down and alike from one attempt to the next. */
    char warm[2][NAME_MAX + 1];
    for (int i = 0; i < 2; ++i) {
        if (snprintf(warm[i], sizeof warm[i], ".%s.warm%d", decoy_leaf, i) >= (int)sizeof warm[i] ||
            (mkdirat(decoy_parent, warm[i], 0755) != 0 && errno != EEXIST)) {
            perror("exchanger: a folder to keep exchanges warm");
            return 1;
        }
    }
    printf("ready\n");
    fflush(stdout);

    long events = 0, fires = 0, won = 0, late = 0, early = 0, failed = 0, unlinked = 0, dropped = 0;
    int64_t next_stop_check = 0, next_warm = 0;
    const double step = 0.6180339887498949;
    char buffer[64 * 1024] __attribute__((aligned(__alignof__(struct inotify_event))));
    while (!stopping) {
        /* Polled, not waited for: a blocked read's wake-up costs more than the window is wide. */
        const ssize_t got = read(watch, buffer, sizeof buffer);
        const int64_t seen = now_ns();
        if (got <= 0) {
            if (got < 0 && errno != EAGAIN && errno != EINTR) {
                perror("exchanger: read");
                break;
            }
            if (seen >= next_warm) {
                exchange(decoy_parent, warm[0], decoy_parent, warm[1]);
                next_warm = now_ns() + WARM_EVERY_NS;
            }
            if (seen >= next_stop_check) {
                next_stop_check = seen + 10000000;
                if ((stop_file != NULL && access(stop_file, F_OK) == 0) || getppid() == 1)
                    break;
            }
            continue;
        }
        /* One attempt a read: what came with the event keyed on, or while the attempt went on, is
         * the same deletion's (the next one is a millisecond away) and is counted, not fired on. */
        const struct inotify_event* target = NULL;
        for (char* p = buffer; p < buffer + got;) {
            const struct inotify_event* e = (const struct inotify_event*)p;
            ++events;
            if ((e->mask & IN_ATTRIB) && !(e->mask & IN_ISDIR) && e->len > 0) {
                if (target == NULL)
                    target = e;
                else
                    ++dropped;
            }
            p += sizeof *e + e->len;
        }
        if (target == NULL)
            continue;
        char name[NAME_MAX + 1];
        snprintf(name, sizeof name, "%s", target->name);
        /* A read-only bit set again (a deletion withdrawn, its file put back) is no deletion to come. */
        struct stat now;
        if (fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || (now.st_mode & 0222) == 0) {
            ++dropped;
            continue;
        }
        const double f = phase + (double)fires * step;
        const int64_t delay = lo + (int64_t)((f - (double)(int64_t)f) * (double)(hi - lo));
        ++fires;
        while (now_ns() - seen < delay) {
        }
        const int64_t started = now_ns();
        int64_t swapped = -1;
        char outcome;
        if (exchange(folder_parent, folder_leaf, decoy_parent, decoy_leaf) != 0) {
            outcome = 'X';
        } else {
            swapped = now_ns();
            int back = exchange(folder_parent, folder_leaf, decoy_parent, decoy_leaf);
            for (int i = 0; back != 0 && i < 1000; ++i)
                back = exchange(folder_parent, folder_leaf, decoy_parent, decoy_leaf);
            if (back != 0) {
                fprintf(stderr, "exchanger: cannot exchange back: %s\n", strerror(errno));
                outcome = 'X';
            } else if (!present(decoy, name)) {
                outcome = 'W';
            } else if (!present(folder, name)) {
                outcome = 'L';
            } else {
                outcome = 'E';
            }
        }
        if (present(folder, name) && unlinkat(folder, name, 0) == 0)
            ++unlinked;
        switch (outcome) {
        case 'W': ++won; break;
        case 'L': ++late; break;
        case 'E': ++early; break;
        default: ++failed; break;
        }
        fprintf(log, "%lld %lld %lld %c %s\n", (long long)delay, (long long)(started - seen),
                (long long)(swapped < 0 ? -1 : swapped - seen), outcome, name);
        /* Whatever the attempt itself and the deletion's own steps raised meanwhile. */
        ssize_t more;
        while ((more = read(watch, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + more;) {
                const struct inotify_event* e = (const struct inotify_event*)p;
                ++events;
                if ((e->mask & IN_ATTRIB) && !(e->mask & IN_ISDIR) && e->len > 0)
                    ++dropped;
                p += sizeof *e + e->len;
            }
        }
    }
    fclose(log);
    for (int i = 0; i < 2; ++i)
        unlinkat(decoy_parent, warm[i], AT_REMOVEDIR);
    printf("fires %ld won %ld late %ld early %ld failed %ld unlinked %ld events %ld dropped %ld\n", fires, won, late,
           early, failed, unlinked, events, dropped);
    fflush(stdout);
    return 0;
}
