// The maps of a gallery: the map files and folders given on the command
// line, each map's name in the gallery and its folder in the site, and the
// colour files each map is drawn with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct MapSource {
  std::string path;  // where the file is read
  std::string name;  // its name in the gallery: bytes, '/' between folders
};

// The maps of the operands: a file as given; a folder searched through for
// files whose names end in ".bsp" (in any case), without following linked
// folders, and without entering `skip` (the site being written). With one
// operand the names are relative to it; with several, a folder's maps are
// named after the folder too ("pack/start.bsp"), so that maps from two
// folders keep apart. A file reached twice is taken once. Sorted by name.
// False with *error set (one line) when an operand cannot be read or two
// different files would share a name.
bool FindMaps(const std::vector<std::string>& operands, const std::string& skip,
              std::vector<MapSource>* maps, std::string* error);

// The order of names in the gallery: letters compared without case, then
// the bytes themselves.
bool NameBefore(std::string_view a, std::string_view b);

// The map's folder in the site and its file name beside the web page: the
// letters and digits of its name, and 8 hex digits of the name's SHA-256,
// so that different names never share it.
std::string MapId(std::string_view name);

// A colour file (palette.lmp or colormap.lmp) for the map at mapPath: the
// map's own beside it (the name in any case), else `given` (the option's
// file), else `installed`; from says which ("beside the map", the option,
// "installed"). False when there is none.
struct ColourFile {
  std::string path;
  std::string from;
};
bool ChooseColourFile(const std::string& mapPath, const char* name, const std::string& given,
                      const char* option, const std::string& installed, ColourFile* chosen);
