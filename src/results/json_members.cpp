/*
 * Reads members of parsed JSON without throwing on a missing key or a wrong type: a bad value
 * comes back as an empty string or none, and the numeric readers build on one another.
 */
#include "results/json_members.h"

#include <cmath>

namespace pyrelite {

using nlohmann::json;

// An absent member, a non-string and a stored empty string all give the same result.
std::string text_member(const json& object, const char* key) {
    const auto member = object.find(key);
    return member != object.end() && member->is_string() ? member->get<std::string>() : std::string();
}

std::optional<double> number_member(const json& object, const char* key) {
    const auto member = object.find(key);
    if (member == object.end() || !member->is_number()) return std::nullopt;
    return member->get<double>();
}

// Both bounds are inclusive. NaN would pass both comparisons, hence the finiteness test.
std::optional<double> bounded_number(const json& object, const char* key, double minimum, double maximum) {
    const std::optional<double> value = number_member(object, key);
    if (!value || !std::isfinite(*value) || *value < minimum || *value > maximum) return std::nullopt;
    return value;
}

std::optional<double> seconds_member(const json& object, const char* key) {
    return bounded_number(object, key, 0.0, 1e9);
}

// 3.0 is refused because it is stored as a float. An unsigned value above the int64 maximum
// converts to a negative one, so the sign test drops it too.
std::optional<std::int64_t> count_member(const json& object, const char* key) {
    const auto member = object.find(key);
    if (member == object.end() || !member->is_number_integer()) return std::nullopt;
    const std::int64_t value = member->get<std::int64_t>();
    if (value < 0) return std::nullopt;
    return value;
}

// Absent or null succeeds and leaves value as it was; a present but unusable member clears it and
// returns false.
bool read_optional_number(const json& object, const char* key, std::optional<double>& value, double minimum) {
    const auto member = object.find(key);
    if (member == object.end() || member->is_null()) return true;
    value = bounded_number(object, key, minimum);
    return value.has_value();
}

json number_or_null(const std::optional<double>& value) {
    return value ? json(*value) : json(nullptr);
}

}  // namespace pyrelite
