// vodovorot-scores-submit: sends one result to a score server exactly as the
// game does (version check, then the encoded record), for trying a server by
// hand and for filling a demo table.

#include <iostream>
#include <string>

#include "platform/cp1251.h"
#include "store/score_submitter.h"

namespace {

// Printed after every argument error, and alone for --help.
constexpr const char* kUsage =
    R"(Usage: vodovorot-scores-submit [--url BASE] [--key L] --name NAME --score N [--add TEXT]

Sends one single-player result to the score server the way the game does.
  --url BASE   server base address (default the build's score server)
  --key L      key letter of the record (default the build's)
  --name NAME  player name, UTF-8 (sent as Windows-1251)
  --score N    the plain score, 0 to 4294967295
  --add TEXT   free text sent with the score, UTF-8
Exit status 0 when the server took the result, 1 when not, 2 on bad arguments.
)";

// Exit status 2 marks bad arguments.
int Fail(const std::string& message) {
    std::cerr << "vodovorot-scores-submit: " << message << "\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string url = vv::DefaultScoreServerUrl(), name, add, score;
    char key = vv::DefaultScoreKey();
    bool haveName = false;
    // Every option but --help takes the next argument as its value, and a repeated option keeps
    // the last value; so --name --help sets the name rather than printing help.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // An option given as the last argument has no value.
        if (i + 1 >= argc) return Fail("missing value for " + arg);
        const std::string value = argv[++i];
        if (arg == "--url") {
            url = value;
        } else if (arg == "--key") {
            if (value.size() != 1 || value[0] < 'A' || value[0] > 'Z')
                return Fail("--key wants one capital letter");
            key = value[0];
        } else if (arg == "--name") {
            name = value;
            haveName = true;
        } else if (arg == "--score") {
            score = value;
        } else if (arg == "--add") {
            add = value;
        } else {
            return Fail("unknown option " + arg);
        }
    }
    if (!haveName) return Fail("--name is required");
    // At most ten digits keeps stoull from throwing or overflowing, and the range check then holds
    // values to 32 bits. Example: 4294967296 passes the length check but not the range, and
    // 00000000001, eleven characters, is refused though it means 1.
    if (score.empty() || score.size() > 10 || score.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(score) > 4294967295ull)
        return Fail("--score wants a number from 0 to 4294967295");

    vv::ScoreSubmitter submitter(url, key);
    // Both texts are converted from UTF-8 to Windows-1251 before sending; the score is already
    // known to fit in 32 bits.
    const vv::SubmitResult result = submitter.Submit(
        vv::Utf8ToCp1251(name), static_cast<uint32_t>(std::stoull(score)), vv::Utf8ToCp1251(add));
    if (result == vv::SubmitResult::Ok) return 0;
    // LastError holds the submitter's reason; the prefix tells a failed version check from a
    // failed submission.
    std::cerr << "vodovorot-scores-submit: "
              << (result == vv::SubmitResult::VersionCheckFailed ? "version check failed: "
                                                                 : "submission failed: ")
              << submitter.LastError() << '\n';
    return 1;
}
