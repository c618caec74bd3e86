#include "app/font_lookup.h"

#include "app/window_backend.h"

#include <memory>

namespace pyrelite {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

std::string string_property(FcPattern* font, const char* property) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(font, property, 0, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

FontCandidate describe(FcPattern* font) {
    FontCandidate candidate;
    candidate.file = string_property(font, FC_FILE);
    candidate.format = string_property(font, FC_FONTFORMAT);
    FcPatternGetInteger(font, FC_INDEX, 0, &candidate.index);
    FcBool scalable = FcFalse;
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    candidate.scalable = scalable == FcTrue;
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
    candidate.monospaced = spacing == FC_MONO || spacing == FC_CHARCELL;
    return candidate;
}

bool loadable(const FontCandidate& font, bool need_monospaced) {
    const bool outline_format = font.format == "TrueType" || font.format == "CFF";
    return !font.file.empty() && font.index == 0 && font.scalable && outline_format &&
           (font.monospaced || !need_monospaced);
}

const FcChar8* fc_text(const std::string& text) { return reinterpret_cast<const FcChar8*>(text.c_str()); }

}  // namespace

std::string first_loadable_font(const std::vector<FontCandidate>& best_first, bool need_monospaced) {
    for (const FontCandidate& font : best_first) {
        if (loadable(font, need_monospaced)) return font.file;
    }
    return {};
}

std::vector<FontCandidate> fonts_matching(FcConfig* config, const std::string& family, const std::string& generic) {
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    if (!pattern) return {};
    // Families listed in order of preference: the wanted face, then any face of its kind.
    FcPatternAddString(pattern.get(), FC_FAMILY, fc_text(family));
    FcPatternAddString(pattern.get(), FC_FAMILY, fc_text(generic));
    if (generic == "monospace") FcPatternAddInteger(pattern.get(), FC_SPACING, FC_MONO);
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    // The whole list, best match first, rather than the single best match, so that a best match the
    // library cannot read gives way to the next one.
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcFontSet, FontSetDeleter> sorted(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
    std::vector<FontCandidate> fonts;
    if (!sorted) return fonts;
    for (int i = 0; i < sorted->nfont; ++i) fonts.push_back(describe(sorted->fonts[i]));
    return fonts;
}

FontFiles find_font_files(FcConfig* config) {
    FontFiles files;
    files.sans = first_loadable_font(fonts_matching(config, "Segoe UI", "sans-serif"), false);
    files.mono = first_loadable_font(fonts_matching(config, "Consolas", "monospace"), true);
    return files;
}

FontFiles find_interface_fonts() {
    // A configuration of its own, destroyed after the one lookup at start-up: nothing of
    // fontconfig stays in memory while the window runs.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    FontFiles files = find_font_files(config);
    FcConfigDestroy(config);
    return files;
}

}  // namespace pyrelite
