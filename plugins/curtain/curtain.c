/* curtain: a transition plug-in (effect kind 99) that opens the new picture from the middle
 * outwards, like a curtain.
 *
 *   bg "room.bmp",99,800,"curtain.dll"      ; opens left and right
 *   bg "room.bmp",99,800,"curtain.dll/v"    ; opens up and down
 */
#include <string.h>

#include "korv_plugin.h"

/* Each step waits about 10 ms: KorvDoEvents sleeps 2 ms and shows the frame. */
#define PUMPS_PER_STEP 5
#define STEP_MS 10

static void CopyRect(KorvDC* to, const KorvDC* from, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) {
  int32_t y;
  if (left >= right) return;
  for (y = top; y < bottom; ++y) {
    size_t at = (size_t)(to->height - 1 - y) * to->stride + (size_t)left * 3;
    memcpy(to->bits + at, from->bits + at, (size_t)(right - left) * 3);
  }
}

KORV_PLUGIN_ENTRY void Effect(KorvWindow window, KorvDC* display, KorvDC* work,
                              uint8_t* displayPixels, uint8_t* workPixels, int32_t left,
                              int32_t top, int32_t right, int32_t bottom, const char* argument,
                              int32_t duration) {
  const int vertical = argument != NULL && argument[0] == 'v';
  const int32_t steps = duration / STEP_MS > 0 ? duration / STEP_MS : 1;
  const int32_t extent = vertical ? bottom - top : right - left;
  int32_t step, pump;
  (void)window, (void)displayPixels, (void)workPixels;
  for (step = 1; step <= steps; ++step) {
    const int32_t half = (extent * step / steps + 1) / 2;
    if (vertical) {
      const int32_t middle = (top + bottom) / 2;
      CopyRect(display, work, left, middle - half < top ? top : middle - half, right,
               middle + half > bottom ? bottom : middle + half);
    } else {
      const int32_t middle = (left + right) / 2;
      CopyRect(display, work, middle - half < left ? left : middle - half, top,
               middle + half > right ? right : middle + half, bottom);
    }
    for (pump = 0; pump < PUMPS_PER_STEP; ++pump)
      if (KorvDoEvents() != 0) return; /* the player is closing the game */
  }
}
