// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include <string>
#include <vector>

namespace pyrelite::testing {

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> file_names() const;  // sorted

private:
    std::string path_;
};

std::vector<std::string> file_names_in(const std::string& directory);  // sorted
void write_text(const std::string& path, const std::string& text);
std::string read_text(const std::string& path);  // throws when the file cannot be read

}  // namespace pyrelite::testing
