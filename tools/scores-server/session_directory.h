#pragma once
// Where the session directory keeps its entries: the same database as the
// score table (a SQLite file, or PostgreSQL shared by several processes), in
// tables of its own. Entries and members carry their expiry; whatever has
// expired is never returned, and is cleared out now and then.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/directory_wire.h"

namespace vv {

struct DirectoryEntry {
    DirectorySession session;
    std::string owner; // what the announcing address counts under
    int64_t announced = 0;
    int64_t expires = 0;
};

struct DirectoryMember {
    std::string member;
    std::string name;
    std::string candidates;
};

class SessionDirectory {
  public:
    virtual ~SessionDirectory() = default;

    enum class Announced { Ok, AddressFull, DirectoryFull };
    // Adds the entry unless its owner already has `perAddress` live entries
    // or the directory `total`. A few requests racing on several processes
    // may overshoot a limit by their number; none can grow it further.
    virtual Announced Announce(const DirectoryEntry& e, int64_t now, int perAddress, int total) = 0;
    // False when the entry is gone (withdrawn, or expired before `now`), or
    // holds fewer than `players`.
    virtual bool Refresh(const std::string& id, int players, bool playing, int64_t now, int64_t expires) = 0;
    virtual void Withdraw(const std::string& id) = 0;
    // Live entries, open ones first, the newest first among each.
    virtual std::vector<DirectorySession> List(int64_t now, int limit) = 0;
    virtual std::optional<DirectorySession> Find(const std::string& id, int64_t now) = 0;

    enum class Joined { Ok, Gone, Full };
    // Adds or renews a member of a live entry, unless `cap` other live members are there.
    virtual Joined PutMember(const std::string& id, const DirectoryMember& m, int64_t now, int64_t expires,
                             int cap) = 0;
    // The live members of a live entry, by member name.
    virtual std::vector<DirectoryMember> Members(const std::string& id, int64_t now) = 0;

    // Forgets entries and members that expired before `before`, and members whose entry went.
    virtual void ForgetExpired(int64_t before) = 0;
};

// The directory in the database `db` names (a PostgreSQL URL or a SQLite file
// path); its tables are made when missing. Throws ScoreDbError.
std::unique_ptr<SessionDirectory> OpenSessionDirectory(const std::string& db);
std::unique_ptr<SessionDirectory> OpenSqliteDirectory(const std::string& path);
std::unique_ptr<SessionDirectory> OpenPostgresDirectory(const std::string& url);

} // namespace vv
