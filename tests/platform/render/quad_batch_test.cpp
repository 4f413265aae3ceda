/*
 * Feeds rects to a QuadBatch and checks the draw commands and vertices it then holds, without
 * making a renderer. A test first calls clear with the screen size; a scissor or transform set
 * later applies to the quads added after it. Quads share one vertex list, and a command covers a
 * run of them through firstQuad and quadCount, so the expected numbers depend on call order.
 */
#include "platform/render/quad_batch.h"

#include <gtest/gtest.h>

namespace habitaro {
namespace {

const Rect kUv{{0.0f, 0.0f}, {1.0f, 1.0f}};

Rect square(float x, float y, float size = 10.0f) {
  return {{x, y}, {x + size, y + size}};
}

TEST(QuadBatchTest, OpensADrawCommandOnlyForANewScissorOrAnotherTexture) {
  QuadBatch batch;
  batch.clear(100, 100);
  // An untextured square opens the first command but does not fix its texture, so the picture
  // after it can set 7 without a new command.
  batch.addShape(square(0, 0), kUv, kUv, kColorWhite, 0.0f, QuadKind::Solid, 0);
  batch.addShape(square(10, 0), kUv, kUv, kColorWhite, 0.0f, QuadKind::Picture, 7);  // adopted
  batch.addGlyph(square(20, 0), kUv, kColorWhite, 7);
  batch.addShape(square(30, 0), kUv, kUv, kColorWhite, 0.0f, QuadKind::Solid, 0);  // goes anywhere
  // Texture 9 cannot share a command that already holds 7, so this quad, at index 4, starts the
  // second one.
  batch.addShape(square(40, 0), kUv, kUv, kColorWhite, 0.0f, QuadKind::Picture, 9);
  const ScissorBox view{true, 0, 0, 50, 50};
  batch.setScissor(view);
  batch.addShape(square(0, 20), kUv, kUv, kColorWhite, 0.0f, QuadKind::Solid, 0);
  batch.setScissor(view);  // the same scissor again changes nothing
  batch.addGlyph(square(20, 20), kUv, kColorWhite, 9);

  const auto& commands = batch.commands();
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].quadCount, 4u);
  EXPECT_EQ(commands[0].texture, 7u);
  EXPECT_EQ(commands[1].firstQuad, 4u);
  EXPECT_EQ(commands[1].quadCount, 1u);
  EXPECT_EQ(commands[1].texture, 9u);
  EXPECT_FALSE(commands[1].scissor.enabled);
  EXPECT_EQ(commands[2].firstQuad, 5u);
  EXPECT_EQ(commands[2].quadCount, 2u);
  EXPECT_EQ(commands[2].scissor, view);
  EXPECT_EQ(commands[2].texture, 9u);

  // Four vertices make a quad, so quad n starts at vertex 4n: here a solid, a picture and a glyph.
  EXPECT_EQ(batch.vertices()[0].kind, 0u);
  EXPECT_EQ(batch.vertices()[1 * 4].kind, 1u);
  EXPECT_EQ(batch.vertices()[2 * 4].kind, 2u);
}

TEST(QuadBatchTest, CullsQuadsOutsideTheScissor) {
  QuadBatch batch;
  batch.clear(100, 100);
  batch.setScissor({true, 0, 0, 50, 50});
  batch.addShape(square(60, 60), kUv, kUv, kColorWhite, 0.0f, QuadKind::Picture, 3);  // culled
  // The last two numbers are a size: this box covers 50 to 100 on both axes and so holds the
  // square at 60 to 70.
  batch.setScissor({true, 50, 50, 50, 50});
  batch.addShape(square(60, 60), kUv, kUv, kColorWhite, 0.0f, QuadKind::Picture, 3);
  batch.addGlyph(square(-20, 60), kUv, kColorWhite, 4);  // culled: opens no command

  ASSERT_EQ(batch.commands().size(), 1u);
  EXPECT_EQ(batch.commands()[0].quadCount, 1u);
  EXPECT_EQ(batch.commands()[0].texture, 3u);
  EXPECT_EQ(batch.commands()[0].scissor.x, 50);
}

TEST(QuadBatchTest, ShapesGrowAPixelForTheirEdgeAndStretchTheirUv) {
  QuadBatch batch;
  batch.clear(100, 100);
  const Rect bounds{{0.1f, 0.2f}, {0.3f, 0.4f}};
  batch.addShape({{10, 20}, {30, 60}}, kUv, bounds, {1.0f, 0.5f, 0.0f, 0.25f}, 4.0f,
                 QuadKind::Picture, 5);
  const auto& v = batch.vertices();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_FLOAT_EQ(v[0].x, 9.0f);
  EXPECT_FLOAT_EQ(v[0].y, 19.0f);
  EXPECT_FLOAT_EQ(v[2].x, 31.0f);
  EXPECT_FLOAT_EQ(v[2].y, 61.0f);
  // The added pixel is 1/20 of the width and 1/40 of the height. Stretching the UV by as much
  // keeps 0 to 1 on the rect as given.
  EXPECT_FLOAT_EQ(v[0].u, -1.0f / 20.0f);
  EXPECT_FLOAT_EQ(v[2].v, 1.0f + 1.0f / 40.0f);
  EXPECT_FLOAT_EQ(v[0].shapeX, -11.0f);  // relative to the centre (20, 40)
  EXPECT_FLOAT_EQ(v[2].shapeY, 21.0f);
  EXPECT_FLOAT_EQ(v[0].halfWidth, 10.0f);
  EXPECT_FLOAT_EQ(v[0].halfHeight, 20.0f);
  EXPECT_FLOAT_EQ(v[0].radius, 4.0f);
  EXPECT_FLOAT_EQ(v[3].minU, 0.1f);
  EXPECT_FLOAT_EQ(v[3].maxV, 0.4f);
  // 0.5 * 255 = 127.5 and 0.25 * 255 = 63.75 are rounded; cutting off would give 127 and 63.
  EXPECT_EQ(v[0].g, 128);
  EXPECT_EQ(v[0].a, 64);
}

TEST(QuadBatchTest, TheTransformMovesCornersButNotShapeCoordinatesAndOpensNoCommand) {
  QuadBatch batch;
  batch.clear(200, 100);
  batch.addShape(square(0, 0), kUv, kUv, kColorWhite, 0.0f, QuadKind::Solid, 0);
  // A quarter turn about (50, 50).
  batch.setTransform(RigidTransform2D::rotationAbout({50.0f, 50.0f}, 1.57079632679f));
  // The turn maps (x, y) to (100 - y, x), which gives the positions checked below.
  batch.addShape({{40, 45}, {60, 55}}, kUv, kUv, kColorWhite, 3.0f, QuadKind::Solid, 0);
  batch.addGlyph({{70, 45}, {80, 55}}, kUv, kColorWhite, 0);
  // Below the screen as given, inside it once turned: kept.
  batch.addGlyph({{40, -20}, {60, -10}}, kUv, kColorWhite, 0);
  // Inside the screen as given, below it once turned: culled.
  batch.addGlyph({{140, 45}, {160, 55}}, kUv, kColorWhite, 0);

  // Culling goes by the turned corners: the glyph from (40, -20) lands at x 110 to 120, y 40 to
  // 60, while the one from (140, 45) lands at y 140 to 160, past the height of 100. The turn is
  // already in the vertices, so turned and unturned quads can share a command.
  ASSERT_EQ(batch.commands().size(), 1u);
  EXPECT_EQ(batch.commands()[0].quadCount, 4u);
  const auto& v = batch.vertices();
  ASSERT_EQ(v.size(), 16u);
  // Corner 0 of the grown shape (39, 44) goes to (56, 39); corner 2 (61, 56) to (44, 61).
  EXPECT_NEAR(v[4].x, 56.0f, 1e-4f);
  EXPECT_NEAR(v[4].y, 39.0f, 1e-4f);
  EXPECT_NEAR(v[6].x, 44.0f, 1e-4f);
  EXPECT_NEAR(v[6].y, 61.0f, 1e-4f);
  // The shape keeps its own frame: 10 wide, 5 high, corners at -11, -6 and 11, 6.
  EXPECT_FLOAT_EQ(v[4].shapeX, -11.0f);
  EXPECT_FLOAT_EQ(v[4].shapeY, -6.0f);
  EXPECT_FLOAT_EQ(v[6].shapeX, 11.0f);
  EXPECT_FLOAT_EQ(v[6].shapeY, 6.0f);
  EXPECT_FLOAT_EQ(v[4].halfWidth, 10.0f);
  EXPECT_FLOAT_EQ(v[4].halfHeight, 5.0f);
  // The glyph right of the centre now stands above it; its texture corners stay with it.
  EXPECT_NEAR(v[8].x, 55.0f, 1e-4f);
  EXPECT_NEAR(v[8].y, 70.0f, 1e-4f);
  EXPECT_FLOAT_EQ(v[8].u, 0.0f);
  EXPECT_FLOAT_EQ(v[10].u, 1.0f);
  EXPECT_NEAR(v[12].x, 120.0f, 1e-4f);  // the kept glyph's corner 0 (40, -20)
  EXPECT_NEAR(v[12].y, 40.0f, 1e-4f);

  batch.clear(200, 100);  // starts from no turn
  // A turn left over from before would put this corner at x 55.
  batch.addGlyph({{70, 45}, {80, 55}}, kUv, kColorWhite, 0);
  EXPECT_FLOAT_EQ(batch.vertices()[0].x, 70.0f);
}

}  // namespace
}  // namespace habitaro
