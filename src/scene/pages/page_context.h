#pragma once

#include "backend/my_api.h"
#include "platform/scene.h"
#include "scene/app_settings.h"
#include "scene/ui_builder.h"
#include "shell/ui_manager.h"

namespace habitaro {

// What a page builder may use: the widget helpers, the shell and the backend client it wires
// into components, and the settings with their defaults. Every page object is already a child of
// the pages holder, filled with the page background, and known to the shell.
struct PageContext {
  Scene& scene;
  UiBuilder& ui;
  UIManager& shell;
  MyApi& api;
  const AppSettings& settings;
};

// One builder a page, each in its own file, named after the page's shell field.
void buildFirstPage(PageContext& context, GameObject& page);
void buildLoginPage(PageContext& context, GameObject& page);
void buildRegisterPage(PageContext& context, GameObject& page);
void buildResetPasswordPage(PageContext& context, GameObject& page);
void buildMainArticlesPage(PageContext& context, GameObject& page);
void buildStoresPage(PageContext& context, GameObject& page);
void buildByRoomPage(PageContext& context, GameObject& page);
void buildArticlesPage(PageContext& context, GameObject& page);
void buildArticlePage(PageContext& context, GameObject& page);
void buildProfilePage(PageContext& context, GameObject& page);
void buildSettingsPage(PageContext& context, GameObject& page);
void buildYourStoresPage(PageContext& context, GameObject& page);
void buildYourArticlesPage(PageContext& context, GameObject& page);
void buildAddNewStorePage(PageContext& context, GameObject& page);
void buildAddNewArticlePage(PageContext& context, GameObject& page);
void buildSearchingPage(PageContext& context, GameObject& page);

}  // namespace habitaro
