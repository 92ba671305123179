// Where the game's picture lands in a larger area (full screen): scaled to fit with its
// aspect ratio kept and centred, black bars beside it; and the way back from a pointer
// position to the game's own coordinates. Plain arithmetic, no toolkit.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace korv {

struct PicturePlacement {
  int x = 0, y = 0;           // top left of the picture in the area
  int width = 0, height = 0;  // its size there
};

inline PicturePlacement FitPicture(int pictureWidth, int pictureHeight, int areaWidth,
                                   int areaHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return {};
  PicturePlacement placed;
  // Compare the two ratios in integers so that an exact fit is exact.
  if (static_cast<long long>(areaWidth) * pictureHeight <=
      static_cast<long long>(areaHeight) * pictureWidth) {
    placed.width = areaWidth;
    placed.height =
        static_cast<int>(static_cast<long long>(pictureHeight) * areaWidth / pictureWidth);
  } else {
    placed.height = areaHeight;
    placed.width =
        static_cast<int>(static_cast<long long>(pictureWidth) * areaHeight / pictureHeight);
  }
  placed.width = std::max(placed.width, 1);
  placed.height = std::max(placed.height, 1);
  placed.x = (areaWidth - placed.width) / 2;
  placed.y = (areaHeight - placed.height) / 2;
  return placed;
}

// A whole-number scale is drawn nearest-neighbour (sharp pixels); any other scale smooth.
inline bool IsWholeScale(const PicturePlacement& placed, int pictureWidth, int pictureHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return false;
  return placed.width % pictureWidth == 0 && placed.height % pictureHeight == 0 &&
         placed.width / pictureWidth == placed.height / pictureHeight;
}

// A point of the area in game coordinates; points on the bars fall outside the picture
// (negative, or at or beyond its size), so no hover test matches them.
inline void AreaToGame(const PicturePlacement& placed, int pictureWidth, int pictureHeight,
                       double areaX, double areaY, int& gameX, int& gameY) {
  if (placed.width <= 0 || placed.height <= 0) {
    gameX = static_cast<int>(std::floor(areaX));
    gameY = static_cast<int>(std::floor(areaY));
    return;
  }
  gameX = static_cast<int>(std::floor((areaX - placed.x) * pictureWidth / placed.width));
  gameY = static_cast<int>(std::floor((areaY - placed.y) * pictureHeight / placed.height));
}

// The area rectangle that shows a game rectangle, one pixel wider on each side; at a smooth
// scale by k, about k / 2 + 1 wider, as far as a game pixel's weight reaches.
inline Rect GameRectToArea(const PicturePlacement& placed, int pictureWidth, int pictureHeight,
                           const Rect& game) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return game;
  int marginX = 1, marginY = 1;
  if (!IsWholeScale(placed, pictureWidth, pictureHeight)) {
    marginX = (placed.width + pictureWidth - 1) / pictureWidth / 2 + 2;
    marginY = (placed.height + pictureHeight - 1) / pictureHeight / 2 + 2;
  }
  auto scaleX = [&](long long v) {
    return placed.x + static_cast<int>(v * placed.width / pictureWidth);
  };
  auto scaleY = [&](long long v) {
    return placed.y + static_cast<int>(v * placed.height / pictureHeight);
  };
  Rect area;
  area.left = std::max(scaleX(game.left) - marginX, placed.x);
  area.top = std::max(scaleY(game.top) - marginY, placed.y);
  area.right = std::min(scaleX(game.right) + marginX - 1, placed.x + placed.width - 1) + 1;
  area.bottom = std::min(scaleY(game.bottom) + marginY - 1, placed.y + placed.height - 1) + 1;
  return area;
}

}  // namespace korv
