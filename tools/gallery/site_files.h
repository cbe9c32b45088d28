// The style sheet and script of the gallery's pages (site/gallery.css and
// site/gallery.js, built into the program), written into every site.
#pragma once

extern const char* const GalleryCss;
extern const char* const GalleryScript;
