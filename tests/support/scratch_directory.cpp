/*
 * Creates a randomly named directory under the system's temporary folder and deletes it with its
 * contents when the object dies, with helpers to list, write and read files. Paths are held as
 * UTF-8 strings and converted at each call into the filesystem library.
 */
#include "support/scratch_directory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "platform/utf8_path.h"

namespace pyrelite::testing {

ScratchDirectory::ScratchDirectory() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    // A name taken by another directory costs one attempt, while an error such as a missing
    // permission throws from create_directory at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / ("pyrelite-test-" + std::to_string(random()));
        // create_directory answers false when the name is taken, so the directory is ours alone.
        if (std::filesystem::create_directory(candidate)) {
            path_ = utf8_from_path(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch directory in " + utf8_from_path(base));
}

ScratchDirectory::~ScratchDirectory() {
    // With an error code remove_all reports a failed deletion here instead of throwing, which
    // would end the program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_from_utf8(path_), ignored);
}

std::vector<std::string> ScratchDirectory::file_names() const {
    return file_names_in(path_);
}

std::vector<std::string> file_names_in(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(path_from_utf8(directory))) {
        names.push_back(utf8_from_path(item.path().filename()));
    }
    // The iterator gives entries in no particular order, so sorting lets tests compare whole
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream file(path_from_utf8(path), std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::string read_text(const std::string& path) {
    std::ifstream file(path_from_utf8(path), std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace pyrelite::testing
