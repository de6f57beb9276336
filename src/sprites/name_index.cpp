/*
 * Hashes and compares names case-insensitively in Windows-1251, for the shared name chains.
 */
#include "sprites/name_index.h"

#include <algorithm>

#include "platform/cp1251.h"

namespace vv {

uint8_t NameHash(std::string_view name) {
    const size_t len = name.size();
    uint32_t hash = uint32_t(16 * len);
    // For a two-character name len - 2 is 0, so the first character counts twice.
    if (len >= 2) hash += Cp1251Lower(uint8_t(name[len - 2])) + Cp1251Lower(uint8_t(name[0]));
    return uint8_t(hash);
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Cp1251Lower(uint8_t(a[i])) != Cp1251Lower(uint8_t(b[i]))) return false;
    return true;
}

void NameChains::Remove(int index, std::string_view name) {
    // The name must be the one the index was inserted under, or the wrong chain is searched and
    // nothing is removed.
    auto& chain = chains_[NameHash(name)];
    auto it = std::find(chain.begin(), chain.end(), index);
    if (it != chain.end()) chain.erase(it);
}

} // namespace vv
