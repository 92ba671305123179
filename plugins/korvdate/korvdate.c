/* korvdate: a command plug-in that reads the local date and time into the return text.
 *
 *   exec_dll "korvdate.dll"              ; "2026-12-19"
 *   exec_dll "korvdate.dll/%H:%M"        ; any strftime format
 *   getret $1                            ; the text
 *   getret %1                            ; the date as a number: 20261219
 *
 * With SOURCE_DATE_EPOCH set (seconds since 1970), that moment is "now": recorded runs and
 * tests then read the same date every day.
 */
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "korv_plugin.h"

/* The engine keeps 255 bytes of the return text. */
#define KEPT 255

KORV_PLUGIN_ENTRY int32_t KorvPlugInMain(void* module, KorvWindow window, const char* argument,
                                         int32_t* returnNumber, char* returnText) {
  const char* format = argument != NULL && *argument ? argument : "%Y-%m-%d";
  const char* fixed = getenv("SOURCE_DATE_EPOCH");
  time_t now = fixed != NULL && *fixed ? (time_t)strtoll(fixed, NULL, 10) : time(NULL);
  struct tm local;
  (void)module, (void)window;
  if (localtime_r(&now, &local) == NULL) return 0;
  if (strftime(returnText, KEPT + 1, format, &local) == 0) returnText[0] = '\0';
  *returnNumber = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  return 0;
}
