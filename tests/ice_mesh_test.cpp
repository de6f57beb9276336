// A player's links to the others of a session, with the directory played by
// the test: members with no path to them are given up on in time, so a
// joiner hears "no path" rather than waiting out its longest bound, and a
// mesh with nothing left to do stops pressing the service.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "net/ice_mesh.h"

namespace vv {
namespace {

using Clock = std::chrono::steady_clock;

template <class Done> bool Eventually(Done done) {
    for (auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (done()) return true;
    return false;
}

// The directory as one member sees it: the others, and what each offered it;
// every question is noted.
struct Directory {
    std::mutex mutex;
    std::vector<IceMesh::Peer> peers;
    std::vector<Clock::time_point> asked;

    IceMesh::Exchange Exchange() {
        return [this](const std::vector<IceMesh::Offer>&) {
            std::lock_guard lock(mutex);
            asked.push_back(Clock::now());
            return std::optional(peers);
        };
    }
    std::vector<Clock::time_point> Asked() {
        std::lock_guard lock(mutex);
        return asked;
    }
};

IceMesh::Servers OnLoopback(std::vector<std::string> addresses = {"127.0.0.1"}) {
    return [addresses] {
        IceServers s;
        s.localAddresses = addresses;
        return std::optional(s);
    };
}

// The host is still listed but offers nothing: it went without leaving, or
// could not make its side of the link.
TEST(IceMesh, AHostThatNeverOffersIsGivenUpOn) {
    Directory directory;
    directory.peers = {{"host", "Alice", ""}};
    IceMesh mesh("0000002a", OnLoopback(), directory.Exchange(), std::chrono::milliseconds(500));
    ASSERT_TRUE(Eventually([&] { return mesh.Settled(); }));
    const auto links = mesh.Links();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].member, "host");
    EXPECT_TRUE(links[0].failed);
    EXPECT_EQ(links[0].path, LinkPath::None);
}

// A newcomer to whom no link can be made (here: the address to offer is no
// address) gets nothing from us, ever; the host must not go on asking the
// directory as if an offer were on its way, or it uses up what the service
// lets its address change and loses its own entry.
TEST(IceMesh, AMeshWhoseLinkCannotBeMadeSettlesAndAsksSeldom) {
    Directory directory;
    directory.peers = {{"0000002a", "Bob", ""}};
    IceMesh mesh("host", OnLoopback({"not an address"}), directory.Exchange());
    ASSERT_TRUE(Eventually([&] { return mesh.Settled(); }));
    EXPECT_TRUE(mesh.Links().at(0).failed);
    // Once settled a turn every two seconds; while busy, twice a second.
    const std::size_t settled = directory.Asked().size();
    ASSERT_TRUE(Eventually([&] { return directory.Asked().size() >= settled + 3; }));
    const auto asked = directory.Asked();
    for (std::size_t i = settled + 1; i < asked.size(); ++i)
        EXPECT_GE(asked[i] - asked[i - 1], std::chrono::seconds(1)) << "turn " << i;
}

} // namespace
} // namespace vv
