// kpa, kp2, kp3, kpadir, addkpadir, arc.
#include "archive/archive.h"
#include "archive/archive_commands.h"
#include "archive/kpa_index.h"
#include "plugin/plugin_cache.h"
#include "script/readers.h"

namespace korv {

namespace {

std::string ArchiveFolder(Engine& engine) {
  std::string folder = EvalString(engine);
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

}  // namespace

void ResetArchiveSettings(Engine& engine) {
  engine.archives.settings.folder.clear();
  engine.archives.settings.plugins.clear();
}

void cmd_kpa(Engine& engine) { engine.archives.settings.enabled = true; }

void cmd_kp2(Engine& engine) {
  engine.archives.settings.enabled = true;
  engine.archives.settings.oneLeadingByte = true;
}

void cmd_kp3(Engine& engine) {
  engine.archives.settings.enabled = true;
  engine.archives.settings.twoLeadingBytes = true;
}

void cmd_kpadir(Engine& engine) { engine.archives.settings.folder = ArchiveFolder(engine); }

void cmd_addkpadir(Engine& engine) { engine.archives.settings.extraFolder = EvalString(engine); }

void cmd_arc(Engine& engine) { AddPluginSpecification(engine, engine.archives.settings.plugins); }

}  // namespace korv
