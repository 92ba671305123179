// Speech through the desktop's speech service (speech-dispatcher), its client library loaded
// when first needed. Without the library or the service nothing is said and nothing fails.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace korv {

class SpeechDispatcher final : public Speech {
 public:
  // The client library's file name; tests name one that does not exist.
  explicit SpeechDispatcher(std::string library = "libspeechd.so.2");
  ~SpeechDispatcher() override;
  SpeechDispatcher(const SpeechDispatcher&) = delete;
  SpeechDispatcher& operator=(const SpeechDispatcher&) = delete;

  void Say(std::string_view cp936Text) override;
  void Stop() override;
  // Whether a connection to the service is open (after the first Say).
  bool Connected() const { return connection_ != nullptr; }

 private:
  bool Connect();

  std::string library_;
  bool tried_ = false;
  void* connection_ = nullptr;
  void* say_ = nullptr;
  void* cancel_ = nullptr;
  void* close_ = nullptr;
};

}  // namespace korv
