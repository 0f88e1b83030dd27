// The process-wide program cache, exercised inside this process through the core library.
#include <string>

#include "platform/ffgl_dispatch.h"
#include "platform/ffgl_plugin.h"
#include "shaders/pass_shaders.h"
#include "shell/plugin.h"
#include "shell/program_cache.h"
#include "shell/shader_program.h"
#include "tests/gl/gl_fixture.h"

namespace {

class ProgramCacheTest : public qvtest::GLTest {
protected:
    // Instantiates the registered effect in this process, as a host would through plugMain.
    ffglqs::Plugin* Instantiate() {
        FFGLViewportStruct viewport{0, 0, 32, 18};
        FFMixed input;
        input.PointerValue = &viewport;
        void* handle = DispatchPlugMain(FF_INSTANTIATE_GL, input, nullptr).PointerValue;
        EXPECT_NE(handle, nullptr);
        ExpectHostState("instantiate");
        return static_cast<ffglqs::Plugin*>(handle);
    }

    void Deinstantiate(ffglqs::Plugin* plugin) {
        FFMixed none;
        none.PointerValue = nullptr;
        EXPECT_EQ(DispatchPlugMain(FF_DEINSTANTIATE_GL, none, plugin).UIntValue, FF_SUCCESS);
        ExpectHostState("de-instantiate");
    }
};

const std::string kSolidFS = "#version 410 core\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n";

TEST_F(ProgramCacheTest, TwoInstancesInOneContextShareTheMainProgram) {
    ProgramCache& cache = ProgramCache::Instance();
    const size_t entriesBefore = cache.EntryCount();

    ffglqs::Plugin* first = Instantiate();
    ASSERT_TRUE(first);
    const size_t entriesOfOne = cache.EntryCount();
    EXPECT_GT(entriesOfOne, entriesBefore);
    ffglqs::Plugin* second = Instantiate();
    ASSERT_TRUE(second);
    const GLuint program = first->GetMainShader().Program();
    EXPECT_EQ(second->GetMainShader().Program(), program);
    EXPECT_EQ(cache.ReferenceCount(program), 2);
    EXPECT_EQ(cache.EntryCount(), entriesOfOne);  // the framework's own programs are shared as well

    Deinstantiate(first);
    EXPECT_EQ(cache.ReferenceCount(program), 1);
    EXPECT_TRUE(glIsProgram(program));

    Deinstantiate(second);
    EXPECT_EQ(cache.ReferenceCount(program), 0);
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_EQ(cache.EntryCount(), entriesBefore);
}

TEST_F(ProgramCacheTest, CompileErrorLogsOneLineAndLeavesNoEntry) {
    ProgramCache& cache = ProgramCache::Instance();
    const size_t entriesBefore = cache.EntryCount();
    const int objectsBefore = qvtest::LiveGLObjects();

    ShaderProgram broken;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(broken.Compile(kQuadVS, "", "#version 410 core\nvoid main() { undeclared = 1.0; }\n"));
    const std::string log = testing::internal::GetCapturedStdout();
    ExpectHostState("a failed compile");

    EXPECT_EQ(log.rfind("Fragment Shader error: ", 0), 0u) << log;
    EXPECT_EQ(log.find("Fragment Shader error: ", 1), std::string::npos) << log;
    EXPECT_EQ(log.find("Vertex Shader error: "), std::string::npos);
    EXPECT_FALSE(broken.IsReady());
    EXPECT_EQ(cache.EntryCount(), entriesBefore);
    EXPECT_EQ(qvtest::LiveGLObjects(), objectsBefore);
}

// A build started without waiting ends as Compile ends: in the cache, shared with the same texts,
// or failed with its log and no object left.
TEST_F(ProgramCacheTest, BuildsStartedWithoutWaitingEndInTheCache) {
    using State = ShaderProgram::CompileState;
    ProgramCache& cache = ProgramCache::Instance();
    const int objectsBefore = qvtest::LiveGLObjects();
    {
        ShaderProgram started;
        State state = started.BeginCompile(kQuadVS, "", kSolidFS);
        ASSERT_NE(state, State::Failed);
        for (int poll = 0; state == State::Pending && poll < 1000; ++poll)
            state = started.PollCompile();
        ASSERT_EQ(state, State::Ready);
        EXPECT_EQ(cache.ReferenceCount(started.Program()), 1);

        ShaderProgram same;
        EXPECT_EQ(same.BeginCompile(kQuadVS, "", kSolidFS), State::Ready) << "found in the cache at once";
        EXPECT_EQ(same.Program(), started.Program());
        EXPECT_EQ(cache.ReferenceCount(started.Program()), 2);
        same.Release();
        started.Release();
    }
    ShaderProgram broken;
    testing::internal::CaptureStdout();
    State state = broken.BeginCompile(kQuadVS, "", "#version 410 core\nvoid main() { undeclared = 1.0; }\n");
    for (int poll = 0; state == State::Pending && poll < 1000; ++poll)
        state = broken.PollCompile();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(state, State::Failed);
    EXPECT_EQ(log.rfind("Fragment Shader error: ", 0), 0u) << log;
    EXPECT_EQ(broken.PollCompile(), State::Empty);
    EXPECT_EQ(qvtest::LiveGLObjects(), objectsBefore);
    ExpectHostState("builds without waiting");
}

TEST_F(ProgramCacheTest, EmptyTextsFailAtOnce) {
    ShaderProgram program;
    EXPECT_FALSE(program.Compile("", "", kSolidFS));
    EXPECT_FALSE(program.Compile(kQuadVS, "", ""));
}

TEST_F(ProgramCacheTest, ProgramDeletedBehindTheCachesBackIsNotReused) {
    ProgramCache& cache = ProgramCache::Instance();
    ShaderProgram first;
    ASSERT_TRUE(first.Compile(kQuadVS, "", kSolidFS));
    ExpectHostState("compile");
    glDeleteProgram(first.Program());

    ShaderProgram second;
    ASSERT_TRUE(second.Compile(kQuadVS, "", kSolidFS));
    EXPECT_TRUE(glIsProgram(second.Program()));
    EXPECT_EQ(cache.ReferenceCount(second.Program()), 1);

    // Releasing the stale holder must not delete the new program, even if its name was reused.
    first.Release();
    ExpectHostState("release");
    EXPECT_TRUE(glIsProgram(second.Program()));
    const GLuint name = second.Program();
    second.Release();
    EXPECT_FALSE(glIsProgram(name));
}

// Locations are read once when the program becomes ready: each name a pass may ask for (plain,
// an array by its bare name and by every element, a sampler) answers what the GL answers, in a
// freshly linked program and in one taken from the cache; other names and a released program -1.
TEST_F(ProgramCacheTest, UniformLocationsAreResolvedOnceTheProgramIsReady) {
    const std::string fs = "#version 410 core\nuniform sampler2D src;\nuniform float gain;\nuniform vec2 shift;\n"
                           "uniform float weights[3];\nout vec4 fragColor;\n"
                           "void main() { fragColor = texture(src, shift) * gain * (weights[0] + weights[1] + weights[2]); }\n";
    ShaderProgram linked, cached;
    ASSERT_TRUE(linked.Compile(kQuadVS, "", fs));
    ASSERT_TRUE(cached.Compile(kQuadVS, "", fs));
    ASSERT_EQ(linked.Program(), cached.Program());
    const GLuint program = linked.Program();
    for (const char* name : {"src", "gain", "shift", "weights", "weights[0]", "weights[1]", "weights[2]"}) {
        const GLint expected = glGetUniformLocation(program, name);
        EXPECT_GE(expected, 0) << name;
        EXPECT_EQ(linked.UniformLocation(name), expected) << name;
        EXPECT_EQ(cached.UniformLocation(std::string(name)), expected) << name;
    }
    for (const char* name : {"notThere", "weights[3]", "gai", "gainn", ""}) {
        EXPECT_EQ(linked.UniformLocation(name), -1) << name;
        EXPECT_EQ(linked.UniformLocation(name), -1) << name;
    }
    ExpectHostState("uniform lookups");
    linked.Release();
    EXPECT_EQ(linked.UniformLocation("src"), -1);  // empty after release
    EXPECT_GE(cached.UniformLocation("src"), 0);
    cached.Release();
}

}  // namespace
