// Per-stage GPU timing. Sums and the call counter are shared by all instances; the query
// objects are kept per GL context, since a query name means nothing in another context (and
// using it there would leave an error in the host's context). Render threads of different
// contexts share the list and the sums under one lock (timing is on only while measuring);
// a context's own record is used only by the thread that has the context current.
#include "diagnostics/pass_timing.h"

#include <cstdio>
#include <list>
#include <mutex>

#include "platform/gl.h"
#include "platform/os.h"

namespace pass_timing {

extern const bool kEnabled = platform::EnvironmentHas("FX_PASS_TIMES");

namespace {

constexpr int kReportEvery = 30;

struct ContextQueries {
    void* context = nullptr;
    GLuint names[kStageCount] = {};
    bool begun = false;     // the names have been begun at least once, so they are query objects
    bool measuring = false; // this render call is being measured in this context
    bool used[kStageCount] = {};
    int open = -1;          // stage whose query is running, -1 none
};

struct Timing {
    std::mutex mutex;
    std::list<ContextQueries> contexts;  // stable addresses: a thread keeps its record across calls
    double sums[kStageCount] = {};  // milliseconds
    unsigned frames = 0;
};

Timing& State() {
    static Timing timing;
    return timing;
}

ContextQueries* FindLocked(void* context) {
    for (ContextQueries& queries : State().contexts)
        if (queries.context == context)
            return &queries;
    return nullptr;
}

ContextQueries* Find(void* context) {
    std::lock_guard<std::mutex> lock(State().mutex);
    return FindLocked(context);
}

// The context's record, added on its first measured call (its names are made by the caller).
ContextQueries* FindOrAdd(void* context, bool* added) {
    std::lock_guard<std::mutex> lock(State().mutex);
    ContextQueries* queries = FindLocked(context);
    *added = queries == nullptr;
    if (!queries) {
        State().contexts.push_back(ContextQueries{});
        queries = &State().contexts.back();
        queries->context = context;
    }
    return queries;
}

void MakeNames(ContextQueries& queries) {
    glGenQueries(kStageCount, queries.names);
    queries.begun = false;
    queries.open = -1;
    for (bool& used : queries.used)
        used = false;
}

// Start of a render call in the current context: the context's own query names (made at its
// first measured call), and whether this call can be measured at all.
ContextQueries& StartCall() {
    bool added = false;
    ContextQueries* queries = FindOrAdd(platform::CurrentGLContext(), &added);
    if (added) {
        MakeNames(*queries);
    } else if (queries->begun && glIsQuery(queries->names[kStab]) == GL_FALSE) {
        // A destroyed context's handle came back for a new context that does not know the names.
        MakeNames(*queries);
    }
    GLint running = 0;
    glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &running);
    if (running != 0 && queries->open >= 0 && static_cast<GLuint>(running) == queries->names[queries->open]) {
        glEndQuery(GL_TIME_ELAPSED);  // left open by a call that did not finish
        running = 0;
    }
    queries->open = -1;
    for (bool& used : queries->used)
        used = false;
    // Elapsed-time queries do not nest: while the host times us, we do not time ourselves.
    queries->measuring = running == 0;
    return *queries;
}

}  // namespace

void Begin(int stage) {
    if (stage < 0 || stage >= kStageCount)
        return;
    ContextQueries* queries = stage == kStab ? &StartCall() : Find(platform::CurrentGLContext());
    if (!queries || !queries->measuring)
        return;
    if (queries->open >= 0) {
        glEndQuery(GL_TIME_ELAPSED);
        queries->open = -1;
    }
    glBeginQuery(GL_TIME_ELAPSED, queries->names[stage]);
    queries->begun = true;
    queries->used[stage] = true;
    queries->open = stage;
}

void Report() {
    Timing& timing = State();
    ContextQueries* queries = Find(platform::CurrentGLContext());
    double measured[kStageCount] = {};
    if (queries && queries->measuring) {
        if (queries->open >= 0) {
            glEndQuery(GL_TIME_ELAPSED);
            queries->open = -1;
        }
        for (int k = 0; k < kStageCount; ++k) {
            if (!queries->used[k])
                continue;
            GLuint64 nanoseconds = 0;
            glGetQueryObjectui64v(queries->names[k], GL_QUERY_RESULT, &nanoseconds);  // waits for the GPU
            measured[k] = static_cast<double>(nanoseconds) / 1e6;
            queries->used[k] = false;
        }
        queries->measuring = false;
    }
    // The GPU was waited for above, outside the lock; adding up and printing is quick.
    std::lock_guard<std::mutex> lock(timing.mutex);
    for (int k = 0; k < kStageCount; ++k)
        timing.sums[k] += measured[k];
    if (++timing.frames % kReportEvery != 0)
        return;
    const double* s = timing.sums;
    std::fprintf(stderr,
                 "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
                 s[0] / kReportEvery, s[1] / kReportEvery, s[2] / kReportEvery, s[3] / kReportEvery,
                 s[4] / kReportEvery, s[5] / kReportEvery, s[6] / kReportEvery, s[7] / kReportEvery);
    for (double& sum : timing.sums)
        sum = 0.0;
}

}  // namespace pass_timing
