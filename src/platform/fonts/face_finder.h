// Finds FreeType faces for the script's face names through fontconfig, and keeps every face
// it opened until it is destroyed.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fontconfig/fontconfig.h>

namespace korv {

// The faces a name can draw with, tried in this order for each character.
struct FaceChoice {
  FT_Face asked = nullptr;     // fontconfig's answer when its family is the asked name
  FT_Face offered = nullptr;   // its answer otherwise: used only for characters it covers
  FT_Face fallback = nullptr;  // the installed CJK face
};

// The face every unknown name falls back to: fixed pitch and covering code page 936.
inline constexpr const char* kFallbackFamily = "WenQuanYi Micro Hei Mono";

// The installed scalable fixed-pitch faces that cover Simplified Chinese (fontconfig's zh-cn
// set, which is GB 2312's), as code page 936 family names: sorted, no duplicates, none that
// begins with "@" or does not convert.
std::vector<std::string> ListFixedPitchChineseFaces();

class FaceFinder {
 public:
  FaceFinder();
  ~FaceFinder();
  FaceFinder(const FaceFinder&) = delete;
  FaceFinder& operator=(const FaceFinder&) = delete;

  bool Ok() const { return library_ != nullptr; }
  // cp936Face: the script's bytes (code page 936, or 932 when that is what matches).
  const FaceChoice& Find(std::string_view cp936Face, bool bold);

 private:
  struct Match {
    FT_Face face = nullptr;
    bool familyMatches = false;
  };
  Match MatchFamily(const std::string& utf8Family, bool bold, const char* lang);
  FT_Face Fallback(bool bold);
  FT_Face Open(const std::string& file, int index);

  FT_Library library_ = nullptr;
  FcConfig* config_ = nullptr;  // shared by every finder, never destroyed
  std::map<std::pair<std::string, int>, FT_Face> opened_;       // (file, index) → face
  std::map<std::pair<std::string, bool>, FaceChoice> choices_;  // (name bytes, bold)
  const FaceChoice* last_ = nullptr;
  std::string lastName_;
  bool lastBold_ = false;
  FT_Face fallback_[2] = {nullptr, nullptr};
  bool fallbackKnown_[2] = {false, false};
};

}  // namespace korv
