/*
 * Holds the libpq plumbing shared by the PostgreSQL tables: 64-bit integers are converted to and
 * from 8-byte big-endian binary, and connection error text is tidied up. Pool opens one
 * connection, runs the schema inside a transaction holding an advisory lock, and keeps that
 * connection as its first idle one. Later request threads take connections through Acquire and
 * hand them back through Release. At most kMaxConnections exist at once, and a thread waits on
 * freed_ while none is free.
 */
#include "postgres_db.h"

namespace vv::pg {

namespace {

// Any fixed number: the lock that keeps processes starting together from making the tables twice.
constexpr const char* kSchemaLockId = "7426301918";

} // namespace

// Most significant byte first, the byte order PostgreSQL expects for a binary int8: 1 becomes
// seven zero bytes followed by 0x01.
std::string Int8(int64_t v) {
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[std::size_t(i)] = char(uint64_t(v) >> (56 - 8 * i));
    return out;
}

int64_t ReadInt8(const PGresult* r, int row, int col) {
    // Any width other than 8 bytes throws.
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
    // Trailing newlines and spaces are dropped, so the message fits on one log line.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return "PostgreSQL: " + text;
}

Pool::Pool(std::string url, const std::string& schema) : url_(std::move(url)) {
    PGconn* c = Connect();
    // SET LOCAL hides the notices that CREATE ... IF NOT EXISTS raises when a table already
    // exists, and only for this transaction.
    const Result r(PQexec(
        c, (std::string("BEGIN; SET LOCAL client_min_messages = warning; SELECT pg_advisory_xact_lock(") +
            kSchemaLockId + "); " + schema + "COMMIT;")
               .c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        const std::string error = ErrorText(c);
        PQfinish(c);
        throw ScoreDbError(error);
    }
    describe_ = std::string("PostgreSQL database ") + PQdb(c) + " on " + PQhost(c) + ":" + PQport(c) +
                " as " + PQuser(c);
    // The setup connection becomes the first idle one; open_ already counts it.
    Release(c, false);
}

Pool::~Pool() {
    for (PGconn* c : idle_)
        PQfinish(c);
}

PGconn* Pool::Connect() {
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
std::string Pool::RedactedUrl() const {
    const std::size_t scheme = url_.find("://");
    const std::size_t at = url_.find('@');
    const std::size_t colon = url_.find(':', scheme + 3);
    if (scheme == std::string::npos || at == std::string::npos || colon == std::string::npos || colon > at)
        return url_;
    return url_.substr(0, colon + 1) + "***" + url_.substr(at);
}

PGconn* Pool::Acquire() {
    std::unique_lock lock(mutex_);
    // Wakes when a connection is handed back, or when a slot frees up because one was closed or a
    // connect failed.
    freed_.wait(lock, [this] { return !idle_.empty() || open_ < kMaxConnections; });
    if (!idle_.empty()) {
        PGconn* c = idle_.back();
        idle_.pop_back();
        return c;
    }
    // The slot is reserved under the lock, and the connection is made outside it so other threads
    // are not held up while it connects.
    ++open_;
    lock.unlock();
    try {
        return Connect();
    } catch (...) {
        lock.lock();
        // The failed connect gives its slot back, and one waiter is woken to try again.
        --open_;
        freed_.notify_one();
        throw;
    }
}

void Pool::Release(PGconn* c, bool failed) {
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

} // namespace vv::pg
