/*
 * Builds the AppContext from data compiled into the program: the configuration JSON is parsed,
 * then the asset bundle is opened as a GResource. The builder thread reports through a Build on
 * the waiting caller's stack, either the finished context or a failure text, which the caller
 * reads only after the join.
 */
#include "shell/app_context.h"

#include <pthread.h>

#include <stdexcept>
#include <string>

#include "shell/embedded_data.h"
#include "shell/panic.h"

namespace tiru {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

std::unique_ptr<AppContext> build_app_context() {
  auto config = parse_app_config(embedded_config_json());
  if (!config) throw std::runtime_error(config.error());
  auto context = std::make_unique<AppContext>();
  context->config = std::move(*config);
  context->asset_index = embedded_asset_index();
  auto bundle = embedded_asset_bundle();
  // The bytes are not copied, so the bundle must stay in memory as long as the resource. The
  // resource takes its own reference to the GBytes, hence the unref below.
  GBytes* bytes = g_bytes_new_static(bundle.data(), bundle.size());
  GError* error = nullptr;
  context->assets = g_resource_new_from_data(bytes, &error);
  g_bytes_unref(bytes);
  if (!context->assets) {
    std::string message = error ? error->message : "unreadable resource bundle";
    g_clear_error(&error);
    throw std::runtime_error("the embedded web interface: " + message);
  }
  return context;
}

struct Build {
  std::unique_ptr<AppContext> context;
  std::string failure;
};

// An exception leaving a thread's start routine would terminate the program, so its text is stored
// for the caller instead.
void* build_thread(void* data) {
  auto* build = static_cast<Build*>(data);
  try {
    build->context = build_app_context();
  } catch (const std::exception& e) {
    build->failure = e.what();
  }
  return nullptr;
}

}  // namespace

AppContext::~AppContext() {
  if (assets) g_resource_unref(assets);
}

std::unique_ptr<AppContext> build_app_context_on_own_thread() {
  Build build;
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kContextStackBytes) != 0 ||
      pthread_create(&thread, &attr, build_thread, &build) != 0)
    end_with_panic("unable to create thread with 8MiB stack");
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (!build.context)
    end_with_panic("the generated application context panicked during its creation: " + build.failure);
  // A member of a local is not moved implicitly, and a unique_ptr cannot be copied.
  return std::move(build.context);
}

}  // namespace tiru
