// qv-editor-descriptions: writes Kdenlive's and Shotcut's description files of the frei0r filter
// from the filter's own controls (the effect linked in, as in quor_vantor.so), or checks that
// the committed files are the ones it would write.
//   qv-editor-descriptions write DIR   (DIR: packaging/editors)
//   qv-editor-descriptions check DIR   (exit 1, naming the stale files, when they differ)
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/editors/editor_controls.h"
#include "tools/editors/editor_extras.h"
#include "tools/editors/kdenlive_description.h"
#include "tools/editors/shotcut_folder.h"
#include "frei0r/filter_plugin.h"

namespace {

bool ReadFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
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
    qveditors::EditorModel model;
    const bool built = qveditors::BuildEditorModel(plugin.Controls(), &model, &error);
    plugin.Close();
    if (!built) {
        std::fprintf(stderr, "qv-editor-descriptions: %s\n", error.c_str());
        return 1;
    }
    const std::vector<std::pair<std::string, std::string>> files = {
        {"kdenlive/frei0r_quor_vantor.xml", qveditors::KdenliveEffectXml(model)},
        {"kdenlive/category.txt", std::string(qveditors::kKdenliveCategory) + "\n"},
        {"shotcut/quor_vantor/meta.qml", qveditors::ShotcutMetaQml(model)},
        {"shotcut/quor_vantor/ui.qml", qveditors::ShotcutUiQml(model)},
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
            std::printf("stale: %s (run: qv-editor-descriptions write %s)\n", path.c_str(), dir.c_str());
            ++stale;
        }
    }
    if (mode == "check" && stale == 0) std::printf("all %zu description files are current\n", files.size());
    return stale > 0 ? 1 : 0;
}
