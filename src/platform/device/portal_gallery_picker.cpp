/*
 * Asks the desktop portal for a file and turns its later signal into a call of the caller's
 * answer. connect() opens a bus connection and checks that the file chooser exists; pickImage()
 * subscribes to the request's Response, then sends OpenFile. The signal handler stores what came
 * in Bus, and poll() turns that into a path in due_ and hands it to finish(). A failed OpenFile
 * goes through due_ too, so poll() must keep being called for a result to arrive.
 */
#include "platform/device/portal_gallery_picker.h"

#include <gio/gio.h>

#include <utility>

#include "platform/log.h"

namespace habitaro {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
// Opening the chooser is answered at once (the dialog itself answers later by a signal).
constexpr int kCallTimeoutMs = 2000;

// Takes ownership of `error`: the text is copied out, then the error is freed, so the caller must
// not use the pointer afterwards.
std::string errorText(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

// The bus connection with the main context its signals are delivered on.
struct PortalGalleryPicker::Bus {
  GMainContext* context = g_main_context_new();
  GDBusConnection* connection = nullptr;
  guint subscription = 0;
  // The Response of the open request, once it came.
  bool responded = false;
  guint32 code = 2;
  std::optional<std::string> uri;

  Bus() = default;
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;
  ~Bus() {
    // Unsubscribing needs the connection, so it comes before the unref.
    unsubscribe();
    if (connection) g_object_unref(connection);
    g_main_context_unref(context);
  }
  void unsubscribe() {
    if (subscription) g_dbus_connection_signal_unsubscribe(connection, subscription);
    subscription = 0;
  }
  // Listens for the Response of the request at `path`, from the portal alone.
  void subscribe(const std::string& path) {
    unsubscribe();
    responded = false;
    uri.reset();
    // GDBus delivers a signal on the context that is the thread default when subscribing. Without
    // this push the handler would not run in poll(), which iterates `context` alone.
    g_main_context_push_thread_default(context);
    subscription = g_dbus_connection_signal_subscribe(
        connection, kPortal, kRequest, "Response", path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* parameters, gpointer self) { static_cast<Bus*>(self)->respond(parameters); },
        this, nullptr);
    g_main_context_pop_thread_default(context);
  }
  void respond(GVariant* parameters) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &code, &results);
    const gchar** uris = nullptr;
    // The array is allocated but its strings belong to `results`, so the first one is copied
    // before both are released. Without "uris", or with an empty list, `uri` stays empty.
    if (g_variant_lookup(results, "uris", "^a&s", &uris) && uris && uris[0]) uri = uris[0];
    g_free(uris);
    g_variant_unref(results);
    responded = true;
  }
};

std::unique_ptr<PortalGalleryPicker> PortalGalleryPicker::connect(Log& log,
                                                                  const std::string& busAddress) {
  auto bus = std::make_unique<Bus>();
  GError* error = nullptr;
  gchar* address = busAddress.empty()
                       ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error)
                       : g_strdup(busAddress.c_str());
  if (!address) {
    log.info("No desktop file chooser: no session bus (" + errorText(error) + ").");
    return nullptr;
  }
  g_main_context_push_thread_default(bus->context);
  // The message bus flag makes GDBus register with the bus, which gives the connection the unique
  // name pickImage() needs.
  bus->connection = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_main_context_pop_thread_default(bus->context);
  g_free(address);
  if (!bus->connection) {
    log.info("No desktop file chooser: the session bus cannot be reached (" + errorText(error) +
             ").");
    return nullptr;
  }
  // The portal is there when its file chooser answers for its version.
  GVariant* version = g_dbus_connection_call_sync(
      bus->connection, kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kFileChooser, "version"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
      kCallTimeoutMs, nullptr, &error);
  if (!version) {
    log.info("No desktop file chooser on the session bus (" + errorText(error) + ").");
    return nullptr;
  }
  g_variant_unref(version);
  return std::unique_ptr<PortalGalleryPicker>(new PortalGalleryPicker(log, std::move(bus)));
}

PortalGalleryPicker::PortalGalleryPicker(Log& log, std::unique_ptr<Bus> bus)
    : log_(&log), bus_(std::move(bus)) {}

PortalGalleryPicker::~PortalGalleryPicker() = default;

PickerPermission PortalGalleryPicker::pickImage(std::string_view mimeFilter, std::string_view title,
                                                Answer answer) {
  // There is room for one waiting answer, so an earlier request is answered as cancelled.
  if (answer_) finish(std::nullopt);
  answer_ = std::move(answer);
  // The request's object path is known before the call, so its answer cannot be missed.
  const std::string token = "habitaro" + std::to_string(++requests_);
  std::string sender = g_dbus_connection_get_unique_name(bus_->connection);
  // Request paths hold the sender name without its colon and with dots as underscores: ":1.42" and
  // the third request give ".../request/1_42/habitaro3".
  sender.erase(0, sender.find_first_not_of(':'));
  for (char& c : sender)
    c = c == '.' ? '_' : c;
  const std::string expected = std::string(kPortalPath) + "/request/" + sender + "/" + token;
  bus_->subscribe(expected);

  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
  const std::string mime(mimeFilter);
  // `mime` is passed as a value, not pasted into the text, so quotes in it cannot break the parse.
  g_variant_builder_add(&options, "{sv}", "filters",
                        g_variant_new_parsed("[('Pictures', [(uint32 1, %s)])]", mime.c_str()));
  const std::string heading = title.empty() ? std::string("Choose a picture") : std::string(title);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus_->connection, kPortal, kPortalPath, kFileChooser, "OpenFile",
      g_variant_new("(ssa{sv})", "", heading.c_str(), &options), G_VARIANT_TYPE("(o)"),
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (!reply) {
    log_->warning("The desktop file chooser did not open: " + errorText(error));
    bus_->unsubscribe();
    // Sets the outer optional with an empty inner one: an answer is due, and it is a cancel. The
    // caller thus gets Denied first and the callback later.
    due_ = std::optional<std::string>();
    return PickerPermission::Denied;
  }
  const gchar* handle = nullptr;
  // `handle` points into `reply`, so it must be used before the unref.
  g_variant_get(reply, "(&o)", &handle);
  // Older portals name the request themselves.
  if (handle && expected != handle) bus_->subscribe(handle);
  g_variant_unref(reply);
  return PickerPermission::Granted;
}

void PortalGalleryPicker::poll() {
  while (g_main_context_iteration(bus_->context, FALSE)) {
  }
  if (!due_ && bus_->responded) {
    bus_->unsubscribe();
    bus_->responded = false;
    std::optional<std::string> path;
    // Response code 0 means the user chose; another code, or a missing URI, leaves `path` empty
    // and counts as a cancel.
    if (bus_->code == 0 && bus_->uri) {
      GError* error = nullptr;
      if (gchar* file = g_filename_from_uri(bus_->uri->c_str(), nullptr, &error)) {
        path = file;
        g_free(file);
      } else {
        log_->warning("The desktop file chooser answered " + *bus_->uri +
                      ", which is no local file: " + errorText(error));
      }
    }
    due_ = std::move(path);
  }
  if (due_) {
    // `due_` is emptied before the callback runs, so a pickImage() made from the callback can set
    // it again.
    std::optional<std::string> path = std::move(*due_);
    due_.reset();
    finish(std::move(path));
  }
}

void PortalGalleryPicker::finish(std::optional<std::string> path) {
  // Taking the answer out first means it is called once at most, and the callback can store a new
  // one.
  if (Answer answer = std::exchange(answer_, nullptr)) answer(std::move(path));
}

}  // namespace habitaro
