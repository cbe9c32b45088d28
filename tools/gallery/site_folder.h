// The site's folder: opened and locked for one run at a time, a hidden work
// folder for maps being drawn, maps put in place whole, and what no map
// needs any more removed. The gallery owns maps/ and fly/ inside it; other
// files there are left alone.
//
//   index.html, gallery.json, gallery.css, gallery.js
//   maps/ID/     a map's page, views, tour, plan and facts
//   fly/COLOURS/ the web page with one set of colour files and the maps
//                drawn with them (ID.bsp)
#pragma once

#include <string>
#include <vector>

#include "tools/gallery/manifest.h"

struct SiteFolder {
  std::string root;
  std::string work;  // root/.gallery-work
  int lock = -1;     // the root's descriptor, holding the lock
};

// Creates the folder when it is missing. Refuses a folder that holds files
// but no gallery.json, one that another run is writing, and a gallery.json
// that is not a manifest. *old gets the manifest there, if any.
bool OpenSite(const std::string& root, SiteFolder* site, Manifest* old, std::string* error);

// Removes the work folder and lets the lock go.
void CloseSite(SiteFolder* site);

// Puts the finished folder `from` in place of maps/ID whole: the old one, if
// any, is swapped out and then removed.
bool CommitMapFolder(const SiteFolder& site, const std::string& from, const std::string& id, std::string* error);

// fly/COLOURS: the colour files, and the web page's files from pageFolder
// (every file there but maps and colour files) unless it is "".
bool WriteFlyFolder(const SiteFolder& site, const std::string& colours, const std::string& palette,
                    const std::string& colourMap, const std::string& pageFolder, std::string* error);

// Removes the folders of maps that `old` had and `now` has not, and from
// fly/ every folder and file that no map of `now` needs.
void RemoveStale(const SiteFolder& site, const Manifest& old, const Manifest& now);

// The page of every map, the manifest, the style, the script and the index,
// each written whole; then what no map needs any more is removed.
bool FinishSite(const SiteFolder& site, const Manifest& old, const Manifest& manifest, std::string* error);

// The files of a folder that a site bundles from the web page's folder.
std::vector<std::string> PageFiles(const std::string& folder);

// Whether every file that the entry's record names exists in the site.
bool EntryFilesPresent(const std::string& root, const GalleryEntry& entry);

// Copies a regular file whole (written beside the target and renamed).
bool CopyWhole(const std::string& from, const std::string& to, std::string* error);

// The whole file as text; false when it cannot be read.
bool ReadText(const std::string& path, std::string* text, std::string* error);
