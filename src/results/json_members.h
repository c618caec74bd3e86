// Members of the JSON objects in results files, taken as the readers of records take them: files
// come from machines nobody here controls, so a member counts only when it is of the kind asked for
// and its value is one that could have been written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace pyrelite {

// The member's text; empty when it is absent or not a text.
std::string text_member(const nlohmann::json& object, const char* key);

// The member's number, whatever it is; none when it is absent or not a number.
std::optional<double> number_member(const nlohmann::json& object, const char* key);

// The member's number when it is finite and from `minimum` to `maximum`; none otherwise.
std::optional<double> bounded_number(const nlohmann::json& object, const char* key, double minimum = 0.0,
                                     double maximum = 1e15);

// A time in a record: no test lasts longer than a few decades (`stress` runs a year at most), and a
// larger figure would overflow the counts it is shown in.
std::optional<double> seconds_member(const nlohmann::json& object, const char* key);

// The member when it is a whole number of at least 0.
std::optional<std::int64_t> count_member(const nlohmann::json& object, const char* key);

// A member that may be absent or null (`value` stays none); false when it is there and not a
// finite number of at least `minimum`.
bool read_optional_number(const nlohmann::json& object, const char* key, std::optional<double>& value, double minimum);

// `value` as a record writes a figure it may not have: the number, or null.
nlohmann::json number_or_null(const std::optional<double>& value);

}  // namespace pyrelite
