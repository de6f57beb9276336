// Arbitrary request targets through the score server's request handling and
// its log line: the query reader, the record decoder and parser, the key and
// token checks and the store, on an in-memory database.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "score_server.h"

namespace vv::fuzz {

inline void ScoreServerOneInput(const uint8_t* data, std::size_t size) {
    static std::ostream nowhere(nullptr); // log lines are made, then dropped
    static ScoreServer server(
        [] {
            ScoreServerOptions o;
            o.dbPath = ":memory:";
            return o;
        }(),
        nowhere);
    httplib::Request req;
    req.method = "GET";
    req.remote_addr = "127.0.0.1";
    req.target.assign(reinterpret_cast<const char*>(data), size);
    httplib::Response res;
    server.Handle(req, res);
    server.Log(req, res);
    const bool answered = res.body.rfind("OK|", 0) == 0 || res.body.rfind("ERROR|", 0) == 0 ||
                          res.body.rfind("<!doctype html>", 0) == 0;
    if (!answered) std::abort();
}

} // namespace vv::fuzz

#ifndef VV_FUZZ_SEEDS_ONLY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vv::fuzz::ScoreServerOneInput(data, size);
    return 0;
}
#endif
