// Render targets and the per-context pool of render-size targets.
#include <string>

#include "gl/render_target.h"
#include "gl/target_pool.h"
#include "tests/gl/gl_fixture.h"

namespace {

class RenderTargetTest : public qvtest::GLTest {};

TEST_F(RenderTargetTest, CreateRefusesAnExistingTargetAndReleaseIsIdempotent) {
    RenderTarget target;
    ASSERT_TRUE(target.Create(8, 4, GL_RGBA16F));
    ExpectHostState("create");
    // Release resets the fields, so the names are copied first to ask GL about them afterwards.
    const GLuint framebuffer = target.framebuffer;
    const GLuint texture = target.texture;
    // A second Create must leave the live target untouched; overwriting its names would leak the
    // first objects.
    EXPECT_FALSE(target.Create(16, 16, GL_RGBA8));
    EXPECT_EQ(target.framebuffer, framebuffer);
    EXPECT_EQ(target.width, 8);
    EXPECT_EQ(target.internalFormat, GL_RGBA16F);

    target.Release();
    ExpectHostState("release");
    EXPECT_FALSE(target.Exists());
    EXPECT_EQ(target.width, 0);
    EXPECT_EQ(target.internalFormat, GL_RGBA16F);  // kept
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsTexture(texture));
    target.Release();
    // A released target can be created again, with another size and format.
    EXPECT_TRUE(target.Create(16, 16, GL_RGBA32F));
    target.Release();
}

TEST_F(RenderTargetTest, ImpossibleSizesFailCleanly) {
    const int before = qvtest::LiveGLObjects();
    // Each side is too large in turn, then one is zero and one negative.
    const int sizes[][2] = {{1 << 20, 16}, {16, 1 << 20}, {0, 16}, {16, -4}};
    for (const auto& size : sizes) {
        RenderTarget target;
        EXPECT_FALSE(target.Create(size[0], size[1], GL_RGBA8)) << size[0] << "x" << size[1];
        EXPECT_FALSE(target.Exists());
        // A failed Create may not leave an error flag behind for the host's next glGetError.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    EXPECT_EQ(qvtest::LiveGLObjects(), before);
    PoolTargetRef huge = nullptr;
    EXPECT_FALSE(AcquirePoolTarget(huge, 1 << 20, 1 << 20));
    EXPECT_EQ(huge, nullptr);
}

TEST_F(RenderTargetTest, PoolSharesPerContextAndSize) {
    const size_t entriesBefore = TargetPoolEntries().size();
    PoolTargetRef first = nullptr;
    PoolTargetRef second = nullptr;
    ASSERT_TRUE(AcquirePoolTarget(first, 64, 36));
    ASSERT_TRUE(AcquirePoolTarget(second, 64, 36));
    ExpectHostState("acquire");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->referenceCount, 2);
    EXPECT_EQ(TargetPoolEntries().size(), entriesBefore + 1);
    // The reference already fits this context and size, so acquiring again must not count it
    // twice; otherwise each frame would add a reference that nobody releases.
    EXPECT_TRUE(AcquirePoolTarget(first, 64, 36));  // the per-frame path
    EXPECT_EQ(second->referenceCount, 2);

    // A re-size moves one reference to a new entry.
    PoolEntry* shared = first;
    // The count of the 64 x 36 entry drops from 2 to 1 while `first` goes on holding it.
    ASSERT_TRUE(AcquirePoolTarget(second, 32, 18));
    EXPECT_NE(second, shared);
    EXPECT_EQ(shared->referenceCount, 1);
    EXPECT_EQ(second->target.width, 32);
    EXPECT_EQ(TargetPoolEntries().size(), entriesBefore + 2);

    // The last release deletes the GL objects.
    const GLuint texture = shared->target.texture;
    // Both names are read before the release, while the entry still exists.
    const GLuint framebuffer = shared->target.framebuffer;
    ReleasePoolTarget(first);
    ExpectHostState("last release");
    EXPECT_EQ(first, nullptr);
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_EQ(TargetPoolEntries().size(), entriesBefore + 1);
    ReleasePoolTarget(second);
    ReleasePoolTarget(second);  // already nothing
    EXPECT_EQ(TargetPoolEntries().size(), entriesBefore);
}

TEST_F(RenderTargetTest, SameSizeFromASecondContextMakesASecondEntry) {
    std::string error;
    // A negative result means that no context was made.
    const auto secondContext = qvtest::ProcessGL().CreateContext(&error);
    ASSERT_GE(secondContext, 0) << error;
    const size_t entriesBefore = TargetPoolEntries().size();

    PoolTargetRef inMain = nullptr;
    ASSERT_TRUE(AcquirePoolTarget(inMain, 48, 27));
    ASSERT_TRUE(qvtest::ProcessGL().MakeCurrent(secondContext, &error)) << error;
    PoolTargetRef inSecond = nullptr;
    ASSERT_TRUE(AcquirePoolTarget(inSecond, 48, 27));
    // Framebuffer objects are not shared between GL contexts, so an equal size is not enough to
    // share an entry.
    EXPECT_NE(inMain, inSecond);
    EXPECT_EQ(inSecond->referenceCount, 1);
    EXPECT_EQ(TargetPoolEntries().size(), entriesBefore + 2);

    // A reference made in one context is not valid in another.
    PoolTargetRef moved = inMain;
    // Copying the pointer counts nothing, so the second holder is added by hand: 1 becomes 2, and
    // the acquire below takes it back to 1 as `moved` changes to the current context's entry.
    ++inMain->referenceCount;
    ASSERT_TRUE(AcquirePoolTarget(moved, 48, 27));
    EXPECT_EQ(moved, inSecond);
    EXPECT_EQ(inMain->referenceCount, 1);
    // `moved` and `inSecond` are two references to one entry, and both go while the second context
    // is current.
    ReleasePoolTarget(moved);
    ReleasePoolTarget(inSecond);

    // The main context must be current again before its entry goes, because GL deletes names in
    // the current context.
    ASSERT_TRUE(qvtest::ProcessGL().MakeCurrent(qvtest::MainContext(), &error)) << error;
    ReleasePoolTarget(inMain);
    EXPECT_EQ(TargetPoolEntries().size(), entriesBefore);
    // The second context stays alive until exit: a destroyed context's address may come back.
}

}  // namespace
