/*
 * Lists the graphics devices that the Vulkan loader reports, each with its name, kind and largest
 * device-local heap. The loader library is opened at run time, and the other Vulkan functions are
 * looked up by name through its vkGetInstanceProcAddr. Work runs from library to instance to
 * device queries, and is undone in reverse. A failed step gives an empty list, just as a machine
 * without devices does.
 */
#include "sysinfo/linux/vulkan_devices.h"

#include <dlfcn.h>

#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>

#include <algorithm>
#include <cstring>

namespace pyrelite {
namespace {

// The loader library, closed again when the listing is done.
class VulkanLoader {
public:
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call, and RTLD_LOCAL
    // keeps the library's symbols out of other libraries' lookups. A failed open leaves the handle
    // null.
    VulkanLoader() : handle_(::dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL)) {}
    ~VulkanLoader() {
        if (handle_ != nullptr) ::dlclose(handle_);
    }
    // A copy would close the same handle twice.
    VulkanLoader(const VulkanLoader&) = delete;
    VulkanLoader& operator=(const VulkanLoader&) = delete;

    // The returned pointer leads into the library, so it must not be called once this object is
    // destroyed.
    PFN_vkGetInstanceProcAddr get_instance_proc_addr() const {
        if (handle_ == nullptr) return nullptr;
        return reinterpret_cast<PFN_vkGetInstanceProcAddr>(::dlsym(handle_, "vkGetInstanceProcAddr"));
    }

private:
    void* handle_;
};

// The instance-level functions the listing needs; all null when one cannot be found.
struct InstanceFunctions {
    PFN_vkDestroyInstance destroy_instance = nullptr;
    PFN_vkEnumeratePhysicalDevices enumerate_physical_devices = nullptr;
    PFN_vkGetPhysicalDeviceProperties get_properties = nullptr;
    PFN_vkGetPhysicalDeviceMemoryProperties get_memory_properties = nullptr;

    // describe_devices calls its functions without null checks, so this must hold before it runs.
    bool complete() const {
        return destroy_instance && enumerate_physical_devices && get_properties && get_memory_properties;
    }
};

template <typename Function>
Function instance_function(PFN_vkGetInstanceProcAddr get_proc, VkInstance instance, const char* name) {
    // The cast is unchecked: `Function` must be the type that belongs to `name`.
    return reinterpret_cast<Function>(get_proc(instance, name));
}

VkInstance create_instance(PFN_vkGetInstanceProcAddr get_proc) {
    // No instance exists yet, so this lookup passes a null one; the later lookups need the real
    // instance.
    const auto create = instance_function<PFN_vkCreateInstance>(get_proc, VK_NULL_HANDLE, "vkCreateInstance");
    if (create == nullptr) return VK_NULL_HANDLE;

    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "Pyrelite";
    application.apiVersion = VK_API_VERSION_1_0;  // only 1.0 queries are made
    VkInstanceCreateInfo create_info{};
    create_info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    create_info.pApplicationInfo = &application;

    VkInstance instance = VK_NULL_HANDLE;
    if (create(&create_info, nullptr, &instance) != VK_SUCCESS) return VK_NULL_HANDLE;
    return instance;
}

GpuDeviceType device_type_of(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return GpuDeviceType::integrated;
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return GpuDeviceType::discrete;
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return GpuDeviceType::virtual_gpu;
        case VK_PHYSICAL_DEVICE_TYPE_CPU: return GpuDeviceType::cpu;
        default: return GpuDeviceType::other;
    }
}

// The largest device-local heap stands for the dedicated video memory.
std::uint64_t largest_device_local_heap(const VkPhysicalDeviceMemoryProperties& memory) {
    // Heaps are compared, not added up: device-local heaps of 8 GiB and 256 MiB give 8 GiB. With
    // no device-local heap the result is 0, which choose_gpu reads as a known size, not an unknown
    // one.
    std::uint64_t largest = 0;
    // The limit keeps the index inside the fixed-size memoryHeaps array.
    const std::uint32_t heaps = std::min<std::uint32_t>(memory.memoryHeapCount, VK_MAX_MEMORY_HEAPS);
    for (std::uint32_t i = 0; i < heaps; ++i) {
        if (memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) {
            largest = std::max<std::uint64_t>(largest, memory.memoryHeaps[i].size);
        }
    }
    return largest;
}

std::vector<GpuDevice> describe_devices(VkInstance instance, const InstanceFunctions& vk) {
    // The first call only asks for the count. The second takes `count` as the room available and
    // overwrites it with the number of handles written.
    std::uint32_t count = 0;
    if (vk.enumerate_physical_devices(instance, &count, nullptr) != VK_SUCCESS) return {};
    std::vector<VkPhysicalDevice> handles(count);
    // VK_INCOMPLETE only means a device appeared between the two calls; the first `count` are valid.
    const VkResult listed = vk.enumerate_physical_devices(instance, &count, handles.data());
    if (listed != VK_SUCCESS && listed != VK_INCOMPLETE) return {};
    // If fewer devices were written than first counted, this drops the unfilled handles before
    // they are queried.
    handles.resize(count);

    std::vector<GpuDevice> devices;
    for (VkPhysicalDevice handle : handles) {
        VkPhysicalDeviceProperties properties{};
        vk.get_properties(handle, &properties);
        VkPhysicalDeviceMemoryProperties memory{};
        vk.get_memory_properties(handle, &memory);
        // deviceName is NUL-terminated UTF-8; strnlen guards a driver that fills it to the end.
        const std::size_t name_length = ::strnlen(properties.deviceName, sizeof properties.deviceName);
        devices.push_back(GpuDevice{std::string(properties.deviceName, name_length),
                                    device_type_of(properties.deviceType),
                                    largest_device_local_heap(memory)});
    }
    return devices;
}

}  // namespace

std::vector<GpuDevice> list_vulkan_devices() {
    // Declared first so that it is destroyed last: the instance and every function pointer below
    // depend on the library staying loaded.
    const VulkanLoader loader;
    const PFN_vkGetInstanceProcAddr get_proc = loader.get_instance_proc_addr();
    if (get_proc == nullptr) return {};

    const VkInstance instance = create_instance(get_proc);
    if (instance == VK_NULL_HANDLE) return {};

    InstanceFunctions vk;
    vk.destroy_instance = instance_function<PFN_vkDestroyInstance>(get_proc, instance, "vkDestroyInstance");
    vk.enumerate_physical_devices =
        instance_function<PFN_vkEnumeratePhysicalDevices>(get_proc, instance, "vkEnumeratePhysicalDevices");
    vk.get_properties =
        instance_function<PFN_vkGetPhysicalDeviceProperties>(get_proc, instance, "vkGetPhysicalDeviceProperties");
    vk.get_memory_properties = instance_function<PFN_vkGetPhysicalDeviceMemoryProperties>(
        get_proc, instance, "vkGetPhysicalDeviceMemoryProperties");

    std::vector<GpuDevice> devices;
    if (vk.complete()) devices = describe_devices(instance, vk);
    // This also runs when another function was not found, so the instance is still released. The
    // listed devices hold copied names and sizes, and outlive it.
    if (vk.destroy_instance != nullptr) vk.destroy_instance(instance, nullptr);
    return devices;
}

}  // namespace pyrelite
