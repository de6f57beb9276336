#include "score_store.h"

namespace vv {

bool IsPostgresUrl(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& db) {
    return IsPostgresUrl(db) ? OpenPostgresStore(db) : OpenSqliteStore(db);
}

} // namespace vv
