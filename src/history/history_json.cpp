#include "history/history_json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string_view>
#include <utility>

namespace pyrelite {
namespace {

using nlohmann::json;

constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

// The members of a run's object that HistoryEntry's fields hold, and the document's only one.
constexpr std::string_view run_member_names[] = {"date",         "cpu",          "type",    "score",
                                                 "time_seconds", "threads",      "resolution_w", "resolution_h",
                                                 "samples",      "version"};
constexpr std::string_view runs_member_name = "runs";

// Far beyond the 3 levels of a history, and shallow enough for the serialiser's recursion.
constexpr int max_unknown_member_depth = 64;

std::int32_t clamp_to_int32(std::int64_t value) {
    if (value < int32_min) return int32_min;
    if (value > int32_max) return int32_max;
    return static_cast<std::int32_t>(value);
}

// Converting a double outside the target range is undefined behaviour, so the range is checked on
// the double before the cast. JSON has no NaN; the check keeps the function total all the same.
std::int32_t truncate_to_int32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0) return int32_max;
    if (value <= -2147483649.0) return int32_min;
    return static_cast<std::int32_t>(value);
}

bool read_value(const json& value, std::string& field) {
    if (!value.is_string()) return false;
    field = value.get<std::string>();
    return true;
}

bool read_value(const json& value, std::int32_t& field) {
    switch (value.type()) {
    case json::value_t::boolean:
        field = value.get<bool>() ? 1 : 0;
        return true;
    case json::value_t::number_integer:
        field = clamp_to_int32(value.get<std::int64_t>());
        return true;
    case json::value_t::number_unsigned: {
        const auto unsigned_value = value.get<std::uint64_t>();
        field = unsigned_value > static_cast<std::uint64_t>(int32_max) ? int32_max
                                                                        : static_cast<std::int32_t>(unsigned_value);
        return true;
    }
    case json::value_t::number_float:
        field = truncate_to_int32(value.get<double>());
        return true;
    default:
        return false;
    }
}

bool read_value(const json& value, double& field) {
    if (!value.is_number()) return false;
    field = value.get<double>();
    return true;
}

// A member that is absent keeps the field's default; one that is present must convert.
template <typename Field>
bool read_member(const json& object, const char* key, Field& field) {
    const auto member = object.find(key);
    return member == object.end() || read_value(*member, field);
}

// Whether `value` nests arrays and objects more than `levels` deep. It stops descending at the limit,
// so that its own recursion stays bounded whatever the file holds.
bool nests_deeper_than(const json& value, int levels) {
    if (!value.is_structured()) return false;
    if (levels == 0) return true;
    for (const json& item : value) {
        if (nests_deeper_than(item, levels - 1)) return true;
    }
    return false;
}

std::string dump(const json& value, int indent) {
    return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

template <std::size_t count>
bool is_one_of(const std::string& name, const std::string_view (&names)[count]) {
    for (const std::string_view known : names) {
        if (name == known) return true;
    }
    return false;
}

// The members of `object` that are not among `known`, as text. False when one nests too deep.
template <std::size_t count>
bool read_unknown_members(const json& object, const std::string_view (&known)[count], UnknownMembers& unknown) {
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (is_one_of(member.key(), known)) continue;
        if (nests_deeper_than(member.value(), max_unknown_member_depth)) return false;
        unknown[member.key()] = dump(member.value(), -1);
    }
    return true;
}

// Adds the unknown members to `object`, never over one that the program wrote itself.
void write_unknown_members(const UnknownMembers& unknown, json& object) {
    for (const auto& [name, text] : unknown) {
        if (object.contains(name)) continue;
        json value = json::parse(text, nullptr, false);
        if (!value.is_discarded()) object[name] = std::move(value);
    }
}

// The type a run names. A name this version does not know is kept as it was, to be written back.
bool read_type(const json& object, HistoryEntry& entry) {
    std::string name;
    if (!read_member(object, "type", name)) return false;
    entry.type = parse_run_type(name);
    if (!entry.type && object.contains("type")) entry.unknown_members["type"] = dump(object["type"], -1);
    return true;
}

}  // namespace

bool read_history_run(const json& object, HistoryEntry& entry) {
    return object.is_object() && read_unknown_members(object, run_member_names, entry.unknown_members) &&
           read_member(object, "date", entry.date) &&
           read_member(object, "cpu", entry.cpu) && read_type(object, entry) &&
           read_member(object, "score", entry.score) &&
           read_member(object, "time_seconds", entry.time_seconds) &&
           read_member(object, "threads", entry.threads) &&
           read_member(object, "resolution_w", entry.resolution_w) &&
           read_member(object, "resolution_h", entry.resolution_h) &&
           read_member(object, "samples", entry.samples) && read_member(object, "version", entry.version);
}

namespace {

double finite_or_zero(double seconds) {
    return std::isfinite(seconds) ? seconds : 0.0;
}

json entry_object(const HistoryEntry& entry) {
    json object = json::object();
    object["date"] = entry.date;
    object["cpu"] = entry.cpu;
    if (entry.type) object["type"] = stored_name(*entry.type);
    object["score"] = entry.score;
    object["time_seconds"] = finite_or_zero(entry.time_seconds);
    object["threads"] = entry.threads;
    object["resolution_w"] = entry.resolution_w;
    object["resolution_h"] = entry.resolution_h;
    object["samples"] = entry.samples;
    // A run recorded before versions were recorded stays without one: "" would claim a version.
    if (!entry.version.empty()) object["version"] = entry.version;
    write_unknown_members(entry.unknown_members, object);
    return object;
}

// The serialiser replaces each invalid sequence with U+FFFD; reading its output back gives the text
// exactly as a saved file holds it.
std::string as_stored_text(const std::string& text) {
    return json::parse(dump(json(text), -1)).get<std::string>();
}

}  // namespace

ParsedHistory parse_history_text(std::string_view text) {
    // Stream extraction stops after the first complete value, so trailing text is ignored.
    std::istringstream stream{std::string(text)};
    json document;
    try {
        stream >> document;
    } catch (const json::exception&) {
        return {HistoryTextKind::malformed, {}, {}};
    }
    const auto runs = document.find(runs_member_name);  // end() for anything but an object
    if (runs == document.end() || !runs->is_array()) {
        return {HistoryTextKind::not_history, {}, {}};
    }
    ParsedHistory parsed{HistoryTextKind::history, {}, {}};
    const std::string_view document_member_names[] = {runs_member_name};
    if (!read_unknown_members(document, document_member_names, parsed.unknown_members)) {
        return {HistoryTextKind::malformed, {}, {}};
    }
    parsed.entries.reserve(runs->size());
    for (const json& run : *runs) {
        HistoryEntry entry;
        if (!read_history_run(run, entry)) return {HistoryTextKind::malformed, {}, {}};
        parsed.entries.push_back(std::move(entry));
    }
    return parsed;
}

std::string format_history_text(const std::vector<HistoryEntry>& entries, std::string_view line_break,
                                const UnknownMembers& document_members) {
    json runs = json::array();
    for (const HistoryEntry& entry : entries) runs.push_back(entry_object(entry));
    json document = json::object();
    document[runs_member_name] = std::move(runs);
    write_unknown_members(document_members, document);
    const std::string text = dump(document, 2);
    if (line_break == "\n") return text;
    std::string converted;
    converted.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n') {
            converted += line_break;
        } else {
            converted += c;
        }
    }
    return converted;
}

std::string format_run_line(const HistoryEntry& entry) {
    return dump(entry_object(entry), -1);
}

HistoryEntry as_stored(HistoryEntry entry) {
    entry.date = as_stored_text(entry.date);
    entry.cpu = as_stored_text(entry.cpu);
    entry.version = as_stored_text(entry.version);
    entry.time_seconds = finite_or_zero(entry.time_seconds);
    return entry;
}

}  // namespace pyrelite
