/*
 * Carries the player's settings between the engine and the bytes of the environment file. For
 * saving, CaptureEnvironment fills a record and SerialiseEnvironment writes it without field names
 * or lengths, so ParseEnvironment has to read the fields in the same order. Both loaders go
 * through ReadEnvironment, which repairs bad fields and checks the save folder before the engine
 * sees them. LoadEnvironmentFolder then takes the folder alone, while LoadEnvironment sets levels
 * and names directly and posts the menu choices as window commands, which it pumps before
 * returning.
 */
#include "persist/environment.h"

#include <algorithm>
#include <optional>

#include "audio/channels.h"
#include "core/engine.h"
#include "persist/kept_files.h"
#include "platform/files.h"

namespace korv {
namespace {

// A cursor over the file's bytes. Running out is no error to the caller: reads go on giving 0 or
// empty text, and whole() tells afterwards.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}

  std::int32_t Int() {
    if (at_ + 4 > bytes_.size()) {
      // One to three leftover bytes are skipped, or a later Text() would read them as a name.
      at_ = bytes_.size();
      whole_ = false;
      return 0;
    }
    std::uint32_t bits = 0;
    // Lowest byte first: 2C 01 00 00 gives 44 + 256 = 300. Each byte goes through an unsigned
    // type, so one above 7F does not spread its sign into the higher bits.
    for (int k = 0; k < 4; ++k)
      bits |= std::uint32_t{static_cast<std::uint8_t>(bytes_[at_ + k])} << (8 * k);
    at_ += 4;
    return static_cast<std::int32_t>(bits);
  }

  // Names are fixed 256-byte fields in memory; a longer stored name is cut there.
  std::string Text() {
    // Without a closing zero the search gives npos, which min turns into the end of the bytes;
    // that is how a cut name is noticed.
    const std::size_t end = std::min(bytes_.find('\0', at_), bytes_.size());
    if (end == bytes_.size()) whole_ = false;
    std::string text(bytes_.substr(at_, std::min<std::size_t>(end - at_, 255)));
    // Moves past the stored name, not the cut one, so the next field is read from its right place:
    // a 300-byte name gives 255 characters but moves the cursor 301 bytes.
    at_ = std::min(end + 1, bytes_.size());
    return text;
  }

  bool whole() const { return whole_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool whole_ = true;
};

bool Switch(std::int32_t value) { return value == 0 || value == 1; }
bool Level(std::int32_t value) { return value >= 0 && value <= 100; }
// Compared as unsigned, so bytes from 80 up, as in double-byte text, are not mistaken for control
// bytes. An empty name passes.
bool PlainName(const std::string& name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// Only ever clears sane, so one flag can run through a whole row of checks.
template <typename T>
void Check(bool& sane, T& field, bool good, T fallback) {
  if (good) return;
  field = fallback;
  sane = false;
}

// The reverse of FieldReader::Int(); shifting the unsigned bits keeps negative values well
// defined.
void AppendInt(std::string& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(bits >> shift));
}

// The zero is the only mark of where a name ends, so a zero inside the text would shift the fields
// after it.
void AppendText(std::string& out, const std::string& text) {
  out += text;
  out.push_back('\0');
}

// Only queues the command; it is handled when the window is pumped.
void Post(Engine& engine, int command) {
  engine.platform.window.PostEvent(WindowEvent{.type = EventType::kMenuCommand, .value = command});
}

}  // namespace

// The order of these lines is the file format. A field added at the end would read as 0 or empty
// from an older file, and that file would count as cut short.
std::string SerialiseEnvironment(const EnvironmentRecord& r) {
  std::string out;
  AppendInt(out, r.fullScreen);
  AppendInt(out, r.wavesOn);
  AppendInt(out, r.textSpeedChoice);
  AppendInt(out, r.clickPage);
  AppendText(out, r.fontName);
  AppendInt(out, r.cdOn);
  AppendText(out, r.cdDrive);
  AppendInt(out, r.voiceAttenuation);
  AppendInt(out, r.effectAttenuation);
  AppendInt(out, r.musicAttenuation);
  AppendInt(out, r.readOnlySkip);
  AppendInt(out, r.duckingMode);
  AppendText(out, r.saveFolder);
  AppendInt(out, r.autoModeTime);
  return out;
}

EnvironmentRecord ParseEnvironment(std::string_view bytes, bool* whole) {
  FieldReader in(bytes);
  EnvironmentRecord r;
  r.fullScreen = in.Int();
  r.wavesOn = in.Int();
  r.textSpeedChoice = in.Int();
  r.clickPage = in.Int();
  r.fontName = in.Text();
  r.cdOn = in.Int();
  r.cdDrive = in.Text();
  r.voiceAttenuation = in.Int();
  r.effectAttenuation = in.Int();
  r.musicAttenuation = in.Int();
  r.readOnlySkip = in.Int();
  r.duckingMode = in.Int();
  r.saveFolder = in.Text();
  r.autoModeTime = in.Int();
  // The 0 and empty values of missing fields pass the tests in RepairEnvironment, so this flag
  // alone reveals a cut file.
  if (whole) *whole = in.whole();
  return r;
}

bool RepairEnvironment(EnvironmentRecord& r) {
  // Supplies the fallback values; a bad field is replaced on its own and the good ones around it
  // are kept.
  const EnvironmentRecord d;
  bool sane = true;
  Check(sane, r.fullScreen, Switch(r.fullScreen), d.fullScreen);
  Check(sane, r.wavesOn, Switch(r.wavesOn), d.wavesOn);
  Check(sane, r.textSpeedChoice, r.textSpeedChoice >= 0 && r.textSpeedChoice <= 2,
        d.textSpeedChoice);
  Check(sane, r.clickPage, Switch(r.clickPage), d.clickPage);
  Check(sane, r.fontName, PlainName(r.fontName), d.fontName);
  Check(sane, r.cdOn, Switch(r.cdOn), d.cdOn);
  Check(sane, r.cdDrive, PlainName(r.cdDrive), d.cdDrive);
  Check(sane, r.voiceAttenuation, Level(r.voiceAttenuation), d.voiceAttenuation);
  Check(sane, r.effectAttenuation, Level(r.effectAttenuation), d.effectAttenuation);
  Check(sane, r.musicAttenuation, Level(r.musicAttenuation), d.musicAttenuation);
  Check(sane, r.readOnlySkip, Switch(r.readOnlySkip), d.readOnlySkip);
  Check(sane, r.duckingMode, Switch(r.duckingMode), d.duckingMode);
  Check(sane, r.saveFolder, PlainName(r.saveFolder), d.saveFolder);
  Check(sane, r.autoModeTime, r.autoModeTime >= 0, d.autoModeTime);
  return sane;
}

EnvironmentRecord CaptureEnvironment(const Engine& engine) {
  EnvironmentRecord r;
  r.fullScreen = engine.host.fullScreen ? 1 : 0;
  r.wavesOn = engine.sound.wavesOff ? 0 : 1;
  r.cdOn = engine.sound.cdAudioOff ? 0 : 1;
  r.cdDrive = engine.sound.cdDrive;
  r.voiceAttenuation = engine.sound.settings.voiceAttenuation;
  r.effectAttenuation = engine.sound.settings.effectAttenuation;
  // The saved level, not the one in settings; LoadEnvironment starts both from this value.
  r.musicAttenuation = engine.sound.savedMusicAttenuation;
  r.textSpeedChoice = engine.text.settings.speedChoice;
  r.clickPage = engine.text.clickPageMode ? 1 : 0;
  r.fontName = engine.text.fontSetting;
  r.readOnlySkip = engine.waits.readOnlySkip ? 1 : 0;
  r.duckingMode = engine.sound.duckingMode;
  r.saveFolder = engine.persist.settings.saveDir;
  // 0 in the file means "not stored", so a time of 0 is written as 99999 and turned back on
  // loading; 3000 stays 3000.
  r.autoModeTime = engine.waits.autoModeTime == 0 ? 99999 : engine.waits.autoModeTime;
  return r;
}

namespace {

// The envdata record as the engine may use it: damaged fields become their defaults, and a
// save folder that is refused is dropped, so that neither is written back.
std::optional<EnvironmentRecord> ReadEnvironment(Engine& engine) {
  const auto stored =
      ReadKeptFile(engine, KeptFileName(engine, kEnvironmentFile, kEnvironmentFile));
  if (!stored) return std::nullopt;
  bool whole = true;
  EnvironmentRecord r = ParseEnvironment(*stored, &whole);
  // Comes before the folder check, so that check sees a name already rid of control bytes.
  const bool sane = RepairEnvironment(r);
  if (!SaveFolderAccepted(engine, r.saveFolder)) {
    WarnKeptFile(engine, "the save folder " + r.saveFolder +
                             " of envdata is outside the game folder; it is not used");
    // Falls back to the folder in force, so the loaders' assignment changes nothing.
    r.saveFolder = engine.persist.settings.saveDir;
  }
  // One mark per file: a cut file is reported as cut even when a field was damaged as well.
  if (!whole)
    MarkKeptFile(engine, kEnvironmentFile, KeptFileCondition::kMoveAside, "is cut short");
  else if (!sane)
    MarkKeptFile(engine, kEnvironmentFile, KeptFileCondition::kMoveAside, "is damaged");
  return r;
}

}  // namespace

void LoadEnvironmentFolder(Engine& engine) {
  const auto r = ReadEnvironment(engine);
  if (!r) return;
  engine.persist.settings.saveDir = r->saveFolder;
}

void LoadEnvironment(Engine& engine) {
  const auto stored = ReadEnvironment(engine);
  if (!stored) return;
  const EnvironmentRecord& r = *stored;
  Channels& sound = engine.sound;
  // RepairEnvironment has already brought the levels into 0 to 100, so the clamps change nothing
  // here.
  sound.settings.voiceAttenuation = std::clamp(r.voiceAttenuation, 0, 100);
  sound.settings.effectAttenuation = std::clamp(r.effectAttenuation, 0, 100);
  sound.savedMusicAttenuation = std::clamp(r.musicAttenuation, 0, 100);
  sound.settings.musicAttenuation = sound.savedMusicAttenuation;
  SetMusicAttenuation(engine, sound.savedMusicAttenuation);
  sound.duckingMode = r.duckingMode;
  sound.cdDrive = r.cdDrive;
  // Replaces a folder the script has set with savedir.
  engine.persist.settings.saveDir = r.saveFolder;
  // Undoes the coding of CaptureEnvironment: 99999 becomes 0, 3000 stays 3000, and 0 leaves the
  // engine's own time alone.
  if (r.autoModeTime != 0) engine.waits.autoModeTime = r.autoModeTime == 99999 ? 0 : r.autoModeTime;
  if (!r.fontName.empty()) engine.text.fontSetting = r.fontName;

  // The switches go through the window's menu commands, as the menu would set them.
  if (r.fullScreen == 1) Post(engine, menu::kFull);
  // A switch is posted only when it differs from the default in EnvironmentRecord; otherwise the
  // engine's present state stays.
  if (r.wavesOn == 0) Post(engine, menu::kWaveOff);
  if (r.cdOn == 0) Post(engine, menu::kCdOff);
  if (r.readOnlySkip == 0) Post(engine, menu::kKidokuOff);
  if (r.clickPage == 1) Post(engine, menu::kClickPage);
  // The speed is added to the first menu number, so the three speed items must stay consecutive,
  // slow to fast.
  if (r.textSpeedChoice >= 0 && r.textSpeedChoice <= 2)
    Post(engine, menu::kTextSlow + r.textSpeedChoice);
  // The default face has its own menu item; other faces are set above (no font list yet).
  if (r.fontName == engine.text.settings.defaultFont) Post(engine, menu::kDefaultFont);
  // Pumped here so that they take effect before the game starts.
  for (int turn = 0; turn < 100; ++turn) engine.platform.window.PumpOneMessage(PumpSleep::kTwoMs);
}

}  // namespace korv
