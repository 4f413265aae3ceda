#pragma once

#include <glm/gtc/quaternion.hpp>

namespace habitaro {

// The heading of a world rotation about the up axis, in degrees from 0 up to 360: 0 looks along
// +z, a positive turn looks toward +x. An object that looks straight up or down has no heading
// of its forward axis; its right axis gives it then.
double headingDegrees(const glm::quat& rotation);

// How far apart two headings are, the short way round: 0 to 180 degrees.
double headingDistance(double a, double b);

}  // namespace habitaro
