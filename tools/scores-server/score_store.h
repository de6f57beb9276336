#pragma once
// Where the score table keeps its results and the tokens already spent: a
// SQLite file for one machine, or a PostgreSQL database that several server
// processes share. Both keep the same tables and behave alike; every call may
// come from any request thread.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/score_record.h"

namespace vv {

class ScoreDbError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ScoreEntry {
    std::string name;    // Windows-1251
    uint32_t score = 0;  // plain
    std::string addText; // Windows-1251
    int64_t time = 0;    // seconds since 1970, UTC
};

enum class StoreResult { Stored, TokenSpent };

class ScoreStore {
  public:
    virtual ~ScoreStore() = default;

    // Spends the record's token and stores the result in one transaction, or
    // does neither when the token was spent before, by this process or any
    // other on the same database. The spent token is kept until `expires`.
    virtual StoreResult Store(const ScoreRecord& record, int64_t now, int64_t expires) = 0;
    // Best first; equal scores in the order they arrived.
    virtual std::vector<ScoreEntry> Top(int count) = 0;
    // Forgets spent tokens that expired before `before`; they no longer verify anyway.
    virtual void ForgetSpent(int64_t before) = 0;
    // For the start-up line: what was opened, without any password.
    virtual std::string Describe() const = 0;
};

bool IsPostgresUrl(const std::string& db);

// A PostgreSQL URL ("postgresql://..." or "postgres://...") or a SQLite file
// path; the tables are made when missing. Throws ScoreDbError.
std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& db);

std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path);
std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& url);

} // namespace vv
