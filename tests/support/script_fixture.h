// An Engine over the null platform with a script text in its buffer, so that a reader or a
// command can be called directly at the cursor.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "core/dispatch.h"
#include "core/engine.h"
#include "platform/codepage.h"
#include "script/error.h"
#include "support/null_platform.h"

namespace korv::test {

class ScriptFixture {
 public:
  explicit ScriptFixture(std::string_view script = {}) : engine_(platform_.platform()) {
    SetScript(script);
  }

  Engine& engine() { return engine_; }
  NullPlatform& nullPlatform() { return platform_; }

  // Raw code page 936 bytes; the cursor goes back to 0. No line end is added.
  void SetScript(std::string_view bytes) {
    ScriptBuffer& buffer = engine_.script.buffer;
    buffer.text.assign(bytes);
    buffer.length = static_cast<std::int32_t>(buffer.text.size());
    buffer.fileEnd.fill(buffer.length);
    buffer.fromPlainFiles = false;
    buffer.sourceName = "test.txt";
    engine_.script.cursor = 0;
    engine_.script.ForgetCompiledStatements();  // offsets now mean other statements
  }
  // The same from UTF-8 (for scripts that hold Chinese text).
  void SetScriptUtf8(std::string_view utf8) { SetScript(Utf8ToCp936(utf8)); }
  // Runs command lines (UTF-8), one statement a line.
  void Commands(std::string_view lines) {
    std::size_t start = 0;
    while (start < lines.size()) {
      std::size_t end = lines.find('\n', start);
      if (end == std::string_view::npos) end = lines.size();
      if (end > start) {
        SetScriptUtf8(lines.substr(start, end - start));
        DispatchAtCursor(engine_);
      }
      start = end + 1;
    }
  }

  std::int32_t cursor() const { return engine_.script.cursor; }
  // What the readers left unconsumed.
  std::string_view rest() const {
    return std::string_view(engine_.script.buffer.text).substr(engine_.script.cursor);
  }

 private:
  NullPlatform platform_;
  Engine engine_;
};

// The fault a callable stopped with, in UTF-8; thrown is false when it ran to its end.
struct CaughtError {
  bool thrown = false;
  std::string caption;
  std::string message;

  friend bool operator==(const CaughtError&, const CaughtError&) = default;
  friend std::ostream& operator<<(std::ostream& out, const CaughtError& error) {
    if (!error.thrown) return out << "(no script error)";
    return out << "\"" << error.caption << "\": \"" << error.message << "\"";
  }
};

inline CaughtError Fault(std::string caption, std::string message) {
  return CaughtError{true, std::move(caption), std::move(message)};
}

template <typename Callable>
CaughtError CatchScriptError(Callable&& run) {
  try {
    run();
  } catch (const ScriptError& error) {
    return Fault(Cp936ToUtf8(error.report.caption), Cp936ToUtf8(error.report.message));
  }
  return CaughtError{};
}

}  // namespace korv::test
