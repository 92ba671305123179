// The LZSS variant of packed archive entries: a 256-byte window, matches of 2 to 17 bytes,
// one flag bit per token in a continuous bit stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "archive/archive_state.h"

namespace korv {

// Decodes the input (the entry's stored bytes) and appends to out, stopping at the end of the
// input or once out holds outputLimit bytes. A token cut short by the end is dropped.
void DecodeLzss(std::span<const std::uint8_t> input, LzssWindow& window, std::string& out,
                std::size_t outputLimit);

}  // namespace korv
