// Writing the report's page: text from other machines made inert, and the small inline SVG charts
// drawn from our own figures.
//
// Every text in the page that a results file carried (a host or processor name, a version, a file
// name) comes from a machine nobody here controls. It passes through html_text(), which replaces
// control characters and bidirectional overrides as printable() does and turns every character that
// means something to HTML into a reference, so no field can open a tag, close an attribute or reorder
// the figures beside it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace pyrelite {

// `text` for an HTML text node or a quoted attribute value: printable() (control characters,
// bidirectional overrides and broken UTF-8 become '?'), then &, <, >, " and ' as references.
std::string html_text(std::string_view text);

// A value as compact ASCII JSON for a <script type="application/json"> block: '<', '>' and '&' become \u
// escapes, so that nothing in a string can end the block ("</script>") or open a comment in it, and
// the text is still the same JSON value.
std::string script_json(const nlohmann::json& value);

// A coordinate for SVG: a finite number with at most one decimal ("12", "12.5"); anything not finite
// is 0.
std::string svg_number(double value);

// A number for people with `decimals` decimals ("4567", "98.5").
std::string figure_text(double value, int decimals);

// Maps a range of figures onto a range of the drawing, linearly; an empty range maps to its middle.
struct LinearScale {
    double from_low = 0.0, from_high = 1.0, to_low = 0.0, to_high = 1.0;
    double operator()(double value) const;
};

// About `count` round tick values within [low, high]: steps of 1, 2 or 5 times a power of ten.
std::vector<double> round_ticks(double low, double high, int count);

// One chart as inline SVG: an image for assistive technology (role "img") named by its title and
// described by its text alternative; its shapes are styled by the page's classes, and text anchored at
// its middle or end takes the class "m" or "e", which the page's style must define.
class SvgChart {
public:
    enum class Anchor { start, middle, end };

    // `id` must be unique in the page: the title's and the description's ids are made from it.
    SvgChart(std::string_view id, double width, double height, std::string_view title, std::string_view description);

    void rect(double x, double y, double width, double height, std::string_view css_class);
    void line(double x1, double y1, double x2, double y2, std::string_view css_class);
    void polyline(const std::vector<std::pair<double, double>>& points, std::string_view css_class);
    void circle(double x, double y, double radius, std::string_view css_class);
    // `text` is escaped here.
    void text(double x, double y, std::string_view text, std::string_view css_class, Anchor anchor = Anchor::start);

    // What is drawn until close_group() is moved right by `x` and anchored as `anchor` says: a column of
    // hundreds of labels or bars gives its place once, not in every element.
    void open_group(double x, Anchor anchor = Anchor::start);
    void close_group();

    // The whole <svg> element.
    std::string finish();

private:
    std::string svg_;
};

}  // namespace pyrelite
