#pragma once
// What every SQLite table of the service needs: a connection opened the same
// way, statements that clean up after themselves, and plain execution.

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "score_store.h"

namespace vv::sqlite {

// Finalises a prepared statement on every way out.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw ScoreDbError(std::string("SQLite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() { return stmt_; }
    void Text(int i, const std::string& s) {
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

std::string ColumnBytes(sqlite3_stmt* stmt, int i);
void Exec(sqlite3* db, const char* sql);
// Opens (or makes) the file for use from any thread; throws ScoreDbError.
sqlite3* Open(const std::string& path);

} // namespace vv::sqlite
