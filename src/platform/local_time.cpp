/*
 * Splits Unix times into local calendar parts with localtime_r, which fills the caller's own
 * struct, so threads do not overwrite each other's result.
 */
#include "platform/local_time.h"

#include <ctime>

#include <sys/stat.h>

namespace korv {

namespace {

std::optional<LocalTime> LocalTimeOf(std::time_t when) {
  std::tm parts{};
  if (localtime_r(&when, &parts) == nullptr) return std::nullopt;
  // The C struct counts years from 1900 and months from 0: March 2024 arrives as 124 and 2.
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace

LocalTime CurrentLocalTime() {
  return LocalTimeOf(std::time(nullptr)).value_or(LocalTime{1970, 1, 1, 0, 0, 0});
}

std::optional<LocalTime> FileModifiedLocalTime(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return LocalTimeOf(status.st_mtime);
}

}  // namespace korv
