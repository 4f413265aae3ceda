// A hit test from a screen point against the planes a session has found: 50 horizontal planes of
// 64-corner outlines (wavy, partly concave blobs about a metre across, at heights from the floor
// to a shelf), hit by rays from a standing camera through points spread over its view.
//
//   HitTestPlanes   the session's hit test (plane_hit_test.cpp): each plane's bounding rectangle
//                   rules it out before its outline is looked at
//   NaiveHitTest    the peer: the same ray-plane meeting, then every edge of every plane's outline
//                   crossed, with no early-out (what a first version would write)
//
// Time is per hit test (one ray against all 50 planes). "hits" is the hits a ray finds on average
// over the 1024 rays; the peer runs only when it finds exactly the same hits for every ray.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "platform/ar/plane_hit_test.h"

namespace habitaro {
namespace {

constexpr int kPlanes = 50;
constexpr int kCorners = 64;
constexpr int kRays = 1024;

struct Room {
  std::vector<ArPlane> planes;
  std::vector<Ray> rays;
};

const Room& room() {
  static const Room made = [] {
    Room room;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < kPlanes; ++i) {
      ArPlane plane;
      plane.trackableId = static_cast<TrackableId>(i + 1);
      plane.centerPose.position = {-4.5f + static_cast<float>(i % 10), unit(random) * 1.2f,
                                   1.0f + static_cast<float>(i / 10)};
      const float radius = 0.35f + 0.15f * unit(random);
      const float wobble = 0.1f + 0.2f * unit(random);
      glm::vec2 low(1e9f);
      glm::vec2 high(-1e9f);
      for (int c = 0; c < kCorners; ++c) {
        const float angle = 6.2831853f * static_cast<float>(c) / kCorners;
        const float r = radius * (1.0f + wobble * std::sin(5.0f * angle));
        const glm::vec2 corner(r * std::cos(angle), r * std::sin(angle));
        plane.boundary.push_back(corner);
        low = glm::min(low, corner);
        high = glm::max(high, corner);
      }
      plane.extents = 2.0f * glm::max(-low, high);
      room.planes.push_back(std::move(plane));
    }
    const glm::vec3 eye(0.0f, 1.6f, -1.0f);
    for (int i = 0; i < kRays; ++i) {
      const glm::vec3 target(-5.0f + 10.0f * unit(random), 0.0f, 0.5f + 5.0f * unit(random));
      room.rays.push_back({eye, glm::normalize(target - eye)});
    }
    return room;
  }();
  return made;
}

bool crossesOutline(glm::vec2 point, const std::vector<glm::vec2>& outline) {
  bool inside = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const glm::vec2 a = outline[j];
    const glm::vec2 b = outline[i];
    if ((b.y > point.y) != (a.y > point.y) &&
        point.x < a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
      inside = !inside;
    }
  }
  return inside;
}

bool naiveHitTest(const Ray& ray, const std::vector<ArPlane>& planes,
                  std::vector<ArRaycastHit>& hits) {
  hits.clear();
  for (const ArPlane& plane : planes) {
    const glm::vec3 normal = plane.centerPose.rotation * glm::vec3(0, 1, 0);
    const float approach = glm::dot(ray.direction, normal);
    if (std::fabs(approach) < 1e-6f) continue;
    const float distance = glm::dot(plane.centerPose.position - ray.origin, normal) / approach;
    if (distance < 0.0f) continue;
    const glm::vec3 point = ray.origin + distance * ray.direction;
    const glm::vec3 local =
        glm::inverse(plane.centerPose.rotation) * (point - plane.centerPose.position);
    if (!crossesOutline({local.x, local.z}, plane.boundary)) continue;
    hits.push_back({plane.trackableId, {point, plane.centerPose.rotation}, distance});
  }
  std::sort(hits.begin(), hits.end(),
            [](const ArRaycastHit& a, const ArRaycastHit& b) { return a.distance < b.distance; });
  return !hits.empty();
}

// The hit tests of every ray, as (plane, distance) pairs: what the two must agree on.
template <class HitTest>
std::vector<std::pair<TrackableId, float>> answers(HitTest hitTest) {
  const Room& planes = room();
  std::vector<std::pair<TrackableId, float>> found;
  std::vector<ArRaycastHit> hits;
  for (const Ray& ray : planes.rays) {
    hitTest(ray, planes.planes, hits);
    for (const ArRaycastHit& hit : hits)
      found.emplace_back(hit.trackableId, hit.distance);
    found.emplace_back(0, 0.0f);  // the end of one ray's hits
  }
  return found;
}

template <class HitTest>
void run(benchmark::State& state, HitTest hitTest) {
  const Room& planes = room();
  std::vector<ArRaycastHit> hits;
  std::size_t next = 0;
  for (auto _ : state) {
    hitTest(planes.rays[next], planes.planes, hits);
    benchmark::DoNotOptimize(hits.data());
    next = (next + 1) % planes.rays.size();
  }
  const auto found = answers(hitTest);
  state.counters["hits"] = static_cast<double>(found.size() - planes.rays.size()) /
                           static_cast<double>(planes.rays.size());
}

void HitTestPlanes(benchmark::State& state) {
  run(state, [](const Ray& ray, const std::vector<ArPlane>& planes,
                std::vector<ArRaycastHit>& hits) { hitTestPlanes(ray, planes, hits); });
}
BENCHMARK(HitTestPlanes)->Unit(benchmark::kMicrosecond);

void NaiveHitTest(benchmark::State& state) {
  const auto ours =
      answers([](const Ray& ray, const std::vector<ArPlane>& planes,
                 std::vector<ArRaycastHit>& hits) { hitTestPlanes(ray, planes, hits); });
  const auto peer = answers(naiveHitTest);
  if (ours != peer) {
    state.SkipWithError("the peer finds other hits than the session's hit test");
    return;
  }
  run(state, [](const Ray& ray, const std::vector<ArPlane>& planes,
                std::vector<ArRaycastHit>& hits) { naiveHitTest(ray, planes, hits); });
}
BENCHMARK(NaiveHitTest)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace habitaro
