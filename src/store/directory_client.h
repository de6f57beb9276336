#pragma once
// The client side of our service's session directory: lists public internet
// sessions, announces a hosted one and keeps it listed, and, for a player of
// a session, exchanges the addresses players offer each other and fetches
// relay credentials. Every call waits for its one request, bounded in time.

#include <optional>
#include <string>
#include <vector>

#include "store/directory_wire.h"
#include "store/http_client.h"

namespace vv {

struct Announcement {
    std::string name; // as the game shows it
    int players = 1;
    int maxPlayers = 0;
    bool playing = false;
    uint16_t port = 0;          // where the session's links listen
    uint16_t discoveryPort = 0; // where its host answers listings
    std::string instance;       // 32 hexadecimal digits, or empty
};

// What a player holds to speak for itself in one session: the host speaks as
// kHostMember with the secret the announcement handed back.
struct Membership {
    std::string sessionId;
    std::string member;
    std::string secret;
};

struct HostedSession {
    Membership host;
    int refreshEvery = 0; // seconds; the entry goes some time after refreshes stop
};

struct DirectoryPeer {
    std::string member;
    std::string name;
    std::string candidates; // what that player offered for linking directly
};

struct RelayCredentials {
    std::string username;
    std::string password;
    int lifetime = 0; // seconds
    std::vector<std::string> uris;
};

class DirectoryClient {
  public:
    // A listing of the service's largest size (10,000 rows) is about 3 MB.
    explicit DirectoryClient(std::string baseUrl, HttpLimits limits = {.maxBody = 4 << 20});

    std::optional<std::vector<DirectorySession>> List();
    std::optional<HostedSession> Announce(const Announcement& a);
    enum class Refreshed { Ok, Gone, Failed };
    // Gone: the entry expired or was withdrawn, or the service does not know
    // its secret any more; announce again to be listed.
    Refreshed Refresh(const HostedSession& s, int players, bool playing);
    bool Withdraw(const HostedSession& s);

    // Becomes a player of a listed session; `peers` gets those already there.
    std::optional<Membership> Join(const std::string& sessionId, const std::string& player,
                                   const std::string& candidates, std::vector<DirectoryPeer>& peers);
    // Offers this player's candidates (again) and returns the others'. An
    // offer (member, description) is for that member alone: each then sees
    // what was offered to it, or else the candidates for everyone.
    using Offer = std::pair<std::string, std::string>;
    std::optional<std::vector<DirectoryPeer>> Peers(const Membership& m, const std::string& player,
                                                    const std::string& candidates,
                                                    const std::vector<Offer>& offers = {});
    std::optional<RelayCredentials> Relay(const Membership& m);

    // Why the last call failed, for logs and the tool's messages.
    const std::string& LastError() const { return error_; }
    // The HTTP status of the last call (0: no answer).
    long LastStatus() const { return lastStatus_; }

  private:
    std::optional<std::vector<std::vector<std::string>>> Call(const char* path, const Form* form);
    std::optional<std::vector<DirectoryPeer>> ReadPeers(const std::vector<std::vector<std::string>>& records);

    std::string baseUrl_;
    HttpClient http_;
    std::string error_;
    long lastStatus_ = 0;
};

} // namespace vv
