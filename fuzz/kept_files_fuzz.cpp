// The files a game keeps between runs (gloval.sav, envdata, the logs) as read back from disk:
// any bytes must parse without a fault, and the log never exceeds its capacity.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "persist/environment.h"
#include "persist/global_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static auto vars = std::make_unique<korv::Variables>();
  korv::ParseGlobalVariables(*vars, size > 0 ? data[0] * 16 : 0, bytes);
  korv::ParseEnvironment(bytes);
  korv::NameLog log;
  korv::ParseLog(log, bytes);
  if (log.names.size() > static_cast<std::size_t>(korv::NameLog::kCapacity)) std::abort();
  return 0;
}
