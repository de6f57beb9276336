// The session directory in the score table's PostgreSQL database, shared by
// every server process. Limits are checked inside the statement that adds a
// row, so processes need not agree on anything but the database.

#include "postgres_db.h"
#include "session_directory.h"

namespace vv {

namespace {

using pg::Params;

// The members table has no foreign key to the sessions table. Withdraw and the expiry cleanup
// remove member rows themselves.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS directory_sessions ("
    " id TEXT PRIMARY KEY, owner TEXT NOT NULL, address TEXT NOT NULL, name BYTEA NOT NULL,"
    " players BIGINT NOT NULL, max_players BIGINT NOT NULL, playing BIGINT NOT NULL,"
    " port BIGINT NOT NULL, discovery_port BIGINT NOT NULL, instance TEXT NOT NULL,"
    " announced BIGINT NOT NULL, expires BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS directory_sessions_order ON directory_sessions (playing, announced DESC, id);"
    "CREATE INDEX IF NOT EXISTS directory_sessions_owner ON directory_sessions (owner, expires);"
    "CREATE INDEX IF NOT EXISTS directory_sessions_expiry ON directory_sessions (expires);"
    "CREATE TABLE IF NOT EXISTS directory_members ("
    " session_id TEXT NOT NULL, member TEXT NOT NULL, name BYTEA NOT NULL,"
    " candidates TEXT NOT NULL, expires BIGINT NOT NULL, PRIMARY KEY (session_id, member));";

// Inserts only while this owner, and the whole table, each have fewer live rows than their limits
// ($13 and $14). A refused insert affects 0 rows.
constexpr const char* kAnnounceSql =
    "INSERT INTO directory_sessions (id, owner, address, name, players, max_players, playing, port,"
    " discovery_port, instance, announced, expires)"
    " SELECT $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12"
    " WHERE (SELECT count(*) FROM directory_sessions WHERE owner = $2 AND expires >= $11) < $13"
    " AND (SELECT count(*) FROM directory_sessions WHERE expires >= $11) < $14";
constexpr const char* kOwnerCountSql =
    "SELECT count(*) FROM directory_sessions WHERE owner = $1 AND expires >= $2";
// The update is refused when the session has expired or when players exceeds its max_players.
constexpr const char* kRefreshSql = "UPDATE directory_sessions SET players = $1, playing = $2, expires = $3"
                                    " WHERE id = $4 AND expires >= $5 AND max_players >= $1";
// Removes the session and its members in one statement.
constexpr const char* kWithdrawSql = "WITH gone AS (DELETE FROM directory_sessions WHERE id = $1)"
                                     " DELETE FROM directory_members WHERE session_id = $1";
constexpr const char* kListSql =
    "SELECT id, name, players, max_players, playing, address, port, discovery_port, instance"
    " FROM directory_sessions WHERE expires >= $1 ORDER BY playing, announced DESC, id LIMIT $2";
constexpr const char* kFindSql =
    "SELECT id, name, players, max_players, playing, address, port, discovery_port, instance"
    " FROM directory_sessions WHERE id = $1 AND expires >= $2";
// Inserts or updates only while the session is live and the other live members number fewer than
// $7. The member itself is left out of the count, so rewriting an existing row is not blocked by
// that row. With $7 = 4 and four others live, nothing is written. Because the WHERE filters the
// rows given to INSERT, a refused request never reaches ON CONFLICT either.
constexpr const char* kPutMemberSql =
    "INSERT INTO directory_members (session_id, member, name, candidates, expires)"
    " SELECT $1, $2, $3, $4, $5"
    " WHERE EXISTS (SELECT 1 FROM directory_sessions WHERE id = $1 AND expires >= $6)"
    " AND (SELECT count(*) FROM directory_members WHERE session_id = $1 AND member <> $2 AND expires >= $6) "
    "< $7"
    " ON CONFLICT (session_id, member) DO UPDATE SET name = excluded.name,"
    " candidates = excluded.candidates, expires = excluded.expires";
// Returns nothing at all once the session itself has expired, even if member rows remain.
constexpr const char* kMembersSql =
    "SELECT member, name, candidates FROM directory_members WHERE session_id = $1 AND expires >= $2"
    " AND EXISTS (SELECT 1 FROM directory_sessions WHERE id = $1 AND expires >= $2) ORDER BY member";
// Deletes expired sessions, then members that have expired, that belonged to those sessions, or
// whose session no longer exists.
constexpr const char* kForgetSql =
    "WITH gone AS (DELETE FROM directory_sessions WHERE expires < $1 RETURNING id)"
    " DELETE FROM directory_members m WHERE m.expires < $1 OR m.session_id IN (SELECT id FROM gone)"
    " OR NOT EXISTS (SELECT 1 FROM directory_sessions s WHERE s.id = m.session_id)";

// Columns are read in the order of kListSql and kFindSql. Text columns come back as their raw
// bytes because Run asks for binary results.
DirectorySession ReadSession(const PGresult* r, int row) {
    DirectorySession s;
    s.id = pg::ReadBytes(r, row, 0);
    s.name = pg::ReadBytes(r, row, 1);
    s.players = int(pg::ReadInt8(r, row, 2));
    s.maxPlayers = int(pg::ReadInt8(r, row, 3));
    s.playing = pg::ReadInt8(r, row, 4) != 0;
    s.address = pg::ReadBytes(r, row, 5);
    s.port = uint16_t(pg::ReadInt8(r, row, 6));
    s.discoveryPort = uint16_t(pg::ReadInt8(r, row, 7));
    s.instance = pg::ReadBytes(r, row, 8);
    return s;
}

bool OneRow(PGresult* r) {
    // PQcmdTuples gives the affected row count as text, so "1" means the single row was written.
    return std::string(PQcmdTuples(r)) == "1";
}

class PostgresDirectory final : public SessionDirectory {
  public:
    explicit PostgresDirectory(const std::string& url) : pool_(url, kSchema) {}

    Announced Announce(const DirectoryEntry& e, int64_t now, int perAddress, int total) override {
        const DirectorySession& s = e.session;
        Params p;
        // Added in the order of $1 to $14 in kAnnounceSql.
        p.Text(s.id);
        p.Text(e.owner);
        p.Text(s.address);
        p.Bytes(s.name);
        p.Int(s.players);
        p.Int(s.maxPlayers);
        p.Int(s.playing);
        p.Int(s.port);
        p.Int(s.discoveryPort);
        p.Text(s.instance);
        p.Int(now);
        p.Int(e.expires);
        p.Int(perAddress);
        p.Int(total);
        bool added = false;
        pool_.Run(kAnnounceSql, p, PGRES_COMMAND_OK, [&](PGresult* r) { added = OneRow(r); });
        if (added) return Announced::Ok;
        // The insert was refused. Counting the owner's live rows tells which limit stopped it.
        Params q;
        q.Text(e.owner);
        q.Int(now);
        int64_t count = 0;
        pool_.Run(kOwnerCountSql, q, PGRES_TUPLES_OK, [&](PGresult* r) { count = pg::ReadInt8(r, 0, 0); });
        return count >= perAddress ? Announced::AddressFull : Announced::DirectoryFull;
    }

    // Parameters follow $1 to $5 in kRefreshSql. False covers both an expired or unknown id and a
    // players count above max_players.
    bool Refresh(const std::string& id, int players, bool playing, int64_t now, int64_t expires) override {
        Params p;
        p.Int(players);
        p.Int(playing);
        p.Int(expires);
        p.Text(id);
        p.Int(now);
        bool updated = false;
        pool_.Run(kRefreshSql, p, PGRES_COMMAND_OK, [&](PGresult* r) { updated = OneRow(r); });
        return updated;
    }

    void Withdraw(const std::string& id) override {
        Params p;
        p.Text(id);
        pool_.Run(kWithdrawSql, p, PGRES_COMMAND_OK, [](PGresult*) {});
    }

    std::vector<DirectorySession> List(int64_t now, int limit) override {
        Params p;
        p.Int(now);
        p.Int(limit);
        std::vector<DirectorySession> out;
        pool_.Run(kListSql, p, PGRES_TUPLES_OK, [&](PGresult* r) {
            for (int row = 0; row < PQntuples(r); ++row)
                out.push_back(ReadSession(r, row));
        });
        return out;
    }

    std::optional<DirectorySession> Find(const std::string& id, int64_t now) override {
        Params p;
        p.Text(id);
        p.Int(now);
        std::optional<DirectorySession> out;
        pool_.Run(kFindSql, p, PGRES_TUPLES_OK, [&](PGresult* r) {
            // The primary key allows at most one row.
            if (PQntuples(r) == 1) out = ReadSession(r, 0);
        });
        return out;
    }

    Joined PutMember(const std::string& id, const DirectoryMember& m, int64_t now, int64_t expires,
                     int cap) override {
        Params p;
        p.Text(id);
        p.Text(m.member);
        p.Bytes(m.name);
        p.Text(m.candidates);
        p.Int(expires);
        p.Int(now);
        p.Int(cap);
        bool put = false;
        pool_.Run(kPutMemberSql, p, PGRES_COMMAND_OK, [&](PGresult* r) { put = OneRow(r); });
        if (put) return Joined::Ok;
        // The write was refused. A session still live means it is full; otherwise it is gone.
        return Find(id, now) ? Joined::Full : Joined::Gone;
    }

    std::vector<DirectoryMember> Members(const std::string& id, int64_t now) override {
        Params p;
        p.Text(id);
        p.Int(now);
        std::vector<DirectoryMember> out;
        pool_.Run(kMembersSql, p, PGRES_TUPLES_OK, [&](PGresult* r) {
            for (int row = 0; row < PQntuples(r); ++row)
                out.push_back({pg::ReadBytes(r, row, 0), pg::ReadBytes(r, row, 1), pg::ReadBytes(r, row, 2)});
        });
        return out;
    }

    // `before` is passed as now: rows whose expires is earlier are deleted, matching the expires
    // >= now filter used by reads.
    void ForgetExpired(int64_t before) override {
        Params p;
        p.Int(before);
        pool_.Run(kForgetSql, p, PGRES_COMMAND_OK, [](PGresult*) {});
    }

  private:
    pg::Pool pool_;
};

} // namespace

// Opening the pool connects and creates the tables at once, so a bad URL throws here.
std::unique_ptr<SessionDirectory> OpenPostgresDirectory(const std::string& url) {
    return std::make_unique<PostgresDirectory>(url);
}

} // namespace vv
