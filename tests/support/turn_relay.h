#pragma once
// A TURN relay (coturn, from the machine's own package) on loopback that
// checks credentials against one shared secret, as our service's relay does.

#include <string>
#include <sys/types.h>

#include "support/score_server_process.h"

namespace vv::test {

inline constexpr const char* kTurnServer = "/usr/bin/turnserver";
inline constexpr const char* kTurnClient = "/usr/bin/turnutils_uclient";

class TurnRelay {
  public:
    explicit TurnRelay(std::string secret);
    ~TurnRelay();
    TurnRelay(const TurnRelay&) = delete;
    TurnRelay& operator=(const TurnRelay&) = delete;

    // Allocates relayed addresses with these credentials and sends a few
    // datagrams through them; true when they all came back.
    bool Carries(const std::string& username, const std::string& password) const;
    // The same, asked until the relay, which may still be starting, says yes
    // (a bound no busy machine reaches).
    bool CarriesOnceUp(const std::string& username, const std::string& password) const;
    std::string Log() const;
    const std::string& Port() const { return port_; }

  private:
    TempDir dir_;
    std::string port_;
    pid_t pid_ = -1;
};

} // namespace vv::test
