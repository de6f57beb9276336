#pragma once
// Failures of the picture and sound lists and of the sprite engine. Each
// carries the exact English message the player sees in the error box.

#include <stdexcept>
#include <string>

namespace vv {

// A damaged or unreadable package: "Invalid stream format", "DIB is invalid",
// or a message naming a picture kind we cannot read.
class EPackageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A list operation that cannot be done: a name not found, a list that cannot
// be initialised.
class EListError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A package file that cannot be opened or read.
class EFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ESpriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kInvalidStream = "Invalid stream format";
inline constexpr const char* kInvalidDib = "DIB is invalid";

} // namespace vv
