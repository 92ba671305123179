// The local date and time.
#pragma once

#include <filesystem>
#include <optional>

namespace korv {

struct LocalTime {
  int year = 0;   // four digits
  int month = 0;  // 1 … 12
  int day = 0;    // 1 … 31
  int hour = 0, minute = 0, second = 0;
};

LocalTime CurrentLocalTime();

// When the file was last written, in local time; nothing when it cannot be asked.
std::optional<LocalTime> FileModifiedLocalTime(const std::filesystem::path& path);

}  // namespace korv
