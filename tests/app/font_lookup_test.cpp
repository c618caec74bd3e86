#include "app/font_lookup.h"

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include "support/scratch_directory.h"

namespace pyrelite {
namespace {

namespace fs = std::filesystem;

FontCandidate outline(std::string file, bool monospaced = false) {
    return FontCandidate{std::move(file), 0, "TrueType", true, monospaced};
}

TEST(FirstLoadableFont, SkipsWhatTheLibraryCannotReadAndKeepsTheMatchOrder) {
    FontCandidate bitmap{"/fonts/fixed.pcf.gz", 0, "PCF", false, true};
    FontCandidate type1{"/fonts/courier.pfb", 0, "Type 1", true, true};
    FontCandidate second_face{"/fonts/family.ttc", 1, "TrueType", true, true};
    FontCandidate no_file{"", 0, "TrueType", true, true};
    FontCandidate unscalable{"/fonts/bitmap-only.ttf", 0, "TrueType", false, true};
    FontCandidate cff{"/fonts/source.otf", 0, "CFF", true, false};

    struct Case {
        std::vector<FontCandidate> fonts;
        bool need_monospaced;
        std::string expected;
    };
    const Case cases[] = {
        {{}, false, ""},
        {{outline("/fonts/a.ttf"), outline("/fonts/b.ttf")}, false, "/fonts/a.ttf"},
        {{bitmap, type1, second_face, no_file, unscalable, outline("/fonts/ok.ttf")}, false, "/fonts/ok.ttf"},
        {{bitmap, type1, second_face, no_file, unscalable}, false, ""},
        {{cff, outline("/fonts/b.ttf")}, false, "/fonts/source.otf"},
        // A monospaced face is wanted: proportional ones give way, even when they match better.
        {{outline("/fonts/sans.ttf"), cff, outline("/fonts/mono.ttf", true)}, true, "/fonts/mono.ttf"},
        {{outline("/fonts/sans.ttf"), bitmap}, true, ""},
        // The first face of a collection is fine.
        {{FontCandidate{"/fonts/family.ttc", 0, "TrueType", true, true}}, true, "/fonts/family.ttc"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(first_loadable_font(cases[i].fonts, cases[i].need_monospaced), cases[i].expected) << "case " << i;
    }
}

// A fontconfig configuration that knows only the fonts of one directory, with the system's rules
// (aliases such as sans-serif and monospace) so that matching works as it does on a desktop.
class FontDirectory : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir_ / "fonts"); }
    void TearDown() override {
        if (config_) FcConfigDestroy(config_);
    }

    // Links a system font into the directory; false when the system does not have it.
    bool add_system_font(const std::string& name) {
        const fs::path source = fs::path("/usr/share/fonts/truetype/dejavu") / name;
        if (!fs::exists(source)) return false;
        fs::create_symlink(source, dir_ / "fonts" / name);
        return true;
    }

    FcConfig* config() {
        const std::string xml = "<?xml version=\"1.0\"?><fontconfig><dir>" + (dir_ / "fonts").string() +
                                "</dir><cachedir>" + (dir_ / "cache").string() +
                                "</cachedir><include ignore_missing=\"yes\">/etc/fonts/conf.d</include></fontconfig>";
        config_ = FcConfigCreate();
        EXPECT_TRUE(FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue));
        EXPECT_TRUE(FcConfigBuildFonts(config_));
        return config_;
    }

    std::string in_dir(const std::string& name) const { return (dir_ / "fonts" / name).string(); }

private:
    testing::ScratchDirectory scratch_;
    fs::path dir_ = scratch_.path();
    FcConfig* config_ = nullptr;
};

TEST_F(FontDirectory, WithoutFontsBothPathsAreEmptySoTheBuiltInFontIsUsed) {
    const FontFiles files = find_font_files(config());
    EXPECT_EQ(files.sans, "");
    EXPECT_EQ(files.mono, "");
}

TEST_F(FontDirectory, PicksTheSansSerifAndTheMonospacedFaceForTheirRoles) {
    if (!add_system_font("DejaVuSans.ttf") || !add_system_font("DejaVuSansMono.ttf") ||
        !add_system_font("DejaVuSans-Bold.ttf")) {
        GTEST_SKIP() << "the DejaVu fonts (fonts-dejavu-core) are not installed";
    }
    const FontFiles files = find_font_files(config());
    EXPECT_EQ(files.sans, in_dir("DejaVuSans.ttf"));  // the regular face, not the bold one
    EXPECT_EQ(files.mono, in_dir("DejaVuSansMono.ttf"));
}

TEST_F(FontDirectory, WithoutAMonospacedFaceOnlyTheMonoRoleFallsBack) {
    if (!add_system_font("DejaVuSans.ttf")) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
    const FontFiles files = find_font_files(config());
    EXPECT_EQ(files.sans, in_dir("DejaVuSans.ttf"));
    // A proportional face in the monospaced roles would misalign the values and scores.
    EXPECT_EQ(files.mono, "");
}

TEST_F(FontDirectory, AMonospacedFaceAloneServesBothRoles) {
    if (!add_system_font("DejaVuSansMono.ttf")) GTEST_SKIP() << "DejaVu Sans Mono (fonts-dejavu-core) is not installed";
    const FontFiles files = find_font_files(config());
    EXPECT_EQ(files.sans, in_dir("DejaVuSansMono.ttf"));
    EXPECT_EQ(files.mono, in_dir("DejaVuSansMono.ttf"));
}

}  // namespace
}  // namespace pyrelite
