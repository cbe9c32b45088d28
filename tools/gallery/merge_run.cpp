// --merge: the shards' sites, each drawn with --shard K/N, put together
// into one site without drawing anything. Every map's record comes from its
// shard's manifest and its files from the shard's folder, so the merged
// site equals the site drawn on one machine.
#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "common/command_line.h"
#include "common/output_file.h"
#include "tools/gallery/collection.h"
#include "tools/gallery/gallery_run.h"
#include "tools/gallery/site_folder.h"

namespace fs = std::filesystem;

namespace {
const char* const Program = "vantry-gallery";

struct Shard {
  // As given on the command line; it also names the shard in error texts.
  std::string folder;
  Manifest manifest;
};

// The shard's folder of the map, copied whole into the site.
bool CopyMap(const SiteFolder& site, const Shard& shard, const GalleryEntry& e, std::string* error) {
  // Staged in the work folder first, so the site's own map folder is replaced only once every file
  // has been copied.
  std::error_code ec;
  fs::path staged = fs::path(site.work) / e.id;
  fs::create_directories(staged, ec);
  // An error while stepping ends the loop through ec, which is looked at after it.
  for (fs::directory_iterator it(fs::path(shard.folder) / MapFolder(e), ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    // Kept apart from ec: an entry whose kind cannot be told is skipped and does not end the
    // copying.
    std::error_code kind;
    if (!it->is_regular_file(kind) || it->path().filename().string()[0] == '.') continue;
    if (!CopyWhole(it->path().string(), (staged / it->path().filename()).string(), error)) return false;
  }
  if (ec) {
    *error = "cannot read " + (fs::path(shard.folder) / MapFolder(e)).string() + ": " + ec.message();
    return false;
  }
  // The map file lies outside the map's folder and is copied straight into the site. Only a valid
  // map with colours has one, the same condition EntryFilesPresent uses.
  if (e.facts.valid && !e.colours.empty() &&
      !CopyWhole((fs::path(shard.folder) / SiteMapFile(e)).string(), (fs::path(site.root) / SiteMapFile(e)).string(), error)) {
    return false;
  }
  return CommitMapFolder(site, staged.string(), e.id, error);
}

// Reads every shard's manifest and compares it with the first shard's. Nothing is written here, so
// a refusal leaves all folders as they were.
bool ReadShards(const std::vector<std::string>& folders, const std::string& out, std::vector<Shard>* shards,
                std::string* error) {
  for (const std::string& folder : folders) {
    // Checked before reading: merging a site into itself would replace files that are still to be
    // copied.
    if (SameFile(folder, out)) {
      *error = "the merged site " + out + " cannot be one of the shards; give a new folder";
      return false;
    }
    Shard shard{folder, {}};
    std::string path = (fs::path(folder) / "gallery.json").string(), text, why;
    if (!ReadText(path, &text, &why) || !ReadManifest(text, &shard.manifest, &why)) {
      *error = "cannot merge " + folder + ": " + why;
      return false;
    }
    // Taken anew in each round, because push_back may move the shards. It is null for the first
    // shard, which has nothing to be compared with.
    const Shard* first = shards->empty() ? nullptr : &shards->front();
    if (first != nullptr && !(shard.manifest.settings.frame == first->manifest.settings.frame)) {
      *error = folder + " was drawn at " + FrameText(shard.manifest.settings.frame) + ", " + first->folder +
               " at " + FrameText(first->manifest.settings.frame) + "; draw every shard at one size";
      return false;
    }
    // The manifest's frame speaks for the whole shard, so each map's own frame must agree with it.
    for (const GalleryEntry& e : shard.manifest.maps) {
      if (e.frame == shard.manifest.settings.frame) continue;
      *error = "cannot merge " + folder + ": its map " + e.name + " is drawn at " + FrameText(e.frame) +
               ", the shard at " + FrameText(shard.manifest.settings.frame) +
               " (a run stopped before it was done); draw the shard again";
      return false;
    }
    // Compared after the frames, so that a difference in size gets its own, clearer message above.
    if (first != nullptr && !(shard.manifest.settings == first->manifest.settings)) {
      *error = folder + " was drawn with other settings than " + first->folder +
               " (another version, or with and without the web page); draw them alike";
      return false;
    }
    shards->push_back(std::move(shard));
  }
  return true;
}
}  // namespace

// Checks everything about the shards first, then opens the site, copies colours and maps, and lets
// FinishSite write the pages and the manifest.
int MergeGallery(const GalleryOptions& options) {
  // The last operand is the site to write, those before it are the shards. At least two operands
  // are needed, since the settings come from the first shard.
  std::vector<std::string> folders(options.operands.begin(), options.operands.end() - 1);
  const std::string& out = options.operands.back();
  std::vector<Shard> shards;
  std::string error;
  if (!ReadShards(folders, out, &shards, &error)) return Refused(Program, error);
  Manifest manifest;
  manifest.settings = shards.front().manifest.settings;
  // Both maps point into shards, which must not grow or shrink from here on.
  std::map<std::string, const Shard*> shardOfName;
  std::map<std::string, const Shard*> shardOfColours;
  for (const Shard& shard : shards) {
    for (const GalleryEntry& e : shard.manifest.maps) {
      // emplace keeps the first shard of a name; when the name is already there, at leads to that
      // shard for the message.
      auto [at, fresh] = shardOfName.emplace(e.name, &shard);
      if (!fresh) {
        return Refused(Program, "the map " + e.name + " is in both " + at->second->folder + " and " + shard.folder +
                                    "; each map belongs to one shard");
      }
      if (!EntryFilesPresent(shard.folder, e)) {
        return Refused(Program, "cannot merge " + shard.folder + ": the files of " + e.name + " are not all there");
      }
      // Shards may share colours. The first one with them supplies the folder, and later ones are
      // ignored, as the name stands for the same colour files.
      if (!e.colours.empty()) shardOfColours.emplace(e.colours, &shard);
      manifest.maps.push_back(e);
    }
  }
  // The manifest's maps are sorted by name, whichever shard they came from: shards with a, c and
  // b, d give a, b, c, d.
  std::stable_sort(manifest.maps.begin(), manifest.maps.end(),
                   [](const GalleryEntry& a, const GalleryEntry& b) { return NameBefore(a.name, b.name); });

  SiteFolder site;
  Manifest old;
  // On failure OpenSite has already released what it took, so CloseSite is not called here.
  if (!OpenSite(out, &site, &old, &error)) return Refused(Program, error);
  bool ok = true;
  // Done before the maps are copied, so that the colour folders exist when CopyMap adds map files.
  // After a failure ok skips all further work, and error keeps the first reason.
  for (const auto& [colours, shard] : shardOfColours) {
    fs::path fly = fs::path(shard->folder) / "fly" / colours;
    ok = ok && WriteFlyFolder(site, colours, (fly / "palette.lmp").string(), (fly / "colormap.lmp").string(),
                              manifest.settings.page ? fly.string() : "", &error);
  }
  // Every name was entered in the loop above, so the lookup finds a shard and never adds a null
  // one.
  for (const GalleryEntry& e : manifest.maps) ok = ok && CopyMap(site, *shardOfName[e.name], e, &error);
  ok = ok && FinishSite(site, old, manifest, &error);
  // Reached on success and failure alike, to remove the work folder and give up the lock.
  CloseSite(&site);
  if (!ok) return Refused(Program, error);
  std::printf("%s: %zu map%s from %zu shard%s\n", (fs::path(out) / "index.html").c_str(), manifest.maps.size(),
              manifest.maps.size() == 1 ? "" : "s", shards.size(), shards.size() == 1 ? "" : "s");
  return 0;
}
