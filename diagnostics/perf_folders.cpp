// Where the performance log looks for its marker and writes its lines. No folder is ever created.
#include <string>
#include <vector>

#include "diagnostics/perf_log.h"
#include "platform/os_files.h"

std::vector<std::string> BuildPerfFolderCandidates(const std::string& documents, const char* oneDrive,
                                                   const char* userProfile, const char* publicFolder,
                                                   char separator) {
    const std::string sep(1, separator);
    std::vector<std::string> folders;
    if (!documents.empty())
        folders.push_back(documents + sep + "QuorFX" + sep);
    for (const char* root : {oneDrive, userProfile, publicFolder})
        if (root && root[0] != '\0')
            folders.push_back(root + sep + "Documents" + sep + "QuorFX" + sep);
    return folders;
}

const std::vector<std::string>& PerfFolderCandidates() {
    // Built once, by whichever render thread comes first; the others wait for it.
    static const std::vector<std::string> folders = BuildPerfFolderCandidates(
        platform::DocumentsFolder(), platform::EnvironmentValue("OneDrive"), platform::EnvironmentValue("USERPROFILE"),
        platform::EnvironmentValue("PUBLIC"), platform::kPathSeparator);
    return folders;
}
