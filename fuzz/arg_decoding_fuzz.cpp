// A call's body as the page sends it, through the body checks and the argument decoder.
#include "app/bridge/call_body.h"
#include "core/arg_decoding.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tiru;
  // The first byte chooses the body's kind.
  if (size == 0) return 0;
  static constexpr CallBodyKind kinds[] = {CallBodyKind::json, CallBodyKind::raw, CallBodyKind::parts};
  auto payload = call_payload(kinds[data[0] % 3], Bytes(data + 1, data + size));
  if (!payload) return 0;
  if (const Json* json = std::get_if<Json>(&*payload)) (void)json->dump();
  static const std::vector<ArgSpec> specs{
      arg::string("a"),     arg::boolean("a"),   arg::u32("a"),        arg::u64("a"),
      arg::size("a"),       arg::strings("a"),   arg::bytes("a"),      arg::opt_string("a"),
      arg::opt_boolean("a"), arg::opt_u32("a"), arg::opt_size("a"),   arg::menu_labels("a"),
  };
  const std::string command = "fuzzed";
  const std::string window = "main";
  const CallSource call{command, *payload, nullptr, window};
  for (const ArgSpec& spec : specs) (void)decode_arg(spec, call);
  return 0;
}
