// The shape of the source tree: the engine, the game and the hosts stand on each other in that
// order, no two files include each other round a loop, and no source file grows past 650 lines.
// Findings named in known-faults.txt are left out until they are mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The limit itself is allowed: longFiles reports a file only when its count is above this number.
constexpr int kMaxLines = 650;
// A layer's position here is its rank, which upwardIncludes compares. sourceFiles walks the same
// list, so a folder that is not named here is not scanned.
const std::vector<std::string> kLayers = {"engine", "game", "hosts"};  // lowest first

const fs::path kRoot(CARCARE_TEST_SOURCE_DIR);

// Ranks a root-relative path by its first folder, so "game/x/High.h" gives 1. The added slash
// keeps a folder such as "engineering" from passing as engine. A path outside the layers gives -1,
// below engine, so including one never counts as running upward.
int layerOf(const std::string& path) {
    for (std::size_t i = 0; i < kLayers.size(); ++i)
        if (path.rfind(kLayers[i] + "/", 0) == 0) return int(i);
    return -1;
}

// Every .cpp, .h, .java and .js file of the three layers, as paths from the root.
std::vector<std::string> sourceFiles(const fs::path& root) {
    std::vector<std::string> out;
    for (const std::string& layer : kLayers) {
        // The directory iterator throws on a missing folder, so an absent layer is passed over
        // first.
        if (!fs::exists(root / layer)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / layer)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".java" || ext == ".js"))
                out.push_back(fs::relative(entry.path(), root).generic_string());
        }
    }
    // Directory order is unspecified. Sorting keeps the findings in a fixed order, which the exact
    // vector comparisons in the last test need.
    std::sort(out.begin(), out.end());
    return out;
}

// The files of the tree that a C++ file includes with quotes, found from the root or beside it.
std::vector<std::string> includesOf(const fs::path& root, const std::string& file) {
    // The start anchor leaves out includes behind //, and the quotes leave out <vector>. Blanks
    // may stand on either side of the hash.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> out;
    std::ifstream in(root / file);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const fs::path beside = fs::path(file).parent_path() / m[1].str();
        // The root is tried before the including file's folder, and a name found in neither is
        // dropped. Normalising turns "game/x/../y/A.h" into "game/y/A.h", the form sourceFiles
        // gives, so one file does not become two nodes of the graph.
        if (fs::exists(root / m[1].str())) out.push_back(fs::path(m[1].str()).lexically_normal().generic_string());
        else if (fs::exists(root / beside)) out.push_back(beside.lexically_normal().generic_string());
    }
    return out;
}

bool isCpp(const std::string& file) {
    const std::string ext = fs::path(file).extension().string();
    return ext == ".cpp" || ext == ".h";
}

// The known list as read, and those of its lines that a check has met in this process. The
// difference between the two sets is what EveryKnownFaultIsStillThere reports.
struct Known {
    std::set<std::string> lines;
    std::set<std::string> used;
};
Known& known() {
    // Read once, on the first call, and then shared by the tests so that marks in used add up. If
    // the list cannot be opened it counts as empty, and every finding is reported.
    static Known k = [] {
        Known out;
        std::ifstream in(kRoot / "tests/structure/known-faults.txt");
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#') out.lines.insert(line);
        return out;
    }();
    return k;
}

// The findings not in the known list; the known ones found are marked as still there.
std::vector<std::string> unknown(const std::vector<std::string>& findings) {
    std::vector<std::string> out;
    for (const std::string& f : findings) {
        // A finding is matched by its whole text, so changing the wording of "up", "cycle" or
        // "long" lines means changing known-faults.txt with it.
        if (known().lines.count(f)) known().used.insert(f);
        else out.push_back(f);
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "  " + l + "\n";
    return out;
}

std::vector<std::string> upwardIncludes(const fs::path& root) {
    std::vector<std::string> out;
    for (const std::string& file : sourceFiles(root)) {
        if (!isCpp(file)) continue;
        for (const std::string& target : includesOf(root, file))
            if (layerOf(target) > layerOf(file)) out.push_back("up " + file + " -> " + target);
    }
    return out;
}

// Each loop of includes, named by its first two files in path order.
std::vector<std::string> includeCycles(const fs::path& root) {
    std::map<std::string, std::vector<std::string>> graph;
    for (const std::string& file : sourceFiles(root))
        if (isCpp(file)) graph[file] = includesOf(root, file);
    // Tarjan's strongly connected components.
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::string> out;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        // graph[v] adds an empty entry for a target that sourceFiles did not list. std::map keeps
        // its references and iterators valid through that, so this loop and the one that starts
        // the visits can go on.
        for (const std::string& w : graph[v]) {
            if (!index.count(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.count(w)) {
                // A visited file that has left the stack belongs to a finished component and must
                // not lower low[v]. That is why Fine.cpp, which includes both files of a loop, is
                // not counted as part of it.
                low[v] = std::min(low[v], index[w]);
            }
        }
        // Only the first file reached in a component goes on to collect it. With Low.h at index 0
        // and High.h at 1, High.h sees Low.h on the stack, gets low 0 and returns; Low.h still has
        // low 0 and pops both.
        if (low[v] != index[v]) return;
        std::vector<std::string> component;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            component.push_back(w);
        } while (w != v);
        // A file alone in its component is a loop only if it includes itself, and is then reported
        // as "cycle a -> a".
        const bool selfLoop = component.size() == 1 &&
                              std::count(graph[v].begin(), graph[v].end(), v) > 0;
        if (component.size() > 1 || selfLoop) {
            // Sorting makes the name independent of where the visit began, so a known line keeps
            // matching. In a loop of three or more, the two files named need not include each
            // other directly.
            std::sort(component.begin(), component.end());
            out.push_back("cycle " + component[0] + " -> " + component[component.size() > 1 ? 1 : 0]);
        }
    };
    for (const auto& [file, _] : graph)
        if (!index.count(file)) visit(file);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> longFiles(const fs::path& root) {
    std::vector<std::string> out;
    for (const std::string& file : sourceFiles(root)) {
        std::ifstream in(root / file);
        // getline also counts a last line without a newline, while a closing newline adds no extra
        // line.
        int lines = 0;
        std::string line;
        while (std::getline(in, line)) ++lines;
        if (lines > kMaxLines) out.push_back("long " + file);
    }
    return out;
}

TEST(StructureTest, NoIncludeRunsUpFromEngineToGameToHosts) {
    const auto found = unknown(upwardIncludes(kRoot));
    EXPECT_TRUE(found.empty()) << "includes that run up the layers:\n" << joined(found);
}

TEST(StructureTest, NoTwoFilesIncludeEachOtherRoundALoop) {
    const auto found = unknown(includeCycles(kRoot));
    EXPECT_TRUE(found.empty()) << "include loops:\n" << joined(found);
}

TEST(StructureTest, NoSourceFileOfTheLayersIsOverTheLineLimit) {
    const auto found = unknown(longFiles(kRoot));
    EXPECT_TRUE(found.empty()) << "files over " << kMaxLines << " lines:\n" << joined(found);
}

// A mended fault leaves the list with its mend, so the list never hides its return.
TEST(StructureTest, EveryKnownFaultIsStillThere) {
    // Called only for the marks left in known().used; the results are dropped. Running every check
    // again keeps this test right when it runs alone. A new check must be added here too, or its
    // known lines would be reported as mended.
    unknown(upwardIncludes(kRoot));
    unknown(includeCycles(kRoot));
    unknown(longFiles(kRoot));
    std::vector<std::string> gone;
    for (const std::string& line : known().lines)
        if (!known().used.count(line)) gone.push_back(line);
    EXPECT_TRUE(gone.empty()) << "mended; remove from tests/structure/known-faults.txt:\n" << joined(gone);
}

// The checks themselves, on a small tree of their own.
TEST(StructureTest, ChecksFindAnUpwardIncludeALoopAndALongFile) {
    const fs::path tree = fs::path(testing::TempDir()) / "carcare-structure";
    // Clears what an interrupted run may have left, since the folder's name is fixed.
    fs::remove_all(tree);
    const auto write = [&](const std::string& file, const std::string& text) {
        fs::create_directories((tree / file).parent_path());
        std::ofstream(tree / file) << text;
    };
    write("engine/a/Low.h", "#include \"game/x/High.h\"\n#include <vector>\n");
    write("game/x/High.h", "#include \"engine/a/Low.h\"\n");
    write("game/x/Ring1.h", "#include \"game/x/Ring2.h\"\n");
    write("game/x/Ring2.h", "  #  include \"game/x/Ring1.h\"\n#include \"game/x/Missing.h\"\n");
    write("game/x/Fine.cpp", "#include \"game/x/High.h\"\n#include \"engine/a/Low.h\"\n");
    // Hosts including game runs downward, so this must give no finding.
    write("hosts/h/Up.cpp", "#include \"game/x/High.h\"\n");
    write("hosts/h/web.js", std::string(std::size_t(kMaxLines + 1), '\n'));
    // Exactly at the limit, beside web.js one line over it.
    write("hosts/h/Edge.java", std::string(std::size_t(kMaxLines), '\n'));
    // Outside the three layers, so its length must go unreported.
    write("tests/t/Long.cpp", "#include \"hosts/h/Up.cpp\"\n" + std::string(std::size_t(kMaxLines + 1), '\n'));

    EXPECT_EQ(upwardIncludes(tree), std::vector<std::string>{"up engine/a/Low.h -> game/x/High.h"});
    EXPECT_EQ(includeCycles(tree),
              (std::vector<std::string>{"cycle engine/a/Low.h -> game/x/High.h", "cycle game/x/Ring1.h -> game/x/Ring2.h"}));
    EXPECT_EQ(longFiles(tree), std::vector<std::string>{"long hosts/h/web.js"});
    fs::remove_all(tree);
}

}  // namespace
