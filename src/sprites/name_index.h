#pragma once
// Name lookup shared by the picture and sound lists: 256 hash chains over the
// entries' lower-cased names. A new or renamed entry goes to the head of its
// chain, so among equal names the one added last is found.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vv {

// 16 x length, plus the second-to-last and the first character when there
// are at least two, modulo 256, all on the Windows-1251 lower-cased name.
uint8_t NameHash(std::string_view cp1251);
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

class NameChains {
  public:
    void Clear() {
        for (auto& c : chains_)
            c.clear();
    }
    void Insert(int index, std::string_view name) { chains_[NameHash(name)].push_back(index); }
    void Remove(int index, std::string_view name);
    // The entry index, or -1. `nameOf(index)` gives an entry's current name.
    template <class NameOf> int Find(std::string_view name, NameOf nameOf) const {
        const auto& chain = chains_[NameHash(name)];
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (SameNameIgnoringCase(nameOf(*it), name)) return *it;
        return -1;
    }

  private:
    std::array<std::vector<int>, 256> chains_; // the head of a chain is its back
};

} // namespace vv
