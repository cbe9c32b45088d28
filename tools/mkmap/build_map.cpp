// Runs the builder's stages in order: grid, tree, faces, outlines, the
// brush models' faces, light, visibility, textures, entities, records.
#include "tools/mkmap/build_map.h"

#include <algorithm>
#include <sstream>

#include "tools/mkmap/brush_models.h"
#include "tools/mkmap/bsp_tree.h"
#include "tools/mkmap/cell_grid.h"
#include "tools/mkmap/entities.h"
#include "tools/mkmap/face_mesh.h"
#include "tools/mkmap/face_rects.h"
#include "tools/mkmap/layout_warnings.h"
#include "tools/mkmap/light_samples.h"
#include "tools/mkmap/map_assembly.h"
#include "tools/mkmap/map_limits.h"
#include "tools/mkmap/portals.h"
#include "tools/mkmap/surface_axes.h"
#include "tools/mkmap/texture_lump.h"
#include "tools/mkmap/texture_names.h"
#include "tools/mkmap/visibility_flow.h"
#include "tools/mkmap/visibility_rows.h"
#include "tools/mkpalette/palette.h"

namespace {
std::string PointText(const double p[3]) {
  std::ostringstream text;
  text << p[0] << ' ' << p[1] << ' ' << p[2];
  return text.str();
}

// BuildMap calls this once the grid exists and before the tree is built, so a bad layout fails
// early. The first problem found ends the check, in the order lights, start, liquids.
// PointInsideOpen needs every cell touching the point to be open, so a light lying exactly on a
// wall is rejected too.
bool CheckPoints(const Layout& layout, const CellGrid& grid, std::string* error) {
  for (const LayoutLight& light : layout.lights) {
    if (!PointInsideOpen(grid, light.position)) {
      *error = layout.name + ":" + std::to_string(light.line) + ": light at " + PointText(light.position) +
               " is not inside open space";
      return false;
    }
  }
  if (layout.hasStart && !PointInsideOpen(grid, layout.start)) {
    *error = layout.name + ":" + std::to_string(layout.startLine) + ": start at " + PointText(layout.start) +
             " is not inside open space";
    return false;
  }
  for (size_t l = 0; l < layout.liquids.size(); ++l) {
    // Each cell counts for the last liquid that covers it, so a liquid wholly overlapped by later
    // ones has 0 here even though its box holds open space.
    if (grid.liquidCells[l] > 0) continue;
    *error = layout.name + ":" + std::to_string(layout.liquids[l].line) +
             ": liquid holds no open space; it fills the open space inside its box" +
             (layout.liquids.size() > 1 ? " (where no later liquid does)" : "");
    return false;
  }
  return true;
}
}  // namespace

// The caller must test the same default coordinates to get defaultIsOpen, since they are not
// checked here. The fallback reads boxes[0], so the layout must have at least one box.
void ChooseStart(const Layout& layout, bool defaultIsOpen, double start[3]) {
  const double viewerStart[3] = {500, 240, 100};
  for (int a = 0; a < 3; ++a) {
    if (layout.hasStart) {
      start[a] = layout.start[a];
    } else if (defaultIsOpen) {
      start[a] = viewerStart[a];
    } else {
      const LayoutBox& box = layout.boxes[0];
      // The height is 48 above the box's floor, or half its height when it is lower than 96: a box
      // from z 0 to 200 gives 48, one from 0 to 64 gives 32.
      start[a] = a < 2 ? 0.5 * (box.min[a] + box.max[a]) : box.min[a] + std::min(48.0, 0.5 * (box.max[a] - box.min[a]));
    }
  }
}

// The map is cleared first, while *stats is filled in as the stages finish. With visibility off,
// the portal count, the average and the flow limit count keep the values the caller passed in.
bool BuildMap(const Layout& layout, const BuildOptions& options, MapData* map, BuildStats* stats,
              std::string* error) {
  *map = MapData{};
  // This has to come before BuildCellGrid, which allocates several arrays with an entry per cell.
  if (!CheckGridSize(layout, error)) return false;
  CellGrid grid = BuildCellGrid(layout);
  if (!CheckPoints(layout, grid, error)) return false;
  double start[3];
  const double viewerStart[3] = {500, 240, 100};
  ChooseStart(layout, PointInsideOpen(grid, viewerStart), start);
  stats->warnings = LayoutWarnings(layout, grid, start, options.light);
  BspTree tree = BuildBspTree(grid);
  std::vector<FaceRect> rects = BuildFaceRects(layout, grid, tree);
  if (!CheckTreeLimits(layout, grid, tree, rects, error)) return false;
  // The mesh may split faces and rewrites rects to match, so face indices and rects.size() are
  // final only from here on.
  FaceMesh mesh = BuildFaceMesh(grid, tree, &rects);
  if (!CheckMeshLimits(layout, grid, rects, mesh, error)) return false;

  std::vector<ModelFace> modelFaces = BuildModelFaces(layout);

  // Textures in lump order: the kinds the faces use, with every frame of an
  // animated set, ascending.
  std::vector<int> kinds;
  for (const FaceRect& rect : rects) kinds.push_back(rect.texture);
  for (const ModelFace& face : modelFaces) kinds.push_back(face.texture);
  std::sort(kinds.begin(), kinds.end());
  kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
  // The count is taken before the loop because the loop appends to kinds; the added frames are not
  // expanded again. They can repeat kinds already present, hence the second sort and unique.
  for (size_t i = 0, used = kinds.size(); i < used; ++i) {
    for (int kind : TextureKindGroup(kinds[i])) kinds.push_back(kind);
  }
  std::sort(kinds.begin(), kinds.end());
  kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
  // Per face, world faces first: its surface info, light extents and what
  // the light sees of it.
  std::vector<SurfaceInfo> infos;
  std::vector<LightExtents> extents;
  std::vector<LitFace> litFaces;
  // Adds one entry each to infos and extents. Both loops below add the matching litFaces entry
  // themselves, so the three lists share one face index.
  auto addFace = [&](int axis, int kind, const std::vector<std::array<float, 3>>& outline) {
    // Every face's kind is in the sorted list, so lower_bound lands exactly on it: with kinds 2,
    // 5, 9, kind 5 becomes texture 1. The kinds must keep this order until BuildTextureLump gets
    // them.
    int32_t texture = static_cast<int32_t>(std::lower_bound(kinds.begin(), kinds.end(), kind) - kinds.begin());
    infos.push_back(AxisSurfaceInfo(axis, texture));
    if (!TextureKindLit(kind)) infos.back().flags = SurfaceWithoutLight;
    extents.push_back(ComputeLightExtents(outline, infos.back()));
  };
  for (size_t f = 0; f < rects.size(); ++f) {
    std::vector<std::array<float, 3>> outline;
    for (int32_t k = 0; k < mesh.refCount[f]; ++k) {
      int32_t r = mesh.edgeRefs[mesh.firstRef[f] + k];
      // A reference r >= 0 walks edge r from its first vertex; a negative one walks edge -r
      // backwards and so starts at its second. With edge 7 stored as {3, 9}, r = -7 starts at
      // vertex 9.
      const std::array<int32_t, 3>& p = mesh.vertices[r >= 0 ? mesh.edges[r][0] : mesh.edges[-r][1]];
      outline.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    }
    addFace(rects[f].axis, rects[f].texture, outline);
    litFaces.push_back(WorldLitFace(grid, rects[f], TextureKindLit(rects[f].texture)));
  }
  // Model faces must come after all the world faces, because the lists are cut at rects.size()
  // further down.
  for (const ModelFace& face : modelFaces) {
    std::vector<std::array<float, 3>> outline;
    for (const std::array<int32_t, 3>& p : ModelFaceOutline(face)) {
      outline.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    }
    addFace(face.axis, face.texture, outline);
    litFaces.push_back(ModelLitFace(face, TextureKindLit(face.texture)));
  }
  FaceLight light = ComputeFaceLight(layout, grid, litFaces, extents, infos, options.light, options.threads,
                                     [&](int64_t done, int64_t total) {
                                       if (options.progress) options.progress("light", done, total);
                                     });

  std::vector<uint8_t> visibility;
  std::vector<int32_t> rows;
  int32_t leafCount = static_cast<int32_t>(tree.leaves.size());
  // Leaf 0 is the solid leaf, which BuildBspTree always adds.
  stats->emptyLeaves = leafCount - 1;
  // When this is skipped, visibility and rows stay empty and are handed on that way.
  if (options.visibility) {
    if (options.progress) options.progress("portals", 0, 0);
    PortalGraph graph = BuildPortalGraph(grid, tree, options.threads);
    std::vector<LeafSet> sees = ComputeLeafVisibility(graph, leafCount, options.threads, [&](int64_t done, int64_t total) {
      if (options.progress) options.progress("visibility", done, total);
    }, &stats->leavesAtFlowLimit);
    visibility = EncodeVisibility(sees, &rows);
    stats->portals = static_cast<int32_t>(graph.portals.size() / 2);
    int64_t seen = 0;
    // Both loops start at 1 to leave out the solid leaf. Three empty leaves that see 2, 3 and 1
    // leaves give 6 / 3 = 2.
    for (int32_t a = 1; a < leafCount; ++a) {
      for (int32_t b = 1; b < leafCount; ++b) seen += Has(sees[a], b) ? 1 : 0;
    }
    stats->averageVisible = leafCount > 1 ? static_cast<double>(seen) / (leafCount - 1) : 0;
  }

  std::vector<SurfaceInfo> worldInfos(infos.begin(), infos.begin() + static_cast<std::ptrdiff_t>(rects.size()));
  MapParts parts{&grid, &tree, &rects, &mesh, &worldInfos, &light, &visibility, &rows};
  if (!AssembleMapRecords(parts, map, error)) return false;
  // The tails of infos and light.offsets from rects.size() on belong to the model faces, in the
  // order of modelFaces.
  std::vector<SurfaceInfo> modelInfos(infos.begin() + static_cast<std::ptrdiff_t>(rects.size()), infos.end());
  std::vector<int32_t> modelLight(light.offsets.begin() + static_cast<std::ptrdiff_t>(rects.size()), light.offsets.end());
  if (!AppendBrushModels(layout, modelFaces, modelInfos, modelLight, map, error)) return false;
  // These lumps are filled only after the last step that can fail, so they are still unset here if
  // an earlier one returns false.
  map->visibilityData = visibility;
  map->lightData = light.data;
  map->textureData = BuildTextureLump(kinds, options.palette.empty() ? MakePalette() : options.palette);
  map->lump0Bytes = BuildEntityText(layout, start);
  return true;
}
