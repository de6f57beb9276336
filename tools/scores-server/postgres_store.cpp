// The score table in a PostgreSQL database that several server processes
// share. Spending a token rests on the database's unique key, never on a
// process's memory, so a token is good once across all of them.

#include "postgres_db.h"
#include "score_store.h"

namespace vv {

namespace {

using pg::Params;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS scores ("
    " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " name BYTEA NOT NULL, score BIGINT NOT NULL, add_text BYTEA NOT NULL, created BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_rank ON scores (score DESC, id);"
    "CREATE TABLE IF NOT EXISTS spent_tokens (token TEXT PRIMARY KEY, expires BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS spent_tokens_expiry ON spent_tokens (expires);";

// One statement spends the token and stores the result: the insert of the
// score sees a row only when the token's row was new.
constexpr const char* kStoreSql =
    "WITH spent AS (INSERT INTO spent_tokens (token, expires) VALUES ($1, $2)"
    " ON CONFLICT (token) DO NOTHING RETURNING token)"
    " INSERT INTO scores (name, score, add_text, created) SELECT $3, $4, $5, $6 FROM spent";
constexpr const char* kTopSql =
    "SELECT name, score, add_text, created FROM scores ORDER BY score DESC, id LIMIT $1";
constexpr const char* kForgetSql = "DELETE FROM spent_tokens WHERE expires < $1";

class PostgresStore final : public ScoreStore {
  public:
    explicit PostgresStore(const std::string& url) : pool_(url, kSchema) {}

    StoreResult Store(const ScoreRecord& record, int64_t now, int64_t expires) override {
        Params p;
        p.Text(record.token);
        p.Int(expires);
        p.Bytes(record.name);
        p.Int(record.score);
        p.Bytes(record.addText);
        p.Int(now);
        StoreResult result = StoreResult::TokenSpent;
        pool_.Run(kStoreSql, p, PGRES_COMMAND_OK, [&](PGresult* r) {
            result = std::string(PQcmdTuples(r)) == "1" ? StoreResult::Stored : StoreResult::TokenSpent;
        });
        return result;
    }

    std::vector<ScoreEntry> Top(int count) override {
        Params p;
        p.Int(count);
        std::vector<ScoreEntry> entries;
        pool_.Run(kTopSql, p, PGRES_TUPLES_OK, [&](PGresult* r) {
            for (int row = 0; row < PQntuples(r); ++row) {
                ScoreEntry e;
                e.name = pg::ReadBytes(r, row, 0);
                e.score = static_cast<uint32_t>(pg::ReadInt8(r, row, 1));
                e.addText = pg::ReadBytes(r, row, 2);
                e.time = pg::ReadInt8(r, row, 3);
                entries.push_back(std::move(e));
            }
        });
        return entries;
    }

    void ForgetSpent(int64_t before) override {
        Params p;
        p.Int(before);
        pool_.Run(kForgetSql, p, PGRES_COMMAND_OK, [](PGresult*) {});
    }

    std::string Describe() const override { return pool_.Describe(); }

  private:
    pg::Pool pool_;
};

} // namespace

std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& url) {
    return std::make_unique<PostgresStore>(url);
}

} // namespace vv
