// A census of GL objects in the current context: the live names of every kind (textures,
// framebuffers, renderbuffers, buffers, vertex arrays, samplers, programs, shaders, queries)
// found with glIs* over names 1..range, and, for a stretch of GL calls, how many names the
// GL handed out in between (a name is generated and deleted before and after; where the
// driver never reuses names the gap counts every object created, even if deleted again).
#pragma once

#include <string>
#include <vector>

#include "platform/ffgl.h"

namespace qvtesthost {

// Number of live GL names of every kind among names 1..range.
int CountLiveGLObjects(FFGLuint range = 4096);
// The same for programs and shaders alone.
int CountLiveGLPrograms(FFGLuint range = 4096);

// What changed between GLObjectWatch::Begin and End.
struct GLObjectChange {
    int liveDelta = 0;     // sum over kinds of live(end) - live(begin)
    int namesIssued = -1;  // names handed out in between (kinds with fresh names), -1 = unknown
    std::string detail;    // the kinds that changed
};

// Counts live objects and probes the next name of each kind around a stretch of GL calls.
class GLObjectWatch {
public:
    void Begin();
    GLObjectChange End() const;

private:
    struct Census {
        std::vector<int> live;           // per kind: live names among 1..range
        std::vector<FFGLuint> nextName;  // per kind: the name the GL hands out next
    };
    static Census Take(FFGLuint range);

    std::vector<bool> fresh_;  // per kind: the GL hands out fresh names (no reuse)
    Census before_;
};

// Self-test: one texture made and bound shows up once and is gone after deletion.
bool GLCensusWorks();

}  // namespace qvtesthost
