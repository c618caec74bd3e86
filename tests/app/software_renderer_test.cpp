/*
 * Runs renderer strings through is_software_renderer and compares each answer with the table's,
 * printing the string on a mismatch.
 */
#include "app/software_renderer.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

TEST(SoftwareRenderer, TellsTheProcessorRasterisersFromGraphicsCards) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // LLVM in the name decides nothing: the Radeon string carries it and is a graphics card. A
    // wrapper takes the answer of what it wraps, so zink over llvmpipe is software.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"llvmpipe (LLVM 11.0.1, 128 bits)", true},
        {"softpipe", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"Mesa X11 Software Rasterizer", true},
        {"GDI Generic", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6800 (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce RTX 3070/PCIe/SSE2", false},
        {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_software_renderer(c.renderer), c.software) << c.renderer;
}

}  // namespace
}  // namespace pyrelite
