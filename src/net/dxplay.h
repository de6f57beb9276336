#pragma once
// The session transport: finds sessions on the network, creates or joins one,
// keeps the list of players, and carries guaranteed, ordered messages between
// them. Built on ENet; sessions are found by UDP broadcast or a direct ask.
//
// Every player keeps a reliable link to every other player, so a message goes
// straight from its sender to each receiver, and the session outlives its host:
// all members know the join order, and the earliest one left takes over. Only
// the host lets players in; the others hear of a newcomer from it.
//
// The links live on a service thread of their own (net_service.h), so a frame
// loop held up by a modal box does not drop the player. Every operation is
// called, and every event raised, on the game's thread: `Poll`, called by the
// main loop between frames, raises the events that have come in since, in the
// order they happened. Only `ListSessions` and `OpenSession` wait, and briefly.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/net_discovery.h"
#include "net/net_guid.h"
#include "net/net_service.h"
#include "platform/platform.h"

namespace vv {

class EDXPlayError : public std::runtime_error {
  public:
    explicit EDXPlayError(const std::string& what, JoinFailure why = JoinFailure::None)
        : std::runtime_error(what), Why(why) {}
    // For a join that did not get in: why not.
    JoinFailure Why;
};

struct TDXPlayPlayer {
    uint32_t Id = 0;
    std::string Name;
    bool IsRemote = false;
};

class TDXPlayPlayers {
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Index of the player with `id`, or -1.
    int IndexOf(uint32_t id) const;
    const TDXPlayPlayer& operator[](int index) const { return items_.at(static_cast<std::size_t>(index)); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    friend class TCustomDXPlay;
    std::vector<TDXPlayPlayer> items_;
};

struct TDXPlayTCPIPSetting {
    bool Enabled = true;
    std::string HostName; // empty or " ": ask the local network
    uint16_t Port = 0;    // session port; 0: kDefaultSessionPort
};

struct TDXPlayProvider {
    std::string Name;
    NetGuid Guid;
};

// One row of a listing. The instance identifier tells apart sessions that share
// a name; the rest says where the session's host answered from.
struct TDXPlaySession {
    std::string Name;
    NetGuid Instance;
    uint32_t HostIpv4 = 0;
    uint16_t HostPort = 0;
    int Players = 0;
    int MaxPlayers = 0;
    // Its players are in a game: a join would be turned away.
    bool InPlay = false;
    bool Full() const { return MaxPlayers > 0 && Players >= MaxPlayers; }
};

inline constexpr const char* kTcpIpProviderName = "Internet TCP/IP Connection";
// The TCP/IP provider's identifier, {8D3F61A0-27C4-4E9B-B5A1-6C0E94D2F713}:
// choosing by it does not depend on where the provider stands in the list.
inline constexpr NetGuid kTcpIpProvider{
    {0x8D, 0x3F, 0x61, 0xA0, 0x27, 0xC4, 0x4E, 0x9B, 0xB5, 0xA1, 0x6C, 0x0E, 0x94, 0xD2, 0xF7, 0x13}};
// The one identifier all copies of the game find each other by.
inline constexpr const char* kGameGuid = "{5C1E7A2B-90D4-4F3B-8A6E-1D2C3B4A5F60}";

class TCustomDXPlay : public SessionLink {
  public:
    TCustomDXPlay();
    ~TCustomDXPlay() override;
    TCustomDXPlay(const TCustomDXPlay&) = delete;
    TCustomDXPlay& operator=(const TCustomDXPlay&) = delete;

    // ---- settings
    std::string GUID;
    int32_t MaxPlayers = 0; // 0: as many as a session holds (kMaxSessionPlayers)
    TDXPlayTCPIPSetting TCPIPSetting;
    uint16_t DiscoveryPort = kDefaultDiscoveryPort;
    // Where a network-wide listing is sent; empty: every interface's broadcast
    // address. Tests point it at the loopback network.
    std::vector<std::string> BroadcastAddresses;
    // Messages shorter than this are a player's current state: of those from
    // one player only the newest waits to be raised, and of our own only the
    // newest is guaranteed (see ServiceSettings). Taken when a session opens.
    std::size_t LatestOnlyBelow = 0;
    // Our own state goes out guaranteed all the same; for comparison.
    bool GuaranteedState = false;
    // Called on the network thread, never the game's, when events start
    // waiting for `Poll`: a frame loop asleep can wake for them. Taken when a
    // session opens; must stay callable until the transport is gone.
    std::function<void()> OnEventsWaiting;
    // An internet session's links (net_service.h): set before creating or
    // joining such a session; a join then asks the host at its link's port.
    // Taken when a session opens.
    std::shared_ptr<SessionRoutes> Routes;

    // ---- events, raised on the game's thread: from `Poll`, and OnOpen, the
    // local OnAddPlayer and OnClose from the operations themselves.
    // A newcomer is added (at the end of `Players`) as soon as the host has let
    // it in; what is sent to it before its link is up follows once it is.
    std::function<void(TCustomDXPlay&, const TDXPlayPlayer&)> OnAddPlayer;
    // Raised while the player is still in `Players`; it is removed right after.
    std::function<void(TCustomDXPlay&, const TDXPlayPlayer&)> OnDeletePlayer;
    std::function<void(TCustomDXPlay&, const TDXPlayPlayer& from, const uint8_t* data, std::size_t size)>
        OnMessage;
    std::function<void(TCustomDXPlay&)> OnOpen;
    std::function<void(TCustomDXPlay&)> OnClose;
    std::function<void(TCustomDXPlay&)> OnSessionLost;
    // Runs every few milliseconds while a join waits for the host's answer,
    // which on a bad line takes seconds: the game keeps its window answered.
    std::function<void(TCustomDXPlay&)> OnWait;

    // ---- operations
    const std::vector<TDXPlayProvider>& ProviderNames() const;
    const std::string& ProviderName() const { return providerName_; }
    void UseProvider(const std::string& name);
    // The same, choosing the provider by its identifier ("Provider '{...}' not
    // found" for one we do not have).
    void UseProvider(const NetGuid& provider);

    void ListSessions();
    const std::vector<TDXPlaySession>& SessionNames();
    bool SessionsListed() const { return sessionsListed_; }

    // Creating, or joining the first listed session of that name.
    void OpenSession(bool create, const std::string& sessionName, const std::string& playerName);
    // Joining the session at `row` of the current listing: two sessions may
    // share a name, and the player means the row they chose.
    void JoinSession(std::size_t row, const std::string& playerName);
    // Joining a session from a listing made elsewhere (`AskHost`'s).
    void JoinSession(const TDXPlaySession& row, const std::string& playerName);
    // Asks the host at `hostIpv4` alone, at its discovery port, for its
    // sessions: a session found another way (our service's directory) is
    // joined as that host lists it now. The current listing stays as it is.
    std::vector<TDXPlaySession> AskHost(uint32_t hostIpv4, uint16_t discoveryPort);
    void CloseSession();

    // Guaranteed and in order per sender; target 0 is everyone else. A state
    // (shorter than LatestOnlyBelow) keeps its place in that order, but only
    // the newest is guaranteed to arrive.
    void SendData(uint32_t target, const void* data, std::size_t size);
    // Raises the events that came in since the last call, in order. Never
    // blocks. A handler may close the session: the rest are then dropped.
    void Poll();
    // The network goes silent both ways, as when a cable is pulled, and the
    // session ends as such a loss would. For tests and diagnostics.
    void DropLine();
    // Events waiting for the next `Poll`; for tests and diagnostics.
    std::size_t EventsWaiting() const;
    // Whether the session's players are in a game; listings show it. Kept
    // for as long as the session is open, and told to a new host's listings
    // once this player takes over.
    void SetInPlay(bool inPlay);

    // ---- state
    const std::string& OpenSessionName() const { return openSessionName_; }
    // The open session's instance: the same for every player, and kept by a
    // new host, so it names the session wherever it is listed.
    const NetGuid& OpenSessionInstance() const { return openInstance_; }
    // What `SetInPlay` last said of the open session.
    bool InPlay() const { return inPlay_; }
    bool IsOpen() const override { return isOpen_; }
    bool IsHost() const override { return isHost_; }
    bool OpenEventRaised() const { return openEventRaised_; }
    const TDXPlayPlayer* LocalPlayer() const {
        return players_.items_.empty() ? nullptr : &players_.items_[0];
    }
    // The local player first, then the others in the order the host let them
    // in. Only ever grows at the end: an index changes only when a player
    // before it leaves.
    const TDXPlayPlayers& Players() const { return players_; }
    // The port this player's links listen on while a session is open.
    uint16_t SessionPort() const;
    // The link to the player `id` of the open session; nothing for one not there.
    std::optional<LinkState> Link(uint32_t id) const;

    void SendToAll(std::span<const uint8_t> bytes) override { SendData(0, bytes.data(), bytes.size()); }

  private:
    struct Net;

    void Open(std::unique_ptr<SessionService> service, const std::string& sessionName,
              const NetGuid& instance, const std::string& playerName, uint32_t localId,
              const std::vector<RosterEntry>& others, bool host);
    void Join(const TDXPlaySession& row, const std::string& playerName);
    void Dispatch(ServiceEvent& event);
    void RaiseAdd(const TDXPlayPlayer& player);
    ServiceSettings Settings(const std::string& sessionName, const std::string& playerName, uint32_t localId,
                             int limit) const;
    uint32_t NewPlayerId();
    int SessionLimit() const;

    std::string providerName_;
    std::vector<TDXPlaySession> sessions_;
    bool sessionsListed_ = false;
    std::string openSessionName_;
    NetGuid openInstance_;
    bool inPlay_ = false;
    bool isOpen_ = false;
    bool isHost_ = false;
    bool openEventRaised_ = false;
    TDXPlayPlayers players_;
    std::unique_ptr<Net> net_;
};

// The component as the main window holds it: TCP/IP on, modem off, the game's
// own identifier.
class TDXPlay : public TCustomDXPlay {
  public:
    TDXPlay() { GUID = kGameGuid; }
};

} // namespace vv
