/*
 * Builds the gallery's HTML as strings and writes nothing to disk. IndexPage joins one Card per
 * map; MapPage joins the sections of one map, with a ViewFigure for each view. Both start from
 * Head, which leaves the head element open for a title and style link. Helpers such as Title,
 * Classes and Trouble return unescaped text, and their callers pass it through HtmlText where it
 * enters markup. Addresses are relative: the index names files from the site's root, while a map's
 * page climbs two folders with ../../ to reach shared files.
 */
#include "tools/gallery/site_pages.h"

#include "tools/gallery/html_text.h"
#include "tools/mapinfo/text_format.h"

namespace {
// Nothing from elsewhere, no inline script or style: a text from a map
// that escaped its escaping still could not run.
const char* const Head =
    "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src 'self' data:; "
    "style-src 'self'; script-src 'self'\">\n"
    "<link rel=\"icon\" href=\"data:,\">\n";

// A map without a title is shown by its file name. The result is not escaped, so both pages wrap
// it in HtmlText.
std::string Title(const GalleryEntry& e) { return e.facts.title.empty() ? e.name : e.facts.title; }

std::string Bytes(int64_t bytes) { return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"); }

// The first three numbers are printed as one corner and the last three as the other, so a to f
// come out as a b c .. d e f. Bounds that are present must hold six numbers, since the indexes are
// not checked here.
std::string Bounds(const GalleryEntry& e) {
  if (!e.facts.bounds) return "none";
  const std::vector<double>& b = *e.facts.bounds;
  return FormatNumber(b[0]) + " " + FormatNumber(b[1]) + " " + FormatNumber(b[2]) + " .. " + FormatNumber(b[3]) +
         " " + FormatNumber(b[4]) + " " + FormatNumber(b[5]);
}

// Gives text such as "3 light, 1 without a class", in the order of the facts. Class names come
// from the map, so the caller must escape the result.
std::string Classes(const GalleryEntry& e) {
  std::string text;
  for (const ClassCount& c : e.facts.classes) {
    text += (text.empty() ? "" : ", ") + std::to_string(c.count) + " " +
            (c.className.empty() ? std::string("without a class") : c.className);
  }
  return text.empty() ? "none" : text;
}

// Why the map has no picture: its report, or the first problem.
std::string Trouble(const GalleryEntry& e) {
  if (!e.facts.valid && !e.facts.report.empty()) return e.facts.report;
  if (!e.problems.empty()) return e.problems.front();
  return "no view could be drawn";
}

// Text kept in lines, for <pre>.
std::string PreText(const std::string& text) {
  // Line breaks are cut out before escaping and put back after it, so XmlText never sees one. The
  // text after the last break is added by the return, without a break of its own.
  std::string out;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    out += XmlText(text.substr(from, end - from)) + "\n";
  }
  return out + XmlText(text.substr(from));
}

// An <img> of one of the map's frames, laid out at the card's size; a frame
// larger than that is scaled down smoothly, not pixel by pixel.
std::string FrameImage(const GalleryEntry& e, const std::string& src, const std::string& alt,
                       const std::string& more) {
  // Only alt is escaped here: src and more go into the tag as given, so callers must pass text
  // already fit for markup.
  int width = 0, height = 0;
  CardSize(e.frame, &width, &height);
  bool larger = e.frame.width > width || e.frame.height > height;
  return "<img class=\"frame" + std::string(larger ? " fine" : "") + "\" src=\"" + src + "\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" alt=\"" + HtmlText(alt) + "\"" +
         more + ">";
}

std::string Card(const GalleryEntry& e, const GallerySettings& s) {
  std::string page = MapFolder(e) + "/index.html";
  std::string o = "<article class=\"card" + std::string(e.facts.valid ? "" : " refused") + "\" id=\"" + e.id +
                  "\" data-name=\"" + HtmlText(e.name) + "\" data-title=\"" + HtmlText(e.facts.title) + "\">\n";
  // The first view serves as the thumbnail. The emptiness test must come first, because an empty
  // list has no views[0].
  bool picture = !e.views.empty() && e.views[0].drawn;
  if (picture) {
    o += "<a class=\"thumb\" href=\"" + page + "\">" +
         FrameImage(e, ViewImage(e, 0), e.name + ", " + e.views[0].label, " loading=\"lazy\"") + "</a>\n";
  } else {
    o += "<div class=\"thumb report\"><p>" + HtmlText(Trouble(e)) + "</p></div>\n";
  }
  o += "<div class=\"body\">\n";
  // A Fly link needs a drawn first view, the bundled web page and a set of colour files, since the
  // web page and the map's copy live under fly/COLOURS.
  if (picture && s.page && !e.colours.empty()) {
    o += "<a class=\"fly\" href=\"" + HtmlText(FlyAddress(e, e.views[0])) + "\">Fly</a>\n";
  }
  o += "<h2><a href=\"" + page + "\">" + HtmlText(Title(e)) + "</a></h2>\n";
  o += "<p class=\"file\">" + HtmlText(e.name) + " &middot; " + Bytes(e.bytes) + "</p>\n";
  if (e.facts.valid) {
    o += "<dl>\n<dt>Bounds</dt><dd>" + Bounds(e) + "</dd>\n";
    o += "<dt>Faces</dt><dd>" + std::to_string(e.facts.faces) + "</dd>\n";
    o += "<dt>Leaves</dt><dd>" + std::to_string(e.facts.leaves) + "</dd>\n";
    o += "<dt>Visibility</dt><dd>" + std::string(e.facts.visibility ? "yes" : "no") + "</dd>\n";
    o += "<dt>Entities</dt><dd>" + HtmlText(Classes(e)) + "</dd>\n</dl>\n";
  }
  return o + "</div>\n</article>\n";
}

// Views count from 0 in the record and from 1 in file names, so k = 0 shows view-1.png. The
// picture lies beside the page and needs no prefix, while FlyAddress is relative to the site's
// root and gets ../../ in front.
std::string ViewFigure(const GalleryEntry& e, const GallerySettings& s, size_t k) {
  const GalleryView& v = e.views[k];
  std::string o = "<figure>\n";
  if (v.drawn) {
    o += FrameImage(e, "view-" + std::to_string(k + 1) + ".png", v.label, "") + "\n";
  } else {
    o += "<div class=\"missing\">not drawn</div>\n";
  }
  o += "<figcaption>" + HtmlText(v.label);
  if (v.drawn) {
    // The picture at its own size.
    o += " &middot; <a href=\"view-" + std::to_string(k + 1) + ".png\">" + std::to_string(e.frame.width) + " x " +
         std::to_string(e.frame.height) + "</a>";
  }
  if (v.drawn && s.page && !e.colours.empty()) {
    o += " &middot; <a class=\"fly\" href=\"../../" + HtmlText(FlyAddress(e, v)) + "\">Fly</a>";
  }
  std::string frame;
  for (const std::string& a : FrameArguments(e.frame)) frame += " " + a;
  o += "<br><code>--position " + HtmlText(v.position) + " --angles " + HtmlText(v.angles) + frame +
       "</code></figcaption>\n";
  return o + "</figure>\n";
}

// Heading and kind go in unescaped, so they must be fixed markup text; only the items are escaped.
// An empty list gives no section at all.
std::string List(const char* heading, const char* kind, const std::vector<std::string>& items) {
  if (items.empty()) return "";
  std::string o = "<section class=\"" + std::string(kind) + "\">\n<h2>" + heading + "</h2>\n<ul>\n";
  for (const std::string& item : items) o += "<li>" + HtmlText(item) + "</li>\n";
  return o + "</ul>\n</section>\n";
}

std::string Footer(const GallerySettings& s, const char* up) {
  std::string o = "<footer>\n<p>Made by " + HtmlText(s.program) + ".";
  if (s.page) {
    o += " Fly opens the map in the viewer's web page at that view; the page needs the site on a web server "
         "(for example <code>python3 -m http.server</code> in the folder of <a href=\"" +
         std::string(up) + "index.html\">the index</a>).";
  }
  return o + "</p>\n</footer>\n";
}
}  // namespace

std::string IndexPage(const Manifest& manifest) {
  const GallerySettings& s = manifest.settings;
  size_t n = manifest.maps.size();
  std::string count = std::to_string(n) + (n == 1 ? " map" : " maps");
  std::string o = Head;
  o += "<title>Map gallery: " + count + "</title>\n<link rel=\"stylesheet\" href=\"gallery.css\">\n</head>\n";
  o += "<body class=\"index\">\n<header>\n<h1>Map gallery</h1>\n<div class=\"tools\">\n";
  o += "<label>Filter <input id=\"filter\" type=\"search\" placeholder=\"file name or title\" "
       "autocomplete=\"off\" disabled></label>\n";
  o += "<label>Order <select id=\"order\" disabled><option value=\"name\">by file name</option>"
       "<option value=\"title\">by title</option></select></label>\n";
  o += "<span id=\"count\">" + count + "</span>\n</div>\n</header>\n<main>\n<div id=\"cards\">\n";
  for (const GalleryEntry& e : manifest.maps) o += Card(e, s);
  o += "</div>\n<p id=\"none\" hidden>No map's file name or title holds every word of the filter.</p>\n</main>\n";
  o += Footer(s, "");
  return o + "<script src=\"gallery.js\"></script>\n</body>\n</html>\n";
}

std::string MapPage(const GalleryEntry& e, const GallerySettings& s, const std::string& factsJson) {
  std::string o = Head;
  o += "<title>" + HtmlText(Title(e)) + "</title>\n<link rel=\"stylesheet\" href=\"../../gallery.css\">\n</head>\n";
  o += "<body class=\"map\">\n<header>\n<p><a href=\"../../index.html\">All maps</a></p>\n";
  o += "<h1>" + HtmlText(Title(e)) + "</h1>\n";
  o += "<p class=\"file-line\">" + HtmlText(e.name) + " &middot; " + Bytes(e.bytes) + " &middot; SHA-256 <code>" +
       e.sha256 + "</code>";
  // The map file is kept under fly/COLOURS, so a map without colours has no copy to link to.
  if (e.facts.valid && !e.colours.empty()) {
    // The download name is the part after the last slash: set/a.bsp gives a.bsp. Without a slash
    // rfind returns npos, and npos + 1 wraps to 0, so the whole name is used.
    o += " &middot; <a href=\"../../" + SiteMapFile(e) + "\" download=\"" +
         HtmlText(e.name.substr(e.name.rfind('/') + 1)) + "\">the map file</a>";
  }
  o += "</p>\n</header>\n<main>\n";
  if (!e.facts.valid) {
    o += "<section class=\"refusal\">\n<h2>Refused</h2>\n<p class=\"problems\">" + HtmlText(Trouble(e)) +
         "</p>\n</section>\n";
  }
  o += List("Problems", "problems", e.problems);
  if (!e.views.empty()) {
    o += "<section>\n<h2>Views</h2>\n<div class=\"views\">\n";
    for (size_t k = 0; k < e.views.size(); ++k) o += ViewFigure(e, s, k);
    o += "</div>\n</section>\n";
  }
  // An entry with a tour must also have a view, because the caption reads views[0] without a test.
  // FrameImage escapes its alt text itself, so the label is passed plain there and escaped in the
  // paragraph.
  if (e.tour) {
    o += "<section class=\"tour\">\n<h2>Tour</h2>\n" +
         FrameImage(e, "tour.gif", "A turn on the spot at the " + e.views[0].label, "") +
         "\n<p>A turn on the spot at the " + HtmlText(e.views[0].label) + ".</p>\n</section>\n";
  }
  // The SVG is linked in either case; the embedded picture is the PNG when there is one.
  if (e.plan) {
    o += "<section class=\"plan\">\n<h2>Plan</h2>\n<p><a href=\"plan.svg\">plan.svg</a>";
    if (e.planPng) o += " &middot; <a href=\"plan.png\">plan.png</a>";
    o += " (open the SVG for the height of each floor)</p>\n<a href=\"plan.svg\"><img src=\"" +
         std::string(e.planPng ? "plan.png" : "plan.svg") + "\" alt=\"Plan of the map\"></a>\n</section>\n";
  }
  o += List("Notes", "notes", e.notes);
  if (!factsJson.empty()) {
    o += "<section class=\"facts\">\n<h2>Facts</h2>\n<p><a href=\"facts.json\">facts.json</a>, as "
         "<code>vantry-mapinfo --json</code> reports them</p>\n<pre>" + PreText(factsJson) + "</pre>\n</section>\n";
  }
  o += "</main>\n" + Footer(s, "../../");
  return o + "</body>\n</html>\n";
}
