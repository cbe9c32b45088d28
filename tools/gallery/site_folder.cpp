/*
 * Manages a gallery's folder on disk from opening to the last page. OpenSite locks the folder,
 * reads the manifest of the earlier run and makes an empty work folder. Map folders are then built
 * in the work folder and put in place by CommitMapFolder, while WriteFlyFolder fills the folder of
 * each set of colours. FinishSite writes the pages and removes what the new manifest no longer
 * names, by comparing it with the old one and the disk. CloseSite must follow a successful
 * OpenSite, whatever happened in between.
 */
#include "tools/gallery/site_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "common/input_file.h"
#include "common/output_file.h"
#include "tools/gallery/site_files.h"
#include "tools/gallery/site_pages.h"

namespace fs = std::filesystem;

namespace {
// The format's offsets are 32-bit: no map file, and no file of a site, is larger.
constexpr size_t MaxFileBytes = 0x7FFFFFFF;

// Tells maps and colour files from the web page's own files, which share a folder with them. Case
// is ignored, so "START.BSP" counts as a map.
bool IsMapOrColourFile(const std::string& name) {
  auto ends = [&](const char* tail) {
    size_t n = std::strlen(tail);
    // Without this a name shorter than the tail would make the subtraction wrap round and substr
    // throw.
    if (name.size() < n) return false;
    std::string end = name.substr(name.size() - n);
    // Through unsigned char, because tolower is undefined for negative values other than EOF.
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == tail;
  };
  return ends(".bsp") || ends(".lmp");
}

}  // namespace

// The whole file is read before anything is written, so an unreadable source leaves the target
// untouched.
bool CopyWhole(const std::string& from, const std::string& to, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadRegularFile(from, MaxFileBytes, &bytes, error)) return false;
  return WriteWholeFile(to, bytes.data(), bytes.size(), error);
}

// Changes *text only on success; FinishSite relies on that when it ignores a failure.
bool ReadText(const std::string& path, std::string* text, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadRegularFile(path, MaxFileBytes, &bytes, error)) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

// On success the caller holds the lock until CloseSite. On failure nothing stays open or locked,
// though a newly made root folder remains.
bool OpenSite(const std::string& root, SiteFolder* site, Manifest* old, std::string* error) {
  std::error_code ec;
  *old = Manifest{};
  if (fs::exists(root, ec) && !fs::is_directory(root, ec)) {
    *error = "cannot write the gallery into " + root + ": it is not a folder";
    return false;
  }
  fs::create_directories(root, ec);
  if (ec) {
    *error = "cannot create " + root + ": " + ec.message();
    return false;
  }
  // The folder itself is opened to carry the lock, so no lock file is needed. O_CLOEXEC keeps
  // programs started later from inheriting the descriptor and with it the lock.
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + root + ": " + std::strerror(errno);
    return false;
  }
  // Does not wait: a second run is refused at once. The lock comes before the manifest is read and
  // the work folder cleared, as both may belong to a run in progress.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // The descriptor is not in site yet, so CloseSite could not close it.
    close(fd);
    *error = "another vantry-gallery is writing " + root;
    return false;
  }
  site->root = root;
  site->work = (fs::path(root) / ".gallery-work").string();
  // From here on a failure goes through CloseSite.
  site->lock = fd;
  std::string manifestPath = (fs::path(root) / "gallery.json").string();
  if (fs::exists(manifestPath, ec)) {
    std::string text, why;
    if (!ReadText(manifestPath, &text, &why) || !ReadManifest(text, old, &why)) {
      *error = manifestPath + " is not a gallery's manifest (" + why + "); remove it or give another folder";
      CloseSite(site);
      return false;
    }
  } else {
    for (fs::directory_iterator it(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      // A folder holding nothing but a leftover work folder counts as empty.
      if (it->path().filename() == ".gallery-work") continue;
      *error = root + " holds files but no gallery.json: give an empty or new folder, or a gallery's";
      CloseSite(site);
      return false;
    }
  }
  // What an interrupted run left behind.
  fs::remove_all(site->work, ec);
  fs::create_directories(site->work, ec);
  if (ec) {
    *error = "cannot create " + site->work + ": " + ec.message();
    CloseSite(site);
    return false;
  }
  return true;
}

// May be called twice: the lock is then -1, and removing a missing work folder does nothing.
void CloseSite(SiteFolder* site) {
  std::error_code ec;
  // Removed while the lock is still held; afterwards the folder could already be the next run's.
  if (!site->work.empty()) fs::remove_all(site->work, ec);
  if (site->lock >= 0) close(site->lock);
  site->lock = -1;
}

// Puts a finished folder at maps/ID, replacing an earlier one. Afterwards from no longer exists,
// or is being discarded. It should lie on the site's file system, since a rename cannot cross to
// another.
bool CommitMapFolder(const SiteFolder& site, const std::string& from, const std::string& id, std::string* error) {
  std::error_code ec;
  fs::path maps = fs::path(site.root) / "maps";
  fs::create_directories(maps, ec);
  fs::path place = maps / id;
  if (fs::exists(place, ec)) {
    // Swapped in one step where the file system can; otherwise moved aside
    // first, for the moment between the two renames.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, place.c_str(), RENAME_EXCHANGE) == 0) {
      // After the exchange, from names the old folder.
      fs::remove_all(from, ec);
      return true;
    }
    fs::path aside = fs::path(site.work) / (id + ".old");
    // If this fails, the old folder stays where it is, and the rename below fails on it and
    // reports the reason when it is not empty.
    fs::rename(place, aside, ec);
    if (!ec) fs::remove_all(aside, ec);
  }
  fs::rename(from, place, ec);
  if (ec) {
    *error = "cannot put " + place.string() + " in place: " + ec.message();
    return false;
  }
  return true;
}

// Names only, without the folder. A folder that cannot be read gives an empty list. In a shard's
// colour folder the filter leaves out the palette, the colour map and the maps.
std::vector<std::string> PageFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code kind;
    if (it->is_regular_file(kind) && !IsMapOrColourFile(name) && name[0] != '.') files.push_back(name);
  }
  // Directory order is unspecified; sorting makes the result the same on every machine.
  std::sort(files.begin(), files.end());
  return files;
}

// The sources may have any names; in the site they become palette.lmp and colormap.lmp, the names
// RemoveStale keeps.
bool WriteFlyFolder(const SiteFolder& site, const std::string& colours, const std::string& palette,
                    const std::string& colourMap, const std::string& pageFolder, std::string* error) {
  std::error_code ec;
  fs::path fly = fs::path(site.root) / "fly" / colours;
  fs::create_directories(fly, ec);
  if (ec) {
    *error = "cannot create " + fly.string() + ": " + ec.message();
    return false;
  }
  if (!CopyWhole(palette, (fly / "palette.lmp").string(), error) ||
      !CopyWhole(colourMap, (fly / "colormap.lmp").string(), error)) {
    return false;
  }
  // The caller wants no web page, so the colour files are all there is to write.
  if (pageFolder.empty()) return true;
  for (const std::string& name : PageFiles(pageFolder)) {
    if (!CopyWhole((fs::path(pageFolder) / name).string(), (fly / name).string(), error)) return false;
  }
  return true;
}

// Works out what the new manifest needs and deletes the rest. If a map moves from colours A to B,
// its folder under maps stays, while its .bsp under fly/A goes, or all of fly/A when no other map
// uses A. Failed deletions are ignored.
void RemoveStale(const SiteFolder& site, const Manifest& old, const Manifest& now) {
  std::error_code ec;
  std::set<std::string> ids, colours;
  std::set<std::string> flyFiles;  // "COLOURS/NAME" that stay
  for (const GalleryEntry& e : now.maps) {
    ids.insert(e.id);
    if (e.colours.empty()) continue;
    colours.insert(e.colours);
    if (e.facts.valid) flyFiles.insert(e.colours + "/" + e.id + ".bsp");
  }
  // Only maps the old manifest lists are removed; other folders under maps are left alone.
  for (const GalleryEntry& e : old.maps) {
    if (ids.count(e.id) == 0) fs::remove_all(fs::path(site.root) / "maps" / e.id, ec);
  }
  fs::path fly = fs::path(site.root) / "fly";
  // Here the disk decides, not the old manifest, so colour folders left by an unfinished run go as
  // well.
  for (fs::directory_iterator it(fly, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string set = it->path().filename().string();
    // Separate from ec, so that trouble in one colour folder does not end the walk over the
    // others.
    std::error_code inner;
    if (colours.count(set) == 0) {
      fs::remove_all(it->path(), inner);
      continue;
    }
    for (fs::directory_iterator file(it->path(), inner); !inner && file != fs::directory_iterator();
         file.increment(inner)) {
      std::string name = file->path().filename().string();
      // Page files stay only while the site is drawn with the web page; turning it off removes
      // them here.
      bool keep = name == "palette.lmp" || name == "colormap.lmp" || flyFiles.count(set + "/" + name) > 0 ||
                  (now.settings.page && !IsMapOrColourFile(name) && name[0] != '.');
      std::error_code gone;
      if (!keep) fs::remove_all(file->path(), gone);
    }
  }
}

// Checks just the files the entry says were made. An entry without any passes, as all_of is true
// for an empty list.
bool EntryFilesPresent(const std::string& root, const GalleryEntry& e) {
  std::error_code ec;
  fs::path site(root);
  std::vector<std::string> files;
  if (e.factsFile) files.push_back(MapFolder(e) + "/facts.json");
  if (e.plan) files.push_back(MapFolder(e) + "/plan.svg");
  if (e.planPng) files.push_back(MapFolder(e) + "/plan.png");
  if (e.tour) files.push_back(MapFolder(e) + "/tour.gif");
  for (size_t k = 0; k < e.views.size(); ++k) {
    if (e.views[k].drawn) files.push_back(ViewImage(e, k));
  }
  if (e.facts.valid && !e.colours.empty()) files.push_back(SiteMapFile(e));
  return std::all_of(files.begin(), files.end(),
                     [&](const std::string& file) { return fs::is_regular_file(site / file, ec); });
}

// The page of every map, the manifest, the style, the script and the index,
// each written whole; then what no map needs any more is removed.
bool FinishSite(const SiteFolder& site, const Manifest& old, const Manifest& manifest, std::string* error) {
  fs::path root(site.root);
  for (const GalleryEntry& e : manifest.maps) {
    std::error_code ec;
    // A map that could not be read has a page with its reason only.
    fs::create_directories(root / MapFolder(e), ec);
    std::string facts, ignored;
    // A failed read leaves facts empty, and the page is still written.
    if (e.factsFile) ReadText((root / MapFolder(e) / "facts.json").string(), &facts, &ignored);
    std::string page = MapPage(e, manifest.settings, facts);
    if (!WriteWholeFile((root / MapFolder(e) / "index.html").string(), page.data(), page.size(), error)) return false;
  }
  // Comes after the map pages, so a failure in writing one returns before anything old is deleted.
  RemoveStale(site, old, manifest);
  std::string json = ManifestJson(manifest);
  std::string index = IndexPage(manifest);
  std::string css = GalleryCss, script = GalleryScript;
  // The first failed write stops the chain, so a new index.html appears only once the manifest,
  // style and script are in place.
  return WriteWholeFile((root / "gallery.json").string(), json.data(), json.size(), error) &&
         WriteWholeFile((root / "gallery.css").string(), css.data(), css.size(), error) &&
         WriteWholeFile((root / "gallery.js").string(), script.data(), script.size(), error) &&
         WriteWholeFile((root / "index.html").string(), index.data(), index.size(), error);
}
