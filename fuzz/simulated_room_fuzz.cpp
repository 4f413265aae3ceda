// Room files are outside input (a shopper's or a tester's own room): any bytes must read to a room
// or to an error that says why, and a room that reads must hold what the session relies on. The
// session then runs over it and hit-tests it without fault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/ar/simulated_ar_backend.h"

namespace {

// A room is metres across: the reader refuses anything further out.
constexpr float kMaxCoordinateMetres = 10'000.0f;

bool withinRoom(float coordinate) {
  return std::isfinite(coordinate) && std::fabs(coordinate) <= kMaxCoordinateMetres;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace habitaro;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Result<SimulatedRoom> room = parseSimulatedRoom(text);
  if (!room) {
    if (room.error().empty()) std::abort();
    return 0;
  }
  const glm::vec3 camera = room->camera.position;
  if (!withinRoom(camera.x) || !withinRoom(camera.y) || !withinRoom(camera.z)) std::abort();
  for (const SimulatedRoom::Plane& plane : room->planes) {
    if (plane.outline.size() < 3 || !withinRoom(plane.y) || !(plane.detectedAfter >= 0.0))
      std::abort();
    double twiceArea = 0.0;
    for (std::size_t i = 0; i < plane.outline.size(); ++i) {
      const glm::vec2 a = plane.outline[i];
      const glm::vec2 b = plane.outline[(i + 1) % plane.outline.size()];
      if (!withinRoom(a.x) || !withinRoom(a.y)) std::abort();
      twiceArea += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    // Every outline comes out counter-clockwise.
    if (!(twiceArea > 0.0)) std::abort();
  }

  SimulatedArBackend ar(std::move(room).value());
  // Long enough for any plane: a detection time may be as large as a float goes.
  ar.advance(std::numeric_limits<double>::infinity());
  if (ar.planes().size() != ar.room().planes.size()) std::abort();
  std::vector<ArRaycastHit> hits;
  const ArCameraFrame frame = ar.cameraFrame();
  for (const glm::vec3 direction : {glm::vec3(0, -1, 0), glm::vec3(0.3f, -0.8f, 0.5f)}) {
    ar.raycast({frame.pose.position, glm::normalize(direction)}, hits);
    for (std::size_t i = 1; i < hits.size(); ++i) {
      if (hits[i].distance < hits[i - 1].distance) std::abort();
    }
  }
  return 0;
}
