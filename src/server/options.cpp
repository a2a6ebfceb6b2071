// The server's command line.
#include <cstdlib>
#include <cstring>

#include "server/server.h"

static const char *const Usage =
    "usage: zathrowe-server [options]\n"
    "  --listen HOST:PORT      where to take requests (default 127.0.0.1:8080; port 0: any)\n"
    "  --db FILE|URL           an SQLite file, or postgresql://... (default: world.sqlite in\n"
    "                          the game's data folder)\n"
    "  --site DIR              also serve the browser build's files in DIR at /\n"
    "  --workers N             replay checks at once (default: one per core)\n"
    "  --queue N               checks waiting for a worker before 503 (default 64)\n"
    "  --max-ticks N           the longest game taken, in ticks (default 360000: two hours)\n"
    "  --verify-seconds S      one check's limit in time (default 30)\n"
    "  --max-bytes N           the largest file taken (default 1048576)\n"
    "  --rate N                submissions a minute from one address (default 30)\n"
    "  --help                  this text\n";

const char *serverUsage() { return Usage; }

std::string defaultDatabasePath(std::string &why)
{
    // An empty folder from userFolder gives an empty path, so callers must check for it and read
    // why.
    const std::string folder = userFolder("XDG_DATA_HOME", ".local/share", why);
    return folder.empty() ? "" : folder + "/" + DefaultDatabaseFileName;
}

static bool parseListen(const std::string &value, ServerOptions &options)
{
    // The last colon splits host from port, so "::1:8080" gives host "::1" and port 8080. No
    // colon, or an empty host as in ":8080", is refused, while port 0 is taken.
    const size_t colon = value.rfind(':');
    long port = 0;
    if (colon == std::string::npos || colon == 0 ||
        !parseWholeNumber(value.substr(colon + 1), 0, 65535, port))
        return false;
    options.host = value.substr(0, colon);
    options.port = static_cast<int>(port);
    return true;
}

static bool parsePositiveReal(const std::string &value, double &out)
{
    char *end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // Trailing text is refused through *end, !(number > 0.0) also turns away NaN, and the 1e9 cap
    // turns away infinity. So "30" and "0.5" pass, while "30x", "0" and "inf" fail.
    if (value.empty() || *end != '\0' || !(number > 0.0) || number > 1e9)
        return false;
    out = number;
    return true;
}

static bool takeOption(const std::string &flag, const std::string &value, ServerOptions &options)
{
    long number = 0;
    if (flag == "--listen")
        return parseListen(value, options);
    // The value is stored even when empty, but an empty one fails the whole command line.
    if (flag == "--db") {
        options.database = value;
        return !value.empty();
    }
    if (flag == "--site") {
        options.siteFolder = value;
        return !value.empty();
    }
    if (flag == "--verify-seconds")
        return parsePositiveReal(value, options.verifySeconds);
    if (flag == "--rate")
        return parsePositiveReal(value, options.submissionsPerMinute);
    // A known flag whose number is out of its range falls through the chain to the final else, so
    // it is refused just as an unknown flag is; for example, --workers 0 fails.
    if (flag == "--workers" && parseWholeNumber(value, 1, 1024, number))
        options.workers = static_cast<int>(number);
    else if (flag == "--queue" && parseWholeNumber(value, 0, 100000, number))
        options.queue = static_cast<int>(number);
    else if (flag == "--max-ticks" && parseWholeNumber(value, 1, MaxReplayTicks, number))
        options.maxTicks = static_cast<uint32_t>(number);
    else if (flag == "--max-bytes" &&
             parseWholeNumber(value, 1, static_cast<long>(MaxReplayFileBytes), number))
        options.maxBytes = static_cast<uint64_t>(number);
    else
        return false;
    return true;
}

bool parseServerOptions(int argc, char **argv, ServerOptions &options, std::string &why)
{
    // Flags are read left to right, and a later flag overwrites an earlier one of the same name.
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help") {
            options.showHelp = true;
            continue;
        }
        if (flag == "--verify-stdin") {
            options.verifyStandardInput = true;
            continue;
        }
        // Every flag except --help and --verify-stdin takes the next argument as its value, even
        // an argument that starts with dashes.
        if (i + 1 >= argc) {
            why = "missing value after " + escapedForLog(flag, 64);
            return false;
        }
        const std::string value = argv[++i];
        if (!takeOption(flag, value, options)) {
            // Both parts of the message pass through escapedForLog, bounded at 64 and 200 bytes.
            why = "bad option: " + escapedForLog(flag, 64) + " " + escapedForLog(value, 200);
            return false;
        }
    }
    return true;
}
