#pragma once
// Sending a finished single-player result to the online table: a version
// check that hands out a one-time token, then the encoded record. The game's
// own submit routine wraps this with the wait notice, the local table and
// the failure message.

#include <cstdint>
#include <string>
#include <string_view>

#include "store/http_client.h"

namespace vv {

// The build's score server and key letter; a game instance may be pointed elsewhere.
std::string DefaultScoreServerUrl();
char DefaultScoreKey();

// The three addresses of the score server under a base URL ("http://host:port").
std::string VersionCheckUrl(std::string_view baseUrl);
std::string SubmissionUrl(std::string_view baseUrl, std::string_view encodedRecord);
// The page of best results that the "World" item opens in the browser.
std::string ScoreTablePageUrl(std::string_view baseUrl);

enum class SubmitResult {
    Ok,
    VersionCheckFailed, // no server, an error, a time-out, or a reply not starting with "OK"
    SubmissionFailed,   // the same, for the record itself
};

class ScoreSubmitter {
  public:
    explicit ScoreSubmitter(std::string baseUrl = DefaultScoreServerUrl(), char key = DefaultScoreKey(),
                            HttpLimits limits = {});

    void SetBaseUrl(std::string baseUrl) { baseUrl_ = std::move(baseUrl); }
    const std::string& BaseUrl() const { return baseUrl_; }
    std::string TablePageUrl() const { return ScoreTablePageUrl(baseUrl_); }

    // Name and text are Windows-1251; the score is the plain one (not the held XOR 1 form).
    // Blocks for at most two requests' time limits.
    SubmitResult Submit(std::string_view name, uint32_t plainScore, std::string_view addText);

    // Why the last Submit failed, for logs; empty after success.
    const std::string& LastError() const { return lastError_; }

  private:
    std::string baseUrl_;
    char key_;
    HttpLimits limits_;
    std::string lastError_;
};

} // namespace vv
