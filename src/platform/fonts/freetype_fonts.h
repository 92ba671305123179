// The glyph service of every backend: FreeType outlines from faces that fontconfig finds.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace korv {

// Request sizes above this many pixels are drawn at this size (a script can ask for any
// number; a glyph of thousands of pixels would only cost memory).
inline constexpr int kMaxFontRequestPixels = 1536;

class FreetypeFonts : public Fonts {
 public:
  FreetypeFonts();
  ~FreetypeFonts() override;
  FreetypeFonts(const FreetypeFonts&) = delete;
  FreetypeFonts& operator=(const FreetypeFonts&) = delete;

  void DrawCell(const FontRequest& font, std::string_view cp936Text, std::uint8_t* coverage,
                int width, int height, int stride, int x, int y) override;
  std::vector<std::string> MenuFaces() override;
  // Offers these faces to the font menu instead of the installed ones (a run that must not
  // depend on the machine's fonts).
  void OfferMenuFaces(std::vector<std::string> cp936Faces);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::optional<std::vector<std::string>> offeredFaces_;
};

}  // namespace korv
