#pragma once
// The secrets that let a host, and each player it took in, speak for a
// directory entry. They are derived from the server's own secret and the
// entry's identifier, so any server process sharing that secret can check
// them and the database holds none of them: a copy of it gives no one the
// right to withdraw or refresh another's session.

#include <string>

namespace vv {

class DirectoryKeys {
  public:
    explicit DirectoryKeys(std::string serverSecret);

    // A fresh entry identifier: 16 hexadecimal digits from the secure generator.
    static std::string NewId();
    // A fresh member name for a joining player: 8 hexadecimal digits.
    static std::string NewMember();

    // 32 hexadecimal digits that only this secret gives for `id` and `member`.
    std::string Secret(const std::string& id, const std::string& member) const;
    bool Check(const std::string& id, const std::string& member, const std::string& secret) const;

  private:
    std::string key_;
};

// Short-lived credentials for a TURN relay that shares `sharedSecret` with us
// (coturn's use-auth-secret): the user name is the expiry time and `user`
// joined by ':', the password the base64 of HMAC-SHA1 of that name under the
// secret. The relay checks both without asking us.
struct TurnCredentials {
    std::string username;
    std::string password;
};
TurnCredentials MakeTurnCredentials(const std::string& sharedSecret, int64_t expires,
                                    const std::string& user);

} // namespace vv
