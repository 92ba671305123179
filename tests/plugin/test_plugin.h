// What the test plug-in recorded: it is loaded once a process, so the tests reach it with
// dlsym as the engine does.
#pragma once

#include <string>

#include "platform/dynamic_library.h"

namespace korv::test {

inline std::string TestPluginEvents() {
  void* library = OpenDynamicLibrary(EnginePluginFolder() / "korvtest.so");
  using EventsFn = const char* (*)();
  auto events = reinterpret_cast<EventsFn>(FindDynamicSymbol(library, "KorvTestEvents"));
  return events == nullptr ? std::string("(no test plug-in)") : std::string(events());
}

}  // namespace korv::test
