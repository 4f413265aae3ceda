// The desktop portal's file chooser, against a portal of the test's own on a private bus: the
// request it opens, the picked file, a cancel, an answer that is no local file, and a bus without
// a portal.

#include <gio/gio.h>
#include <gmock/gmock.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/portal_gallery_picker.h"
#include "platform/log.h"

namespace habitaro {
namespace {

// Describes just the part of the interface that the fake serves. GDBus checks the arguments of an
// incoming call against it before call() runs, so the signatures here must match what the picker
// sends.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

// A desktop portal on the private bus, on a thread of its own: OpenFile answers with the request
// path the caller's token names, then sends that request's Response with `code` and `uri`.
class FakePortal {
 public:
  // Returns only once the thread has set ready_, after asking for the bus name and registering the
  // object. A picker that connects right afterwards therefore does not race the portal's setup.
  explicit FakePortal(const std::string& address) {
    thread_ = std::thread([this, address] { run(address); });
    while (!ready_)
      std::this_thread::yield();
  }
  ~FakePortal() {
    g_main_loop_quit(loop_);
    // The thread works on this object's members, so it must have ended before they are destroyed.
    thread_.join();
  }
  // Sets both values under one lock, so a request handled on the portal's thread cannot pair the
  // code of one answer with the file of another.
  void answerWith(guint32 code, std::string uri) {
    std::lock_guard lock(mutex_);
    code_ = code;
    uri_ = std::move(uri);
  }
  std::vector<std::string> titles() {
    std::lock_guard lock(mutex_);
    return titles_;
  }
  std::vector<std::string> filters() {
    std::lock_guard lock(mutex_);
    return filters_;
  }

 private:
  void run(const std::string& address) {
    GMainContext* context = g_main_context_new();
    // Must come before the object is registered: GDBus delivers method calls in the context that
    // is the thread's default at registration, and this is the one the loop below runs.
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    // Opens a connection of its own to the given address instead of the process-wide shared one.
    // The message bus flag makes GDBus register with the bus and obtain a unique name.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    // Asks for the portal's well-known name, under which the picker looks for it. The call is
    // synchronous, so it has finished before ready_ is set.
    GVariant* owned = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (owned) g_variant_unref(owned);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // There is no set handler, as the one declared property is read-only.
    static const GDBusInterfaceVTable vtable = {
        &FakePortal::call, &FakePortal::property, nullptr, {}};
    const guint object =
        g_dbus_connection_register_object(connection, "/org/freedesktop/portal/desktop",
                                          node->interfaces[0], &vtable, this, nullptr, nullptr);
    ready_ = true;
    g_main_loop_run(loop_);
    g_dbus_connection_unregister_object(connection, object);
    g_dbus_node_info_unref(node);
    g_object_unref(connection);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  static GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar*, GError**, gpointer) {
    return g_variant_new_uint32(3);
  }

  static void call(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*,
                   const gchar*, GVariant* parameters, GDBusMethodInvocation* invocation,
                   gpointer self) {
    auto& portal = *static_cast<FakePortal*>(self);
    const gchar* parent = nullptr;
    const gchar* title = nullptr;
    GVariant* options = nullptr;
    // "&s" borrows the strings from `parameters`, while "@a{sv}" yields a new reference to the
    // options that has to be released below.
    g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
    // The lookup leaves this default alone when the options hold no token. A token that is found
    // points into `options`, so it is copied into `path` before they are released.
    const gchar* token = "none";
    g_variant_lookup(options, "handle_token", "&s", &token);
    GVariant* filters = g_variant_lookup_value(options, "filters", nullptr);
    // Builds the request path from the caller's unique name without its leading colon and with
    // dots turned into underscores: ":1.42" with token "t7" gives ".../request/1_42/t7". A
    // different path would send Response where the caller is not listening.
    std::string unique = sender + 1;
    for (char& c : unique)
      c = c == '.' ? '_' : c;
    const std::string path = "/org/freedesktop/portal/desktop/request/" + unique + "/" + token;
    guint32 code = 0;
    std::string uri;
    {
      std::lock_guard lock(portal.mutex_);
      portal.titles_.push_back(title);
      gchar* printed = filters ? g_variant_print(filters, FALSE) : g_strdup("none");
      portal.filters_.push_back(printed);
      g_free(printed);
      code = portal.code_;
      uri = portal.uri_;
    }
    if (filters) g_variant_unref(filters);
    g_variant_unref(options);
    // The reply with the handle goes out before the Response signal, and it also consumes
    // `invocation`.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    // An empty uri leaves "uris" out altogether, which is how a test scripts a success code that
    // names no file.
    if (!uri.empty()) {
      const gchar* uris[] = {uri.c_str(), nullptr};
      g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, 1));
    }
    g_dbus_connection_emit_signal(connection, sender, path.c_str(),
                                  "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(ua{sv})", code, &results), nullptr);
  }

  std::thread thread_;
  // Atomic because the constructor spins on it from another thread; setting it also makes the
  // earlier write to loop_ visible there.
  std::atomic<bool> ready_{false};
  GMainLoop* loop_ = nullptr;
  // Guards the scripted answer and the recorded requests below, which both threads use.
  std::mutex mutex_;
  guint32 code_ = 0;
  std::string uri_;
  std::vector<std::string> titles_;
  std::vector<std::string> filters_;
};

// Gives each test a private message bus. Portals and pickers are locals of the test bodies, so
// they are gone before TearDown stops the bus.
class PortalGalleryPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    address_ = g_test_dbus_get_bus_address(bus_);
  }
  void TearDown() override {
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }
  // Polls until the answer came, at most about two seconds.
  std::optional<std::optional<std::string>> pick(PortalGalleryPicker& picker,
                                                 PickerPermission* permission = nullptr) {
    // The outer optional tells whether the callback ran, the inner one whether it brought a path.
    // An empty outer value means that the wait ran out.
    std::optional<std::optional<std::string>> answer;
    const PickerPermission given = picker.pickImage(
        "image/*", "", [&](std::optional<std::string> path) { answer = std::move(path); });
    if (permission) *permission = given;
    for (int i = 0; i < 200 && !answer; ++i) {
      picker.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return answer;
  }

  GTestDBus* bus_ = nullptr;
  std::string address_;
  Log log_;
};

TEST_F(PortalGalleryPickerTest, PicksTheChosenLocalFileAndTakesAnythingElseAsACancel) {
  FakePortal portal(address_);
  std::unique_ptr<PortalGalleryPicker> picker = PortalGalleryPicker::connect(log_, address_);
  ASSERT_TRUE(picker);

  portal.answerWith(0, "file:///home/seller/Pictures/lamp%20one.png");
  // Starts as Denied, so the Granted checked below must have come from the picker.
  PickerPermission permission = PickerPermission::Denied;
  EXPECT_EQ(pick(*picker, &permission),
            std::optional<std::optional<std::string>>("/home/seller/Pictures/lamp one.png"));
  EXPECT_EQ(permission, PickerPermission::Granted);
  EXPECT_THAT(portal.titles(), ::testing::ElementsAre("Choose a picture"));
  EXPECT_THAT(portal.filters(), ::testing::ElementsAre(::testing::HasSubstr("'image/*'")));

  // Two non-zero codes, a success without a file and a success with a web address must all end as
  // the same empty answer.
  const struct {
    guint32 code;
    const char* uri;
  } cancels[] = {{1, ""}, {2, ""}, {0, ""}, {0, "https://example.org/lamp.png"}};
  for (const auto& c : cancels) {
    SCOPED_TRACE(c.uri);
    portal.answerWith(c.code, c.uri);
    // std::in_place builds an answer that arrived and holds no path. A plain nullopt would instead
    // mean that no answer came.
    EXPECT_EQ(pick(*picker),
              std::optional<std::optional<std::string>>(std::in_place, std::nullopt));
  }
}

// The first address is a running bus on which nobody owns the portal's name, the second cannot be
// connected to at all; both give a null picker.
TEST_F(PortalGalleryPickerTest, ABusWithoutAPortalGivesNoPicker) {
  EXPECT_FALSE(PortalGalleryPicker::connect(log_, address_));
  EXPECT_FALSE(PortalGalleryPicker::connect(log_, "unix:path=/nonexistent/bus"));
}

}  // namespace
}  // namespace habitaro
