#include "platform/fonts/face_finder.h"

#include <algorithm>
#include <vector>

#include "platform/codepage.h"

namespace korv {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

bool Converted(const std::string& utf8) { return utf8.find(kReplacementUtf8) == std::string::npos; }

bool FamilyIs(FcPattern* match, const std::string& utf8Family) {
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(utf8Family.c_str())) == 0)
      return true;
  }
  return false;
}

// One configuration for the process: reading it costs a few milliseconds, and every engine a
// test makes would pay them again. Loaded on the first glyph, not at start-up.
FcConfig* SharedConfig() {
  static FcConfig* const config = FcInitLoadConfigAndFonts();
  return config;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define KORV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORV_LEAK_CHECKED 1
#endif
#endif
#ifdef KORV_LEAK_CHECKED
// fontconfig 2.14 loses a few hundred bytes while it parses its configuration files; that is
// its own, once per process, and would fail every sanitized run that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

FaceFinder::FaceFinder() {
  if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FaceFinder::~FaceFinder() {
  for (auto& [key, face] : opened_) FT_Done_Face(face);
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

FT_Face FaceFinder::Open(const std::string& file, int index) {
  auto [it, inserted] = opened_.try_emplace({file, index}, nullptr);
  if (inserted) {
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.c_str(), index, &face) == 0) {
      // Outlines only: bitmap-only faces cannot be scaled to the cell.
      if (FT_IS_SCALABLE(face)) {
        it->second = face;
      } else {
        FT_Done_Face(face);
      }
    }
  }
  return it->second;
}

FaceFinder::Match FaceFinder::MatchFamily(const std::string& utf8Family, bool bold,
                                          const char* lang) {
  if (config_ == nullptr) config_ = SharedConfig();
  if (config_ == nullptr) return {};
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return {};
  if (!utf8Family.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8Family.c_str()));
  if (lang != nullptr) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config_, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return {};
  Match found;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    found.face = Open(reinterpret_cast<const char*>(file), index);
    found.familyMatches = !utf8Family.empty() && FamilyIs(match, utf8Family);
  }
  FcPatternDestroy(match);
  return found;
}

FT_Face FaceFinder::Fallback(bool bold) {
  const int slot = bold ? 1 : 0;
  if (!fallbackKnown_[slot]) {
    fallbackKnown_[slot] = true;
    Match match = MatchFamily(kFallbackFamily, bold, nullptr);
    // Without the packaged face, whatever fontconfig has for Chinese text.
    if (!match.familyMatches) match = MatchFamily("", bold, "zh-cn");
    fallback_[slot] = match.face;
  }
  return fallback_[slot];
}

const FaceChoice& FaceFinder::Find(std::string_view cp936Face, bool bold) {
  // A page asks for one face again and again.
  if (last_ != nullptr && lastBold_ == bold && lastName_ == cp936Face) return *last_;
  auto [it, inserted] = choices_.try_emplace({std::string(cp936Face), bold});
  last_ = &it->second;
  lastName_.assign(cp936Face);
  lastBold_ = bold;
  if (!inserted || library_ == nullptr) return it->second;
  FaceChoice& choice = it->second;
  std::string_view name = cp936Face;
  if (!name.empty() && name.front() == '@') name.remove_prefix(1);  // vertical face names

  // Names are code page 936 as a rule, but a game made for code page 932 names its faces in
  // that code page (the default face is one), so a name that is not valid 936 or matches
  // nothing is tried again as 932.
  std::vector<std::string> candidates;
  if (!name.empty()) {
    std::string as936 = Cp936ToUtf8(name);
    if (Converted(as936)) candidates.push_back(std::move(as936));
    std::string as932 = Cp932ToUtf8(name);
    if (Converted(as932) && (candidates.empty() || candidates.front() != as932))
      candidates.push_back(std::move(as932));
  }
  for (const std::string& candidate : candidates) {
    Match match = MatchFamily(candidate, bold, nullptr);
    if (match.familyMatches) {
      choice.asked = match.face;
      break;
    }
    if (choice.offered == nullptr) choice.offered = match.face;
  }
  if (choice.asked != nullptr) choice.offered = nullptr;
  choice.fallback = Fallback(bold);
  if (choice.offered == choice.fallback) choice.offered = nullptr;
  return choice;
}

std::vector<std::string> ListFixedPitchChineseFaces() {
  std::vector<std::string> faces;
  FcConfig* config = SharedConfig();
  if (config == nullptr) return faces;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return faces;
  FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcLangSet* langs = FcLangSetCreate();
  if (langs != nullptr) {
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
  }
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* found = objects != nullptr ? FcFontList(config, pattern, objects) : nullptr;
  for (int i = 0; found != nullptr && i < found->nfont; ++i) {
    FcChar8* family = nullptr;
    // The first family name is the face's own; the others are translations of it.
    if (FcPatternGetString(found->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
    const std::string utf8 = reinterpret_cast<const char*>(family);
    std::string cp936;
    if (utf8.empty() || utf8[0] == '@' || Utf8ToCp936Exact(utf8, cp936) != std::string::npos)
      continue;
    faces.push_back(std::move(cp936));
  }
  if (found != nullptr) FcFontSetDestroy(found);
  if (objects != nullptr) FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  return faces;
}

}  // namespace korv
