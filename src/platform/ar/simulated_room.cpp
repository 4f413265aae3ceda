#include "platform/ar/simulated_room.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/json/json_value.h"

namespace habitaro {
namespace {

// A room file is a few kilobytes; anything this large is not one.
constexpr std::size_t kRoomFileLimit = std::size_t{4} << 20;
// A room is metres across, not light years. Beyond this the arithmetic on outlines (their area,
// the hit tests' crossings) drowns in rounding, and no real room reaches it.
constexpr float kMaxCoordinateMetres = 10'000.0f;

// Reads one room file, stopping at the first fault: `fault_` then says which member and why.
class RoomReader {
 public:
  Result<SimulatedRoom> read(const JsonValue& root) {
    SimulatedRoom room;
    if (!root.isObject()) return Error{"a room is a JSON object"};
    if (!onlyMembers(root, "", {"camera", "planes"})) return fail();
    // The camera may be left out, and the room then keeps its default start; a missing planes
    // member is a fault.
    if (root["camera"].present() && !readCamera(root["camera"], room.camera)) return fail();
    if (!readPlanes(root["planes"], room.planes)) return fail();
    return room;
  }

 private:
  Result<SimulatedRoom> fail() { return Error{std::move(fault_)}; }

  // Returns false every time, so a bool reader can record the fault and fail in one statement.
  bool fault(const std::string& member, const std::string& why) {
    fault_ = member + ": " + why;
    return false;
  }

  // Rejecting unknown names keeps a misspelt optional member from silently leaving its default.
  // The root's path is empty, so a stray "lamp" is reported as "lamp" there and as "camera.lamp"
  // inside the camera.
  bool onlyMembers(const JsonValue& object, const std::string& path,
                   std::initializer_list<std::string_view> known) {
    for (const std::string& name : object.memberNames()) {
      if (std::find(known.begin(), known.end(), name) == known.end())
        return fault(path + (path.empty() ? "" : ".") + name, "unknown member");
    }
    return true;
  }

  // A finite number that also stays finite as a float (1e39 does not).
  std::optional<float> readNumber(const JsonValue& value, const std::string& path) {
    if (!value.present()) {
      fault(path, "missing");
      return std::nullopt;
    }
    const std::optional<double> number = value.number();
    if (!number) {
      fault(path, "expected a number");
      return std::nullopt;
    }
    // Checked while still a double, because converting a value beyond float's range is undefined.
    if (!std::isfinite(*number) || std::fabs(*number) > std::numeric_limits<float>::max()) {
      fault(path, "the number is out of range");
      return std::nullopt;
    }
    return static_cast<float>(*number);
  }

  // A position along one of the room's axes, in metres.
  std::optional<float> readCoordinate(const JsonValue& value, const std::string& path) {
    const std::optional<float> number = readNumber(value, path);
    if (number && std::fabs(*number) > kMaxCoordinateMetres) {
      fault(path, "lies more than 10000 m from the room's origin");
      return std::nullopt;
    }
    return number;
  }

  // An array of exactly `count` coordinates.
  bool readCoordinates(const JsonValue& value, const std::string& path, std::size_t count,
                       float* out) {
    if (!value.isArray() || value.size() != count)
      return fault(path, "expected an array of " + std::to_string(count) + " numbers");
    for (std::size_t i = 0; i < count; ++i) {
      const std::optional<float> number =
          readCoordinate(value.at(i), path + "[" + std::to_string(i) + "]");
      if (!number) return false;
      out[i] = *number;
    }
    return true;
  }

  bool readCamera(const JsonValue& camera, SimulatedRoom::CameraStart& out) {
    if (!camera.isObject()) return fault("camera", "expected an object");
    if (!onlyMembers(camera, "camera", {"position", "yaw", "pitch"})) return false;
    if (camera["position"].present()) {
      float position[3];
      if (!readCoordinates(camera["position"], "camera.position", 3, position)) return false;
      out.position = {position[0], position[1], position[2]};
    }
    if (camera["yaw"].present()) {
      const std::optional<float> yaw = readNumber(camera["yaw"], "camera.yaw");
      if (!yaw) return false;
      out.yawDegrees = *yaw;
    }
    if (camera["pitch"].present()) {
      const std::optional<float> pitch = readNumber(camera["pitch"], "camera.pitch");
      if (!pitch) return false;
      if (*pitch < -90.0f || *pitch > 90.0f)
        return fault("camera.pitch", "must lie within -90 and 90 degrees");
      out.pitchDegrees = *pitch;
    }
    return true;
  }

  bool readPlanes(const JsonValue& planes, std::vector<SimulatedRoom::Plane>& out) {
    if (!planes.present()) return fault("planes", "missing");
    if (!planes.isArray()) return fault("planes", "expected an array");
    for (std::size_t i = 0; i < planes.size(); ++i) {
      SimulatedRoom::Plane plane;
      if (!readPlane(planes.at(i), "planes[" + std::to_string(i) + "]", plane)) return false;
      // Names count from 1 but fault paths from 0: an unnamed planes[1] becomes "plane 2". An
      // empty name is replaced too.
      if (plane.name.empty()) plane.name = "plane " + std::to_string(i + 1);
      out.push_back(std::move(plane));
    }
    return true;
  }

  bool readPlane(const JsonValue& plane, const std::string& path, SimulatedRoom::Plane& out) {
    if (!plane.isObject()) return fault(path, "expected an object");
    if (!onlyMembers(plane, path, {"name", "y", "outline", "detected_after"})) return false;
    if (plane["name"].present()) {
      const std::optional<std::string> name = plane["name"].text();
      if (!name) return fault(path + ".name", "expected a string");
      out.name = *name;
    }
    const std::optional<float> y = readCoordinate(plane["y"], path + ".y");
    if (!y) return false;
    out.y = *y;
    if (plane["detected_after"].present()) {
      const std::optional<float> after =
          readNumber(plane["detected_after"], path + ".detected_after");
      if (!after) return false;
      if (*after < 0.0f) return fault(path + ".detected_after", "must not be negative");
      out.detectedAfter = *after;
    }
    return readOutline(plane["outline"], path + ".outline", out.outline);
  }

  bool readOutline(const JsonValue& outline, const std::string& path, std::vector<glm::vec2>& out) {
    if (!outline.present()) return fault(path, "missing");
    if (!outline.isArray() || outline.size() < 3)
      return fault(path, "expected an array of at least 3 [x, z] corners");
    for (std::size_t i = 0; i < outline.size(); ++i) {
      float corner[2];
      if (!readCoordinates(outline.at(i), path + "[" + std::to_string(i) + "]", 2, corner))
        return false;
      out.emplace_back(corner[0], corner[1]);
    }
    // Twice the signed area: positive when counter-clockwise as the format has it. Each term is
    // rounded and so is their sum; an area within what that rounding can make (a bound that grows
    // with the corners and their size) has no sign to trust, and is no area.
    double twiceArea = 0.0;
    double magnitude = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const glm::dvec2 a = out[i];
      const glm::dvec2 b = out[(i + 1) % out.size()];
      const double term = a.x * b.y - b.x * a.y;
      twiceArea += term;
      magnitude += std::fabs(term);
    }
    const double roundingBound =
        4.0 * static_cast<double>(out.size()) * std::numeric_limits<double>::epsilon() * magnitude;
    if (std::fabs(twiceArea) <= std::max(1e-8, roundingBound))
      return fault(path, "the corners enclose no area");
    // A clockwise outline is the same surface; it is turned round so that every outline the
    // session hands on has one winding.
    if (twiceArea < 0.0) std::reverse(out.begin(), out.end());
    return true;
  }

  // Empty until a check fails; fail() moves it out into the Error.
  std::string fault_;
};

}  // namespace

Result<SimulatedRoom> parseSimulatedRoom(std::string_view json) {
  std::string parseError;
  const JsonValue root = JsonValue::parse(json, &parseError);
  if (!root.present()) return Error{"not valid JSON: " + parseError};
  return RoomReader().read(root);
}

Result<SimulatedRoom> loadSimulatedRoom(const std::string& path) {
  std::string readError;
  const auto bytes = readWholeFile(path, kRoomFileLimit, &readError);
  if (!bytes) return Error{"room file " + path + ": " + readError};
  // The view borrows the bytes, which must stay alive until parsing is done; its explicit length
  // means no terminating zero is needed.
  Result<SimulatedRoom> room = parseSimulatedRoom(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  // Puts the file before the member, as in "room file a.json: planes[0].y: missing".
  if (!room) return Error{"room file " + path + ": " + room.error()};
  return room;
}

}  // namespace habitaro
