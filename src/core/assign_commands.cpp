// Assignment: mov, add.
#include "core/core_commands.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"

namespace korv {
namespace {

std::int32_t Wrap(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

void cmd_mov(Engine& engine) {
  Variables& vars = engine.vars;
  std::int32_t& cursor = engine.script.cursor;
  switch (SkipBlanks(engine)) {
    case '%': {
      ++cursor;
      const int n = ReadVariableNumber(engine);
      ExpectComma(engine);
      vars.num[n] = EvalNumber(engine);
      ApplyLimits(vars);
      return;
    }
    case '$': {
      ++cursor;
      const int n = ReadVariableNumber(engine);
      ExpectComma(engine);
      vars.str[n] = EvalString(engine);
      return;
    }
    case '?': {
      ++cursor;
      std::int32_t& element = ResolveArrayElement(engine);
      ExpectComma(engine);
      element = EvalNumber(engine);
      return;
    }
    default:
      ReportScriptError(engine, Msg::kCaptionSyntaxError, Msg::kBadMovTarget);
  }
}

void cmd_add(Engine& engine) {
  Variables& vars = engine.vars;
  std::int32_t& cursor = engine.script.cursor;
  switch (SkipBlanks(engine)) {
    case '%': {
      ++cursor;
      const int n = ReadVariableNumber(engine);
      ExpectComma(engine);
      vars.num[n] = Wrap(static_cast<std::int64_t>(vars.num[n]) + EvalNumber(engine));
      ApplyLimits(vars);
      return;
    }
    case '$': {
      ++cursor;
      const int n = ReadVariableNumber(engine);
      ExpectComma(engine);
      vars.str[n] += EvalString(engine);
      return;
    }
    default:
      ReportScriptError(engine, Msg::kCaptionSyntaxError, Msg::kBadAddTarget);
  }
}

}  // namespace korv
