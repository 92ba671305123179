/* snow: a layer plug-in that lets snow fall over the stage.
 *
 *   setlayer 0,40,"snow.dll/120"      ; layer 0, Timer every 40 ms, 120 flakes
 *   lsp 2,"*0"                         ; show it in sprite 2's place
 *   layermessage 0,"density 300"       ; more flakes (0 - 1000); getret gives the count
 */
#include <stdlib.h>
#include <string.h>

#include "korv_plugin.h"

#define MAX_FLAKES 1000

typedef struct Flake {
  int32_t x, y; /* in 1/16 pixels */
  int32_t speed, drift, size;
} Flake;

static Flake flakes[MAX_FLAKES];
static int32_t count;
static uint32_t seed = 12345u;

/* A small generator of its own, so that every run snows alike. */
static int32_t Random(int32_t below) {
  seed = seed * 1103515245u + 12345u;
  return below <= 0 ? 0 : (int32_t)((seed >> 8) % (uint32_t)below);
}

static void Place(Flake* flake, int32_t width, int32_t height, int anywhere) {
  flake->x = Random(width) * 16;
  flake->y = anywhere ? Random(height) * 16 : -16 * Random(20);
  flake->speed = 8 + Random(24);
  flake->drift = Random(9) - 4;
  flake->size = 1 + Random(3);
}

static void SetDensity(int32_t wanted) {
  int32_t width = 0, height = 0, i;
  KorvGetWindowSize(&width, &height);
  if (wanted < 0) wanted = 0;
  if (wanted > MAX_FLAKES) wanted = MAX_FLAKES;
  for (i = count; i < wanted; ++i) Place(&flakes[i], width, height, 1);
  count = wanted;
}

KORV_PLUGIN_ENTRY void Initialize(const char* argument) {
  count = 0;
  SetDensity(argument && *argument ? atoi(argument) : 100);
}

KORV_PLUGIN_ENTRY void Finalize(void) { count = 0; }

/* The flakes as small white squares, only inside the rectangle being composed. */
KORV_PLUGIN_ENTRY void Draw(uint8_t* workPixels, int32_t left, int32_t top, int32_t right,
                            int32_t bottom) {
  KorvDC* work = KorvGetSrcDC();
  int32_t i, dx, dy;
  if (work == NULL || work->bits != workPixels) return;
  for (i = 0; i < count; ++i) {
    const Flake* f = &flakes[i];
    for (dy = 0; dy < f->size; ++dy) {
      int32_t y = f->y / 16 + dy;
      if (y < top || y >= bottom) continue;
      uint8_t* row = workPixels + (size_t)(work->height - 1 - y) * work->stride;
      for (dx = 0; dx < f->size; ++dx) {
        int32_t x = f->x / 16 + dx;
        if (x >= left && x < right) memset(row + x * 3, 255, 3);
      }
    }
  }
}

/* One step of falling; the screen is redrawn when anything snows. */
KORV_PLUGIN_ENTRY int32_t Timer(void) {
  int32_t width = 0, height = 0, i;
  KorvGetWindowSize(&width, &height);
  for (i = 0; i < count; ++i) {
    Flake* f = &flakes[i];
    f->y += f->speed;
    f->x += f->drift;
    if (f->y / 16 >= height || f->x < 0 || f->x / 16 >= width) Place(f, width, height, 0);
  }
  return count > 0;
}

/* "density N" sets the number of flakes; the return number is the count. */
KORV_PLUGIN_ENTRY int32_t Message(const char* text, int32_t* returnNumber, char* returnText) {
  (void)returnText;
  if (strncmp(text, "density ", 8) == 0) SetDensity(atoi(text + 8));
  *returnNumber = count;
  return 1;
}
