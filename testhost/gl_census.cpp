/*
 * Counts live GL objects by asking glIs* about each name in a range, and estimates how many names
 * were issued between two moments by generating a throwaway name at each. GLObjectWatch::Begin
 * first learns which kinds hand out rising names, then stores a baseline census; End takes a
 * second census and reports the differences. The live count shows objects that remain, while the
 * name gap also reveals those created and deleted in between. All of it needs a current context,
 * the same one for Begin and End.
 */
#include "testhost/gl_census.h"

#include <GL/glew.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace qvtesthost {
namespace {

struct ObjectKind {
    const char* name;
    GLboolean (*isName)(GLuint);
    GLuint (*probe)();  // generates a name and deletes it again; returns the name. Null when
                        // another kind's probe covers the same name space.
};

const std::vector<ObjectKind>& ObjectKinds() {
    static const std::vector<ObjectKind> kinds = {
        {"texture", [](GLuint n) { return glIsTexture(n); },
         []() { GLuint n = 0; glGenTextures(1, &n); glDeleteTextures(1, &n); return n; }},
        {"framebuffer", [](GLuint n) { return glIsFramebuffer(n); },
         []() { GLuint n = 0; glGenFramebuffers(1, &n); glDeleteFramebuffers(1, &n); return n; }},
        {"renderbuffer", [](GLuint n) { return glIsRenderbuffer(n); },
         []() { GLuint n = 0; glGenRenderbuffers(1, &n); glDeleteRenderbuffers(1, &n); return n; }},
        {"buffer", [](GLuint n) { return glIsBuffer(n); },
         []() { GLuint n = 0; glGenBuffers(1, &n); glDeleteBuffers(1, &n); return n; }},
        {"vertex array", [](GLuint n) { return glIsVertexArray(n); },
         []() { GLuint n = 0; glGenVertexArrays(1, &n); glDeleteVertexArrays(1, &n); return n; }},
        {"sampler", [](GLuint n) { return glIsSampler(n); },
         []() { GLuint n = 0; glGenSamplers(1, &n); glDeleteSamplers(1, &n); return n; }},
        // Programs and shaders share one name space: one probe covers both.
        {"program", [](GLuint n) { return glIsProgram(n); },
         []() { GLuint n = glCreateProgram(); glDeleteProgram(n); return n; }},
        {"shader", [](GLuint n) { return glIsShader(n); }, nullptr},
        {"query", [](GLuint n) { return glIsQuery(n); },
         []() { GLuint n = 0; glGenQueries(1, &n); glDeleteQueries(1, &n); return n; }},
    };
    return kinds;
}

// Starts at 1 because 0 never names an object. The cost is one GL query per name, and objects with
// names above the range are not counted.
int CountLive(const ObjectKind& kind, GLuint range) {
    int n = 0;
    for (GLuint name = 1; name <= range; ++name) n += kind.isName(name) == GL_TRUE;
    return n;
}

}  // namespace

int CountLiveGLObjects(FFGLuint range) {
    int count = 0;
    for (const ObjectKind& k : ObjectKinds()) count += CountLive(k, range);
    return count;
}

int CountLiveGLPrograms(FFGLuint range) {
    int count = 0;
    for (const ObjectKind& k : ObjectKinds())
        if (std::string(k.name) == "program" || std::string(k.name) == "shader")
            count += CountLive(k, range);
    return count;
}

GLObjectWatch::Census GLObjectWatch::Take(FFGLuint range) {
    Census c;
    for (const ObjectKind& k : ObjectKinds()) c.live.push_back(CountLive(k, range));
    // A kind without a probe stores 0 to keep the indices aligned with ObjectKinds(); End ignores
    // that 0 because the kind is never marked fresh.
    for (const ObjectKind& k : ObjectKinds()) c.nextName.push_back(k.probe ? k.probe() : 0);
    // Drains every pending error flag, including any raised before the census, so later error
    // checks start clear.
    while (glGetError() != GL_NO_ERROR) {
    }
    return c;
}

void GLObjectWatch::Begin() {
    // A kind hands out fresh names when consecutive probes give consecutive names; then the
    // probe gap counts every name issued in between.
    fresh_.clear();
    // Probes giving 5, 6, 7 mark the kind fresh; 5, 5, 5 means deleted names are reused, so a gap
    // would say nothing. The baseline must be taken after these probes, or their own names would
    // count as issued.
    for (const ObjectKind& k : ObjectKinds()) {
        if (!k.probe) {
            fresh_.push_back(false);
            continue;
        }
        const GLuint a = k.probe();
        const GLuint b = k.probe();
        const GLuint c = k.probe();
        fresh_.push_back(a != 0 && b == a + 1 && c == b + 1);
    }
    before_ = Take(4096);
}

GLObjectChange GLObjectWatch::End() const {
    // Wide enough for every name issued since Begin.
    GLuint highest = 0;
    for (GLuint n : before_.nextName) highest = std::max(highest, n);
    const Census after = Take(std::max<GLuint>(4096, highest + 256));

    const std::vector<ObjectKind>& kinds = ObjectKinds();
    GLObjectChange r;
    int issued = 0;
    bool anyFresh = false;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const int d = after.live[i] - before_.live[i];
        r.liveDelta += d;
        int gap = 0;
        if (fresh_[i]) {
            anyFresh = true;
            // The extra 1 removes the closing probe's own name: a baseline probe of 10 and a
            // closing one of 14 leave 11, 12 and 13, so 3 were issued. Calling End again without a
            // new Begin would also count the earlier End's probe.
            gap = static_cast<int>(after.nextName[i]) - static_cast<int>(before_.nextName[i]) - 1;
            issued += gap;
        }
        if (d != 0 || gap != 0) {
            std::ostringstream s;
            s << (r.detail.empty() ? "" : ", ") << kinds[i].name << " live " << (d >= 0 ? "+" : "") << d;
            if (fresh_[i]) {
                s << " issued " << gap;
                // A kind without its own probe shares the preceding kind's name space.
                const bool shared = i + 1 < kinds.size() && !kinds[i + 1].probe;
                if (shared) s << " (with " << kinds[i + 1].name << "s)";
            }
            r.detail += s.str();
        }
    }
    // -1 means no kind could be measured, which differs from 0, no names issued. Otherwise the sum
    // covers the fresh kinds only.
    r.namesIssued = anyFresh ? issued : -1;
    return r;
}

bool GLCensusWorks() {
    const ObjectKind& textures = ObjectKinds().front();
    const int before = CountLive(textures, 4096);
    GLuint t = 0;
    glGenTextures(1, &t);
    // A generated name becomes a texture object only when first bound, and glIsTexture is false
    // until then. Without this bind the count would not rise and the self-test would fail.
    glBindTexture(GL_TEXTURE_2D, t);
    glBindTexture(GL_TEXTURE_2D, 0);
    const int with = CountLive(textures, 4096);
    glDeleteTextures(1, &t);
    const int after = CountLive(textures, 4096);
    return with == before + 1 && after == before;
}

}  // namespace qvtesthost
