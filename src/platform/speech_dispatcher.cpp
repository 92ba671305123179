/*
 * Speaks text through a client library whose functions are looked up by name at run time. The
 * first Say with text makes the one attempt to connect; later calls reuse the connection or return
 * at once. The entry points are kept as untyped pointers and cast to their function types at each
 * call.
 */
#include "platform/speech_dispatcher.h"

#include "platform/codepage.h"
#include "platform/dynamic_library.h"

namespace korv {
namespace {

// The client library's interface, as its documentation gives it (no headers are needed).
using OpenFn = void* (*)(const char* client, const char* connection, const char* user, int mode);
using SayFn = int (*)(void* connection, int priority, const char* text);
using CancelFn = int (*)(void* connection);
using CloseFn = void (*)(void* connection);
using LanguageFn = int (*)(void* connection, const char* language);
constexpr int kModeSingle = 0;
constexpr int kPriorityText = 3;

}  // namespace

SpeechDispatcher::SpeechDispatcher(std::string library) : library_(std::move(library)) {}

SpeechDispatcher::~SpeechDispatcher() {
  // A connection exists only if Connect found close_, so the pointer needs no check of its own.
  if (connection_) reinterpret_cast<CloseFn>(close_)(connection_);
}

// Once: a missing library, entry point or service leaves speech off for the run.
bool SpeechDispatcher::Connect() {
  if (tried_) return connection_ != nullptr;
  tried_ = true;
  void* library = OpenDynamicLibrary(library_);
  if (!library) return false;
  void* open = FindDynamicSymbol(library, "spd_open");
  void* language = FindDynamicSymbol(library, "spd_set_language");
  say_ = FindDynamicSymbol(library, "spd_say");
  cancel_ = FindDynamicSymbol(library, "spd_cancel");
  close_ = FindDynamicSymbol(library, "spd_close");
  // The language entry is left out of this test: without it speech still works, in the service's
  // own default language.
  if (!open || !say_ || !cancel_ || !close_) return false;
  connection_ = reinterpret_cast<OpenFn>(open)("korv", "main", nullptr, kModeSingle);
  if (connection_ && language) reinterpret_cast<LanguageFn>(language)(connection_, "zh");
  return connection_ != nullptr;
}

void SpeechDispatcher::Say(std::string_view cp936Text) {
  if (cp936Text.empty() || !Connect()) return;
  // Cancels what is still being said, so new text replaces the old instead of queueing behind it.
  reinterpret_cast<CancelFn>(cancel_)(connection_);
  reinterpret_cast<SayFn>(say_)(connection_, kPriorityText, Cp936ToUtf8(cp936Text).c_str());
}

void SpeechDispatcher::Stop() {
  // Does not call Connect: stopping before anything was said must not load the library.
  if (connection_) reinterpret_cast<CancelFn>(cancel_)(connection_);
}

}  // namespace korv
