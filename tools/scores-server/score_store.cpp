#include "score_store.h"

#include "session_directory.h"

namespace vv {

bool IsPostgresUrl(const std::string& db) {
    // rfind starting at position 0 is a prefix test.
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& db) {
    return IsPostgresUrl(db) ? OpenPostgresStore(db) : OpenSqliteStore(db);
}

std::unique_ptr<SessionDirectory> OpenSessionDirectory(const std::string& db) {
    return IsPostgresUrl(db) ? OpenPostgresDirectory(db) : OpenSqliteDirectory(db);
}

} // namespace vv
