#pragma once
// The score server's store: one SQLite file holding the results and the
// one-time tokens handed out by the version check. Every call is serialised,
// so the request threads may share one store.

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/score_record.h"

struct sqlite3;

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

enum class StoreResult { Stored, BadToken };

class ScoreDb {
  public:
    // Opens or creates the file; throws ScoreDbError when it cannot.
    explicit ScoreDb(const std::string& path);
    ~ScoreDb();
    ScoreDb(const ScoreDb&) = delete;
    ScoreDb& operator=(const ScoreDb&) = delete;

    // Remembers a freshly issued token; tokens older than `maxAgeSeconds` are forgotten.
    void IssueToken(const std::string& token, int64_t now, int64_t maxAgeSeconds);
    // Stores the result only if its token was issued, is still young and has
    // not been used; the token is spent in the same transaction.
    StoreResult Store(const ScoreRecord& record, int64_t now, int64_t maxAgeSeconds);
    // Best first; equal scores in the order they arrived.
    std::vector<ScoreEntry> Top(int count);

  private:
    void Exec(const char* sql);
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

} // namespace vv
