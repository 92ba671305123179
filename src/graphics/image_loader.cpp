/*
 * Turns the text of an image tag into pixels in a Surface. LoadTaggedImage wraps
 * LoadTaggedImageOnce with the jpegmode retry; one attempt reuses the Surface if it already holds
 * the tag, else resets it, applies the parsed tag and lets PictureLoad find and decode the data.
 * The mask is merged next and the filters run last, so that they see the final layout and stay off
 * the mask half. ReportScriptError does not return, and several branches rely on that. Quiet
 * failures show only as a Surface without pixels, which the end of the attempt checks.
 */
#include "graphics/image_loader.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <system_error>

#include "archive/archive.h"
#include "archive/lzss.h"
#include "archive/spb.h"
#include "core/engine.h"
#include "graphics/bmp_reader.h"
#include "graphics/image_tag.h"
#include "graphics/picture_files.h"
#include "graphics/surface.h"
#include "platform/files.h"
#include "platform/picture_decoders.h"
#include "script/error.h"
#include "script/messages.h"
#include "script/variables.h"

namespace korv {

namespace {

namespace fs = std::filesystem;

// The span points into the string and copies nothing, so the string must outlive every use of it.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// One load: the parsed tag and the Surface it fills.
class PictureLoad {
 public:
  // Only references are kept, name_ even into the tag itself, so the ImageTag must outlive this
  // object.
  PictureLoad(Engine& engine, Surface& surface, const ImageTag& tag)
      : engine_(engine), surface_(surface), tag_(tag), name_(tag.fileName) {}

  // A plain file wins over an archive entry of the same name. With archives disabled the name goes
  // straight to extraction, which FromArchive also falls back on for some kinds.
  void FindAndDecode() {
    if (auto path = engine_.platform.files.Find(name_)) {
      DecodeFile(*path);
    } else if (!engine_.archives.settings.enabled) {
      Extract();
    } else {
      FromArchive();
    }
  }

  // Filled in by DecodeBySignature through its reference argument. LoadTaggedImageOnce reads it to
  // choose the alpha layout when the tag names no transparency.
  bool hadAlpha() const { return hadAlpha_; }

 private:
  // The picture cannot be had: the engine's own become 2×2 black, the others stay empty
  // when errors are suppressed, and stop the script otherwise.
  void Missing(Msg caption, Msg message) {
    // Tested before the settings, so the engine's own pictures get their placeholder whatever the
    // script has switched on.
    if (engine_.images.loadingBuiltIn) {
      MakeBlankSurface(surface_, 2, 2, 24);
      return;
    }
    const ImageSettings& settings = engine_.images.settings;
    // Under jpegmode the empty Surface is the signal that makes LoadTaggedImage try the rewritten
    // name.
    if (settings.jpegFallback || settings.noLoadError) return;
    ReportScriptError(engine_, caption, Format(message, name_));
  }

  void Extract() {
    const auto extracted = ExtractResource(engine_, name_);
    if (!extracted) return Missing(Msg::kCaptionReadError, Msg::kCannotOpenPicture);
    DecodeFile(*extracted);
    // The extracted copy is temporary. The error_code form of remove keeps a failed deletion from
    // throwing after the picture has been decoded.
    std::error_code ec;
    fs::remove(*extracted, ec);
  }

  // A plain file, decoded by its content where that says JPEG or PNG, else by its kind.
  void DecodeFile(const fs::path& path) {
    // The kind comes from the name in the tag, not from the path, so an extracted file is judged
    // by what the script called it.
    const std::string kind = PictureKind(name_);
    FileRead read = ReadRegularFile(path, kDefaultReadCap);
    if (!read.ok()) {
      // An unreadable JPEG stops the script here, before Missing can apply noloaderror or
      // jpegmode.
      if (kind == "jpg" || kind == "jpeg") JpegUnreadable();
      return Missing(Msg::kCaptionReadError, Msg::kCannotOpenPicture);
    }
    const std::string bytes = std::move(read.bytes);
    // This kind is settled by name alone and must come before the content tests, which look for
    // PNG and JPEG.
    if (kind == "spb") {
      DecodeSpbPicture(Bytes(bytes), surface_);
      return;
    }
    // Content goes before the name, so a PNG called "face.bmp" still decodes.
    if (DecodeBySignature(Bytes(bytes), surface_, tag_.cellCount, hadAlpha_)) return;
    if (kind == "jpg" || kind == "jpeg") return JpegUnreadable();
    if (kind == "bmp") {
      ReadBmpFile(Bytes(bytes));
      return;
    }
    // Data that starts as a PNG or JPEG but failed to decode ends here; the plug-ins are asked
    // only about other formats.
    if (Damaged(Bytes(bytes))) return;
    NoDecoder(LoadWithImagePlugin(engine_, kind, &path, {}, surface_));
  }

  // The reason a picture that is there gives no pixels goes to stderr; the script gets the
  // message for a failed decode ("读取失败！") unless one was named for the case.
  void Undecodable(const char* reason) { std::cerr << "korv: " << name_ << ": " << reason << "\n"; }

  // A PNG or JPEG by its content that did not decode.
  bool Damaged(std::span<const std::uint8_t> bytes) {
    if (!LooksLikePng(bytes) && !LooksLikeJpeg(bytes)) return false;
    Undecodable("the picture's data is damaged");
    return true;
  }

  // After the image plug-ins: none for the kind keeps the message for a file not opened.
  void NoDecoder(PluginFound plugin) {
    // A plug-in that failed gets a line on stderr and leaves the script error to the check at the
    // end of the attempt; only a kind with no plug-in counts as a missing picture.
    if (plugin == PluginFound::kFailed) Undecodable("the image plug-in could not read it");
    if (plugin != PluginFound::kNoEntry) return;
    Undecodable("no decoder reads this kind of picture");
    Missing(Msg::kCaptionReadError, Msg::kCannotOpenPicture);
  }

  // A 32-bit file's alpha channel becomes the alpha layout only where the tag asks for it.
  void ReadBmpFile(std::span<const std::uint8_t> bytes) {
    // The optional is compared, so an unset transparency is not alpha, even if transmode made
    // alpha the default. The count passed is at least 1 for the alpha layout, which leaves 0 to
    // mean that none is wanted.
    const bool alphaLayout = tag_.transparency == TransparencyMode::kAlpha;
    if (!ReadBmp(bytes, surface_, alphaLayout ? std::max(1, tag_.cellCount) : 0))
      Undecodable("not a bitmap file korv can read (damaged, or an unknown packing)");
  }

  [[noreturn]] void JpegUnreadable() {
    ReportScriptError(engine_, Msg::kCaptionError, Msg::kJpegUnreadable);
  }

  void FromArchive() {
    const std::string kind = PictureKind(name_);
    // The last three characters count even without a dot before them. For "face.jpeg" they are
    // "peg", which is why kind is compared with "jpeg" as well.
    const std::string last3 = name_.size() >= 3 ? PictureKind("." + name_.substr(name_.size() - 3))
                                                : PictureKind("." + name_);
    const bool jpeg = last3 == "jpg" || kind == "jpeg";
    const auto hit = FindInArchive(engine_, name_);
    // JPEG and BMP names must be in the archive, and a miss is reported as such. Other kinds get a
    // second chance through extraction.
    if (jpeg || last3 == "bmp") {
      if (!hit) return Missing(Msg::kCaptionError, Msg::kNotInArchive);
      return jpeg ? ArchivedJpeg(*hit) : ArchivedBmp(*hit);
    }
    if (!hit) return Extract();
    const auto bytes = ReadArchiveEntry(engine_, *hit);
    // Only stored entries hold the picture file's own bytes, so only they can be recognised by
    // signature.
    if (bytes && hit->kind == static_cast<std::uint8_t>(EntryKind::kStored)) {
      if (DecodeBySignature(Bytes(*bytes), surface_, tag_.cellCount, hadAlpha_)) return;
      if (Damaged(Bytes(*bytes))) return;
    }
    const PluginFound plugin = LoadWithImagePlugin(
        engine_, last3, nullptr, bytes ? Bytes(*bytes) : std::span<const std::uint8_t>(), surface_);
    // The plug-in has seen only bytes in memory; extraction repeats the attempt from a file, where
    // DecodeFile hands it a path instead.
    if (plugin == PluginFound::kFailed) return Extract();
    NoDecoder(plugin);
  }

  // Stored bytes as they are; once decoding them in memory failed, through a temporary file.
  void ArchivedJpeg(const ArchiveHit& hit) {
    const auto bytes = ReadArchiveEntry(engine_, hit);
    if (!bytes) return JpegUnreadable();
    // The flag belongs to the Engine, not to this load: after one failure, later archived JPEGs
    // skip the attempt in memory and go straight to the temporary file.
    if (!engine_.images.jpegInMemoryFailed) {
      if (DecodeBySignature(Bytes(*bytes), surface_, tag_.cellCount, hadAlpha_)) return;
      engine_.images.jpegInMemoryFailed = true;
    }
    const fs::path file = engine_.platform.files.TempFolder() / "dm.jpg";
    {
      std::ofstream(file, std::ios::binary)
          .write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    }
    std::string again;
    {
      // The inner block closes the stream before the file is removed, since some systems refuse to
      // delete an open file.
      std::ifstream in(file, std::ios::binary);
      again.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::error_code ec;
    fs::remove(file, ec);
    if (!DecodeBySignature(Bytes(again), surface_, tag_.cellCount, hadAlpha_)) JpegUnreadable();
  }

  void ArchivedBmp(const ArchiveHit& hit) {
    // A kind outside the listed ones matches no case and leaves the Surface without pixels, for
    // LoadTaggedImageOnce to report.
    switch (static_cast<EntryKind>(hit.kind)) {
      // No break is needed, because the error report does not return.
      case EntryKind::kStored: ReportScriptError(engine_, Msg::kCaptionError, Msg::kStoredBmpEntry);
      case EntryKind::kSpb:
        if (const auto bytes = ReadArchiveEntry(engine_, hit))
          DecodeSpbPicture(Bytes(*bytes), surface_);
        return;
      case EntryKind::kLzss: {
        const auto bytes = ReadArchiveEntry(engine_, hit);
        // A lying unpacked length cannot ask for more than any picture could need.
        constexpr std::uint32_t kMaxUnpacked = 256u << 20;
        // The limit is 268,435,456 bytes. An entry that claims more is dropped before anything is
        // reserved for it.
        if (!bytes || hit.unpackedLength > kMaxUnpacked) return;
        std::string unpacked;
        const std::size_t size = std::size_t{hit.unpackedLength} + 20;
        unpacked.reserve(size);
        DecodeLzss(Bytes(*bytes), engine_.archives.lzssWindow, unpacked, size);
        // Short output is padded with zeros, so the reader gets a buffer of fixed size: a stated
        // length of 1000 always gives 1020 bytes.
        unpacked.resize(size, '\0');
        ReadBmpFile(Bytes(unpacked));
        return;
      }
    }
  }

  Engine& engine_;
  Surface& surface_;
  const ImageTag& tag_;
  const std::string& name_;
  bool hadAlpha_ = false;
};

void ApplyTag(Engine& engine, Surface& surface, const ImageTag& tag) {
  // A tag without a transparency leaves the transmode default that LoadTaggedImageOnce stored just
  // before.
  if (tag.transparency) surface.transparency = *tag.transparency;
  surface.keyRed = tag.keyRed;
  surface.keyGreen = tag.keyGreen;
  surface.keyBlue = tag.keyBlue;
  surface.keyIndex = tag.keyIndex;
  surface.cellCount = tag.cellCount;
  surface.interval = tag.interval;
  surface.cellIntervals = tag.cellIntervals;
  surface.animMode = tag.animMode;
  // The clock is read only for tags with an animation part; other pictures keep the start value
  // from the reset.
  if (tag.animated) surface.animStart = engine.platform.clock.NowMs();
}

// One of the picture's pixels as blue, green, red, whatever its depth.
void PixelBgr(const Surface& s, int x, int y, std::uint8_t* out) {
  const std::uint8_t* row = s.RowFromTop(y);
  auto fromPalette = [&](unsigned index) {
    // Palette entries are four bytes, of which three are read: index 2 uses bytes 8 to 10, so the
    // palette needs at least 11. An index past the end gives black.
    if (index * 4 + 3 <= s.palette.size()) {
      std::memcpy(out, s.palette.data() + index * 4, 3);
    } else {
      out[0] = out[1] = out[2] = 0;
    }
  };
  switch (s.bitsPerPixel) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 5.
    case 1: return fromPalette((row[x / 8] >> (7 - x % 8)) & 1);
    // Even columns sit in the high half of the byte: x = 5 reads the low half of byte 2.
    case 4: return fromPalette((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
    case 8: return fromPalette(row[x]);
    case 16: {
      // Five bits per channel, blue lowest. The shift by 3 turns the top value 31 into 248, not
      // 255.
      const unsigned v = row[x * 2] | (row[x * 2 + 1] << 8);
      out[0] = static_cast<std::uint8_t>((v & 31) << 3);
      out[1] = static_cast<std::uint8_t>(((v >> 5) & 31) << 3);
      out[2] = static_cast<std::uint8_t>(((v >> 10) & 31) << 3);
      return;
    }
    case 32: std::memcpy(out, row + x * 4, 3); return;
    default: std::memcpy(out, row + x * 3, 3); return;
  }
}

// ":m": the picture's first cell beside the mask's top-left area of the same size.
void MergeMask(Engine& engine, Surface& surface, const std::string& maskFile) {
  if (surface.cellCount > 1) ReportScriptError(engine, Msg::kCaptionError, Msg::kMaskNeedsOneCell);
  Surface mask;
  // The mask name goes through the whole tag loader, so jpegmode's retry and the error reports
  // apply to it. It is loaded before the picture is checked, so a bad mask is reported even if the
  // picture is empty.
  LoadTaggedImage(engine, mask, maskFile);
  if (!surface.HasPixels()) return;
  const int cellWidth = surface.CellWidth(), height = surface.height;
  Surface merged;
  // A 100×80 picture becomes 200×80, with the mask's column 0 written at column 100.
  if (!MakeBlankSurface(merged, cellWidth * 2, height, 24)) return EmptySurface(surface);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = merged.RowFromTop(y);
    for (int x = 0; x < cellWidth; ++x) {
      PixelBgr(surface, x, y, row + x * 3);
      // Where the mask is absent or too small the blank's black stays, and a mask value of 0 draws
      // the picture opaque there.
      if (mask.HasPixels() && x < mask.width && y < mask.height)
        PixelBgr(mask, x, y, row + (cellWidth + x) * 3);
    }
  }
  // The copy has to be taken before the move, which replaces every field of the Surface and not
  // just its pixels.
  const Surface fields = surface;  // keeps the animation fields; only the bitmap changes
  surface = std::move(merged);
  surface.tag.clear();  // an ":m" tag is loaded anew every time
  surface.animStart = fields.animStart;
  surface.alpha = fields.alpha;
  surface.interval = fields.interval;
  surface.cellIntervals = fields.cellIntervals;
  surface.animMode = fields.animMode;
  surface.transparency = TransparencyMode::kAlpha;
  surface.cellCount = 1;
}

void ApplyFilters(Engine& engine, Surface& surface, const ImageFilters& filters) {
  if (!filters.brightness && !filters.colour) return;
  // An empty picture leaves before the depth test, so a suppressed load failure does not turn into
  // a colour depth error.
  if (!surface.HasPixels()) return;
  // The filters need a picture that is 24-bit in its file as well as in memory.
  if (surface.bitsPerPixel != 24 || surface.fileBitsPerPixel != 24)
    ReportScriptError(engine, Msg::kCaptionError, Msg::kFilterNeedsTrueColour);
  int factors[3] = {255, 255, 255};
  // Only the visible part of the first cell is filtered. In an alpha picture 400 wide with two
  // cells, that is columns 0 to 99.
  const int columns = surface.VisibleCellWidth();
  auto apply = [&](const int(&f)[3]) {
    // Factor tables per channel: blue, green, red in pixel order.
    std::uint8_t table[3][256];
    // 255 leaves a channel as it is. With 128 the value 200 becomes 100; with 510 it would be 400
    // and is held at 255. The 64-bit product cannot overflow, even for the largest factor a tag
    // can give.
    for (int c = 0; c < 3; ++c)
      for (int x = 0; x < 256; ++x)
        table[c][x] =
            static_cast<std::uint8_t>(std::min<std::int64_t>(255, std::int64_t{x} * f[c] / 255));
    for (int y = 0; y < surface.height; ++y) {
      std::uint8_t* p = surface.RowFromTop(y);
      for (int x = 0; x < columns; ++x, p += 3)
        for (int c = 0; c < 3; ++c) p[c] = table[c][p[c]];
    }
  };
  // Brightness must come before colour because each pass clamps and truncates: 200 under 510 and
  // then 128 ends at 128, while the other order would give 200.
  if (filters.brightness) {
    factors[0] = factors[1] = factors[2] = std::max(0, *filters.brightness);
    apply(factors);
  }
  if (filters.colour) {
    const auto& rgb = *filters.colour;
    // The tag lists red, green, blue but pixels are stored blue first, hence the reversal.
    const int bgr[3] = {std::max(0, rgb[2]), std::max(0, rgb[1]), std::max(0, rgb[0])};
    apply(bgr);
  }
}

// ".bmp" → ".jpg": after the last dot, b → j, then m → p, then p → g.
std::string JpegFallbackTag(std::string tag) {
  const std::size_t dot = tag.find_last_of('.');
  std::size_t i = dot == std::string::npos ? 1 : dot + 1;
  // In "face.bmp" i starts at 5 and each match moves it on, giving "jpg". Matching is
  // case-sensitive, so ".BMP" comes back unchanged.
  for (auto [from, to] : {std::pair{'b', 'j'}, {'m', 'p'}, {'p', 'g'}}) {
    if (i < tag.size() && tag[i] == from) {
      tag[i] = to;
      ++i;
    }
  }
  return tag;
}

// Whether the Surface is one of the sprite table's.
bool IsSpriteSurface(const Engine& engine, const Surface& surface) {
  // Compares addresses, not contents: what matters is whether this very Surface lives in a slot.
  const std::vector<SpriteSlot>& sprites = engine.stage.sprites;
  for (const SpriteSlot& slot : sprites)
    if (&slot.surface == &surface) return true;
  return false;
}

}  // namespace

bool LoadTaggedImageOnce(Engine& engine, Surface& surface, std::string_view tagText) {
  if (!surface.tag.empty() && surface.tag == tagText) {
    // Nothing is parsed or read again, so a changed transmode or string variable has no effect
    // while the tag text stays the same. A load that failed quietly also keeps its tag and returns
    // false here.
    surface.cell = 0;
    return surface.HasPixels();
  }
  ResetSurface(surface);
  if (tagText.size() > kMaxTagLength)
    ReportScriptError(engine, Msg::kCaptionTagError, Msg::kBadImageTag);
  surface.tag = std::string(tagText);
  surface.transparency = engine.images.settings.defaultTransparency;
  const ImageTag tag = ParseImageTag(engine, tagText);
  ApplyTag(engine, surface, tag);
  if (tag.layer) {
    // The plug-in draws the layer itself, so one pixel stands in for it. Tag and transparency are
    // set again because making the blank rebuilds the Surface.
    MakeBlankSurface(surface, 1, 1, 24);
    surface.tag = std::string(tagText);
    surface.transparency = TransparencyMode::kLeftUp;
    return true;
  }
  if (tag.text) {
    const auto render = engine.images.hooks.renderTextPicture;
    // Without a connected hook nothing is drawn, and the result is false unless the Surface has
    // pixels.
    if (render != nullptr) render(engine, surface, *tag.text, IsSpriteSurface(engine, surface));
    surface.isText = true;
    surface.transparency = TransparencyMode::kAlpha;
    // Each colour in the tag is one cell of the picture. The fields are set after the hook has
    // run, so these values win over whatever it left.
    surface.cellCount = static_cast<std::int32_t>(tag.text->colours.size());
    surface.cell = 0;
    surface.interval = kNoAdvance;
    surface.animMode = AnimationMode::kNone;
    surface.animStart = engine.platform.clock.NowMs();
    return surface.HasPixels();
  }
  if (engine.images.settings.fileLog) LogAdd(engine.vars.fileLog, tag.fileName);

  const std::string keptTag = surface.tag;
  PictureLoad load(engine, surface, tag);
  load.FindAndDecode();
  // Decoders rebuild the bitmap; the tag belongs to the Surface.
  surface.tag = keptTag;
  // An alpha channel found in the file chooses the alpha layout only when the tag is silent; a tag
  // that says copy stays opaque.
  if (load.hadAlpha() && !tag.transparency) surface.transparency = TransparencyMode::kAlpha;
  if (tag.maskFile) MergeMask(engine, surface, *tag.maskFile);

  const ImageSettings& settings = engine.images.settings;
  if (!surface.HasPixels() && !settings.jpegFallback && !settings.noLoadError &&
      !engine.images.loadingBuiltIn)
    ReportScriptError(engine, Msg::kCaptionError, Msg::kPictureLoadFailed);
  ApplyFilters(engine, surface, tag.filters);
  return surface.HasPixels();
}

bool LoadTaggedImage(Engine& engine, Surface& surface, std::string_view tag) {
  if (LoadTaggedImageOnce(engine, surface, tag)) return true;
  if (!engine.images.settings.jpegFallback || surface.HasPixels()) return surface.HasPixels();
  // The Surface then carries the rewritten tag, so asking for the original name again does not
  // match it and repeats both attempts.
  const std::string rewritten = JpegFallbackTag(std::string(tag));
  // A failed retry stops the script, even under noloaderror.
  if (!LoadTaggedImageOnce(engine, surface, rewritten))
    ReportScriptError(engine, Msg::kCaptionJpegModeError, rewritten);
  return true;
}

// Only these two start afresh. The jpegmode, noloaderror and filelog switches are left alone and
// stay on through later passes.
void ResetImageSettings(Engine& engine) {
  engine.images.settings.defaultTransparency = TransparencyMode::kLeftUp;
  engine.images.settings.plugins.clear();
}

// The earlier value is kept rather than assuming false, so guards can be nested and the inner one
// does not end the outer one's effect.
BuiltInPictureLoads::BuiltInPictureLoads(Engine& engine)
    : engine_(engine), previous_(engine.images.loadingBuiltIn) {
  engine.images.loadingBuiltIn = true;
}

BuiltInPictureLoads::~BuiltInPictureLoads() { engine_.images.loadingBuiltIn = previous_; }

}  // namespace korv
