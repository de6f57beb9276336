#pragma once
// The links of a session played over the internet: the host's and every
// joiner's ICE links to each other (net/ice_mesh.h), set up through our
// service's directory, so nobody needs a forwarded port. The session itself
// runs as any other, over those links. The game's lobby and sessiontool
// both play internet sessions this way.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/ice_mesh.h"
#include "store/directory_client.h"

namespace vv {

// The relay our service names for this player, which answers STUN too; no
// relay (only direct and punched paths) when the service gives none, and
// then `client.LastError()` says why when asking failed.
IceServers RelayServersFor(DirectoryClient& client, const Membership& m);

class InternetLinks {
  public:
    struct Options {
        std::string service; // our service's base address
        std::string player;  // as the session shows it
        // What to offer as this machine's own addresses; empty: every
        // interface's but loopback. Tests on one machine offer 127.0.0.1.
        std::vector<std::string> localAddresses;
        HttpLimits limits = {};
        // One line of diagnostics at a time, from any thread; none: quiet.
        std::function<void(const std::string&)> log;
    };
    explicit InternetLinks(Options options);
    // Stops a Join or WaitForHost under way; the mesh (and the links) stay
    // while a session still holds them.
    ~InternetLinks();
    InternetLinks(const InternetLinks&) = delete;
    InternetLinks& operator=(const InternetLinks&) = delete;

    // The host: links to whoever joins the directory's entry, while listed.
    void Host();
    void SetHosted(const std::optional<HostedSession>& hosted);

    // A joiner: becomes a member of the listed session `row` and links to its
    // players. False when its host does not link this way (an older host, or
    // one that never says so): it is then joined at its address, as before;
    // also false when the directory would not take us, or on Cancel.
    bool Join(const DirectorySession& row);
    // Waits until the links to everyone listed are up (or have no path); the
    // loopback port standing for the host, or nothing when there is no path
    // to it (or on Cancel).
    std::optional<uint16_t> WaitForHost();
    // Makes a Join or WaitForHost under way on another thread give up at
    // once, a request to the service aside.
    void Cancel();

    std::shared_ptr<IceMesh> Mesh() const { return mesh_; }
    // The path of the link that stands for `tag` in the session's rosters.
    LinkPath PathOf(uint32_t tag) const;

  private:
    // What the mesh's thread uses: it may outlive this object while a
    // session closing holds the mesh.
    struct Shared;
    std::shared_ptr<IceMesh> NewMesh(const std::string& self) const;
    // Waits `d` unless cancelled meanwhile; true when cancelled.
    template <class Duration> bool Pause(Duration d);

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<IceMesh> mesh_;
};

} // namespace vv
