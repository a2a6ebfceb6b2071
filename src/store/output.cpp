// Standard output checked before a program ends, so that a full disk passes for no success.
#include "store/store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int finishStandardOutput(const char *program, int status)
{
    // A write that failed earlier leaves the stream's error flag; the rest still sits in its
    // buffer.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stdout))
        return status;
    if (!flushed && error != 0)
        std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(error));
    else
        std::fprintf(stderr, "%s: write error\n", program);
    return 1;
}
