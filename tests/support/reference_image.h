// A reference image for a tiny configuration, made by rendering it: the verdict on a run can then be
// tested in a second instead of the twenty minutes the benchmark's own image takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/records.h"
#include "bench/standard_image.h"

namespace pyrelite::testing {

// The whole frame of `config`, rendered by the engine.
std::vector<std::uint8_t> render_frame(const BenchmarkConfig& config);

// The digests of `frame` as the reference for `config`'s image. Owns what view() refers to.
class OwnedReference {
public:
    OwnedReference(const BenchmarkConfig& config, const std::vector<std::uint8_t>& frame);
    OwnedReference(const OwnedReference&) = delete;
    OwnedReference& operator=(const OwnedReference&) = delete;

    const ImageReference& view() const { return view_; }

private:
    std::string image_sha256_;
    std::vector<std::string> tile_sha256_;
    std::vector<GoldenTile> tiles_;
    ImageReference view_;
};

}  // namespace pyrelite::testing
