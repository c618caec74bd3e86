// Finding the interface's two font files through fontconfig: the best match for "Segoe UI" (any
// sans-serif face will do) and for "Consolas" (any monospaced face). A path stays empty when no
// installed font fits, and the interface then uses the library's built-in font.
#pragma once

#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "ui/theme.h"

namespace pyrelite {

// One installed font as fontconfig describes it.
struct FontCandidate {
    std::string file;
    int index = 0;           // the face within the file
    std::string format;      // fontconfig's font format, e.g. "TrueType", "CFF", "PCF"
    bool scalable = false;
    bool monospaced = false;
};

// The first candidate of `best_first` that the interface can load, or an empty path. The library
// reads the first face of a TrueType or OpenType file and nothing else (no bitmap formats, no later
// face of a collection); `need_monospaced` also skips proportional faces.
std::string first_loadable_font(const std::vector<FontCandidate>& best_first, bool need_monospaced);

// The installed fonts of `config` (null: the default configuration), best match for `family` first,
// falling back to the generic family `generic` ("sans-serif" or "monospace").
std::vector<FontCandidate> fonts_matching(FcConfig* config, const std::string& family, const std::string& generic);

// Both files, from `config` (null: the default configuration). find_interface_fonts() (see
// window_backend.h) looks them up in the system's font configuration, loaded for that lookup only.
FontFiles find_font_files(FcConfig* config);

}  // namespace pyrelite
