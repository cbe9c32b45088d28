// Where the colour files (palette.lmp, colormap.lmp) are found, the same
// way in every program: the file named by --palette or --colormap; else the
// one in the current folder; else the one beside the map; else the one in
// the installed share folder (PREFIX/share/vantry, found from the running
// program's own place, so an installed program works from any folder).
// Each file is looked for on its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The installed share folder of the running program ("" when its place
// cannot be found): the folder share/vantry beside the program's bin.
std::string InstalledShareFolder();

// The places looked at for name, in order: the current folder, the map's
// folder, the share folder when it exists; none of them twice.
std::vector<std::string> ColourFilePlaces(const std::string& name, const std::string& mapPath);

// The first of those places that holds a regular file, if any.
std::optional<std::string> FindColourFile(const std::string& name, const std::string& mapPath);

// "no palette.lmp found: tried ./palette.lmp, maps/palette.lmp, ...; give
// --palette FILE" for the option that names that file.
std::string ColourFileMissing(const std::string& name, const std::string& mapPath, const char* option);
