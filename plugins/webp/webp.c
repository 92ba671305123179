/* webp: an image plug-in for WebP pictures, through libwebp.
 *
 *   spi "webp.spi|webp"                 ; in the definition block
 *   lsp 3,":a;pictures\leaf.webp",10,10  ; then any image tag may name a .webp file
 *
 * The picture comes back as a 24-bit bitmap; its transparency is dropped (use the tag's
 * transparency modes instead).
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webp/decode.h>

#include "korv_plugin.h"

/* The longest file read, as the engine's own readers have. */
#define MAX_BYTES (256 * 1024 * 1024)

static uint8_t* ReadFile(const char* path, size_t* size) {
  FILE* file = fopen(path, "rb");
  uint8_t* bytes = NULL;
  long length;
  if (file == NULL) return NULL;
  if (fseek(file, 0, SEEK_END) == 0 && (length = ftell(file)) > 0 && length <= MAX_BYTES &&
      fseek(file, 0, SEEK_SET) == 0) {
    bytes = malloc((size_t)length);
    if (bytes != NULL && fread(bytes, 1, (size_t)length, file) != (size_t)length) {
      free(bytes);
      bytes = NULL;
    }
    *size = (size_t)length;
  }
  fclose(file);
  return bytes;
}

static int32_t Decode(const uint8_t* bytes, size_t size, void** info, void** pixels) {
  int width = 0, height = 0, y;
  uint8_t* rgb;
  uint8_t* header;
  uint8_t* rows;
  size_t stride;
  int32_t value;
  uint16_t half;
  if (!WebPGetInfo(bytes, size, &width, &height) || width <= 0 || height <= 0 || width > 16384 ||
      height > 16384)
    return 1;
  rgb = WebPDecodeBGR(bytes, size, &width, &height);
  if (rgb == NULL) return 1;
  stride = ((size_t)width * 3 + 3) & ~(size_t)3;
  header = calloc(1, 40);
  rows = malloc(stride * (size_t)height);
  if (header == NULL || rows == NULL) {
    free(header);
    free(rows);
    WebPFree(rgb);
    return 1;
  }
  /* A bitmap information header: size, width, height, planes, bits per pixel. */
  value = 40, memcpy(header, &value, 4);
  value = width, memcpy(header + 4, &value, 4);
  value = height, memcpy(header + 8, &value, 4);
  half = 1, memcpy(header + 12, &half, 2);
  half = 24, memcpy(header + 14, &half, 2);
  for (y = 0; y < height; ++y) {
    uint8_t* row = rows + (size_t)(height - 1 - y) * stride; /* bottom-up */
    memcpy(row, rgb + (size_t)y * width * 3, (size_t)width * 3);
    memset(row + (size_t)width * 3, 0, stride - (size_t)width * 3);
  }
  WebPFree(rgb);
  *info = header;
  *pixels = rows;
  return 0;
}

KORV_PLUGIN_ENTRY int32_t GetPicture(const char* source, int32_t length, uint32_t flag, void** info,
                                     void** pixels, void* progress, int32_t userData) {
  (void)progress, (void)userData;
  if (source == NULL || info == NULL || pixels == NULL) return 1;
  if (flag == 1)
    return length > 0 ? Decode((const uint8_t*)source, (size_t)length, info, pixels) : 1;
  size_t size = 0;
  uint8_t* bytes = ReadFile(source, &size);
  if (bytes == NULL) return 1;
  int32_t result = Decode(bytes, size, info, pixels);
  free(bytes);
  return result;
}
