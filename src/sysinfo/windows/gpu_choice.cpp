// The graphics adapter on Windows: the DXGI adapters.
#include "sysinfo/gpu_choice.h"

#include <windows.h>
#include <dxgi.h>

#include <cwchar>
#include <iterator>
#include <vector>

#include "platform/windows/wide_text.h"

namespace pyrelite {

void probe_gpu(SystemInfo& info) {
    // A factory of its own, apart from whatever device the window renders with.
    IDXGIFactory1* factory = nullptr;
    if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)))) return;
    std::vector<GpuDevice> devices;
    IDXGIAdapter1* adapter = nullptr;
    for (UINT index = 0; factory->EnumAdapters1(index, &adapter) != DXGI_ERROR_NOT_FOUND; ++index) {
        DXGI_ADAPTER_DESC1 description{};
        if (SUCCEEDED(adapter->GetDesc1(&description))) {
            const std::size_t length = wcsnlen(description.Description, std::size(description.Description));
            // The software rasteriser (WARP) shares the processor's memory and is never the answer.
            const bool software = (description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0;
            devices.push_back(GpuDevice{utf8_from_wide(std::wstring_view(description.Description, length)),
                                        software ? GpuDeviceType::cpu : GpuDeviceType::other,
                                        description.DedicatedVideoMemory});
        }
        adapter->Release();
    }
    factory->Release();
    probe_gpu(info, devices);
}

}  // namespace pyrelite
