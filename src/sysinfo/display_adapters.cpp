#include "sysinfo/display_adapters.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <utility>

#include "sysinfo/pci_ids.h"
#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

// What one device folder of sysfs tells about an adapter.
struct AdapterFacts {
    std::string driver;     // the bound driver's name, empty when none is bound
    std::string pci_slot;   // "0000:03:00.0"; empty for a device on another bus
    std::optional<std::uint16_t> vendor;
    std::optional<std::uint16_t> device;
    std::optional<std::uint32_t> device_class;  // 0x030000 is a VGA controller
    std::optional<std::uint64_t> memory_bytes;
};

// Adapters that a virtual machine or the firmware provides, by their kernel driver. Their PCI IDs
// often say little (the Bochs adapter's 1234:1111 is in no database) or are not PCI IDs at all
// (a virtio device's), so the driver names them.
struct VirtualDriver {
    std::string_view driver;
    std::string_view name;
};
constexpr VirtualDriver virtual_drivers[] = {
    {"virtio_gpu", "Virtio GPU (virtual)"},
    {"bochs-drm", "Bochs/QEMU standard VGA (virtual)"},
    {"qxl", "QXL paravirtual graphics (virtual)"},
    {"vmwgfx", "VMware SVGA II (virtual)"},
    {"vboxvideo", "VirtualBox graphics adapter (virtual)"},
    {"hyperv_drm", "Hyper-V synthetic video (virtual)"},
    {"cirrus", "Cirrus Logic GD5446 (virtual)"},
    {"cirrus-qemu", "Cirrus Logic GD5446 (virtual)"},
    // A virtio GPU whose own driver is not loaded: the PCI transport is all there is.
    {"virtio-pci", "Virtio GPU (virtual)"},
    // simpledrm drives the framebuffer that the firmware set up, until a GPU's own driver takes over.
    {"simple-framebuffer", "Firmware framebuffer (simpledrm, no GPU driver)"},
};

std::optional<std::uint64_t> read_hex(const std::filesystem::path& path) {
    const auto text = read_text_file(path);
    if (!text) return std::nullopt;
    std::string_view digits = trim_blanks(*text);
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc{} || end == digits.data() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<std::uint16_t> read_id(const std::filesystem::path& path) {
    const auto value = read_hex(path);
    if (!value || *value > 0xffff) return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

// The value of `key` in a uevent file's KEY=VALUE lines.
std::string uevent_value(std::string_view uevent, std::string_view key) {
    while (!uevent.empty()) {
        const auto line_end = uevent.find('\n');
        const std::string_view line = uevent.substr(0, line_end);
        uevent = line_end == std::string_view::npos ? std::string_view{} : uevent.substr(line_end + 1);
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
            return std::string(trim_blanks(line.substr(key.size() + 1)));
        }
    }
    return {};
}

AdapterFacts read_adapter_facts(const std::filesystem::path& device_directory) {
    AdapterFacts facts;
    // The uevent file holds the driver's name and the PCI address as plain text, where sysfs
    // otherwise gives them as symbolic links (driver) and folder names.
    const std::string uevent = read_text_file(device_directory / "uevent").value_or(std::string{});
    facts.driver = uevent_value(uevent, "DRIVER");
    facts.pci_slot = uevent_value(uevent, "PCI_SLOT_NAME");
    facts.vendor = read_id(device_directory / "vendor");
    facts.device = read_id(device_directory / "device");
    if (const auto device_class = read_hex(device_directory / "class"); device_class && *device_class <= 0xffffff) {
        facts.device_class = static_cast<std::uint32_t>(*device_class);
    }
    if (const auto text = read_text_file(device_directory / "mem_info_vram_total")) {
        const auto bytes = leading_unsigned(trim_blanks(*text));
        if (bytes && *bytes > 0) facts.memory_bytes = bytes;
    }
    return facts;
}

std::string hex_ids(std::uint16_t vendor, std::uint16_t device) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", static_cast<unsigned>(vendor), static_cast<unsigned>(device));
    return text;
}

std::string pci_adapter_name(std::uint16_t vendor, std::uint16_t device, std::string_view pci_ids) {
    const PciIdNames names = find_pci_id_names(pci_ids, vendor, device);
    if (names.vendor && names.device) return *names.vendor + " " + *names.device;
    if (names.vendor) return *names.vendor + " device " + hex_ids(vendor, device);
    return "Display adapter " + hex_ids(vendor, device);
}

GpuDevice describe(const AdapterFacts& facts, std::string_view pci_ids) {
    for (const VirtualDriver& known : virtual_drivers) {
        if (facts.driver == known.driver) {
            return GpuDevice{std::string(known.name), GpuDeviceType::virtual_gpu, facts.memory_bytes};
        }
    }
    GpuDevice adapter;
    adapter.dedicated_bytes = facts.memory_bytes;
    if (!facts.pci_slot.empty() && facts.vendor && facts.device) {
        adapter.name = pci_adapter_name(*facts.vendor, *facts.device, pci_ids);
    } else {
        // A system-on-chip's display controller or GPU: its driver is the most telling name.
        adapter.name = facts.driver.empty() ? "Display adapter" : "Display adapter (" + facts.driver + ")";
    }
    // Intel's graphics on the root bus are part of the processor; its discrete cards sit behind a port.
    const bool root_bus = facts.pci_slot.size() > 8 && facts.pci_slot.compare(4, 4, ":00:") == 0;
    if (facts.vendor == 0x8086 && root_bus) adapter.type = GpuDeviceType::integrated;
    return adapter;
}

// N for a folder named cardN; connectors (card0-HDMI-A-1) and render nodes are no adapters.
std::optional<std::uint64_t> card_number_of(const std::string& name) {
    constexpr std::string_view prefix = "card";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::string_view digits = std::string_view(name).substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return leading_unsigned(digits);
}

// The folders of `directory` whose names `key_of` accepts, in the order of their keys (a
// directory's listing order is arbitrary).
template <typename Key, typename KeyOf>
std::vector<std::filesystem::path> sorted_entries(const std::filesystem::path& directory, KeyOf key_of) {
    std::vector<std::pair<Key, std::filesystem::path>> keyed;
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (const std::optional<Key> key = key_of(entries->path().filename().string())) {
            keyed.emplace_back(*key, entries->path());
        }
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::filesystem::path> paths;
    for (auto& [key, path] : keyed) paths.push_back(std::move(path));
    return paths;
}

}  // namespace

std::vector<GpuDevice> list_display_adapters(const std::filesystem::path& root, std::string_view pci_ids) {
    std::vector<GpuDevice> adapters;
    std::set<std::string> slots_seen;
    bool virtio_gpu_seen = false;
    for (const auto& card : sorted_entries<std::uint64_t>(root / "sys/class/drm", card_number_of)) {
        std::error_code error;
        if (!std::filesystem::is_directory(card / "device", error)) continue;
        const AdapterFacts facts = read_adapter_facts(card / "device");
        if (!facts.pci_slot.empty() && !slots_seen.insert(facts.pci_slot).second) continue;  // a second card node
        virtio_gpu_seen = virtio_gpu_seen || facts.driver == "virtio_gpu";
        adapters.push_back(describe(facts, pci_ids));
    }
    const auto any_name = [](const std::string& name) { return std::optional<std::string>(name); };
    for (const auto& device : sorted_entries<std::string>(root / "sys/bus/pci/devices", any_name)) {
        const AdapterFacts facts = read_adapter_facts(device);
        const bool display_controller = facts.device_class && (*facts.device_class >> 16) == 0x03;
        if (!display_controller || facts.pci_slot.empty() || !slots_seen.insert(facts.pci_slot).second) continue;
        // A virtio GPU's DRM device is the virtio device on top of this PCI one, so it has no PCI
        // address to match: the card listed above is this adapter.
        if (facts.driver == "virtio-pci" && virtio_gpu_seen) continue;
        adapters.push_back(describe(facts, pci_ids));
    }
    return adapters;
}

}  // namespace pyrelite
