#include "scene/content_objects.h"

#include "content/my_glb_api.h"

namespace habitaro {

MyArApi& buildContentObjects(Scene& scene, MyApi& api) {
  scene.layers().setName(kArArticlesLayer, "ArArticlesLayer");
  scene.layers().setName(kVrSceneLayer, "VRScene");

  GameObject& arHolder = scene.createObject("ArSceneHolder");
  arHolder.setLayer(kArArticlesLayer);
  GameObject& vrHolder = scene.createObject("VrSceneHolder");
  vrHolder.setLayer(kVrSceneLayer);
  vrHolder.setActive(false);

  GameObject& object = scene.createObject("MyArApi");
  auto& dispatcher = object.addComponent<MyArApi>();
  dispatcher.ArSceneHolder = arHolder;
  dispatcher.VrSceneHolder = vrHolder;
  auto& glb = object.addComponent<MyGlbApi>();
  // Copied for each model holder; it must stay active so that holders are built active.
  glb.emptyGameObject = scene.createObject("emptyGameObject", &object);

  api.arapi = dispatcher;
  return dispatcher;
}

}  // namespace habitaro
