// The two functions of the C library's maths that the kernel needs, computed here instead: the
// image must be the same bytes on every system, and C libraries differ in the last bit of tan and
// pow (the Windows runtimes' tan and MinGW's pow disagree with glibc's for many arguments). Both
// are correctly rounded. glibc's tan is too at the camera's 20 degrees, so the view is unchanged;
// glibc's pow misses by one ulp for about one argument in a thousand, which can only matter when a
// random draw falls between two neighbouring doubles and left every reference image as it was.
#pragma once

namespace pyrelite {

// tan(x), correctly rounded, for |x| < pi/2 (a camera's half field of view).
double exact_tan(double x);

// x to the fifth power, correctly rounded, for |x| <= 2 (Schlick's reflectance); results below
// about 1e-300 may lose their last bits.
double exact_pow5(double x);

}  // namespace pyrelite
