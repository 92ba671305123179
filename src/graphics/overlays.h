// The bar and number overlays: drawn into the WorkFrame by each composition of an area they
// touch (bars first, then numbers).
#pragma once

#include "platform/platform.h"

namespace korv {

struct Engine;

void DrawBarOverlays(Engine& engine, const Rect& composed);
void DrawNumberOverlays(Engine& engine, const Rect& composed);

}  // namespace korv
