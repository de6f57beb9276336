// The session directory in the score table's SQLite file.

#include <mutex>

#include "session_directory.h"
#include "sqlite_db.h"

namespace vv {

namespace {

using sqlite::Exec;
using sqlite::Statement;

// The order here fixes the indexes ReadSession reads, 0 to 8; owner, announced and expires are
// only filtered and sorted on, never read back.
constexpr const char* kColumns =
    "id, name, players, max_players, playing, address, port, discovery_port, instance";

// Expects a statement stepped onto a row selected with kColumns; name is stored as a blob, and
// both ports are narrowed to 16 bits.
DirectorySession ReadSession(Statement& q) {
    sqlite3_stmt* s = q.get();
    DirectorySession out;
    out.id = sqlite::ColumnBytes(s, 0);
    out.name = sqlite::ColumnBytes(s, 1);
    out.players = sqlite3_column_int(s, 2);
    out.maxPlayers = sqlite3_column_int(s, 3);
    out.playing = sqlite3_column_int(s, 4) != 0;
    out.address = sqlite::ColumnBytes(s, 5);
    out.port = uint16_t(sqlite3_column_int(s, 6));
    out.discoveryPort = uint16_t(sqlite3_column_int(s, 7));
    out.instance = sqlite::ColumnBytes(s, 8);
    return out;
}

// For statements that return no rows: anything but SQLITE_DONE, including a constraint failure
// such as a duplicate id, becomes ScoreDbError.
void Done(sqlite3* db, Statement& q) {
    if (q.Step() != SQLITE_DONE) throw ScoreDbError(std::string("SQLite: ") + sqlite3_errmsg(db));
}

// Sessions and their members in two tables; every write goes through writer_ under writeMutex_,
// reads go through reader_, and a row counts as live while its expires is at or after the caller's
// now.
class SqliteDirectory final : public SessionDirectory {
  public:
    explicit SqliteDirectory(const std::string& path) : writer_(sqlite::Open(path)) {
        try {
            // WAL lets reader_ read committed rows while writer_ holds a write transaction.
            Exec(writer_, "PRAGMA journal_mode=WAL");
            Exec(writer_, "PRAGMA synchronous=NORMAL");
            // The write lock is taken before any schema check, so servers starting together on one
            // file create the tables one at a time.
            Exec(writer_, "BEGIN IMMEDIATE");
            Exec(writer_,
                 "CREATE TABLE IF NOT EXISTS directory_sessions ("
                 " id TEXT PRIMARY KEY, owner TEXT NOT NULL, address TEXT NOT NULL, name BLOB NOT NULL,"
                 " players INTEGER NOT NULL, max_players INTEGER NOT NULL, playing INTEGER NOT NULL,"
                 " port INTEGER NOT NULL, discovery_port INTEGER NOT NULL, instance TEXT NOT NULL,"
                 " announced INTEGER NOT NULL, expires INTEGER NOT NULL)");
            // Matches List's ORDER BY; the owner index serves Announce's per-owner count, and the
            // expiry index the live counts and the prune.
            Exec(writer_, "CREATE INDEX IF NOT EXISTS directory_sessions_order"
                          " ON directory_sessions (playing, announced DESC, id)");
            Exec(writer_, "CREATE INDEX IF NOT EXISTS directory_sessions_owner"
                          " ON directory_sessions (owner, expires)");
            Exec(writer_,
                 "CREATE INDEX IF NOT EXISTS directory_sessions_expiry ON directory_sessions (expires)");
            Exec(writer_, "CREATE TABLE IF NOT EXISTS directory_members ("
                          " session_id TEXT NOT NULL, member TEXT NOT NULL, name BLOB NOT NULL,"
                          " candidates TEXT NOT NULL, expires INTEGER NOT NULL,"
                          " PRIMARY KEY (session_id, member))");
            Exec(writer_, "COMMIT");
            // Listings read beside announcements instead of queueing behind them.
            reader_ = path == ":memory:" ? writer_ : sqlite::Open(path);
        } catch (...) {
            // No destructor runs when a constructor throws, so the connection is closed here;
            // closing also drops an unfinished transaction.
            sqlite3_close(writer_);
            throw;
        }
    }
    ~SqliteDirectory() override {
        // With an in-memory file both pointers are one handle, which must be closed once.
        if (reader_ != writer_) sqlite3_close(reader_);
        sqlite3_close(writer_);
    }

    // Adds the entry only while its owner has fewer than perAddress live entries and the directory
    // fewer than total; check and insert are one statement, so no other writer on the file gets
    // between them.
    Announced Announce(const DirectoryEntry& e, int64_t now, int perAddress, int total) override {
        std::lock_guard lock(writeMutex_);
        Statement insert(
            writer_,
            "INSERT INTO directory_sessions (id, owner, address, name, players, max_players, playing,"
            " port, discovery_port, instance, announced, expires)"
            " SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12"
            " WHERE (SELECT count(*) FROM directory_sessions WHERE owner = ?2 AND expires >= ?11)"
            " < ?13 AND (SELECT count(*) FROM directory_sessions WHERE expires >= ?11) < ?14");
        const DirectorySession& s = e.session;
        insert.Text(1, s.id);
        insert.Text(2, e.owner);
        insert.Text(3, s.address);
        insert.Blob(4, s.name);
        insert.Int(5, s.players);
        insert.Int(6, s.maxPlayers);
        insert.Int(7, s.playing);
        insert.Int(8, s.port);
        insert.Int(9, s.discoveryPort);
        insert.Text(10, s.instance);
        insert.Int(11, now);
        insert.Int(12, e.expires);
        insert.Int(13, perAddress);
        insert.Int(14, total);
        Done(writer_, insert);
        // sqlite3_changes reports writer_'s last statement; writeMutex_ keeps that statement this
        // one.
        if (sqlite3_changes(writer_) == 1) return Announced::Ok;
        // No row means a limit held, and recounting the owner tells which: with perAddress 3, an
        // owner at 3 live entries gives AddressFull, an owner at 1 gives DirectoryFull.
        Statement count(writer_, "SELECT count(*) FROM directory_sessions WHERE owner = ? AND expires >= ?");
        count.Text(1, e.owner);
        count.Int(2, now);
        if (count.Step() != SQLITE_ROW) throw ScoreDbError(std::string("SQLite: ") + sqlite3_errmsg(writer_));
        return sqlite3_column_int64(count.get(), 0) >= perAddress ? Announced::AddressFull
                                                                  : Announced::DirectoryFull;
    }

    // Updates only a live entry whose max_players still fits the new count, extending its expiry;
    // announced is untouched, so List keeps its place. With max_players 4, a refresh to 5 players
    // changes nothing and returns false, as does an unknown or expired id.
    bool Refresh(const std::string& id, int players, bool playing, int64_t now, int64_t expires) override {
        std::lock_guard lock(writeMutex_);
        Statement update(writer_, "UPDATE directory_sessions SET players = ?, playing = ?, expires = ?"
                                  " WHERE id = ? AND expires >= ? AND max_players >= ?");
        update.Int(1, players);
        update.Int(2, playing);
        update.Int(3, expires);
        update.Text(4, id);
        update.Int(5, now);
        update.Int(6, players);
        Done(writer_, update);
        return sqlite3_changes(writer_) == 1;
    }

    void Withdraw(const std::string& id) override {
        std::lock_guard lock(writeMutex_);
        // One transaction, so a session and its members go together; an unknown id deletes nothing
        // and still commits.
        Exec(writer_, "BEGIN IMMEDIATE");
        try {
            for (const char* sql : {"DELETE FROM directory_sessions WHERE id = ?",
                                    "DELETE FROM directory_members WHERE session_id = ?"}) {
                Statement drop(writer_, sql);
                drop.Text(1, id);
                Done(writer_, drop);
            }
            Exec(writer_, "COMMIT");
        } catch (...) {
            // The rollback's own result is ignored so the first error is the one rethrown.
            sqlite3_exec(writer_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // Live entries only: not-playing sessions first, then newest announcement, with id breaking
    // ties.
    std::vector<DirectorySession> List(int64_t now, int limit) override {
        // The separate reader lock lets a listing run while an announcement holds the write lock.
        std::lock_guard lock(ReadMutex());
        Statement query(reader_, (std::string("SELECT ") + kColumns +
                                  " FROM directory_sessions WHERE expires >= ?"
                                  " ORDER BY playing, announced DESC, id LIMIT ?")
                                     .c_str());
        query.Int(1, now);
        query.Int(2, limit);
        std::vector<DirectorySession> out;
        int rc;
        while ((rc = query.Step()) == SQLITE_ROW)
            out.push_back(ReadSession(query));
        if (rc != SQLITE_DONE) throw ScoreDbError(std::string("SQLite: ") + sqlite3_errmsg(reader_));
        return out;
    }

    // Empty both for an unknown id and for one whose expires is before now.
    std::optional<DirectorySession> Find(const std::string& id, int64_t now) override {
        std::lock_guard lock(ReadMutex());
        Statement query(reader_, (std::string("SELECT ") + kColumns +
                                  " FROM directory_sessions WHERE id = ? AND expires >= ?")
                                     .c_str());
        query.Text(1, id);
        query.Int(2, now);
        const int rc = query.Step();
        if (rc == SQLITE_ROW) return ReadSession(query);
        if (rc != SQLITE_DONE) throw ScoreDbError(std::string("SQLite: ") + sqlite3_errmsg(reader_));
        return std::nullopt;
    }

    // Adds or renews a member of a live session; the cap counts only the other live members, so
    // someone already in can renew when full. With cap 2 and live A and B, C gets no row and Full,
    // while A's renewal counts only B and is upserted.
    Joined PutMember(const std::string& id, const DirectoryMember& m, int64_t now, int64_t expires,
                     int cap) override {
        std::lock_guard lock(writeMutex_);
        Statement put(writer_,
                      "INSERT INTO directory_members (session_id, member, name, candidates, expires)"
                      " SELECT ?1, ?2, ?3, ?4, ?5"
                      " WHERE EXISTS (SELECT 1 FROM directory_sessions WHERE id = ?1 AND expires >= ?6)"
                      " AND (SELECT count(*) FROM directory_members"
                      "      WHERE session_id = ?1 AND member <> ?2 AND expires >= ?6) < ?7"
                      " ON CONFLICT (session_id, member) DO UPDATE SET name = excluded.name,"
                      " candidates = excluded.candidates, expires = excluded.expires");
        put.Text(1, id);
        put.Text(2, m.member);
        put.Blob(3, m.name);
        put.Text(4, m.candidates);
        put.Int(5, expires);
        put.Int(6, now);
        put.Int(7, cap);
        Done(writer_, put);
        // An upsert that updates an existing row also reports one change, so renewals return Ok.
        if (sqlite3_changes(writer_) == 1) return Joined::Ok;
        Statement live(writer_, "SELECT 1 FROM directory_sessions WHERE id = ? AND expires >= ?");
        live.Text(1, id);
        live.Int(2, now);
        // After a refused insert, a live session means the cap held; otherwise the session is
        // unknown or expired.
        return live.Step() == SQLITE_ROW ? Joined::Full : Joined::Gone;
    }

    // Members are returned only while their session is live, ordered by member, so an expired
    // session yields an empty list even if member rows remain.
    std::vector<DirectoryMember> Members(const std::string& id, int64_t now) override {
        std::lock_guard lock(ReadMutex());
        Statement query(reader_,
                        "SELECT member, name, candidates FROM directory_members"
                        " WHERE session_id = ?1 AND expires >= ?2"
                        " AND EXISTS (SELECT 1 FROM directory_sessions WHERE id = ?1 AND expires >= ?2)"
                        " ORDER BY member");
        query.Text(1, id);
        query.Int(2, now);
        std::vector<DirectoryMember> out;
        int rc;
        while ((rc = query.Step()) == SQLITE_ROW)
            out.push_back({sqlite::ColumnBytes(query.get(), 0), sqlite::ColumnBytes(query.get(), 1),
                           sqlite::ColumnBytes(query.get(), 2)});
        if (rc != SQLITE_DONE) throw ScoreDbError(std::string("SQLite: ") + sqlite3_errmsg(reader_));
        return out;
    }

    // Sessions go first so the second delete's NOT EXISTS also catches members of sessions removed
    // just before; the two deletes share no transaction.
    void ForgetExpired(int64_t before) override {
        std::lock_guard lock(writeMutex_);
        for (const char* sql :
             {"DELETE FROM directory_sessions WHERE expires < ?",
              "DELETE FROM directory_members WHERE expires < ? OR NOT EXISTS"
              " (SELECT 1 FROM directory_sessions s WHERE s.id = directory_members.session_id)"}) {
            Statement drop(writer_, sql);
            drop.Int(1, before);
            Done(writer_, drop);
        }
    }

  private:
    // When both roles share one handle, reads take the write lock so no read steps between a write
    // and its sqlite3_changes or sqlite3_errmsg.
    std::mutex& ReadMutex() { return reader_ == writer_ ? writeMutex_ : readMutex_; }

    // These order this process's threads only; other processes on the file are held back by
    // SQLite's locks and the busy timeout.
    std::mutex writeMutex_, readMutex_;
    sqlite3* writer_ = nullptr;
    sqlite3* reader_ = nullptr;
};

} // namespace

// Throws ScoreDbError when the file cannot be opened or the schema made; ":memory:" gives one
// connection for both roles.
std::unique_ptr<SessionDirectory> OpenSqliteDirectory(const std::string& path) {
    return std::make_unique<SqliteDirectory>(path);
}

} // namespace vv
