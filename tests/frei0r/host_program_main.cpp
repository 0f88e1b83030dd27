// qv-frei0r-host-program: which program the filter believes has loaded it
// (frei0r/host_program.h), after loading the given libraries as that program would have
// them in its process. Prints the name. scripts/test-windows.sh runs it under Wine with stand-in
// DLLs named as MLT's, GStreamer's and ffmpeg's Windows builds name theirs.
//   qv-frei0r-host-program [LIBRARY...]
#include <cstdio>
#include <string>

#include "host/shared_library.h"
#include "frei0r/host_program.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string error;
        if (qvhost::OpenSharedLibrary(argv[i], &error) == nullptr) {
            std::fprintf(stderr, "qv-frei0r-host-program: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("%s\n", qvfrei0r::HostProgramName(qvfrei0r::CallingHostProgram()));
    return 0;
}
