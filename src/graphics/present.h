// Showing frames: the one place that hands pixels to the window. Text, waits, effects,
// quakes and the lookback all show what they drew through these.
#pragma once

#include "graphics/graphics_state.h"

namespace korv {

struct Engine;

// Shows the rectangle of a frame (the DisplayFrame, or a frame an effect or a quake shows
// in its place for a moment), with the pictures of the playing movies over it. In skip mode
// on a window seen only at waits, DisplayFrame presents are held until a flush.
void PresentFrame(Engine& engine, const PixelBuffer& frame, const Rect& area);
// Shows a rectangle of the DisplayFrame.
void PresentDisplayFrame(Engine& engine, const Rect& area);
// Shows the whole DisplayFrame (nothing before the screen exists, nor while exec_dll runs).
// Held back while a synchronous movie owns the window.
void RepaintWindow(Engine& engine);
// Shows a rectangle of what the window was last given once more: a movie's new picture
// over it, or what lies under a movie that has gone.
void PresentShownAgain(Engine& engine, const Rect& area);

// Gives the window what skip mode held back (see PresentFrame). Called before anything
// that writes the DisplayFrame without presenting it, reads shown or lets the player look.
void FlushHeldPresents(Engine& engine);
// What the window was last given, the held presents given first.
const Surface& ShownPicture(Engine& engine);

// While it lives, DisplayFrame presents may be held (on) or are not (off, after a flush);
// as before afterwards. On only around code whose DisplayFrame writes are all presented.
class PresentHolding {
 public:
  PresentHolding(Engine& engine, bool on);
  ~PresentHolding();
  PresentHolding(const PresentHolding&) = delete;
  PresentHolding& operator=(const PresentHolding&) = delete;

 private:
  Engine& engine_;
  bool was_;
};

}  // namespace korv
