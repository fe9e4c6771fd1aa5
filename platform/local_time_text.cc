/*
 * Breaks the time down with the platform's reentrant localtime variant and formats it with fixed
 * English names, so the locale plays no part.
 */
#include "platform/local_time_text.h"

#include <cstdio>

namespace {

bool ToLocalTime(std::time_t when, std::tm& local) {
#if defined(_WIN32)
  return localtime_s(&local, &when) == 0;
#else
  return localtime_r(&when, &local) != nullptr;
#endif
}

}  // namespace

void LocalTimeText(std::time_t when, char* text, size_t size) {
  static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  // These two fields index the name tables, so they are checked first.
  if (!ToLocalTime(when, local) || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 ||
      local.tm_mon > 11) {
    std::snprintf(text, size, "??? ??? ?? ??:??:?? ????\n");
    return;
  }
  // %3d gives the separating space and the padding together: day 5 becomes two spaces and the
  // digit.
  std::snprintf(text, size, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[local.tm_wday],
                kMonths[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                1900 + local.tm_year);
}
