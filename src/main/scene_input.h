#pragma once

namespace habitaro {

class GameObject;
class Scene;

// Taps the centre of the object's rectangle as a user would: the first touch (the primary mouse
// button on the editor platform) goes down in one frame and up in the next. Runs two frames.
// Returns false when the object has no rectangle.
bool tapObject(Scene& scene, GameObject& object);

}  // namespace habitaro
