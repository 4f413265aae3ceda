/*
 * Checks that a GL context can be made without a window, that a failed attempt explains itself,
 * and which version strings count as OpenGL ES 3. The first three tests build a real GlesContext,
 * so they depend on the machine's EGL driver; a failure arrives as a GlesError whose text is
 * reported or matched. The last test makes no context and passes plain strings to isGles3Version.
 */
#include "platform/render/gles_context.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/render/gles_error.h"
#include "platform/render/offscreen_target.h"

namespace habitaro {
namespace {

using ::testing::HasSubstr;

TEST(GlesContextTest, MakesAnOffscreenContextThatDrawsIntoAFramebuffer) {
  // Declared outside the try block so that it outlives it, and before the target so that it is
  // destroyed after it: the target's GL calls need a current context.
  std::unique_ptr<GlesContext> context;
  try {
    context = std::make_unique<GlesContext>();
  } catch (const GlesError& failure) {
    FAIL() << failure.what();
  }
  EXPECT_THAT(context->description(), HasSubstr("OpenGL ES 3"));

  OffscreenTarget target(64, 32);
  target.bind();
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4] = {};
  // The last pixel of the 64x32 target, so the clear must have reached the far corner.
  glReadPixels(63, 31, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[1], 255);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  target.resize(128, 96);
  EXPECT_EQ(target.width(), 128);
  EXPECT_THROW(target.resize(0, 10), GlesError);
}

TEST(GlesContextTest, PbufferAttemptWorksOrSaysWhyNot) {
  GlesContext::Options options;
  options.trySurfaceless = false;
  try {
    const GlesContext context(options);
    EXPECT_EQ(context.kind(), GlesContext::Kind::Pbuffer);
  } catch (const GlesError& failure) {
    // Without a default display (no display server) the pbuffer path has nothing to stand on;
    // the error must still say so.
    EXPECT_THAT(failure.what(), HasSubstr("pbuffer: "));
  }
}

TEST(GlesContextTest, FailureNamesEveryAttemptAndItsEglError) {
  GlesContext::Options options;
  options.minorVersion = 9;  // no OpenGL ES 3.9 exists
  try {
    const GlesContext context(options);
    FAIL() << "an OpenGL ES 3.9 context was made";
  } catch (const GlesError& failure) {
    const std::string message = failure.what();
    EXPECT_THAT(message, HasSubstr("OpenGL ES 3.9"));
    EXPECT_THAT(message, HasSubstr("surfaceless: "));
    EXPECT_THAT(message, HasSubstr("pbuffer: "));
    EXPECT_THAT(message, HasSubstr("EGL_"));
  }
}

TEST(GlesVersionTest, OnlyAnOpenGlEs3VersionStringCounts) {
  struct Case {
    const char* version;
    bool gles3;
  };
  // A desktop version string and a name without a number must both be refused. Null is a case too,
  // because glGetString returns it on an error.
  for (const Case c : {Case{"OpenGL ES 3.0 Mesa 23.2.1", true}, Case{"OpenGL ES 3.2", true},
                       Case{"OpenGL ES 2.0 Mesa 23.2.1", false},
                       Case{"4.6 (Compatibility Profile) Mesa 23.2.1", false},
                       Case{"OpenGL ES", false}, Case{"", false}, Case{nullptr, false}}) {
    EXPECT_EQ(isGles3Version(c.version), c.gles3) << (c.version ? c.version : "null");
  }
}

}  // namespace
}  // namespace habitaro
