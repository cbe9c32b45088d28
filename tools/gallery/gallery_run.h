// A gallery run from the options: drawing a folder of maps into a site
// (or one shard of it), or merging the shards' sites into one.
#pragma once

#include <string>
#include <vector>

#include "tools/gallery/gallery_entry.h"

struct GalleryOptions {
  std::vector<std::string> operands;  // MAPS... OUT_DIR, or with merge SHARD_DIR... OUT_DIR
  int jobs = 1;
  GalleryFrame frame;              // --scale, --size; the classic frame by default
  std::string palette, colourMap;  // --palette, --colormap
  std::string page;                // --page; "" for the installed page
  long shard = 0, shards = 0;      // --shard K/N; 0: the whole collection
  bool merge = false;
  bool timing = false;
};

// The program's exit status: 0 with the site written, 1 when it could not
// be (the one-line reason on standard error).
int DrawGallery(const GalleryOptions& options);
int MergeGallery(const GalleryOptions& options);

// Whether a map's SHA-256 (hex) falls in shard K (1..N) of N.
bool InShard(const std::string& sha256, long shard, long shards);
