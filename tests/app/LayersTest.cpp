// The floors of Src/ and the includes that point up one: the README's table of them is the
// whole list, and every row of it still stands in the code.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kSource = VARDEX_SOURCE_DIR;

// Lower floors first.
int Floor(const std::string& folder)
{
    static const std::map<std::string, int> floors = {
        {"Pdf", 1}, {"Resources", 2}, {"Interpreter", 3}, {"Xps", 4}, {"Apps", 5}};
    auto it = floors.find(folder);
    return it == floors.end() ? 0 : it->second;
}

std::string FirstComponent(const std::string& path)
{
    return path.substr(0, path.find('/'));
}

// "file includes" of every include in Src/ that names a header on a higher floor.
std::set<std::string> UpwardIncludes()
{
    std::set<std::string> found;
    const std::regex include("^\\s*#\\s*include\\s+\"([^\"]+)\"");
    for (const auto& entry : fs::recursive_directory_iterator(kSource + "/Src")) {
        if (!entry.is_regular_file())
            continue;
        const std::string file = fs::relative(entry.path(), kSource + "/Src").generic_string();
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, include) &&
                Floor(FirstComponent(m[1])) > Floor(FirstComponent(file)))
                found.insert(file + " " + m[1].str());
    }
    return found;
}

// The same pairs as the README lists them under "### Layers": rows of
// "| `file`, `file` | `header` | why |".
std::set<std::string> ListedIncludes()
{
    std::set<std::string> listed;
    std::ifstream in(kSource + "/README.md");
    const std::regex row("^\\| (`[^|]+`) \\| `([^`]+)` \\|");
    const std::regex name("`([^`]+)`");
    std::string line;
    std::smatch m;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (line.rfind("#", 0) == 0)
            inSection = line == "### Layers";
        if (!inSection || !std::regex_search(line, m, row))
            continue;
        const std::string files = m[1], header = m[2];
        for (std::sregex_iterator it(files.begin(), files.end(), name), end; it != end; ++it)
            listed.insert((*it)[1].str() + " " + header);
    }
    return listed;
}

TEST(Layers, OnlyTheIncludesTheReadmeListsPointUpAFloor)
{
    const std::set<std::string> found = UpwardIncludes(), listed = ListedIncludes();
    ASSERT_FALSE(listed.empty()) << "the README lists no includes that point up";
    for (const std::string& f : found)
        EXPECT_TRUE(listed.count(f)) << f << " points up a floor and the README does not say why";
    for (const std::string& l : listed)
        EXPECT_TRUE(found.count(l)) << l << " is listed in the README but no longer in the code";
}

}  // namespace
