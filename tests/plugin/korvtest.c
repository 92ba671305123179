/* The test suite's plug-in: every entry point, and a command for each export, so that the
 * tests can read back what the engine gave. Built against korv_plugin.h alone. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "korv_plugin.h"

/* Gives the tests a view from inside a plug-in: each entry point either calls engine exports and
   reports what came back, or records that the engine called it. KorvPlugInMain picks a branch by
   the text of its argument and answers through returnNumber and returnText. The other entry points
   leave traces in the static log, counters and colour below, which Message reads back or changes
   in a later call. These last as long as the library stays loaded, so counts add up across calls. */
static char events[4096]; /* what the engine called, in order */
static int timerCalls;
static int drawCount;
static uint8_t drawColour[3] = {0, 0, 255}; /* blue, green, red */

/* Drops a text whole when it doesn't fit; the 2 stands for the semicolon and the terminator, so
   the log stays a terminated string. */
static void Log(const char* text) {
  size_t used = strlen(events);
  if (used + strlen(text) + 2 < sizeof events) {
    strcat(events, text);
    strcat(events, ";");
  }
}

/* For the tests, reached with dlsym: the event log. */
KORV_PLUGIN_ENTRY const char* KorvTestEvents(void) { return events; }

/* Reads up to count decimal numbers and returns how many it found. It stops at the first text that
   isn't a number and leaves the remaining values alone, so callers zero the array first. */
static int Args(const char* text, int32_t* values, int count) {
  int n = 0;
  const char* p = text;
  while (n < count && *p) {
    char* end;
    long v = strtol(p, &end, 10);
    if (end == p) break;
    values[n++] = (int32_t)v;
    p = end;
  }
  return n;
}

/* Returning 1 has the window repainted from the display frame, 0 leaves it as it is. Commands with
   arguments are matched with their trailing space, which keeps "sp " from taking "sp2 ". */
KORV_PLUGIN_ENTRY int32_t KorvPlugInMain(void* module, KorvWindow window, const char* argument,
                                         int32_t* returnNumber, char* returnText) {
  int32_t v[8] = {0};
  (void)module;
  if (strncmp(argument, "size", 4) == 0) {
    /* Start values the engine wouldn't report, so an export that writes nothing shows up in the
       text. */
    int32_t w = -1, h = -1;
    KorvGetWindowSize(&w, &h);
    sprintf(returnText, "%dx%d", (int)w, (int)h);
    *returnNumber = KorvGetWindow() == window && window != NULL;
    return 0;
  }
  if (strncmp(argument, "dc", 2) == 0) {
    KorvDC* d = KorvGetDestDC();
    KorvDC* s = KorvGetSrcDC();
    sprintf(returnText, "%d %d %d %d|%d %d %d %d", (int)d->width, (int)d->height, (int)d->stride,
            (int)d->bitsPerPixel, (int)s->width, (int)s->height, (int)s->stride,
            (int)s->bitsPerPixel);
    *returnNumber = d->bits != NULL && s->bits != NULL && d->bits != s->bits;
    return 0;
  }
  if (strncmp(argument, "fill ", 5) == 0) {
    Args(argument + 5, v, 3);
    DrawFill(v[0], v[1], v[2]);
    return 1;
  }
  if (strcmp(argument, "clear") == 0) {
    DrawClear();
    return 1;
  }
  if (strcmp(argument, "refresh") == 0) {
    DrawFill(0, 255, 0);
    KorvRefreshWindow();
    DrawFill(255, 0, 0); /* not shown: the engine repaints nothing while this runs */
    /* Returning 1 here would repaint the window in red and hide the green that was presented. */
    return 0;
  }
  if (strcmp(argument, "bg") == 0) {
    *returnNumber = DrawBG();
    return 1;
  }
  if (strncmp(argument, "bg2 ", 4) == 0) {
    Args(argument + 4, v, 5);
    *returnNumber = DrawBG2(v[0], v[1], v[2], v[3], v[4]);
    return 1;
  }
  if (strncmp(argument, "sp ", 3) == 0) {
    Args(argument + 3, v, 5);
    *returnNumber = DrawSP(v[0], v[1], v[2], v[3], v[4]);
    return 1;
  }
  if (strncmp(argument, "sp2 ", 4) == 0) {
    Args(argument + 4, v, 8);
    *returnNumber = DrawSP2(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    return 1;
  }
  if (strncmp(argument, "render ", 7) == 0) {
    Args(argument + 7, v, 5);
    RenderSprite(v[0], v[1], v[2], v[3], v[4]);
    return 0;
  }
  if (strncmp(argument, "data ", 5) == 0) {
    /* A sprite number outside the table must leave all three at -7. */
    int32_t w = -7, h = -7, c = -7;
    Args(argument + 5, v, 1);
    GetSpriteData(v[0], &w, &h, &c);
    sprintf(returnText, "%d %d %d", (int)w, (int)h, (int)c);
    return 0;
  }
  if (strncmp(argument, "blt", 3) == 0) {
    /* A 3 x 2 target: row stride 12; the bytes past each row and a guard must stay 0xEE. */
    uint8_t bits[2 * 12 + 4];
    /* Three pixels take 9 bytes of each 12-byte row, leaving 3 of padding; bytes 24 to 27 are the
       guard. */
    KorvDC target = {bits, 3, 2, 12, 24};
    int32_t result;
    memset(bits, 0xEE, sizeof bits);
    /* The fourth character tells "bltbg" from "blt 5". */
    if (argument[3] == 'b') {
      result = BltBGTo(&target);
    } else {
      Args(argument + 4, v, 1);
      result = BltSpriteTo(&target, v[0]);
    }
    /* The top row is the second in memory. */
    sprintf(returnText, "%02x%02x%02x %02x%02x%02x %02x %02x %02x", bits[12], bits[13], bits[14],
            bits[15], bits[16], bits[17], bits[9], bits[21], bits[24]);
    *returnNumber = result;
    return 0;
  }
  if (strncmp(argument, "dib ", 4) == 0) {
    DibInfo info = {-1, -1, -1, NULL};
    AllocDIB(&info, argument + 4);
    sprintf(returnText, "%d %d %d %02x", (int)info.width, (int)info.height, (int)info.paletteCount,
            info.pixels ? info.pixels[0] : 0);
    /* Must come after the text is made, since it clears the record that the text reads. */
    FreeDIB(&info);
    *returnNumber = info.pixels == NULL && info.width == 0;
    return 0;
  }
  if (strncmp(argument, "kpa ", 4) == 0) {
    char path[260] = "";
    /* A failed lookup leaves the path empty and both numbers at -1, which the tests expect as " -1
       -1". */
    int32_t offset = -1, length = -1;
    *returnNumber = KPAGetFile(argument + 4, path, &offset, &length);
    /* Keeps only the file name, as the game folder's path differs from run to run. */
    const char* file = strrchr(path, '/');
    sprintf(returnText, "%s %d %d", file ? file + 1 : path, (int)offset, (int)length);
    return 0;
  }
  if (strcmp(argument, "font") == 0) {
    char face[64];
    int32_t index = 77;
    memset(face, 'x', sizeof face);
    KorvGetFontType(face, &index);
    /* A length of 31 shows where the name was cut; the x at 33 shows that this byte past the
       terminator wasn't touched. */
    sprintf(returnText, "%d %d %c", (int)strlen(face), (int)index, face[33]);
    return 0;
  }
  if (strncmp(argument, "events ", 7) == 0) {
    int i;
    Args(argument + 7, v, 1);
    char text[32];
    /* Stops at the first nonzero answer, so i counts the calls that returned 0 before it. */
    for (i = 0; i < v[0]; ++i)
      if (KorvDoEvents() != 0) break;
    *returnNumber = i;
    sprintf(text, "pumped %d", i);
    Log(text);
    return 0;
  }
  if (strcmp(argument, "long") == 0) {
    int zeros = 0, i;
    /* Counts zeros before writing: bytes 300 to 4095 make 3796 if the buffer came cleared. The 300
       letters written next get their terminator from that same zero fill. */
    for (i = 300; i < 4096; ++i) zeros += returnText[i] == 0;
    memset(returnText, 'a', 300);
    *returnNumber = zeros;
    return 0;
  }
  if (strcmp(argument, "badsprites") == 0) {
    int32_t w = -7, h = -7, c = -7;
    uint8_t bits[16];
    KorvDC target = {bits, 1, 1, 4, 24};
    int32_t sum = DrawSP(-1, 0, 255, 0, 0) + DrawSP(1000, 0, 255, 0, 0) +
                  DrawSP2(5000, 0, 255, 0, 0, 100, 100, 0) + BltSpriteTo(&target, -3);
    RenderSprite(1000, 0, 0, 0, 255);
    /* Written as a subtraction because 2147483648 doesn't fit in an int. */
    RenderSprite(-2147483647 - 1, 0, 0, 0, 255);
    GetSpriteData(1000, &w, &h, &c);
    *returnNumber = sum;
    sprintf(returnText, "%d %d %d", (int)w, (int)h, (int)c);
    return 0;
  }
  *returnNumber = -1;
  return 0;
}

KORV_PLUGIN_ENTRY void Initialize(const char* argument) {
  char text[300];
  snprintf(text, sizeof text, "init %s", argument);
  Log(text);
}

KORV_PLUGIN_ENTRY void Finalize(void) { Log("final"); }

/* Fills the rectangle with the layer's colour. */
KORV_PLUGIN_ENTRY void Draw(uint8_t* workPixels, int32_t left, int32_t top, int32_t right,
                            int32_t bottom) {
  int32_t width = 0, height = 0, x, y;
  KorvDC* work = KorvGetSrcDC();
  KorvGetWindowSize(&width, &height);
  ++drawCount;
  /* Comes after the count, so a call with unexpected pixels is still counted but draws nothing. */
  if (work->bits != workPixels) return;
  for (y = top; y < bottom; ++y) {
    /* Rows are stored bottom up: in a frame 240 high, y = 0 is row 239 in memory. */
    uint8_t* row = workPixels + (size_t)(height - 1 - y) * work->stride;
    for (x = left; x < right; ++x) memcpy(row + x * 3, drawColour, 3);
  }
}

KORV_PLUGIN_ENTRY int32_t Timer(void) {
  ++timerCalls;
  return 1;
}

KORV_PLUGIN_ENTRY int32_t Message(const char* text, int32_t* returnNumber, char* returnText) {
  if (strcmp(text, "timer") == 0) {
    *returnNumber = timerCalls;
    return 0;
  }
  if (strcmp(text, "inits") == 0) {
    /* Stepping one past each match keeps strstr from finding the same "init " again. */
    const char* at = events;
    *returnNumber = 0;
    while ((at = strstr(at, "init ")) != NULL) ++*returnNumber, ++at;
    return 0;
  }
  if (strcmp(text, "draws") == 0) {
    *returnNumber = drawCount;
    return 0;
  }
  if (strcmp(text, "events") == 0) {
    strncpy(returnText, events, 255);
    return 0;
  }
  if (strncmp(text, "colour ", 7) == 0) {
    int32_t v[3] = {0};
    Args(text + 7, v, 3);
    /* The command gives red, green, blue; the pixels want blue first. */
    drawColour[0] = (uint8_t)v[2];
    drawColour[1] = (uint8_t)v[1];
    drawColour[2] = (uint8_t)v[0];
    return 1;
  }
  *returnNumber = -1;
  return 0;
}

/* A transition that records what it was given, then shows the work frame's rectangle in two
 * halves, pumping between them. */
KORV_PLUGIN_ENTRY void Effect(KorvWindow window, KorvDC* display, KorvDC* work,
                              uint8_t* displayPixels, uint8_t* workPixels, int32_t left,
                              int32_t top, int32_t right, int32_t bottom, const char* argument,
                              int32_t duration) {
  char text[400];
  int32_t y, middle = (top + bottom) / 2;
  snprintf(text, sizeof text, "effect %d %d %d %d %s %d %d", (int)left, (int)top, (int)right,
           (int)bottom, argument, (int)duration,
           window == KorvGetWindow() && display->bits == displayPixels &&
               work->bits == workPixels && display->stride == work->stride);
  Log(text);
  for (y = top; y < bottom; ++y) {
    /* One offset serves both frames, which relies on their equal strides; the logged line ends in
       1 only if that and the pointer checks hold. */
    size_t at = (size_t)(display->height - 1 - y) * display->stride + (size_t)left * 3;
    memcpy(displayPixels + at, workPixels + at, (size_t)(right - left) * 3);
    /* Pumps once, after the middle row is copied: for rows 0 to 239 that is after row 120. An
       empty rectangle pumps nothing. */
    if (y == middle) KorvDoEvents();
  }
}

/* Image plug-in: any source gives a 2 x 1 picture, blue then red (a memory source: green). */
KORV_PLUGIN_ENTRY int32_t GetPicture(const char* source, int32_t length, uint32_t flag, void** info,
                                     void** pixels, void* progress, int32_t userData) {
  /* Both buffers pass to the caller through info and pixels; nothing here frees them. */
  uint8_t* header = calloc(1, 40);
  /* Two 24-bit pixels take 6 bytes, and a bitmap row is padded to a multiple of 4. */
  uint8_t* bits = calloc(1, 8);
  int32_t width = 2, height = 1;
  uint16_t planes = 1, depth = 24;
  (void)source, (void)length, (void)progress, (void)userData;
  /* The header's first field is its own size, 40, in little-endian bytes. */
  memcpy(header, "\x28\0\0\0", 4);
  memcpy(header + 4, &width, 4);
  memcpy(header + 8, &height, 4);
  memcpy(header + 12, &planes, 2);
  memcpy(header + 14, &depth, 2);
  bits[0] = 255;
  /* The second pixel starts at byte 3: a flag of 1 sets byte 4, green, and other flags set byte 5,
     red. */
  bits[3 + (flag == 1 ? 1 : 2)] = 255;
  *info = header;
  *pixels = bits;
  return 0;
}
