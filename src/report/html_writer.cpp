/*
 * Turns text, JSON values and figures into strings for an HTML page, and builds an SVG chart by
 * appending elements to one string. The SvgChart constructor writes the opening tag with its title
 * and description, each drawing call adds after what is there, so later shapes paint over earlier
 * ones, and finish() adds the closing tag. Titles, descriptions and labels pass through
 * html_text(), while class names are written as given and must be plain names. Nothing counts
 * groups, so the caller pairs open_group() with close_group() before finish().
 */
#include "report/html_writer.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "text/printable_text.h"

namespace pyrelite {

std::string html_text(std::string_view text) {
    const std::string shown = printable(text);
    std::string escaped;
    escaped.reserve(shown.size());
    for (char c : shown) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// The dump is ASCII only, and its replace handler puts U+FFFD where a string holds broken UTF-8,
// where the default handler would throw.
std::string script_json(const nlohmann::json& value) {
    // Outside its strings JSON has none of these characters, so replacing them everywhere changes
    // only strings, and there into escapes that mean the same characters.
    const std::string text = value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<':
                escaped += "\\u003c";
                break;
            case '>':
                escaped += "\\u003e";
                break;
            case '&':
                escaped += "\\u0026";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string svg_number(double value) {
    if (!std::isfinite(value)) value = 0.0;
    const double rounded = std::round(value * 10.0) / 10.0;
    char text[64];
    // Tested after rounding, so 12.04 becomes 12.0 and is written "12", while 12.34 is written
    // "12.3".
    if (rounded == std::trunc(rounded)) {
        std::snprintf(text, sizeof text, "%.0f", rounded);
    } else {
        std::snprintf(text, sizeof text, "%.1f", rounded);
    }
    // A small negative such as -0.04 rounds to negative zero and prints as "-0"; coordinate()
    // recognises a default only by the text "0".
    return std::string(text) == "-0" ? "0" : text;
}

std::string figure_text(double value, int decimals) {
    char text[64];
    // Trailing zeros stay, unlike in svg_number(): 98 with one decimal is "98.0".
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double LinearScale::operator()(double value) const {
    // Written as a negation so that a NaN bound lands here too, along with equal or reversed
    // bounds.
    if (!(from_high > from_low)) return (to_low + to_high) / 2.0;
    // Values outside the range are extrapolated, not clamped. to_low may exceed to_high, which
    // turns an axis over: 2.5 from 0..10 onto 100..0 gives 75.
    return to_low + (value - from_low) / (from_high - from_low) * (to_high - to_low);
}

std::vector<double> round_ticks(double low, double high, int count) {
    if (!(high > low) || !std::isfinite(high - low) || count < 1) return {low};
    // For 0 to 100 and a count of 5 the rough step is 20, so power is 10; steps 10, 20, 50 and 100
    // give 10, 5, 2 and 1 intervals, and 20 wins.
    const double power = std::pow(10.0, std::floor(std::log10((high - low) / count)));
    // Of the round steps near the rough one, the one whose tick count comes closest to `count`.
    double step = power;
    for (const double factor : {2.0, 5.0, 10.0}) {
        const double candidate = factor * power;
        if (std::abs((high - low) / candidate - count) < std::abs((high - low) / step - count)) step = candidate;
    }
    std::vector<double> ticks;
    // Multiplying a whole k avoids the drift of repeated addition, and the 1e-9 of a step keeps an
    // end tick that rounding puts just outside. The cap of 50 also ends the loop where k is too
    // large for ++k to change it.
    for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9 && ticks.size() < 50; ++k) {
        // ceil() of a small negative is negative zero, which is stored here as plain zero.
        ticks.push_back(k == 0.0 ? 0.0 : k * step);
    }
    return ticks;
}

namespace {

// The page's classes for text anchored at its middle or its end ("m", "e"): a thousand labels stay short.
const char* anchor_class(SvgChart::Anchor anchor) {
    switch (anchor) {
        case SvgChart::Anchor::middle:
            return "m";
        case SvgChart::Anchor::end:
            return "e";
        case SvgChart::Anchor::start:
            break;
    }
    return "";
}

// A coordinate as an attribute; none for 0, SVG's default, which the bars and labels of a long chart
// drawn in a moved group often are.
std::string coordinate(const char* name, double value) {
    const std::string number = svg_number(value);
    return number == "0" ? std::string() : std::string(" ") + name + "=\"" + number + "\"";
}

}  // namespace

SvgChart::SvgChart(std::string_view id, double width, double height, std::string_view title,
                   std::string_view description) {
    const std::string name = html_text(id), w = svg_number(width), h = svg_number(height);
    // The viewBox repeats the width and height, so drawing units match the chart's stated size.
    svg_ = "<svg role=\"img\" aria-labelledby=\"" + name + "-t\" aria-describedby=\"" + name + "-d\" width=\"" + w +
           "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\"><title id=\"" + name + "-t\">" +
           html_text(title) + "</title><desc id=\"" + name + "-d\">" + html_text(description) + "</desc>\n";
}

void SvgChart::rect(double x, double y, double width, double height, std::string_view css_class) {
    svg_ += "<rect";
    if (!css_class.empty()) svg_ += " class=\"" + std::string(css_class) + "\"";
    svg_ += coordinate("x", x) + coordinate("y", y) + " width=\"" + svg_number(width) + "\" height=\"" +
            svg_number(height) + "\"/>";
}

void SvgChart::line(double x1, double y1, double x2, double y2, std::string_view css_class) {
    svg_ += "<line class=\"" + std::string(css_class) + "\" x1=\"" + svg_number(x1) + "\" y1=\"" + svg_number(y1) +
            "\" x2=\"" + svg_number(x2) + "\" y2=\"" + svg_number(y2) + "\"/>";
}

void SvgChart::polyline(const std::vector<std::pair<double, double>>& points, std::string_view css_class) {
    if (points.empty()) return;
    svg_ += "<polyline class=\"" + std::string(css_class) + "\" points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
        svg_ += (i ? " " : "") + svg_number(points[i].first) + "," + svg_number(points[i].second);
    }
    svg_ += "\"/>";
}

void SvgChart::circle(double x, double y, double radius, std::string_view css_class) {
    svg_ += "<circle class=\"" + std::string(css_class) + "\" cx=\"" + svg_number(x) + "\" cy=\"" + svg_number(y) +
            "\" r=\"" + svg_number(radius) + "\"/>";
}

void SvgChart::text(double x, double y, std::string_view text, std::string_view css_class, Anchor anchor) {
    std::string classes(css_class);
    // Class "axis" anchored at its end becomes "axis e".
    if (anchor != Anchor::start) classes += (classes.empty() ? "" : " ") + std::string(anchor_class(anchor));
    svg_ += "<text";
    if (!classes.empty()) svg_ += " class=\"" + classes + "\"";
    svg_ += coordinate("x", x) + coordinate("y", y) + ">" + html_text(text) + "</text>\n";
}

// Text inside drawn with Anchor::start writes no anchor class of its own, so the group's can apply
// to it.
void SvgChart::open_group(double x, Anchor anchor) {
    svg_ += "<g";
    if (anchor != Anchor::start) svg_ += " class=\"" + std::string(anchor_class(anchor)) + "\"";
    svg_ += " transform=\"translate(" + svg_number(x) + ")\">\n";
}

void SvgChart::close_group() {
    svg_ += "</g>\n";
}

std::string SvgChart::finish() {
    // Moves the string out, so this must be the last call on the chart.
    return std::move(svg_) + "</svg>";
}

}  // namespace pyrelite
