// The one CSV file the script may have open, from csvopen to csvclose or the next
// EngineReset.
#pragma once

namespace korv {

struct Engine;

// Closes the file and deletes it when it was extracted from an archive.
void CloseCsvFile(Engine& engine);

}  // namespace korv
