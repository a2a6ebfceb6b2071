// zathrowe-server: the world's score table, over HTTP.
#include <cstdio>

#include "server/server.h"

int main(int argc, char **argv)
{
    ServerOptions options;
    std::string why;
    // A command line that will not parse exits with status 2, after the reason and the usage on
    // standard error.
    if (!parseServerOptions(argc, argv, options, why)) {
        std::fprintf(stderr, "%s: %s\n%s", ServerName, why.c_str(), serverUsage());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(serverUsage(), stdout);
        return finishStandardOutput(ServerName, 0);
    }
    // The worker process the verify pool starts: one check, and no server.
    if (options.verifyStandardInput)
        return verifyStandardInput();
    return runServer(options);
}
