// The interpreter loop: one statement at a time from the ScriptCursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

struct Engine;

// Runs the definition block (from "define" until `game`) or the game block (from wherever
// the cursor stands) until its end condition.
void RunInterpreter(Engine& engine, bool definitionBlock);

// Counts work done without waiting for the player (in statements' worth); now and then the
// window handles its pending events, and a headless run's clock moves on.
void CountBusyWork(Engine& engine, std::uint32_t statements);

// Appends a number as full-width digits ("－" first when negative).
void AppendFullWidthNumber(std::string& out, std::int32_t value);

}  // namespace korv
