/* korv plug-in interface.
 *
 * A plug-in is a shared library (".so") that a game names in its script by the Windows name
 * it was written for ("snow.dll"): korv looks in the game folder, then in its own plug-in
 * folder, in any letter case, for that name, then for the stem with ".so", then for "lib" +
 * stem + ".so". Libraries stay loaded until the program ends and are never unloaded.
 *
 * Two halves:
 *  - the engine's exports below, which a plug-in calls back (they are in the korv program
 *    itself; link the plug-in with nothing of korv, the names bind when it is loaded);
 *  - the entry points a plug-in defines and the engine calls, one function-pointer type each
 *    (KorvXxxEntry) with the exact name to export. Mark them KORV_PLUGIN_ENTRY.
 *
 * Every call happens on the engine's one thread, and the exports may only be called from
 * inside an entry point. Pictures are 24-bit blue-green-red with bottom-up rows, each row
 * padded to a multiple of 4 bytes. Rectangles are left and top inside, right and bottom
 * just outside. Texts are byte strings in code page 936.
 */
#ifndef KORV_PLUGIN_H
#define KORV_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KORV_PLUGIN_ENTRY __attribute__((visibility("default")))

/* A drawing context: a picture's pixels and their layout. */
typedef struct KorvDC {
  uint8_t* bits;        /* the bottom row first */
  int32_t width;        /* pixels */
  int32_t height;       /* rows */
  int32_t stride;       /* bytes from one row to the next, a multiple of 4 */
  int32_t bitsPerPixel; /* 24 for the engine's frames */
} KorvDC;

/* The game window, an opaque handle. */
typedef void* KorvWindow;

/* A picture loaded by AllocDIB; the pixels belong to the plug-in until FreeDIB. */
typedef struct DibInfo {
  int32_t width;
  int32_t height;
  int32_t paletteCount; /* 0 for 24-bit pictures */
  uint8_t* pixels;      /* height rows of ((bitsPerPixel * width + 31) / 32) * 4 bytes */
} DibInfo;

/* ---- Exports: the engine's functions a plug-in calls ---- */

/* The game window's handle (to pass back; not a toolkit object). */
KorvWindow KorvGetWindow(void);
/* The screen's logical size in pixels. */
void KorvGetWindowSize(int32_t* width, int32_t* height);
/* The display frame: what the window shows. Draw here, then KorvRefreshWindow. */
KorvDC* KorvGetDestDC(void);
/* The work frame: the composed next picture. */
KorvDC* KorvGetSrcDC(void);
/* Copies the whole display frame into the window. */
void KorvRefreshWindow(void);
/* Shows the display frame, sleeps 2 ms and handles one pending window event. Nonzero once
 * the player has confirmed closing the game (or the run must end): return at once then; the
 * engine ends after the plug-in returns. */
int32_t KorvDoEvents(void);
/* The current font face name into faceName (at most 31 bytes and a terminating zero: give
 * 32 bytes); index is set to its place in the engine's font list when it is there. */
void KorvGetFontType(char* faceName, int32_t* index);

/* The background copied into the display frame over the whole screen. Nonzero on success. */
int32_t DrawBG(void);
/* The background drawn into the display frame centred at (x, y), scaled by scaleX and scaleY
 * percent and rotated by angle degrees. */
int32_t DrawBG2(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t angle);
/* Sprite 0-999: its cell (limited to its cells) and alpha (limited to 0-255) are stored in
 * it, then it is drawn into the display frame with its top-left corner at (x, y). Other
 * sprite numbers do nothing and give 0. */
int32_t DrawSP(int32_t sprite, int32_t cell, int32_t alpha, int32_t x, int32_t y);
/* DrawSP centred at (x, y), scaled by scaleX and scaleY percent and rotated by angle degrees. */
int32_t DrawSP2(int32_t sprite, int32_t cell, int32_t alpha, int32_t x, int32_t y, int32_t scaleX,
                int32_t scaleY, int32_t angle);
/* The display frame filled with black. */
void DrawClear(void);
/* The display frame filled with the colour (each part 0-255). */
void DrawFill(int32_t red, int32_t green, int32_t blue);

/* The whole background picture copied to the target's top-left corner, clipped to the target;
 * both must have the same bits per pixel. Nonzero on success. */
int32_t BltBGTo(KorvDC* target);
/* The same for sprite 0-999's whole picture (every cell, mask halves included). */
int32_t BltSpriteTo(KorvDC* target, int32_t sprite);
/* Sprite 0-999's visible cell width, height and cell count; other numbers leave them. */
void GetSpriteData(int32_t sprite, int32_t* cellWidth, int32_t* height, int32_t* cellCount);
/* Sprite 0-999's cell drawn into the work frame at (x, y), clipped to its own box there; the
 * cell and alpha (-1: no blending, or 0-255; others are limited to that) stay in the sprite. */
void RenderSprite(int32_t sprite, int32_t cell, int32_t x, int32_t y, int32_t alpha);
/* Loads a picture by image tag ("x.bmp", ":a;y.bmp") into a new copy; all fields 0 when the
 * picture has no pixels. Release with FreeDIB. */
void AllocDIB(DibInfo* out, const char* tag);
/* Releases AllocDIB's pixels and zeroes the record. */
void FreeDIB(DibInfo* info);
/* Where a resource is stored in the engine's archives: the archive file's path (archivePath
 * needs 260 bytes; longer paths give 0), the entry's offset in it and its length. 1 when
 * found, else 0. Only stored (unpacked) entries can be read from there. */
int32_t KPAGetFile(const char* name, char* archivePath, int32_t* offset, int32_t* length);

/* ---- Entry points: what a plug-in defines, by these names ---- */

/* Command plug-in, "KorvPlugInMain", run by `exec_dll "name.dll/argument"`. returnText has
 * room for 4096 bytes (all zero on entry), of which the first 255 are kept; getret reads the
 * number and the text. Return 1 when the plug-in drew into the window (it is repainted from
 * the display frame afterwards). While it runs the engine does not repaint the window. */
typedef int32_t (*KorvPlugInMainEntry)(void* module, KorvWindow window, const char* argument,
                                       int32_t* returnNumber, char* returnText);

/* Layer plug-in (`setlayer n, interval, "name.dll/argument"`), each entry optional:
 * "Initialize" at `game` with the argument; "Finalize" once when the game ends (or before a
 * `definereset` initialises it again); "Draw" when a visible sprite holding the tag "*n" is
 * composed, in that sprite's place: draw into the work frame (screen width and stride) within
 * the rectangle; "Timer" every `interval` ms while such a sprite is visible (0: never),
 * nonzero to have the whole screen redrawn; "Message" for `layermessage n, "text"`, which may
 * write the return number and text (as KorvPlugInMain), nonzero to have the screen redrawn. */
typedef void (*KorvLayerInitializeEntry)(const char* argument);
typedef void (*KorvLayerFinalizeEntry)(void);
typedef void (*KorvLayerDrawEntry)(uint8_t* workPixels, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom);
typedef int32_t (*KorvLayerTimerEntry)(void);
typedef int32_t (*KorvLayerMessageEntry)(const char* text, int32_t* returnNumber, char* returnText);

/* Transition plug-in, "Effect", run by effect kind 99 with the image string "name.dll/argument".
 * It carries the rectangle from the work frame to the display frame over `duration` ms
 * (calling KorvRefreshWindow or KorvDoEvents to show each step) and returns when done; the
 * engine then copies the rectangle over once more. Both frames have the screen's size. */
typedef void (*KorvEffectEntry)(KorvWindow window, KorvDC* display, KorvDC* work,
                                uint8_t* displayPixels, uint8_t* workPixels, int32_t left,
                                int32_t top, int32_t right, int32_t bottom, const char* argument,
                                int32_t duration);

/* Image plug-in, "GetPicture" (`spi "name.spi|ext"`): from a file (flag 0: source is a path,
 * length 0) or memory (flag 1: source points at length bytes). On success returns 0 with
 * *info = a malloc'ed 40-byte bitmap information header followed by the palette, and
 * *pixels = malloc'ed bottom-up rows; the engine frees both with free(). */
typedef int32_t (*KorvGetPictureEntry)(const char* source, int32_t length, uint32_t flag,
                                       void** info, void** pixels, void* progress,
                                       int32_t userData);

/* Archive plug-in (`arc "archive|name.dll"`): what "GetFileInfo" writes, 428 bytes, packed. */
#pragma pack(push, 1)
typedef struct KorvFileInfo {
  uint8_t method[8];
  uint32_t position; /* where GetFile finds the entry; 0 = not there */
  uint32_t storedSize;
  uint32_t size;
  int32_t timestamp;
  char path[200];
  char fileName[200];
  uint32_t crc;
} KorvFileInfo;
#pragma pack(pop)

/* "GetFileInfo": finds `name` in the archive (flag 0x80: letter case ignored); 0 on success. */
typedef int32_t (*KorvGetFileInfoEntry)(const char* archive, int32_t length, const char* name,
                                        uint32_t flag, KorvFileInfo* info);
/* "GetFile": writes the entry at `position` into the folder `destination` (ending in "/")
 * under its own name; 0 on success. */
typedef int32_t (*KorvGetFileEntry)(const char* archive, int32_t position, const char* destination,
                                    uint32_t flag, void* progress, int32_t userData);

/* Sound conversion plug-in, "expand" (`soundpressplgin "name.dll|ext"`): converts the file at
 * source (passed twice) into a wave or MIDI file at output. */
typedef int32_t (*KorvExpandEntry)(const char* source, const char* sourceAgain, const char* output);

/* The Ogg player library "kpogg.dll": plays whole files on numbered channels (0-51, 99 for
 * music) when the game ships it. "Initialize" (the engine passes no sound object: 0),
 * "Finalize", "Open" (nonzero when it accepts the file; offset and length locate an archive
 * entry, both 0 for a plain file), "Close", "Play", "IsPlaying", "Volume" (0 loud - 100 silent). */
typedef void (*KorvOggInitializeEntry)(void* soundObject);
typedef void (*KorvOggFinalizeEntry)(void);
typedef uint8_t (*KorvOggOpenEntry)(int32_t channel, const char* path, int32_t offset,
                                    int32_t length);
typedef void (*KorvOggCloseEntry)(int32_t channel);
typedef void (*KorvOggPlayEntry)(int32_t channel, int32_t loop);
typedef uint8_t (*KorvOggIsPlayingEntry)(int32_t channel);
typedef void (*KorvOggVolumeEntry)(int32_t channel, int32_t level);

/* The Ogg decoder library "oggdec.dll": "OggOpen" reports the 16-bit PCM format and decoded
 * size of a file, "OggDecode" decodes it whole into the destination, "OggClose" ends. */
typedef void (*KorvOggDecoderOpenEntry)(const char* path, int16_t* channels, int32_t* rate,
                                        int32_t* bytes);
typedef void (*KorvOggDecoderDecodeEntry)(void* destination, int32_t bytes);
typedef void (*KorvOggDecoderCloseEntry)(void);

#ifdef __cplusplus
}
#endif

#endif /* KORV_PLUGIN_H */
