#pragma once
// What every PostgreSQL table of the service needs: parameters sent in binary
// form, results read back from it, and a pool of connections shared by the
// request threads.

#include <libpq-fe.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "score_store.h"

namespace vv::pg {

// Type numbers of the parameters we send in binary form.
constexpr Oid kBytea = 17, kInt8 = 20, kText = 25;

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

std::string Int8(int64_t v);
int64_t ReadInt8(const PGresult* r, int row, int col);
std::string ReadBytes(const PGresult* r, int row, int col);
std::string ErrorText(PGconn* c);

// Parameters of one statement, each in binary form.
struct Params {
    void Add(Oid type, std::string value) {
        types.push_back(type);
        values.push_back(std::move(value));
    }
    void Text(std::string value) { Add(kText, std::move(value)); }
    void Bytes(std::string value) { Add(kBytea, std::move(value)); }
    void Int(int64_t value) { Add(kInt8, Int8(value)); }
    std::vector<Oid> types;
    std::vector<std::string> values;
};

class Pool {
  public:
    // Connects once and runs `schema` (several statements) in one transaction
    // under an advisory lock, so processes starting together make the tables
    // once. Throws ScoreDbError.
    Pool(std::string url, const std::string& schema);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // For the start-up line: what was opened, without any password.
    const std::string& Describe() const { return describe_; }

    // Runs one statement and hands its result to `read`; throws ScoreDbError
    // when the result is not of the `expected` kind.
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

  private:
    // One connection per request thread at most; they are made as requests need them.
    static constexpr std::size_t kMaxConnections = 8;

    PGconn* Connect();
    std::string RedactedUrl() const;
    PGconn* Acquire();
    void Release(PGconn* c, bool failed);

    std::string url_;
    std::string describe_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<PGconn*> idle_;
    std::size_t open_ = 1; // the constructor's own connection, released into idle_
};

} // namespace vv::pg
