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
            o.db = ":memory:";
            // Unlimited, so that the fuzzer's pace is not answered by refusals only.
            o.versionChecksPerMinute = o.submissionsPerMinute = o.pagesPerMinute = 0;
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
    if (res.body.empty()) std::abort(); // every request gets an answer or a refusal
}

} // namespace vv::fuzz

#ifndef VV_FUZZ_SEEDS_ONLY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vv::fuzz::ScoreServerOneInput(data, size);
    return 0;
}
#endif
