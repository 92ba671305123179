// The local date and time.
#pragma once

namespace korv {

struct LocalTime {
  int year = 0;   // four digits
  int month = 0;  // 1 … 12
  int day = 0;    // 1 … 31
  int hour = 0, minute = 0, second = 0;
};

LocalTime CurrentLocalTime();

}  // namespace korv
