// The table in a database: SQLite in a file by default, PostgreSQL for a deployment of several
// servers. One schema in SQL both accept, brought up to date by numbered migrations at start,
// and every value of a request handed over as a bound parameter, never spliced into the SQL.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstring>

#include "server/server.h"

// A bound value: SQLite compares and limits by the value's own type, so numbers go as numbers.
struct SqlValue {
    // isNumber chooses which of number and text is bound; the other is ignored.
    bool isNumber = false;
    int64_t number = 0;
    std::string text;
};
using SqlRows = std::vector<std::vector<std::string>>;

static SqlValue numberValue(int64_t number) { return {true, number, {}}; }
static SqlValue textValue(const std::string &text) { return {false, 0, text}; }

struct Migration {
    int version;
    const char *sql;
};

// Never edited once released: a change of the schema is a new row. The replay is kept as hex
// text, since the two databases name no binary type alike.
static const Migration migrations[] = {
    {.version = 1,
     .sql = "CREATE TABLE scores ("
            " id TEXT PRIMARY KEY,"
            " name TEXT NOT NULL,"
            " score BIGINT NOT NULL,"
            " ticks BIGINT NOT NULL,"
            " accepted_us BIGINT NOT NULL,"
            " replay TEXT NOT NULL);"
            "CREATE INDEX scores_by_rank ON scores (score DESC, accepted_us ASC, id ASC);"},
};

// The table's order: the higher score first, of equal scores the earlier accepted, and of those
// (two servers in the same microsecond) the smaller id, so that every server ranks alike.
static const char *const RankOfRow =
    "(SELECT COUNT(*) FROM scores AS b WHERE b.score > a.score OR (b.score = a.score AND"
    " (b.accepted_us < a.accepted_us OR (b.accepted_us = a.accepted_us AND b.id < a.id)))) + 1";

// Placeholders are written $1, $2 and so on, and value i is bound by the name "$" plus i+1. A
// value whose placeholder is not in the SQL is skipped (index 0). Text is bound with
// SQLITE_TRANSIENT, so SQLite copies it before values goes out of scope.
static bool runSqlite(Database &database, const std::string &sql,
                      const std::vector<SqlValue> &values, SqlRows &rows, std::string &why)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(database.lite, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(database.lite);
        return false;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string name = "$" + std::to_string(i + 1);
        const int index = sqlite3_bind_parameter_index(statement, name.c_str());
        if (index == 0)
            continue;
        if (values[i].isNumber)
            sqlite3_bind_int64(statement, index, values[i].number);
        else
            sqlite3_bind_text(statement, index, values[i].text.data(),
                              static_cast<int>(values[i].text.size()), SQLITE_TRANSIENT);
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const unsigned char *text = sqlite3_column_text(statement, column);
            // A NULL cell becomes an empty string.
            row.emplace_back(text ? reinterpret_cast<const char *>(text) : "",
                             static_cast<size_t>(sqlite3_column_bytes(statement, column)));
        }
        rows.push_back(std::move(row));
    }
    // Only SQLITE_DONE counts as success. A busy or failing step stops the loop, and the rows read
    // so far stay in rows.
    const bool done = step == SQLITE_DONE;
    if (!done)
        why = sqlite3_errmsg(database.lite);
    sqlite3_finalize(statement);
    return done;
}

// Every parameter is sent as text and no types are given, so PostgreSQL infers each parameter's
// type from where it appears; numbers go as decimal text. The last argument asks for text results,
// matching SqlRows.
static bool runPostgres(Database &database, const std::string &sql,
                        const std::vector<SqlValue> &values, SqlRows &rows, std::string &why)
{
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const SqlValue &value : values)
        texts.push_back(value.isNumber ? std::to_string(value.number) : value.text);
    std::vector<const char *> pointers;
    pointers.reserve(texts.size());
    for (const std::string &text : texts)
        pointers.push_back(text.c_str());
    PGresult *result = PQexecParams(database.pg, sql.c_str(), static_cast<int>(pointers.size()),
                                    nullptr, pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
    if (!ok)
        why = PQresultErrorMessage(result);
    // A failed result adds no rows.
    for (int row = 0; ok && row < PQntuples(result); ++row) {
        std::vector<std::string> cells;
        cells.reserve(static_cast<size_t>(PQnfields(result)));
        for (int column = 0; column < PQnfields(result); ++column)
            cells.emplace_back(PQgetvalue(result, row, column),
                               static_cast<size_t>(PQgetlength(result, row, column)));
        rows.push_back(std::move(cells));
    }
    PQclear(result);
    if (!ok && PQstatus(database.pg) == CONNECTION_BAD)
        PQreset(database.pg); // the next request finds the database again once it is back
    return ok;
}

// Holds the connection's lock only when the caller does not already.
static bool runSql(Database &database, const std::string &sql, const std::vector<SqlValue> &values,
                   SqlRows &rows, std::string &why)
{
    // Rows are cleared first, so a reused vector, as in listScores, holds only this statement's
    // rows.
    rows.clear();
    return database.kind == DatabaseSqlite ? runSqlite(database, sql, values, rows, why)
                                           : runPostgres(database, sql, values, rows, why);
}

// Takes no parameters and returns no rows. Both sqlite3_exec and PQexec run every statement in the
// string.
static bool runStatement(Database &database, const std::string &sql, std::string &why)
{
    if (database.kind == DatabasePostgres) {
        // Without parameters, so that a migration may hold several statements.
        PGresult *result = PQexec(database.pg, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        const bool ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
        if (!ok)
            why = PQresultErrorMessage(result);
        PQclear(result);
        return ok;
    }
    char *error = nullptr;
    if (sqlite3_exec(database.lite, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    why = error ? error : "unknown error";
    sqlite3_free(error);
    return false;
}

// Returns -1 on failure. COALESCE turns an empty version table into 0, so a new database takes
// every migration.
static int schemaVersion(Database &database, std::string &why)
{
    SqlRows rows;
    if (!runStatement(database,
                      "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)",
                      why) ||
        !runSql(database, "SELECT COALESCE(MAX(version), 0) FROM schema_version", {}, rows, why))
        return -1;
    return rows.empty() ? 0 : std::stoi(rows[0][0]);
}

static bool applyMigration(Database &database, const Migration &migration, std::string &why)
{
    SqlRows rows;
    std::string ignored;
    // The schema change and its version row commit together. A failure at any step rolls back, so
    // the recorded version never runs ahead of the schema.
    if (runStatement(database, "BEGIN", why) && runStatement(database, migration.sql, why) &&
        runSql(database, "INSERT INTO schema_version (version) VALUES ($1)",
               {numberValue(migration.version)}, rows, why) &&
        runStatement(database, "COMMIT", why))
        return true;
    runStatement(database, "ROLLBACK", ignored);
    // The reason is prefixed with the migration's number, for example "migration 1: ...".
    why = "migration " + std::to_string(migration.version) + ": " + why;
    return false;
}

// Several servers may start at once on one PostgreSQL: one migrates, the others wait for it.
static bool migrate(Database &database, std::string &why)
{
    std::string ignored;
    // The same key is locked here and unlocked below. A second server blocks until the first
    // unlocks, then reads the new version and applies nothing.
    if (database.kind == DatabasePostgres &&
        !runStatement(database, "SELECT pg_advisory_lock(7453961)", why))
        return false;
    const int version = schemaVersion(database, why);
    bool ok = version >= 0;
    // Once ok is false, no later migration runs. Migrations apply in the array's order, so the
    // array must list them by rising version.
    for (const Migration &migration : migrations)
        if (ok && migration.version > version)
            ok = applyMigration(database, migration, why);
    if (database.kind == DatabasePostgres)
        runStatement(database, "SELECT pg_advisory_unlock(7453961)", ignored);
    return ok;
}

static bool openSqlite(Database &database, const std::string &path, std::string &why)
{
    database.kind = DatabaseSqlite;
    // FULLMUTEX lets several threads use the one connection.
    if (sqlite3_open_v2(path.c_str(), &database.lite,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        why = database.lite ? sqlite3_errmsg(database.lite) : "out of memory";
        return false;
    }
    // A commit is on the disk when it returns: a 201 survives a crash right after it.
    sqlite3_busy_timeout(database.lite, 5000);
    // WAL lets readers go on while a write is under way; synchronous=FULL is set after it.
    return runStatement(database, "PRAGMA journal_mode=WAL", why) &&
           runStatement(database, "PRAGMA synchronous=FULL", why);
}

static bool openPostgres(Database &database, const std::string &url, std::string &why)
{
    database.kind = DatabasePostgres;
    database.pg = PQconnectdb(url.c_str());
    if (PQstatus(database.pg) == CONNECTION_OK)
        return true;
    why = PQerrorMessage(database.pg);
    return false;
}

bool openDatabase(Database &database, const std::string &where, std::string &why)
{
    const std::lock_guard<std::mutex> held(database.lock);
    // An address starting with PostgresPrefix is taken as a PostgreSQL connection string; anything
    // else is a SQLite file path.
    const bool opened = where.rfind(PostgresPrefix, 0) == 0 ? openPostgres(database, where, why)
                                                            : openSqlite(database, where, why);
    // Trailing newlines and spaces are trimmed from why, since the error is printed inside a line
    // of its own.
    while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
        why.pop_back();
    return opened && migrate(database, why);
}

void closeDatabase(Database &database)
{
    const std::lock_guard<std::mutex> held(database.lock);
    if (database.lite)
        sqlite3_close(database.lite);
    if (database.pg)
        PQfinish(database.pg);
    // Both handles are cleared, so closing a second time does nothing.
    database.lite = nullptr;
    database.pg = nullptr;
}

bool databaseAnswers(Database &database)
{
    const std::lock_guard<std::mutex> held(database.lock);
    SqlRows rows;
    std::string why;
    return runSql(database, "SELECT 1", {}, rows, why) && rows.size() == 1;
}

// A replay of n bytes is stored as 2n lowercase hex characters.
static std::string hexOfBytes(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

// Accepts only the lowercase digits hexOfBytes writes; uppercase gives -1.
static int hexDigit(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

static bool bytesOfHex(const std::string &hex, std::string &bytes)
{
    // An odd length, or any character that is not a hex digit, is refused.
    if (hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high << 4 | low);
    }
    return true;
}

// Cells come in SELECT order: id, name, score, ticks, accepted_us, and then rank only when
// RankOfRow was selected. listScores sets rank itself.
static ScoreRow rowOfCells(const std::vector<std::string> &cells)
{
    ScoreRow row;
    row.id = cells[0];
    row.name = cells[1];
    row.score = static_cast<uint32_t>(std::stoll(cells[2]));
    row.ticks = static_cast<uint32_t>(std::stoll(cells[3]));
    row.acceptedMicros = std::stoll(cells[4]);
    if (cells.size() > 5)
        row.rank = std::stoll(cells[5]);
    return row;
}

// The caller must already hold the lock. The rank counts the rows ahead of this one plus one: with
// scores 900, 800 and 800, the later-accepted 800 has two rows ahead and gets rank 3.
static bool findScoreHeld(Database &database, const std::string &id, ScoreRow &row, bool &found,
                          std::string &why)
{
    SqlRows rows;
    const std::string sql = std::string("SELECT id, name, score, ticks, accepted_us, ") +
                            RankOfRow + " FROM scores AS a WHERE a.id = $1";
    if (!runSql(database, sql, {textValue(id)}, rows, why))
        return false;
    found = !rows.empty();
    if (found)
        row = rowOfCells(rows[0]);
    return true;
}

bool findScore(Database &database, const std::string &id, ScoreRow &row, bool &found,
               std::string &why)
{
    const std::lock_guard<std::mutex> held(database.lock);
    return findScoreHeld(database, id, row, found, why);
}

bool insertScore(Database &database, const ScoreRow &row, const std::string &replay, bool &inserted,
                 ScoreRow &stored, std::string &why)
{
    const std::lock_guard<std::mutex> held(database.lock);
    SqlRows rows;
    // Of two servers taking the same file at once, one inserts and the other finds its row.
    if (!runSql(database,
                "INSERT INTO scores (id, name, score, ticks, accepted_us, replay)"
                " VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (id) DO NOTHING RETURNING id",
                {textValue(row.id), textValue(row.name), numberValue(row.score),
                 numberValue(row.ticks), numberValue(row.acceptedMicros),
                 textValue(hexOfBytes(replay))},
                rows, why))
        return false;
    inserted = !rows.empty();
    bool found = false;
    // Read back under the same lock, so stored has the rank as it stands after the insert.
    if (!findScoreHeld(database, row.id, stored, found, why))
        return false;
    if (!found)
        why = "the row just written is missing";
    return found;
}

bool listScores(Database &database, int64_t limit, int64_t offset, std::vector<ScoreRow> &rows,
                int64_t &total, std::string &why)
{
    const std::lock_guard<std::mutex> held(database.lock);
    SqlRows cells;
    // The count and the page are read as two statements under one lock.
    if (!runSql(database, "SELECT COUNT(*) FROM scores", {}, cells, why) || cells.empty())
        return false;
    total = std::stoll(cells[0][0]);
    // Uses the same keys as RankOfRow, so offset plus position gives the same rank as findScore.
    // For example, offset 20 gives ranks 21, 22 and so on.
    if (!runSql(database,
                "SELECT id, name, score, ticks, accepted_us FROM scores"
                " ORDER BY score DESC, accepted_us ASC, id ASC LIMIT $1 OFFSET $2",
                {numberValue(limit), numberValue(offset)}, cells, why))
        return false;
    rows.clear();
    for (const std::vector<std::string> &row : cells) {
        rows.push_back(rowOfCells(row));
        rows.back().rank = offset + static_cast<int64_t>(rows.size());
    }
    return true;
}

bool findReplay(Database &database, const std::string &id, std::string &bytes, bool &found,
                std::string &why)
{
    const std::lock_guard<std::mutex> held(database.lock);
    SqlRows rows;
    if (!runSql(database, "SELECT replay FROM scores WHERE id = $1", {textValue(id)}, rows, why))
        return false;
    found = !rows.empty();
    // Stored hex that cannot be decoded fails with why, and the request is answered 503.
    if (found && !bytesOfHex(rows[0][0], bytes)) {
        why = "the stored replay of " + id + " is damaged";
        return false;
    }
    return true;
}
