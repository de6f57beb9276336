// The score table in a PostgreSQL database that several server processes
// share. Spending a token rests on the database's unique key, never on a
// process's memory, so a token is good once across all of them.

#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>

#include "score_store.h"

namespace vv {

namespace {

// Type numbers of the parameters we send in binary form.
constexpr Oid kBytea = 17, kInt8 = 20, kText = 25;
// Any fixed number: the lock that keeps processes starting together from making the tables twice.
constexpr const char* kSchemaLockId = "7426301918";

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

class Result {
  public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* get() const { return r_; }

  private:
    PGresult* r_;
};

std::string Int8(int64_t v) {
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[std::size_t(i)] = char(uint64_t(v) >> (56 - 8 * i));
    return out;
}

int64_t ReadInt8(const PGresult* r, int row, int col) {
    if (PQgetlength(r, row, col) != 8) throw ScoreDbError("PostgreSQL: unexpected number width");
    const auto* p = reinterpret_cast<const uint8_t*>(PQgetvalue(r, row, col));
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return int64_t(v);
}

std::string ReadBytes(const PGresult* r, int row, int col) {
    return std::string(PQgetvalue(r, row, col), std::size_t(PQgetlength(r, row, col)));
}

std::string ErrorText(PGconn* c) {
    std::string text = PQerrorMessage(c);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return "PostgreSQL: " + text;
}

// Parameters of one statement, each in binary form.
struct Params {
    void Add(Oid type, std::string value) {
        types.push_back(type);
        values.push_back(std::move(value));
    }
    std::vector<Oid> types;
    std::vector<std::string> values;
};

class PostgresStore final : public ScoreStore {
  public:
    explicit PostgresStore(const std::string& url) : url_(url) {
        PGconn* c = Connect();
        const Result r(PQexec(c, (std::string("BEGIN; SELECT pg_advisory_xact_lock(") + kSchemaLockId +
                                  "); " + kSchema + "COMMIT;")
                                     .c_str()));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            const std::string error = ErrorText(c);
            PQfinish(c);
            throw ScoreDbError(error);
        }
        describe_ = std::string("PostgreSQL database ") + PQdb(c) + " on " + PQhost(c) + ":" + PQport(c) +
                    " as " + PQuser(c);
        Release(c, false);
    }
    ~PostgresStore() override {
        for (PGconn* c : idle_)
            PQfinish(c);
    }

    StoreResult Store(const ScoreRecord& record, int64_t now, int64_t expires) override {
        Params p;
        p.Add(kText, record.token);
        p.Add(kInt8, Int8(expires));
        p.Add(kBytea, record.name);
        p.Add(kInt8, Int8(record.score));
        p.Add(kBytea, record.addText);
        p.Add(kInt8, Int8(now));
        StoreResult result = StoreResult::TokenSpent;
        Run(kStoreSql, p, PGRES_COMMAND_OK, [&](PGresult* r) {
            result = std::string(PQcmdTuples(r)) == "1" ? StoreResult::Stored : StoreResult::TokenSpent;
        });
        return result;
    }

    std::vector<ScoreEntry> Top(int count) override {
        Params p;
        p.Add(kInt8, Int8(count));
        std::vector<ScoreEntry> entries;
        Run(kTopSql, p, PGRES_TUPLES_OK, [&](PGresult* r) {
            for (int row = 0; row < PQntuples(r); ++row) {
                ScoreEntry e;
                e.name = ReadBytes(r, row, 0);
                e.score = static_cast<uint32_t>(ReadInt8(r, row, 1));
                e.addText = ReadBytes(r, row, 2);
                e.time = ReadInt8(r, row, 3);
                entries.push_back(std::move(e));
            }
        });
        return entries;
    }

    void ForgetSpent(int64_t before) override {
        Params p;
        p.Add(kInt8, Int8(before));
        Run(kForgetSql, p, PGRES_COMMAND_OK, [](PGresult*) {});
    }

    std::string Describe() const override { return describe_; }

  private:
    // One connection per request thread at most; they are made as requests need them.
    static constexpr std::size_t kMaxConnections = 8;

    PGconn* Connect() {
        PGconn* c = PQconnectdb(url_.c_str());
        if (!c) throw ScoreDbError("PostgreSQL: out of memory");
        if (PQstatus(c) != CONNECTION_OK) {
            const std::string error = ErrorText(c);
            PQfinish(c);
            throw ScoreDbError("cannot connect to " + RedactedUrl() + ": " + error);
        }
        return c;
    }

    // The URL for messages, with any password blanked.
    std::string RedactedUrl() const {
        const std::size_t scheme = url_.find("://");
        const std::size_t at = url_.find('@');
        const std::size_t colon = url_.find(':', scheme + 3);
        if (scheme == std::string::npos || at == std::string::npos || colon == std::string::npos ||
            colon > at)
            return url_;
        return url_.substr(0, colon + 1) + "***" + url_.substr(at);
    }

    PGconn* Acquire() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [this] { return !idle_.empty() || open_ < kMaxConnections; });
        if (!idle_.empty()) {
            PGconn* c = idle_.back();
            idle_.pop_back();
            return c;
        }
        ++open_;
        lock.unlock();
        try {
            return Connect();
        } catch (...) {
            lock.lock();
            --open_;
            freed_.notify_one();
            throw;
        }
    }

    void Release(PGconn* c, bool failed) {
        std::lock_guard lock(mutex_);
        // A connection the server dropped (a restart, a fail-over) is replaced on the next request.
        if (failed && PQstatus(c) != CONNECTION_OK) {
            PQfinish(c);
            --open_;
        } else {
            idle_.push_back(c);
        }
        freed_.notify_one();
    }

    template <class Read> void Run(const char* sql, const Params& p, ExecStatusType expected, Read read) {
        std::vector<const char*> values;
        std::vector<int> lengths, formats(p.values.size(), 1);
        for (const std::string& v : p.values) {
            values.push_back(v.data());
            lengths.push_back(int(v.size()));
        }
        PGconn* c = Acquire();
        try {
            const Result r(PQexecParams(c, sql, int(values.size()), p.types.data(), values.data(),
                                        lengths.data(), formats.data(), 1));
            if (PQresultStatus(r.get()) != expected) throw ScoreDbError(ErrorText(c));
            read(r.get());
        } catch (...) {
            Release(c, true);
            throw;
        }
        Release(c, false);
    }

    std::string url_;
    std::string describe_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<PGconn*> idle_;
    std::size_t open_ = 1; // the constructor's own connection, released into idle_
};

} // namespace

std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& url) {
    return std::make_unique<PostgresStore>(url);
}

} // namespace vv
