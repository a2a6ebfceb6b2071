// The real zathrowe-server for the tests: started on a free port of 127.0.0.1 with a fresh
// store, SQLite in a temporary file or a database of a PostgreSQL the tests start themselves.
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"

enum StoreKind { StoreSqlite, StorePostgres };

// A PostgreSQL 15 of the tests' own, in a temporary folder, on a Unix socket there only; started
// on first use and stopped when the program ends. As root it runs as nobody, since initdb will
// not run as root.
struct PostgresCluster {
    std::string folder;
    std::string why; // when it could not start
    bool running = false;
    bool own = false; // started by this program, which stops it at its end
    int databases = 0;
};
PostgresCluster &postgresCluster();
// A fresh database in the cluster, as a postgresql:// URL; empty when there is no cluster.
std::string freshPostgresDatabase();

struct RunningServer {
    pid_t pid = -1;
    int port = 0;
    std::string logPath;
};

// The store a test's servers share: a file in `folder`, or a fresh PostgreSQL database.
std::string freshStore(StoreKind kind, const TempDir &folder);
// Starts the server with the store and the extra options; waits, at most a few seconds, for it
// to say where it listens.
RunningServer startServer(const std::string &store, const std::string &logPath,
                          const std::vector<std::string> &extra = {});
void signalServer(RunningServer &server, int signal);
// Waits, at most a few seconds, for it to end; its exit status, or -1 when it did not end.
int awaitServerEnd(RunningServer &server);
std::unique_ptr<httplib::Client> clientOf(const RunningServer &server);
httplib::Result postReplay(httplib::Client &client, const std::string &bytes);
