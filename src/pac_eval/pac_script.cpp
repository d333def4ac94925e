/*
 * Answers which proxy a URL should use by running a proxy auto-configuration script in
 * JavaScriptCore. Two native callbacks, dnsResolve and myIpAddress, go into a new context first,
 * then the helper functions and then the script, so that the script finds both in place. Its
 * FindProxyForURL is then looked up and called. An exception, a missing function or a non-string
 * answer gives nullopt, and no script state carries over from one call to the next.
 */
#include "pac_eval/pac_script.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <jsc/jsc.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>

#include "app/desktop/gobject_ptr.h"
#include "pac_eval/pac_functions.h"

namespace tiru::pac_eval {
namespace {

// The caller must pass an AF_INET address, since the cast checks nothing. The text is allocated
// with g_strdup because both callers return it to JavaScriptCore as a G_TYPE_STRING result, which
// takes ownership and frees it.
char* ipv4_text(const sockaddr* address) {
  char text[INET_ADDRSTRLEN];
  const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
  if (!inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text)) return nullptr;
  return g_strdup(text);
}

// dnsResolve(host): the host's first IPv4 address as text, or null.
char* dns_resolve(const char* host, gpointer) {
  if (!host) return nullptr;
  addrinfo hints{};
  // With only IPv4 results asked for, the first list entry meets ipv4_text's precondition.
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0) return nullptr;
  char* text = found ? ipv4_text(found->ai_addr) : nullptr;
  freeaddrinfo(found);
  return text;
}

// myIpAddress(): the IPv4 address of the first interface that is up and not the loopback.
char* my_ip_address(gpointer) {
  ifaddrs* interfaces = nullptr;
  char* text = nullptr;
  if (getifaddrs(&interfaces) == 0) {
    for (ifaddrs* entry = interfaces; entry && !text; entry = entry->ifa_next) {
      // ifa_addr can be null for an interface without an address, so it is tested before the
      // family is read.
      if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET && (entry->ifa_flags & IFF_UP) &&
          !(entry->ifa_flags & IFF_LOOPBACK))
        text = ipv4_text(entry->ifa_addr);
    }
    freeifaddrs(interfaces);
  }
  return text ? text : g_strdup("127.0.0.1");
}

void define(JSCContext* context, const char* name, GCallback callback, guint parameters) {
  GObjectPtr<JSCValue> function(
      parameters == 0 ? jsc_value_new_function(context, name, callback, nullptr, nullptr, G_TYPE_STRING, 0)
                      : jsc_value_new_function(context, name, callback, nullptr, nullptr, G_TYPE_STRING, 1,
                                               G_TYPE_STRING));
  jsc_context_set_value(context, name, function.get());
}

bool evaluate(JSCContext* context, const std::string& code) {
  GObjectPtr<JSCValue> result(jsc_context_evaluate(context, code.data(), static_cast<gssize>(code.size())));
  // JavaScriptCore keeps an uncaught exception on the context, so a null one means that the code
  // ran to its end.
  return jsc_context_get_exception(context) == nullptr;
}

}  // namespace

std::optional<std::string> find_proxy_for_url(const std::string& script, const std::string& url,
                                              const std::string& host) {
  GObjectPtr<JSCContext> context(jsc_context_new());
  define(context.get(), "dnsResolve", G_CALLBACK(dns_resolve), 1);
  define(context.get(), "myIpAddress", G_CALLBACK(my_ip_address), 0);
  if (!evaluate(context.get(), kPacFunctions) || !evaluate(context.get(), script)) return std::nullopt;

  GObjectPtr<JSCValue> function(jsc_context_get_value(context.get(), "FindProxyForURL"));
  if (!jsc_value_is_function(function.get())) return std::nullopt;
  GObjectPtr<JSCValue> answer(jsc_value_function_call(function.get(), G_TYPE_STRING, url.c_str(), G_TYPE_STRING,
                                                      host.c_str(), G_TYPE_NONE));
  if (jsc_context_get_exception(context.get()) || !jsc_value_is_string(answer.get())) return std::nullopt;
  std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(answer.get()), g_free);
  return std::string(text.get());
}

}  // namespace tiru::pac_eval
