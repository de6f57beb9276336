/*
 * Builds the score server's addresses from a base URL and runs a submission in two GETs: a version
 * check whose OK reply carries a token in its fifth field, then the encoded record holding that
 * token. Both requests share one HttpClient, so cookies the first reply sets go with the second.
 * lastError_ keeps the reason for the last failure.
 */
#include "store/score_submitter.h"

#include "store/score_record.h"

#ifndef VV_SCORE_SERVER_URL
// A build may set both values through these macros; these are used only when it does not.
#define VV_SCORE_SERVER_URL "http://127.0.0.1:8631"
#endif
#ifndef VV_SCORE_KEY
#define VV_SCORE_KEY 'F'
#endif

namespace vv {

namespace {

constexpr std::string_view kScript = "/cgi/version.pl";

std::string Join(std::string_view baseUrl, std::string_view query) {
    while (!baseUrl.empty() && baseUrl.back() == '/')
        baseUrl.remove_suffix(1);
    std::string url(baseUrl);
    url += kScript;
    url += query;
    return url;
}

} // namespace

std::string DefaultScoreServerUrl() {
    return VV_SCORE_SERVER_URL;
}
char DefaultScoreKey() {
    return VV_SCORE_KEY;
}

std::string VersionCheckUrl(std::string_view baseUrl) {
    return Join(baseUrl, "?version&prg=Finnaro");
}

std::string SubmissionUrl(std::string_view baseUrl, std::string_view encodedRecord) {
    // The encoded record is appended unescaped; its letters and digits never need escaping in a
    // query.
    return Join(baseUrl, "?hs&prg=Finnaro&inf=") + std::string(encodedRecord);
}

std::string ScoreTablePageUrl(std::string_view baseUrl) {
    return Join(baseUrl, "?prg=Finnaro&show&type=0");
}

ScoreSubmitter::ScoreSubmitter(std::string baseUrl, char key, HttpLimits limits)
    : baseUrl_(std::move(baseUrl)), key_(key), limits_(limits) {}

SubmitResult ScoreSubmitter::Submit(std::string_view name, uint32_t plainScore, std::string_view addText) {
    lastError_.clear();
    // One client per submission: its cookies and connection belong to this attempt only.
    HttpClient http(limits_);

    const HttpResult version = http.Get(VersionCheckUrl(baseUrl_));
    if (!version.ok || !ReplyIsOk(version.body)) {
        // A reply that arrived but did not start with "OK" gets a message of its own; otherwise
        // the transport's reason is kept.
        lastError_ = version.ok ? "version check refused" : version.error;
        return SubmitResult::VersionCheckFailed;
    }
    // A reply without a fifth field gives an empty token, and that empty token is still sent.
    const std::string token = FifthField(version.body);
    const std::string record = BuildScoreRecord(name, plainScore, key_, token, addText);

    const HttpResult reply = http.Get(SubmissionUrl(baseUrl_, EncodeRecord(record)));
    if (!reply.ok || !ReplyIsOk(reply.body)) {
        lastError_ = reply.ok ? "submission refused" : reply.error;
        return SubmitResult::SubmissionFailed;
    }
    return SubmitResult::Ok;
}

} // namespace vv
