/*
 * Builds the plan as one SVG string. PlanSvg projects the loaded map's faces, gathers the world
 * box of what must be shown, fits that box to the page as a PlanView, and then appends groups in
 * painting order: faces, brush models, grid, marks, legend. What comes later covers what came
 * before, so this order decides what stays visible. World positions reach the page through that
 * single PlanView, and the decision whether the default start is shown is made once and handed to
 * both the marks and the legend, so that they agree.
 */
#include "tools/mapinfo/plan_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "map/map_data.h"
#include "tools/mapinfo/plan_geometry.h"
#include "tools/mapinfo/text_format.h"

namespace {
// Page layout in SVG pixels.
constexpr double PlanSize = 900;  // the plan's longer side
// The top margin holds the two title lines at y 30 and 50 and the grid's upper labels at y 68; the
// side margins hold the labels of the y lines.
constexpr double MarginLeft = 64, MarginTop = 74, MarginBottom = 44, MarginRight = 64;
// With five swatches and no optional rows the legend's cursor ends 351 pixels below its top, so
// 430 leaves some room; rows added beyond that need a larger value.
constexpr double LegendWidth = 250, LegendHeight = 430;
constexpr int TargetGridLines = 12;

const char* const WallColour = "#2e2e2e";
const char* const OutsideColour = "#d9d7d2";
const char* const StartColour = "#1b7f3b";
const char* const DefaultColour = "#6a3d9a";
// Replaces the usual colour of either start mark when its point is not in open space.
const char* const ClosedColour = "#c62828";
const char* const ModelColour = "#a1887f";
const char* const ModelEdgeColour = "#4e342e";
const char* const HiddenModelColour = "#e65100";

struct LiquidStyle {
  const char* name;
  const char* colour;
};

// The styles are static, so the returned reference stays valid. Any kind other than water, slime
// or lava gets the general liquid style.
const LiquidStyle& LiquidStyleOf(TextureKind kind) {
  static const LiquidStyle water{"water", "#3b78c4"}, slime{"slime", "#5aa832"}, lava{"lava", "#e0501c"},
      other{"liquid", "#8e63c4"};
  return kind == TextureKind::Water ? water : kind == TextureKind::Slime ? slime : kind == TextureKind::Lava ? lava : other;
}

// A box that grows point by point. The four coordinates hold nothing meaningful until the first
// Add, which sets both corners to its point, so check empty before reading them.
struct Extent {
  double x0, y0, x1, y1;
  bool empty = true;
  void Add(double x, double y) {
    if (empty) {
      x0 = x1 = x;
      y0 = y1 = y;
      empty = false;
    }
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  bool Holds(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// World to page: x to the right, y upwards.
struct PlanView {
  Extent world;  // aligned to the grid
  double step;   // grid spacing in map units
  double scale;  // pixels per map unit
  double left, top, width, height;
  double X(double x) const { return left + (x - world.x0) * scale; }
  // Page y runs down, so the distance is taken from the world's top edge: with y1 = 256, scale 0.5
  // and top 74, y 256 lands at 74 and y 0 at 202.
  double Y(double y) const { return top + (world.y1 - y) * scale; }
};

// A coordinate for the page: two decimals at most, no trailing zeros.
std::string N(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", v);
  // 12.50 becomes 12.5 and 3.00 becomes 3. A tiny negative such as -0.001 prints as -0.00, is cut
  // to -0 and ends as 0. Text without a point is left whole, so that 100 does not lose its zeros.
  std::string s = text;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

// The leading space lets calls be chained directly after an element's name or after one another.
std::string Attr(const char* name, double v) { return std::string(" ") + name + "=\"" + N(v) + "\""; }

// Marks farther out than any --position can reach are left off the plan:
// they would shrink the map to a dot, or leave no finite scale at all.
constexpr double FarthestMark = 1e9;
// Only x and y are tested because z has no place on the plan. A NaN coordinate fails the
// comparison and is left off as well.
bool Plottable(const double p[3]) {
  return std::fabs(p[0]) <= FarthestMark && std::fabs(p[1]) <= FarthestMark;
}

// Everything the user must find: faces, the start points and the lights.
// The default start counts when it lies near the map; far outside it would
// shrink the map to a corner, and the legend says where it is instead.
Extent PlanExtent(const MapSummary& s, bool* defaultShown) {
  Extent e;
  if (s.faceBounds) {
    e.Add(s.faceBounds->min[0], s.faceBounds->min[1]);
    e.Add(s.faceBounds->max[0], s.faceBounds->max[1]);
  }
  if (s.playerStart && Plottable(s.playerStart->origin)) {
    e.Add(s.playerStart->origin[0], s.playerStart->origin[1]);
  }
  for (const LightMark& light : s.lights) {
    if (Plottable(light.origin)) e.Add(light.origin[0], light.origin[1]);
  }
  *defaultShown = true;
  // With no faces, player start or lights to go by, the plan shows a square of 256 units around
  // the default start.
  if (e.empty) {
    e.Add(s.defaultStart[0] - 128, s.defaultStart[1] - 128);
    e.Add(s.defaultStart[0] + 128, s.defaultStart[1] + 128);
  }
  // The default start may lie up to a quarter of the longer side outside the box. For x 0 to 1000
  // and y 0 to 400 the reach is 250, so it is shown within x -250 to 1250 and y -250 to 650. The
  // test uses a copy, so the box itself grows only when the start is accepted, and then only as
  // far as that point.
  double reach = std::max(e.x1 - e.x0, e.y1 - e.y0) / 4;
  Extent near = e;
  near.Add(e.x0 - reach, e.y0 - reach);
  near.Add(e.x1 + reach, e.y1 + reach);
  if (near.Holds(s.defaultStart[0], s.defaultStart[1])) {
    e.Add(s.defaultStart[0], s.defaultStart[1]);
  } else {
    *defaultShown = false;
  }
  return e;
}

// Pads the box, widens it to whole grid steps and scales its longer side to PlanSize. For x 0 to
// 1000 and y 0 to 400 the span is 1000; 1000 / 12 is 83.3, so the step is 128. With a pad of 25
// the world becomes x -128 to 1152 and y -128 to 512, which is 1280 by 640 units, and the scale of
// 900 / 1280 makes it 900 by 450 pixels.
PlanView MakeView(Extent e) {
  PlanView v;
  double span = std::max(e.x1 - e.x0, e.y1 - e.y0);
  // A lone point has no span, and the logarithm of zero would give no usable step.
  if (!(span > 0)) span = 1;
  // A power of two: maps are built on such grids, so walls meet grid lines.
  v.step = std::exp2(std::ceil(std::log2(span / TargetGridLines)));
  // The corners below are divided by the step, so it must be finite and above zero.
  if (!std::isfinite(v.step) || v.step <= 0) v.step = span;
  // Without the pad, a wall or mark lying exactly on a grid multiple could end up on the frame
  // itself.
  double pad = span / 40;
  v.world.x0 = std::floor((e.x0 - pad) / v.step) * v.step;
  v.world.y0 = std::floor((e.y0 - pad) / v.step) * v.step;
  v.world.x1 = std::ceil((e.x1 + pad) / v.step) * v.step;
  v.world.y1 = std::ceil((e.y1 + pad) / v.step) * v.step;
  // The corners were assigned directly rather than through Add, so the flag has to be cleared by
  // hand.
  v.world.empty = false;
  v.scale = PlanSize / std::max(v.world.x1 - v.world.x0, v.world.y1 - v.world.y0);
  v.left = MarginLeft;
  v.top = MarginTop;
  v.width = (v.world.x1 - v.world.x0) * v.scale;
  v.height = (v.world.y1 - v.world.y0) * v.scale;
  return v;
}

// Floors from low to high: blue, green, sand, orange, all light enough for
// the dark wall lines to stand out.
std::string Shade(double t) {
  struct Stop {
    double t;
    int r, g, b;
  };
  // The stops must stay in ascending order of t, from 0 to 1, for the search below to find the
  // right pair.
  static const Stop stops[] = {
      {0.0, 0x8f, 0xb8, 0xe0}, {0.35, 0x9f, 0xd8, 0xb0}, {0.7, 0xf0, 0xe0, 0x8c}, {1.0, 0xf2, 0x9e, 0x62}};
  // NaN is replaced first because clamp would pass it through.
  t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0);
  // Stopping at 2 keeps i + 1 inside the four stops. For t = 0.5 the search ends at i = 1 and u is
  // 0.15 / 0.35, about 0.43, which mixes the second and third stops to #c2dba1.
  int i = 0;
  while (i < 2 && t > stops[i + 1].t) ++i;
  double u = (t - stops[i].t) / (stops[i + 1].t - stops[i].t);
  auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * u)); };
  // Room for the hash, six hex digits and the terminating zero; u stays within 0 to 1, so each
  // channel fits two digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", mix(stops[i].r, stops[i + 1].r),
                mix(stops[i].g, stops[i + 1].g), mix(stops[i].b, stops[i + 1].b));
  return text;
}

double ShadeOf(const PlanGeometry& plan, double height) {
  // The range comes from ProjectFaces, which counts liquid surfaces as well as floors. When all
  // heights are equal there is nothing to divide by, and every floor takes the lowest colour.
  double range = static_cast<double>(plan.floorHigh) - plan.floorLow;
  return range > 0 ? (height - plan.floorLow) / range : 0.0;
}

// Elements are marked with data-kind rather than class, and a hover title
// sits beside its shape in a group rather than inside it: ImageMagick's own
// renderer takes class for a drawing command of its own and drops shapes
// that hold a title.
void AppendFaces(const PlanGeometry& plan, const PlanView& v, std::string* o) {
  *o += "<g id=\"faces\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
  // ProjectFaces has sorted the faces by their tops, so this order must be kept for higher floors
  // to cover lower ones.
  for (const PlanFace& face : plan.faces) {
    std::string d;
    for (size_t k = 0; k < face.outline.size(); ++k) {
      // Builds path data such as M64 74 L100 74 L100 90, which the Z below closes back to the
      // first vertex.
      d += (k == 0 ? "M" : " L") + N(v.X(face.outline[k][0])) + " " + N(v.Y(face.outline[k][1]));
    }
    d += " Z";
    if (face.kind == PlanFaceKind::Wall) {
      *o += "<path data-kind=\"wall\" d=\"" + d + "\" fill=\"none\" stroke=\"" + WallColour +
            "\" stroke-width=\"1.5\"/>\n";
      continue;
    }
    if (face.kind == PlanFaceKind::Liquid) {
      const LiquidStyle& style = LiquidStyleOf(face.texture);
      *o += std::string("<g><title>") + style.name + ", z " + FormatNumber(face.high) +
            "</title><path data-kind=\"liquid\" d=\"" + d + "\" fill=\"" + style.colour + "\" stroke=\"" +
            style.colour + "\" stroke-width=\"0.8\"/></g>\n";
      continue;
    }
    // The stroke in the fill's colour closes the hairline seams between
    // the pieces a floor is split into.
    std::string shade = Shade(ShadeOf(plan, FloorHeight(face)));
    // A level floor names one height; a ramp names its lowest and highest, while its colour comes
    // from the middle of the two.
    std::string height = face.low == face.high
                             ? "z " + FormatNumber(face.low)
                             : "z " + FormatNumber(face.low) + " to " + FormatNumber(face.high);
    *o += "<g><title>floor, " + height + "</title><path data-kind=\"floor\" d=\"" + d + "\" fill=\"" +
          shade + "\" stroke=\"" + shade + "\" stroke-width=\"0.8\"/></g>\n";
  }
  *o += "</g>\n";
}

// Brush models by their boxes, over the world: a model that is drawn
// filled, one that is not (a trigger's, or one no entity names) as a dashed
// outline.
void AppendModels(const MapSummary& s, const PlanView& v, std::string* o) {
  if (s.features.brushModels.empty()) return;
  *o += "<g id=\"models\">\n";
  for (const BrushModelSummary& m : s.features.brushModels) {
    // The bounds hold the three minimums and then the three maximums. The largest y gives the
    // upper edge on the page, as the y axis is turned round. The rectangle below takes minimums
    // and absolute differences because SVG does not allow a negative width or height.
    double x0 = v.X(m.bounds[0]), x1 = v.X(m.bounds[3]), y0 = v.Y(m.bounds[4]), y1 = v.Y(m.bounds[1]);
    std::string classes;
    // The first name brings its own space and later ones a comma, so the title reads like "model
    // *3 func_door, func_wall".
    for (const std::string& name : m.classes) classes += (classes.empty() ? " " : ", ") + name;
    std::string title = "model *" + std::to_string(m.model) + (classes.empty() ? ", named by no entity" : classes) +
                        ", z " + FormatNumber(m.bounds[2]) + " to " + FormatNumber(m.bounds[5]) +
                        (m.drawn ? "" : " (not drawn)");
    // The dashed outline has no fill, so the floor beneath a hidden model stays visible.
    std::string look = m.drawn ? std::string(" fill=\"") + ModelColour + "\" fill-opacity=\"0.7\" stroke=\"" +
                                     ModelEdgeColour + "\" stroke-width=\"1.5\""
                               : std::string(" fill=\"none\" stroke=\"") + HiddenModelColour +
                                     "\" stroke-width=\"1.5\" stroke-dasharray=\"4 3\"";
    *o += "<g><title>" + XmlText(title) + "</title><rect data-kind=\"" + (m.drawn ? "model" : "hidden-model") +
          "\"" + Attr("x", std::min(x0, x1)) + Attr("y", std::min(y0, y1)) + Attr("width", std::fabs(x1 - x0)) +
          Attr("height", std::fabs(y1 - y0)) + look + "/></g>\n";
  }
  *o += "</g>\n";
}

void AppendGrid(const PlanView& v, std::string* o) {
  // The text would inherit the group's stroke and look smudged, so it is switched off here.
  const std::string label = " font-size=\"11\" fill=\"#555\" stroke=\"none\"";
  *o += "<g id=\"grid\" stroke=\"#000\" stroke-opacity=\"0.16\" stroke-width=\"0.8\">\n";
  double right = v.left + v.width, bottom = v.top + v.height;
  // The world's edges are multiples of the step, so this quotient is a whole number apart from
  // rounding error, which lround removes. The loop includes both edges: 1280 / 128 is 10 and draws
  // 11 lines. Each position is computed from i rather than by repeated adding, so errors do not
  // pile up.
  long lines = std::lround((v.world.x1 - v.world.x0) / v.step);
  for (long i = 0; i <= lines; ++i) {
    double x = v.world.x0 + static_cast<double>(i) * v.step;
    std::string text = FormatNumber(x);
    *o += "<g data-kind=\"grid-x\"><line" + Attr("x1", v.X(x)) + Attr("y1", v.top) + Attr("x2", v.X(x)) +
          Attr("y2", bottom) + "/><text" + Attr("x", v.X(x)) + Attr("y", bottom + 16) +
          " text-anchor=\"middle\"" + label + ">" + text + "</text><text" + Attr("x", v.X(x)) +
          Attr("y", v.top - 6) + " text-anchor=\"middle\"" + label + ">" + text + "</text></g>\n";
  }
  // Counted afresh because the two sides can differ: 640 / 128 is 5, for 6 lines.
  lines = std::lround((v.world.y1 - v.world.y0) / v.step);
  for (long i = 0; i <= lines; ++i) {
    double y = v.world.y0 + static_cast<double>(i) * v.step;
    std::string text = FormatNumber(y);
    *o += "<g data-kind=\"grid-y\"><line" + Attr("x1", v.left) + Attr("y1", v.Y(y)) + Attr("x2", right) +
          Attr("y2", v.Y(y)) + "/><text" + Attr("x", v.left - 6) + Attr("y", v.Y(y) + 4) +
          " text-anchor=\"end\"" + label + ">" + text + "</text><text" + Attr("x", right + 6) +
          Attr("y", v.Y(y) + 4) + " text-anchor=\"start\"" + label + ">" + text + "</text></g>\n";
  }
  *o += "</g>\n";
}

// A label beside a mark, with a white halo so that it reads over any floor;
// above or below the mark, on the side where it fits the page.
std::string Label(double x, double y, bool above, const std::string& text, const char* colour,
                  double labelLimit) {
  // An estimate of 7.2 pixels per byte, as no font is measured here. With a limit of 1020, a label
  // of 25 characters takes 180 pixels: a mark at x 800 needs 994 and keeps its label on the right,
  // while one at 850 would need 1044, so its text ends 12 pixels left of the mark.
  double width = 7.2 * static_cast<double>(text.size());
  bool right = x + 14 + width <= labelLimit;
  double tx = right ? x + 12 : x - 12;
  double ty = above ? y - 10 : y + 20;
  // The halo is a text of its own under the label: every renderer draws
  // that, where not all know paint-order.
  std::string start = "<text" + Attr("x", tx) + Attr("y", ty) + (right ? "" : " text-anchor=\"end\"") +
                      " font-size=\"13\" font-weight=\"bold\"";
  return start + " fill=\"#fff\" stroke=\"#fff\" stroke-width=\"3.5\" stroke-linejoin=\"round\">" +
         XmlText(text) + "</text>" + start + " fill=\"" + colour + "\">" + XmlText(text) + "</text>";
}

// A facing as an arrow from the mark: a shaft and a head, along direction
// (dx, dy) on the page.
std::string Arrow(double x, double y, double dx, double dy, const char* colour) {
  // The direction must have length 1 for these distances to hold: the tip lies 24 pixels out, and
  // the head starts at 15 and reaches 5 pixels to each side. From (100, 100) with direction (0,
  // -1) the tip is (100, 76) and the head's base runs from (105, 85) to (95, 85).
  double ex = x + 24 * dx, ey = y + 24 * dy;
  double bx = x + 15 * dx, by = y + 15 * dy;
  return "<line data-kind=\"facing\"" + Attr("x1", x) + Attr("y1", y) + Attr("x2", ex) + Attr("y2", ey) +
         " stroke=\"" + colour + "\" stroke-width=\"2.5\"/><path d=\"M" + N(ex) + " " + N(ey) + " L" +
         N(bx - 5 * dy) + " " + N(by + 5 * dx) + " L" + N(bx + 5 * dy) + " " + N(by - 5 * dx) +
         " Z\" fill=\"" + colour + "\"/>";
}

void AppendMarks(const MapSummary& s, const PlanView& v, bool defaultShown, double labelLimit,
                 std::string* o) {
  *o += "<g id=\"lights\">\n";
  for (const LightMark& light : s.lights) {
    // The same test as in PlanExtent, so a light that did not widen the view is not drawn outside
    // it.
    if (!Plottable(light.origin)) continue;
    std::string title = "light at " + FormatPoint(light.origin) +
                        (light.intensity.empty() ? "" : ", " + light.intensity);
    *o += "<g><title>" + XmlText(title) + "</title><circle data-kind=\"light\"" +
          Attr("cx", v.X(light.origin[0])) + Attr("cy", v.Y(light.origin[1])) +
          " r=\"5\" fill=\"#ffd21f\" stroke=\"#7a5c00\" stroke-width=\"1.2\"/></g>\n";
  }
  *o += "</g>\n";
  // This label goes below its mark and the player start's above, which keeps them apart when both
  // starts are close together. The arrow points up the page, toward +y.
  if (defaultShown) {
    double x = v.X(s.defaultStart[0]), y = v.Y(s.defaultStart[1]);
    const char* colour = s.defaultStartOpen ? DefaultColour : ClosedColour;
    *o += "<g id=\"default-start\"><circle" + Attr("cx", x) + Attr("cy", y) +
          " r=\"10\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2.5\"/>" +
          Arrow(x, y, 0, -1, colour) + Label(x, y, false,
                                             "default start " + FormatPoint(s.defaultStart) +
                                                 (s.defaultStartOpen ? "" : " (solid)"),
                                             colour, labelLimit) +
          "</g>\n";
  }
  if (s.playerStart && Plottable(s.playerStart->origin)) {
    // Without a parsed angle the arrow points along +x. An angle of 90 gives a cosine of 0 and a
    // negated sine of -1, which points up the page, toward +y; without the minus sign it would
    // point down.
    const StartSummary& p = *s.playerStart;
    double x = v.X(p.origin[0]), y = v.Y(p.origin[1]);
    // Editors turn counter-clockwise from +x; the page's y runs down.
    double radians = (p.angleDegrees ? *p.angleDegrees : 0.0) * std::numbers::pi / 180.0;
    const char* colour = p.openSpace ? StartColour : ClosedColour;
    *o += "<g id=\"player-start\"><circle" + Attr("cx", x) + Attr("cy", y) + " r=\"6.5\" fill=\"" +
          colour + "\" stroke=\"#fff\" stroke-width=\"2\"/>" +
          Arrow(x, y, std::cos(radians), -std::sin(radians), colour) +
          Label(x, y, true, "player start " + FormatPoint(p.origin) + (p.openSpace ? "" : " (solid)"),
                colour, labelLimit) +
          "</g>\n";
  }
}

// The text is escaped here, but extra is pasted into the tag as it stands, so it must be
// ready-made attributes with a leading space.
std::string LegendText(double x, double y, const std::string& text, const char* extra = "") {
  return "<text" + Attr("x", x) + Attr("y", y) + " font-size=\"13\" fill=\"#222\"" + extra + ">" +
         XmlText(text) + "</text>\n";
}

// Works down the page with y as a cursor: each row is drawn around y and then moves it on. The
// liquid and brush model rows are optional, and PlanSvg adds 24 pixels to the legend's height for
// each under the same conditions, so the two must be changed together.
void AppendLegend(const MapSummary& s, const PlanGeometry& plan, const PlanView& v, bool defaultShown,
                  double x, std::string* o) {
  double y = v.top;
  *o += "<g id=\"legend\">\n";
  *o += LegendText(x, y + 4, "Floors by height", " font-weight=\"bold\"");
  y += 16;
  // Several swatches make sense only when the heights differ; otherwise one shows the single
  // height, or the words "no floors".
  int swatches = plan.hasFloors && plan.floorHigh > plan.floorLow ? 5 : 1;
  // Runs backwards so that the highest floor is at the top. For heights 0 to 256 the rows read
  // 256, 192, 128, 64 and 0, each in the colour ShadeOf and Shade give a floor of that height.
  for (int i = swatches - 1; i >= 0; --i) {
    double t = swatches > 1 ? i / static_cast<double>(swatches - 1) : 0.0;
    double height = plan.floorLow + t * (static_cast<double>(plan.floorHigh) - plan.floorLow);
    *o += "<rect" + Attr("x", x) + Attr("y", y) + " width=\"26\" height=\"16\" fill=\"" + Shade(t) +
          "\" stroke=\"#777\" stroke-width=\"0.6\"/>\n";
    *o += LegendText(x + 34, y + 12.5, plan.hasFloors ? "z " + FormatNumber(std::round(height)) : "no floors");
    y += 20;
  }
  y += 14;
  *o += "<line" + Attr("x1", x) + Attr("y1", y) + Attr("x2", x + 26) + Attr("y2", y) + " stroke=\"" +
        WallColour + "\" stroke-width=\"1.6\"/>\n";
  *o += LegendText(x + 34, y + 4.5, "wall");
  y += 24;
  const SpecialFaceCounts& special = s.features.special;
  if (special.Liquid() > 0) {
    const std::pair<int32_t, TextureKind> liquids[] = {{special.water, TextureKind::Water},
                                                        {special.slime, TextureKind::Slime},
                                                        {special.lava, TextureKind::Lava},
                                                        {special.otherLiquid, TextureKind::OtherLiquid}};
    // Each kind present gets a small swatch, 14 pixels after the last; kinds with no faces leave
    // no gap.
    double sx = x;
    for (const auto& [count, kind] : liquids) {
      if (count == 0) continue;
      *o += "<rect" + Attr("x", sx) + Attr("y", y - 8) + " width=\"12\" height=\"16\" fill=\"" +
            LiquidStyleOf(kind).colour + "\"/>\n";
      sx += 14;
    }
    // The names follow the swatches' order. Up to two swatches fit before the usual text column at
    // x + 34; a third moves the text to x + 48 and a fourth to x + 62.
    std::string names;
    for (const auto& [count, kind] : liquids) {
      if (count > 0) names += (names.empty() ? "" : ", ") + std::string(LiquidStyleOf(kind).name);
    }
    *o += LegendText(x + 34 + std::max(0.0, sx - x - 28), y + 4.5, names);
    y += 24;
  }
  if (!s.features.brushModels.empty()) {
    *o += "<rect" + Attr("x", x) + Attr("y", y - 8) + " width=\"12\" height=\"16\" fill=\"" + ModelColour +
          "\" fill-opacity=\"0.7\" stroke=\"" + ModelEdgeColour + "\" stroke-width=\"1.2\"/>\n";
    *o += "<rect" + Attr("x", x + 14) + Attr("y", y - 8) + " width=\"12\" height=\"16\" fill=\"none\" stroke=\"" +
          HiddenModelColour + "\" stroke-width=\"1.2\" stroke-dasharray=\"3 2\"/>\n";
    *o += LegendText(x + 34, y + 4.5, "brush model; dashed: not drawn");
    y += 24;
  }
  *o += "<circle" + Attr("cx", x + 13) + Attr("cy", y) + " r=\"5\" fill=\"#ffd21f\" stroke=\"#7a5c00\" stroke-width=\"1.2\"/>\n";
  *o += LegendText(x + 34, y + 4.5, std::to_string(s.lights.size()) + (s.lights.size() == 1 ? " light" : " lights"));
  y += 24;
  *o += "<circle" + Attr("cx", x + 13) + Attr("cy", y) + " r=\"6.5\" fill=\"" + StartColour +
        "\" stroke=\"#fff\" stroke-width=\"2\"/>\n";
  *o += LegendText(x + 34, y + 4.5,
                   !s.playerStart                      ? "no player start"
                   : Plottable(s.playerStart->origin) ? "player start, facing (--start)"
                                                      : "player start, off this plan");
  y += 26;
  *o += "<circle" + Attr("cx", x + 13) + Attr("cy", y) + " r=\"9\" fill=\"none\" stroke=\"" +
        DefaultColour + "\" stroke-width=\"2.5\"/>\n";
  *o += LegendText(x + 34, y - 1, "viewer's default start");
  y += 15;
  std::string where = FormatPoint(s.defaultStart) + (s.defaultStartOpen ? ", open" : ", solid");
  *o += LegendText(x + 34, y, defaultShown ? where : where + ", off this plan");
  y += 30;
  // The null entry stands for the grid line, whose text depends on the step chosen for this map.
  const char* notes[] = {"x grows to the right, y upwards;",
                         nullptr,
                         "hover a floor for its height.",
                         "Aim with",
                         "vantry --position X,Y,Z",
                         "choosing Z above a floor."};
  // The command is picked out for the monospace font by its first letter, so another note
  // beginning with v would get that font too.
  for (const char* note : notes) {
    std::string text = note != nullptr ? note : "grid every " + FormatNumber(v.step) + " units;";
    *o += LegendText(x, y, text, note != nullptr && note[0] == 'v' ? " font-family=\"monospace\"" : "");
    y += 17;
  }
  *o += "</g>\n";
}

}  // namespace

// The faces come from Map() but the extent, marks and legend from s, so s must summarise the map
// that is loaded now.
std::string PlanSvg(const MapSummary& s, const std::string& mapName) {
  PlanGeometry plan = ProjectFaces(Map());
  bool defaultShown = false;
  PlanView v = MakeView(PlanExtent(s, &defaultShown));
  double legendX = v.left + v.width + MarginRight;
  double pageWidth = legendX + LegendWidth;
  // The legend grows by a line for liquids and one for brush models.
  double legendHeight = LegendHeight + (s.features.special.Liquid() > 0 ? 24 : 0) +
                        (s.features.brushModels.empty() ? 0 : 24);
  // The page fits the taller of plan and legend. A plan 450 pixels high beside a legend of 430
  // gives 74 + 450 + 44 = 568.
  double pageHeight = v.top + std::max(v.height, legendHeight) + MarginBottom;

  std::string o = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The size and the viewBox match, so one unit is one pixel, and RasterisePlan takes its picture
  // size from these attributes.
  o += "<svg xmlns=\"http://www.w3.org/2000/svg\"" + Attr("width", pageWidth) + Attr("height", pageHeight) +
       " viewBox=\"0 0 " + N(pageWidth) + " " + N(pageHeight) +
       "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n";
  o += "<title>" + XmlText("Plan of " + mapName) + "</title>\n";
  // Without this background the PNG would be transparent around the plan, since cairo's new
  // surface starts out clear.
  o += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  std::string subtitle = "seen from above";
  if (!s.message.empty()) subtitle = "\u201c" + s.message + "\u201d, " + subtitle;
  o += "<text" + Attr("x", v.left) + Attr("y", 30) + " font-size=\"20\" font-weight=\"bold\" fill=\"#222\">" +
       XmlText(mapName) + "</text>\n";
  o += "<text" + Attr("x", v.left) + Attr("y", 50) + " font-size=\"13\" fill=\"#555\">" + XmlText(subtitle) +
       "</text>\n";
  // This fill shows through wherever no floor, liquid or model covers it, which marks what lies
  // outside the map.
  o += "<rect id=\"frame\"" + Attr("x", v.left) + Attr("y", v.top) + Attr("width", v.width) +
       Attr("height", v.height) + " fill=\"" + OutsideColour + "\"/>\n";
  AppendFaces(plan, v, &o);
  AppendModels(s, v, &o);
  // Drawn after the fills so that the faint lines can still be followed across floors and models.
  AppendGrid(v, &o);
  // The frame's outline is a separate shape because faces at the edge would paint over one drawn
  // with the fill.
  o += "<rect" + Attr("x", v.left) + Attr("y", v.top) + Attr("width", v.width) + Attr("height", v.height) +
       " fill=\"none\" stroke=\"#888\" stroke-width=\"1\"/>\n";
  o += "<g id=\"marks\">\n";
  // The limit ends 8 pixels short of the legend, so labels turn to the left before they run into
  // it.
  AppendMarks(s, v, defaultShown, legendX - 8, &o);
  o += "</g>\n";
  AppendLegend(s, plan, v, defaultShown, legendX, &o);
  o += "</svg>\n";
  return o;
}
