/*
 * Shared SQLite plumbing for the server's tables: ColumnBytes copies a column into a string, Exec
 * runs SQL that yields no rows and throws ScoreDbError on failure, and Open makes a read-write,
 * create-if-missing connection in full mutex mode.
 */
#include "sqlite_db.h"

namespace vv::sqlite {

std::string ColumnBytes(sqlite3_stmt* stmt, int i) {
    const void* data = sqlite3_column_blob(stmt, i);
    const int size = sqlite3_column_bytes(stmt, i);
    // A NULL column, or a zero-length blob, gives a null pointer and so an empty string.
    return data ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
}

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = std::string("SQLite: ") + (error ? error : "error");
        sqlite3_free(error);
        throw ScoreDbError(message);
    }
}

sqlite3* Open(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 usually returns a handle even when it fails, so its message is used and
        // it is closed; a null handle means none could be allocated.
        std::string message = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        throw ScoreDbError(message);
    }
    // Other server processes on the same file, or a backup, may hold it for a moment.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

} // namespace vv::sqlite
