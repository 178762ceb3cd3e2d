/* A full disk for the programs, at the file layer: preloaded (LD_PRELOAD), it lets the
 * process write QX_FULL_DISK_AFTER bytes into files under QX_FULL_DISK_UNDER (a folder; all
 * regular files when unset) and then refuses every further write there with ENOSPC, as a
 * full file system does. Growing a file (ftruncate, fallocate) counts as writing. The test
 * scripts run the command-line tool under it; nothing of the programs knows about it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static long long g_left = -1; /* bytes still allowed; -1 = not read yet */
static const char *g_under;

static void setUp(void)
{
    if (g_left != -1)
        return;
    const char *after = getenv("QX_FULL_DISK_AFTER");
    g_left = after ? atoll(after) : (1LL << 62);
    g_under = getenv("QX_FULL_DISK_UNDER");
}

/* Whether a write to fd is one the full disk refuses (and takes the bytes from the budget). */
static int refused(int fd, long long bytes)
{
    setUp();
    struct stat st;
    if (fd <= 2 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    if (g_under) {
        char link[64], path[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, path, sizeof path - 1);
        if (n <= 0)
            return 0;
        path[n] = 0;
        if (strncmp(path, g_under, strlen(g_under)) != 0)
            return 0;
    }
    if (bytes <= 0)
        return 0;
    if (g_left >= bytes) {
        g_left -= bytes;
        return 0;
    }
    g_left = 0;
    errno = ENOSPC;
    return 1;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void *buf, size_t count)
{
    if (refused(fd, (long long)count))
        return -1;
    return NEXT(write)(fd, buf, count);
}

ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset)
{
    if (refused(fd, (long long)count))
        return -1;
    return NEXT(pwrite)(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void *buf, size_t count, off64_t offset)
{
    if (refused(fd, (long long)count))
        return -1;
    return NEXT(pwrite64)(fd, buf, count, offset);
}

ssize_t writev(int fd, const struct iovec *iov, int n)
{
    long long bytes = 0;
    for (int i = 0; i < n; ++i)
        bytes += (long long)iov[i].iov_len;
    if (refused(fd, bytes))
        return -1;
    return NEXT(writev)(fd, iov, n);
}

static long long growth(int fd, long long newSize)
{
    struct stat st;
    return fstat(fd, &st) == 0 && newSize > st.st_size ? newSize - st.st_size : 0;
}

int ftruncate(int fd, off_t length)
{
    if (refused(fd, growth(fd, length)))
        return -1;
    return NEXT(ftruncate)(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    if (refused(fd, growth(fd, length)))
        return -1;
    return NEXT(ftruncate64)(fd, length);
}

int fallocate(int fd, int mode, off_t offset, off_t len)
{
    if (refused(fd, growth(fd, offset + len)))
        return -1;
    return NEXT(fallocate)(fd, mode, offset, len);
}

int posix_fallocate(int fd, off_t offset, off_t len)
{
    if (refused(fd, growth(fd, offset + len)))
        return ENOSPC;
    return NEXT(posix_fallocate)(fd, offset, len);
}
