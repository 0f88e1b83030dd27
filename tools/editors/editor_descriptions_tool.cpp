// qv-editor-descriptions: writes Kdenlive's and Shotcut's description files of a frei0r filter
// from the filter's own controls (its plug-in and identity linked in, as in its frei0r library:
// one such program per filter, qv-editor-descriptions for quor_vantor,
// qv-editor-descriptions-quor_alpha for quor_alpha), or checks that the committed files are the
// ones it would write.
//   qv-editor-descriptions write DIR   (DIR: packaging/editors)
//   qv-editor-descriptions check DIR   (exit 1, naming the stale files, when they differ)
// kdenlive/category.txt is shared by the filters: one line each, "<MLT service> <Kdenlive's
// group>", sorted; each program writes and checks its own line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/editors/editor_controls.h"
#include "tools/editors/editor_extras.h"
#include "tools/editors/kdenlive_description.h"
#include "tools/editors/shotcut_folder.h"
#include "frei0r/filter_identity.h"
#include "frei0r/filter_plugin.h"

namespace {

// Binary mode keeps line endings as they are on disk, so the check compares exact bytes. On
// failure to open, *text is left untouched.
bool ReadFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// category.txt with this filter's line in place of any it had, the others kept, sorted.
std::string WithCategoryLine(const std::string& text, const std::string& service, const std::string& line) {
    std::vector<std::string> lines;
    for (const std::string& l : Lines(text))
        if (l.find(' ') != std::string::npos && l.rfind(service + " ", 0) != 0) lines.push_back(l);
    lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "write" && mode != "check") {
        std::fprintf(stderr, "usage: qv-editor-descriptions write|check DIR\n");
        return 2;
    }
    const std::string dir = argv[2];
    qvfrei0r::FilterPlugin plugin;
    std::string error;
    if (!plugin.Open(&error)) {
        std::fprintf(stderr, "qv-editor-descriptions: the effect: %s\n", error.c_str());
        return 1;
    }
    const qveditors::EditorFilter* filter = qveditors::FindEditorFilter(qvfrei0r::ThisFilter().name);
    if (filter == nullptr) {
        std::fprintf(stderr, "qv-editor-descriptions: editor_extras.h has no entry for \"%s\"\n", qvfrei0r::ThisFilter().name);
        plugin.Close();
        return 1;
    }
    qveditors::EditorModel model;
    const bool built = qveditors::BuildEditorModel(*filter, plugin.Controls(), &model, &error);
    plugin.Close();
    if (!built) {
        std::fprintf(stderr, "qv-editor-descriptions: %s\n", error.c_str());
        return 1;
    }
    const std::string folder = filter->folder, categoryPath = dir + "/kdenlive/category.txt";
    std::string categories;
    ReadFile(categoryPath, &categories);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"kdenlive/frei0r_" + folder + ".xml", qveditors::KdenliveEffectXml(model)},
        {"kdenlive/category.txt",
         WithCategoryLine(categories, filter->service, std::string(filter->service) + " " + filter->kdenliveCategory)},
        {"shotcut/" + folder + "/meta.qml", qveditors::ShotcutMetaQml(model)},
        {"shotcut/" + folder + "/ui.qml", qveditors::ShotcutUiQml(model)},
    };
    int stale = 0;
    for (const auto& [name, text] : files) {
        const std::string path = dir + "/" + name;
        if (mode == "write") {
            if (!WriteFile(path, text)) {
                std::fprintf(stderr, "qv-editor-descriptions: cannot write %s\n", path.c_str());
                return 1;
            }
            continue;
        }
        std::string committed;
        if (!ReadFile(path, &committed) || committed != text) {
            std::printf("stale: %s (run: %s write %s)\n", path.c_str(), std::filesystem::path(argv[0]).filename().c_str(),
                        dir.c_str());
            ++stale;
        }
    }
    if (mode == "check" && stale == 0) std::printf("all %zu description files are current\n", files.size());
    return stale > 0 ? 1 : 0;
}
