// The map of the source stays true: every file the docs and the source's
// comments name exists, the shell's guide lists every shell file, and no
// include points up the layer order the coding guide gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// VV_SOURCE_DIR is a macro the build defines as the root of the source tree.
const fs::path kRoot = VV_SOURCE_DIR;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A top-level entry counts as build output or hidden when its name starts with "build" or ".",
// such as build-debug or .git; relative must not be empty.
bool Generated(const fs::path& relative) {
    const std::string first = relative.begin()->string();
    return first.starts_with("build") || first.starts_with(".");
}

// Every file of the tree by its path from the root, build output left out.
std::vector<fs::path> TreeFiles() {
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(kRoot); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), kRoot);
        // Only directories are tested here, so files in the root whose names start with "." are
        // still listed. disable_recursion_pending stops the iterator from entering a skipped
        // directory.
        if (it->is_directory() && Generated(relative)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files.push_back(relative);
    }
    return files;
}

// Returns the full paths of the .h and .cpp files anywhere under dir, with dir taken from the
// root.
std::vector<fs::path> SourceFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(kRoot / dir)) {
        const auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(e.path());
    }
    return files;
}

// A name resolves from the root, from src/ or tests/ (the way the includes
// are written), or, with no folder, to a file of that name anywhere.
bool Resolves(const std::string& name, const std::set<std::string>& baseNames) {
    // A bare name such as app.h passes if any file in the tree has that name; a name with a folder
    // must exist under the root, src or tests.
    if (name.find('/') == std::string::npos) return baseNames.count(name) != 0;
    for (const fs::path& base : {kRoot, kRoot / "src", kRoot / "tests"})
        if (fs::exists(base / name)) return true;
    return false;
}

// Matches a name ending in one of the listed extensions with a word boundary after it. In "see
// src/shell/app.cpp." the match is src/shell/app.cpp, while app.hpp matches nothing. Names under
// build/ are dropped.
std::vector<std::string> NamedFiles(const std::string& text) {
    static const std::regex kFileName(R"(([A-Za-z0-9_][A-Za-z0-9_./-]*\.(cpp|h|md|sh|py|cmake))\b)");
    std::vector<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), kFileName), end; it != end; ++it) {
        const std::string name = (*it)[1];
        if (!name.starts_with("build/")) names.push_back(name);
    }
    return names;
}

// Keeps the text from the first // of each line to its end, so trailing comments count and block
// comments do not.
std::string CommentLines(const std::string& source) {
    std::string comments;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);)
        if (const auto at = line.find("//"); at != std::string::npos) comments += line.substr(at) + "\n";
    return comments;
}

TEST(SourceMap, EveryFileTheDocsAndCommentsNameExists) {
    std::set<std::string> baseNames;
    std::vector<fs::path> docs;
    // baseNames gathers every file name for bare-name lookups; docs are the .md files at the root
    // or directly in docs/.
    for (const fs::path& f : TreeFiles()) {
        baseNames.insert(f.filename().string());
        if (f.extension() == ".md" && (f.parent_path() == "docs" || f.parent_path().empty()))
            docs.push_back(f);
    }
    ASSERT_TRUE(std::count(docs.begin(), docs.end(), fs::path("docs/SHELL.md")));

    // Docs are checked in full, but source files only in their comments, so include lines are left
    // to the layer test.
    std::map<std::string, std::string> texts; // where -> text
    for (const fs::path& doc : docs)
        texts[doc.string()] = ReadText(kRoot / doc);
    for (const char* dir : {"src", "tests/support"})
        for (const fs::path& f : SourceFiles(dir))
            texts[fs::relative(f, kRoot).string()] = CommentLines(ReadText(f));
    for (const auto& [where, text] : texts)
        for (const std::string& name : NamedFiles(text))
            EXPECT_TRUE(Resolves(name, baseNames)) << where << " names " << name << ", which does not exist";
}

TEST(SourceMap, TheShellGuideListsEveryShellFile) {
    const std::string guide = ReadText(kRoot / "docs/SHELL.md");
    for (const fs::path& f : SourceFiles("src/shell")) {
        // The guide must name each shell file in backticks, such as `app.h`, anywhere in its text.
        const std::string name = "`" + f.filename().string() + "`";
        EXPECT_NE(guide.find(name), std::string::npos) << "docs/SHELL.md does not list " << name;
    }
}

// "shell → ui, world, net, store → sprites → platform": the rank of each
// folder, 0 for the lowest.
std::map<std::string, int> LayerRanks() {
    const std::string guide = ReadText(kRoot / "docs/CODING.md");
    const std::string marker = "Dependencies point down:**";
    const auto at = guide.find(marker);
    if (at == std::string::npos) return {};
    // The order runs from the end of the marker to the first period after it. When there is no
    // period, find gives npos and substr takes the rest of the guide.
    const std::string order = guide.substr(at + marker.size(), guide.find('.', at) - at - marker.size());
    std::vector<std::vector<std::string>> layers;
    static const std::string kArrow = "\u2192";
    std::size_t from = 0;
    // Splits the order at each arrow. When no arrow is left, to is the end of the text and from
    // moves past it, so the loop ends after the last layer.
    while (from <= order.size()) {
        const auto to = std::min(order.find(kArrow, from), order.size());
        std::vector<std::string> layer;
        static const std::regex kWord("[a-z]+");
        const std::string part = order.substr(from, to - from);
        for (std::sregex_iterator it(part.begin(), part.end(), kWord), end; it != end; ++it)
            layer.push_back(it->str());
        layers.push_back(layer);
        from = to + kArrow.size();
    }
    std::map<std::string, int> ranks;
    for (std::size_t i = 0; i < layers.size(); ++i)
        for (const std::string& folder : layers[i])
            ranks[folder] = int(layers.size() - 1 - i);
    return ranks;
}

TEST(SourceMap, NoIncludePointsUpTheLayerOrder) {
    const std::map<std::string, int> ranks = LayerRanks();
    ASSERT_EQ(ranks.count("shell"), 1u) << "docs/CODING.md no longer gives the layer order";
    ASSERT_EQ(ranks.count("platform"), 1u);
    EXPECT_GT(ranks.at("shell"), ranks.at("platform"));

    // Captures the first folder of a quoted include, so #include "net/link.h" gives net;
    // angle-bracket includes and includes without a folder do not match.
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([a-z_]+)/)");
    for (const auto& entry : fs::directory_iterator(kRoot / "src")) {
        if (!entry.is_directory()) continue;
        const std::string folder = entry.path().filename().string();
        // Every folder under src must appear in some layer of the order.
        ASSERT_EQ(ranks.count(folder), 1u) << "src/" << folder << " is in no layer of docs/CODING.md";
        for (const fs::path& f : SourceFiles(fs::path("src") / folder)) {
            std::istringstream lines(ReadText(f));
            for (std::string line; std::getline(lines, line);) {
                std::smatch m;
                // Included folders outside the layer order, such as support, are skipped.
                if (!std::regex_search(line, m, kInclude) || !ranks.count(m[1])) continue;
                // An include may stay in its own layer or point lower; only a higher rank fails.
                EXPECT_LE(ranks.at(m[1]), ranks.at(folder)) << fs::relative(f, kRoot).string() << " includes "
                                                            << m[1] << ", a layer above " << folder;
            }
        }
    }
}

} // namespace
