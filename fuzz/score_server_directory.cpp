// Arbitrary request bodies through every path of the session directory, on an
// in-memory database holding one announced session and one of its players:
// "$ID", "$SECRET", "$MEMBER" and "$MSECRET" in an input stand for theirs, so
// the paths past the secret checks are reached too. The clock moves a second
// an input, so entries expire along the way. Every reply is a well-formed "OK"
// or a refusal, and the public listing always reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "directory_service.h"
#include "session_directory.h"
#include "store/directory_wire.h"

namespace vv::fuzz {

inline void ScoreServerDirectoryOneInput(const uint8_t* data, std::size_t size) {
    static constexpr const char* kPaths[] = {
        kDirectoryListPath, kDirectoryAnnouncePath, kDirectoryRefreshPath, kDirectoryWithdrawPath,
        kDirectoryJoinPath, kDirectoryPeersPath,    kDirectoryRelayPath,   "/directory/other"};
    static int64_t now = 1'800'000'000;
    static DirectoryService service(
        [] {
            DirectoryOptions o;
            o.changesPerMinute = o.listsPerMinute = 0; // the fuzzer's pace is not what is tested
            o.turnUris = {"turn:relay.example.org:3478"};
            return o;
        }(),
        OpenSessionDirectory(":memory:"), std::string(40, 'k'), std::string(40, 't'));
    static std::string id, secret, member, memberSecret;
    ++now;
    if (id.empty() || !service
                           .Handle(kDirectoryRefreshPath,
                                   FormBody({{"id", id},
                                             {"member", kHostMember},
                                             {"secret", secret},
                                             {"players", "1"},
                                             {"state", "open"}}),
                                   "192.0.2.1", now, double(now))
                           .body.starts_with("OK")) {
        const auto hosted = ParseDirectoryReply(
            service
                .Handle(kDirectoryAnnouncePath, "name=Fuzz&players=1&max=32&state=open&port=28461",
                        "192.0.2.1", now, double(now))
                .body);
        if (!hosted || hosted->empty() || (*hosted)[0].size() != 4) std::abort();
        id = (*hosted)[0][1];
        secret = (*hosted)[0][2];
        const auto joined = ParseDirectoryReply(
            service.Handle(kDirectoryJoinPath, "id=" + id + "&player=P", "192.0.2.2", now, double(now)).body);
        if (!joined || joined->empty() || (*joined)[0].size() != 3) std::abort();
        member = (*joined)[0][1];
        memberSecret = (*joined)[0][2];
    }
    if (size == 0) return;
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"$MSECRET", memberSecret},
                                      {"$SECRET", secret},
                                      {"$MEMBER", member},
                                      {"$ID", id}})
        for (std::size_t at; (at = body.find(mark)) != std::string::npos;)
            body.replace(at, mark.size(), value);
    const char* path = kPaths[data[0] % (sizeof kPaths / sizeof *kPaths)];
    const DirectoryReply reply =
        service.Handle(path, body, data[0] & 0x80 ? "2001:db8::1" : "192.0.2.3", now, double(now));
    if (reply.status == 200) {
        const auto records = ParseDirectoryReply(reply.body);
        if (!records) std::abort();
        for (const auto& fields : *records) {
            if (fields.empty()) std::abort();
            if (fields[0] == "session" && !ParseSessionRecord(fields)) std::abort();
            if (fields[0] == "peer" && (fields.size() != 4 || !PercentDecode(fields[2]))) std::abort();
        }
    } else if (reply.status < 400 || !reply.body.starts_with("ERROR|")) {
        std::abort();
    }
    const auto listing =
        ParseDirectoryReply(service.Handle(kDirectoryListPath, "", "192.0.2.4", now, double(now)).body);
    if (!listing) std::abort();
    for (const auto& fields : *listing)
        if (!ParseSessionRecord(fields)) std::abort();
}

} // namespace vv::fuzz

#ifndef VV_FUZZ_SEEDS_ONLY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vv::fuzz::ScoreServerDirectoryOneInput(data, size);
    return 0;
}
#endif
