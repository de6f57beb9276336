/*
 * Keeps scores and issued one-time tokens in one SQLite file behind ScoreDb. Every public call
 * holds one mutex, and each write runs in its own BEGIN IMMEDIATE transaction. IssueToken records
 * a token and prunes old ones. Store deletes a young token and inserts the score only if that
 * delete hit exactly one row, so a token is spent once. Top reads the ranking. Statement wraps
 * each prepared query so it is finalised on every exit, exceptions included.
 */
#include "score_db.h"

#include <sqlite3.h>

namespace vv {

namespace {

// Finalises a prepared statement on every way out.
class Statement {
  public:
    // sqlite3_prepare_v2 leaves stmt_ null on failure, and the throw skips the destructor, so
    // nothing needs finalising.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw ScoreDbError(std::string("SQLite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() { return stmt_; }
    void Text(int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may go away before Step.
        sqlite3_bind_text(stmt_, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    void Blob(int i, const std::string& s) {
        sqlite3_bind_blob(stmt_, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    void Int(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    int Step() { return sqlite3_step(stmt_); }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Reads the blob pointer before its size; an empty or NULL column gives a null pointer and so an
// empty string.
std::string ColumnBytes(sqlite3_stmt* stmt, int i) {
    const void* data = sqlite3_column_blob(stmt, i);
    const int size = sqlite3_column_bytes(stmt, i);
    return data ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
}

} // namespace

ScoreDb::ScoreDb(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can leave a handle even on failure, which still holds the message and
        // must be closed; a null handle means none could be allocated.
        std::string message = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close(db_);
        throw ScoreDbError(message);
    }
    // The destructor does not run when the constructor throws, so a failed setup closes the handle
    // here.
    try {
        // Another process (a backup, a second server) may hold the file for a moment.
        sqlite3_busy_timeout(db_, 5000);
        // Write-ahead logging lets reads go on while another connection writes.
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec(
            "CREATE TABLE IF NOT EXISTS scores ("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " name BLOB NOT NULL, score INTEGER NOT NULL, add_text BLOB NOT NULL, created INTEGER NOT NULL)");
        Exec("CREATE INDEX IF NOT EXISTS scores_rank ON scores (score DESC, id)");
        Exec("CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, issued INTEGER NOT NULL)");
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

ScoreDb::~ScoreDb() {
    sqlite3_close(db_);
}

void ScoreDb::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = std::string("SQLite: ") + (error ? error : "error");
        sqlite3_free(error);
        throw ScoreDbError(message);
    }
}

void ScoreDb::IssueToken(const std::string& token, int64_t now, int64_t maxAgeSeconds) {
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock before any statement, so a busy file makes this wait up to
    // the busy timeout instead of failing after the prune.
    Exec("BEGIN IMMEDIATE");
    try {
        Statement prune(db_, "DELETE FROM tokens WHERE issued < ?");
        prune.Int(1, now - maxAgeSeconds);
        if (prune.Step() != SQLITE_DONE) throw ScoreDbError(sqlite3_errmsg(db_));
        // REPLACE resets the issued time when the same token text is issued again.
        Statement insert(db_, "INSERT OR REPLACE INTO tokens (token, issued) VALUES (?, ?)");
        insert.Text(1, token);
        insert.Int(2, now);
        if (insert.Step() != SQLITE_DONE) throw ScoreDbError(sqlite3_errmsg(db_));
        Exec("COMMIT");
    } catch (...) {
        // Rollback errors are ignored so that the original exception is the one rethrown.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

StoreResult ScoreDb::Store(const ScoreRecord& record, int64_t now, int64_t maxAgeSeconds) {
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE");
    try {
        // A spent token is deleted, so a second use finds nothing, just like a forged one.
        Statement spend(db_, "DELETE FROM tokens WHERE token = ? AND issued >= ?");
        spend.Text(1, record.token);
        spend.Int(2, now - maxAgeSeconds);
        if (spend.Step() != SQLITE_DONE) throw ScoreDbError(sqlite3_errmsg(db_));
        // Zero rows means the token is unknown, already spent or older than maxAgeSeconds; expired
        // rows stay until IssueToken prunes them. All of these give BadToken.
        if (sqlite3_changes(db_) != 1) {
            Exec("ROLLBACK");
            return StoreResult::BadToken;
        }
        Statement insert(db_, "INSERT INTO scores (name, score, add_text, created) VALUES (?, ?, ?, ?)");
        insert.Blob(1, record.name);
        insert.Int(2, record.score);
        insert.Blob(3, record.addText);
        insert.Int(4, now);
        if (insert.Step() != SQLITE_DONE) throw ScoreDbError(sqlite3_errmsg(db_));
        Exec("COMMIT");
        return StoreResult::Stored;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::vector<ScoreEntry> ScoreDb::Top(int count) {
    std::lock_guard lock(mutex_);
    // Ties on score fall back to id, which grows with each insert, giving arrival order.
    Statement query(db_, "SELECT name, score, add_text, created FROM scores ORDER BY score DESC, id LIMIT ?");
    query.Int(1, count);
    std::vector<ScoreEntry> entries;
    int rc;
    while ((rc = query.Step()) == SQLITE_ROW) {
        ScoreEntry e;
        e.name = ColumnBytes(query.get(), 0);
        e.score = static_cast<uint32_t>(sqlite3_column_int64(query.get(), 1));
        e.addText = ColumnBytes(query.get(), 2);
        e.time = sqlite3_column_int64(query.get(), 3);
        entries.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) throw ScoreDbError(sqlite3_errmsg(db_));
    return entries;
}

} // namespace vv
