#include "render/exact_math.h"

#include <cmath>

namespace pyrelite {
namespace {

// Double-double arithmetic: a value is hi + lo with |lo| at most half an ulp of hi, about 106 bits.
// The error-free transformations below need round-to-nearest and no fused multiply-add, which
// -ffp-contract=off guarantees.
struct DoubleDouble {
    double hi;
    double lo;
};

DoubleDouble quick_two_sum(double a, double b) {  // |a| >= |b|
    const double sum = a + b;
    return {sum, b - (sum - a)};
}

DoubleDouble two_sum(double a, double b) {
    const double sum = a + b;
    const double b_part = sum - a;
    return {sum, (a - (sum - b_part)) + (b - b_part)};
}

// Dekker's split: hi holds the upper 26 bits of a, lo the rest, so that products of halves are exact.
void split(double a, double& hi, double& lo) {
    const double scaled = 134217729.0 * a;  // 2^27 + 1
    hi = scaled - (scaled - a);
    lo = a - hi;
}

DoubleDouble two_product(double a, double b) {
    const double product = a * b;
    double a_hi, a_lo, b_hi, b_lo;
    split(a, a_hi, a_lo);
    split(b, b_hi, b_lo);
    return {product, ((a_hi * b_hi - product) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo};
}

DoubleDouble add(DoubleDouble a, DoubleDouble b) {
    DoubleDouble sum = two_sum(a.hi, b.hi);
    const DoubleDouble low = two_sum(a.lo, b.lo);
    sum.lo += low.hi;
    sum = quick_two_sum(sum.hi, sum.lo);
    sum.lo += low.lo;
    return quick_two_sum(sum.hi, sum.lo);
}

DoubleDouble negate(DoubleDouble a) { return {-a.hi, -a.lo}; }

DoubleDouble multiply(DoubleDouble a, DoubleDouble b) {
    DoubleDouble product = two_product(a.hi, b.hi);
    product.lo += a.hi * b.lo + a.lo * b.hi;
    return quick_two_sum(product.hi, product.lo);
}

DoubleDouble divide(DoubleDouble a, DoubleDouble b) {
    // Long division in three steps of one double each.
    const double q1 = a.hi / b.hi;
    DoubleDouble rest = add(a, negate(multiply(b, {q1, 0.0})));
    const double q2 = rest.hi / b.hi;
    rest = add(rest, negate(multiply(b, {q2, 0.0})));
    const double q3 = rest.hi / b.hi;
    return add(quick_two_sum(q1, q2), {q3, 0.0});
}

DoubleDouble divide(DoubleDouble a, double b) { return divide(a, DoubleDouble{b, 0.0}); }

// Taylor series of sine and cosine for |a| <= pi/4, where 16 terms reach far below 2^-106.
void sine_and_cosine(DoubleDouble a, DoubleDouble& sine, DoubleDouble& cosine) {
    const DoubleDouble square = multiply(a, a);
    DoubleDouble sine_term = a;
    DoubleDouble cosine_term{1.0, 0.0};
    sine = sine_term;
    cosine = cosine_term;
    for (int k = 1; k <= 16; ++k) {
        const double n = 2.0 * k;
        cosine_term = negate(divide(multiply(cosine_term, square), n * (n - 1.0)));
        sine_term = negate(divide(multiply(sine_term, square), n * (n + 1.0)));
        cosine = add(cosine, cosine_term);
        sine = add(sine, sine_term);
    }
}

constexpr DoubleDouble half_pi{1.5707963267948966, 6.123233995736766e-17};
constexpr double quarter_pi = 0.7853981633974483;

}  // namespace

double exact_tan(double x) {
    const double magnitude = std::fabs(x);
    DoubleDouble sine, cosine, result;
    if (magnitude <= quarter_pi) {
        sine_and_cosine({magnitude, 0.0}, sine, cosine);
        result = divide(sine, cosine);
    } else {
        // tan(x) = cot(pi/2 - x), with pi/2 - x exact enough in double-double.
        sine_and_cosine(add(half_pi, {-magnitude, 0.0}), sine, cosine);
        result = divide(cosine, sine);
    }
    const double value = result.hi + result.lo;
    return x < 0.0 ? -value : value;
}

double exact_pow5(double x) {
    const DoubleDouble square = two_product(x, x);
    const DoubleDouble fourth = multiply(square, square);
    const DoubleDouble fifth = multiply(fourth, {x, 0.0});
    return fifth.hi + fifth.lo;
}

}  // namespace pyrelite
