#pragma once
// The links of a session played over the internet: the host's and every
// joiner's ICE links to each other (net/ice_mesh.h), set up through our
// service's directory, so nobody needs a forwarded port. The session itself
// runs as any other, over those links.

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/dxplay.h"
#include "net/ice_mesh.h"
#include "store/directory_client.h"

namespace vv::tool {

// The relay our service names for this player, which answers STUN too; no
// relay (only direct and punched paths) when the service gives none.
IceServers RelayServersFor(DirectoryClient& client, const Membership& m);

class InternetLinks {
  public:
    // `localAddresses`: what to offer as this machine's own (empty: every
    // interface's but loopback).
    InternetLinks(std::string directory, std::string player, std::vector<std::string> localAddresses);
    ~InternetLinks();

    // The host: links to whoever joins the directory's entry, while listed.
    void Host();
    void SetHosted(const std::optional<HostedSession>& hosted);

    // A joiner: becomes a member of the listed session `row` and links to its
    // players. False when its host does not link this way (an older host):
    // it is then joined at its address, as before.
    bool Join(const DirectorySession& row);
    // Waits until the links to everyone listed are up (or have no path); the
    // loopback port standing for the host, or nothing when there is no path to it.
    std::optional<uint16_t> WaitForHost();

    std::shared_ptr<IceMesh> Mesh() const { return mesh_; }
    // One line "LINK PLAYER direct|relay RTT-MS" for each player whose link
    // came up since the last call.
    void Report(const TDXPlay& play);

  private:
    std::optional<std::vector<IceMesh::Peer>> Exchange(const std::vector<IceMesh::Offer>& offers);
    std::optional<IceServers> Servers();

    DirectoryClient client_; // used on the mesh's thread only, after the join
    const std::string player_;
    const std::vector<std::string> localAddresses_;
    std::mutex mutex_;
    std::optional<Membership> self_;
    std::shared_ptr<IceMesh> mesh_;
    std::set<uint32_t> reported_;
};

} // namespace vv::tool
