// The score table in one SQLite file: the store for one machine.

#include <mutex>

#include "score_store.h"
#include "sqlite_db.h"

namespace vv {

namespace {

using sqlite::Exec;
using sqlite::Open;
using sqlite::Statement;

class SqliteStore final : public ScoreStore {
  public:
    explicit SqliteStore(const std::string& path) : path_(path), writer_(Open(path)) {
        try {
            Exec(writer_, "PRAGMA journal_mode=WAL");
            Exec(writer_, "PRAGMA synchronous=NORMAL");
            // Taking the write lock first lets several servers start on one file without racing
            // over the schema.
            Exec(writer_, "BEGIN IMMEDIATE");
            Exec(writer_, "CREATE TABLE IF NOT EXISTS scores ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " name BLOB NOT NULL, score INTEGER NOT NULL, add_text BLOB NOT NULL, created "
                          "INTEGER NOT NULL)");
            // Serves Top's ORDER BY score DESC, id.
            Exec(writer_, "CREATE INDEX IF NOT EXISTS scores_rank ON scores (score DESC, id)");
            Exec(
                writer_,
                "CREATE TABLE IF NOT EXISTS spent_tokens (token TEXT PRIMARY KEY, expires INTEGER NOT NULL)");
            Exec(writer_, "CREATE INDEX IF NOT EXISTS spent_tokens_expiry ON spent_tokens (expires)");
            // Issued tokens were once stored here; signed ones need no row until spent.
            Exec(writer_, "DROP TABLE IF EXISTS tokens");
            Exec(writer_, "COMMIT");
            // Pages read beside submissions instead of queueing behind them; one memory
            // database has no second connection to offer.
            reader_ = path == ":memory:" ? writer_ : Open(path);
        } catch (...) {
            // A throwing constructor runs no destructor, so the writer is closed here.
            sqlite3_close(writer_);
            throw;
        }
    }
    ~SqliteStore() override {
        if (reader_ != writer_) sqlite3_close(reader_);
        sqlite3_close(writer_);
    }

    // Spends the record's token and stores the score in one transaction, so both land or neither
    // does. A second submission with the same token finds its row, inserts nothing, rolls back and
    // gets TokenSpent; expires is kept only so ForgetSpent can drop the row later.
    StoreResult Store(const ScoreRecord& record, int64_t now, int64_t expires) override {
        std::lock_guard lock(writeMutex_);
        Exec(writer_, "BEGIN IMMEDIATE");
        try {
            // The primary key refuses a second spending, from this process or any other on the file.
            Statement spend(writer_, "INSERT OR IGNORE INTO spent_tokens (token, expires) VALUES (?, ?)");
            spend.Text(1, record.token);
            spend.Int(2, expires);
            if (spend.Step() != SQLITE_DONE) throw ScoreDbError(sqlite3_errmsg(writer_));
            // INSERT OR IGNORE reports zero changes when the token row already exists.
            if (sqlite3_changes(writer_) != 1) {
                Exec(writer_, "ROLLBACK");
                return StoreResult::TokenSpent;
            }
            Statement insert(writer_,
                             "INSERT INTO scores (name, score, add_text, created) VALUES (?, ?, ?, ?)");
            insert.Blob(1, record.name);
            insert.Int(2, record.score);
            insert.Blob(3, record.addText);
            insert.Int(4, now);
            if (insert.Step() != SQLITE_DONE) throw ScoreDbError(sqlite3_errmsg(writer_));
            Exec(writer_, "COMMIT");
            return StoreResult::Stored;
        } catch (...) {
            // Any failure after BEGIN also undoes the token row, so a failed score insert leaves
            // the token unspent; the rollback's result is ignored to rethrow the first error.
            sqlite3_exec(writer_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // Best first; equal scores go to the lower id, which AUTOINCREMENT gives the earlier
    // submission. A count of zero yields an empty list.
    std::vector<ScoreEntry> Top(int count) override {
        // Reads take the write lock only when a memory database gives both roles one handle.
        std::lock_guard lock(reader_ == writer_ ? writeMutex_ : readMutex_);
        Statement query(reader_,
                        "SELECT name, score, add_text, created FROM scores ORDER BY score DESC, id LIMIT ?");
        query.Int(1, count);
        std::vector<ScoreEntry> entries;
        int rc;
        while ((rc = query.Step()) == SQLITE_ROW) {
            ScoreEntry e;
            e.name = sqlite::ColumnBytes(query.get(), 0);
            // Read as 64 bits, then narrowed to the 32-bit score.
            e.score = static_cast<uint32_t>(sqlite3_column_int64(query.get(), 1));
            e.addText = sqlite::ColumnBytes(query.get(), 2);
            e.time = sqlite3_column_int64(query.get(), 3);
            entries.push_back(std::move(e));
        }
        if (rc != SQLITE_DONE) throw ScoreDbError(sqlite3_errmsg(reader_));
        return entries;
    }

    // Drops token rows whose expires is strictly before `before`; a row expiring exactly then
    // stays.
    void ForgetSpent(int64_t before) override {
        std::lock_guard lock(writeMutex_);
        Statement prune(writer_, "DELETE FROM spent_tokens WHERE expires < ?");
        prune.Int(1, before);
        if (prune.Step() != SQLITE_DONE) throw ScoreDbError(sqlite3_errmsg(writer_));
    }

    // A label for messages, naming the file path.
    std::string Describe() const override { return "SQLite " + path_; }

  private:
    std::string path_;
    std::mutex writeMutex_, readMutex_;
    sqlite3* writer_ = nullptr;
    sqlite3* reader_ = nullptr;
};

} // namespace

std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}

} // namespace vv
