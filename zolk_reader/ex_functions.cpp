// The mathematical functions an operator code applies after its table or combination
// (ir_zox_ex_func, codes 1 to 30). Values are computed in double precision and stored as
// floats; a result that is not defined is stored as the fill value.
#include <cmath>
#include <limits>

#include "zolk_reader/units.h"

namespace {

constexpr double DEGREES_TO_RADIANS = 0.017453292519943;
constexpr double MISSING = std::numeric_limits<double>::quiet_NaN();

inline float stored(double value) { return std::isnan(value) ? ZOLK_FILL_VALUE : ir_narrow(value); }

template <class F>
void each(float *values, int32_t n, F f) {
  for (int32_t i = 0; i < n; ++i) values[i] = stored(f(static_cast<double>(values[i])));
}

// x truncated to a 32-bit integer with bit `bit` as its sign: a value with that bit set loses
// 2^(bit + 1).
void sign_from_bit(float *values, int32_t n, int bit) {
  each(values, n, [bit](double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return MISSING;
    const int64_t v = static_cast<int32_t>(x);
    return static_cast<double>((v >> bit) & 1 ? v - (int64_t{1} << (bit + 1)) : v);
  });
}

// The data accumulation time of the record in seconds.
double accumulation_seconds(const ZOX_DATA *zd) {
  return zd->accum_time.msec * 0.001 + zd->accum_time.nsec * 1e-9;
}

// Azimuths delivered in the record: both arrays hold n_angles values.
int32_t angles_delivered(const ZOX_DATA *zd) {
  if (zd->start_az == nullptr || zd->stop_az == nullptr) return 0;
  return zd->n_angles < zd->angle_cap ? zd->n_angles : static_cast<int32_t>(zd->angle_cap);
}

// Code 18: the angle of x from the middle of the sample's azimuth range, in [0, 360) when x is
// inside a turn of the middle.
void angle_from_middle(float *values, int32_t n, const ZOX_DATA *zd) {
  const int32_t angles = angles_delivered(zd);
  for (int32_t i = 0; i < n; ++i) {
    if (i >= angles) {
      values[i] = ZOLK_FILL_VALUE;
      continue;
    }
    const double start = zd->start_az[i];
    double middle = (start + zd->stop_az[i]) / 2;
    if (middle - start > 60 || middle - start < -60) middle += 180;
    double x = values[i] - middle;
    if (x < 0) x += 360;
    values[i] = stored(x);
  }
}

// Code 20: x plus the sample's start azimuth, brought once into [0, 360).
void add_start_azimuth(float *values, int32_t n, const ZOX_DATA *zd) {
  const int32_t angles = angles_delivered(zd);
  for (int32_t i = 0; i < n; ++i) {
    if (i >= angles) {
      values[i] = ZOLK_FILL_VALUE;
      continue;
    }
    double x = static_cast<double>(values[i]) + zd->start_az[i];
    if (x < 0) {
      x += 360;
    } else if (x >= 360) {
      x -= 360;
    }
    values[i] = stored(x);
  }
}

}  // namespace

void ir_zox_ex_func(int32_t code, float *values, int32_t n, const ZOX_DATA *zd) {
  switch (code) {
    case 1:
      each(values, n, [](double x) { return std::exp(x); });
      break;
    case 2:
      each(values, n, [](double x) { return x > 0 ? std::log(x) : MISSING; });
      break;
    case 3:
      each(values, n, [](double x) { return std::pow(10.0, x); });
      break;
    case 4:
      each(values, n, [](double x) { return x > 0 ? std::log10(x) : MISSING; });
      break;
    case 5:
      each(values, n, [](double x) { return std::pow(2.0, x); });
      break;
    case 6:
      each(values, n, [](double x) { return x >= 0 ? std::sqrt(x) : MISSING; });
      break;
    case 7:
      each(values, n, [](double x) { return std::cos(x * DEGREES_TO_RADIANS); });
      break;
    case 8:
      each(values, n, [](double x) { return std::sin(x * DEGREES_TO_RADIANS); });
      break;
    case 9:
      each(values, n, [](double x) { return std::tan(x * DEGREES_TO_RADIANS); });
      break;
    case 10:
      each(values, n, [](double x) { return x >= -1 && x <= 1 ? std::acos(x) : MISSING; });
      break;
    case 11:
      each(values, n, [](double x) { return x >= -1 && x <= 1 ? std::asin(x) : MISSING; });
      break;
    case 12:
      each(values, n, [](double x) { return std::atan(x); });
      break;
    case 13:
      each(values, n, [](double x) { return x != 0 ? 1 / x : MISSING; });
      break;
    case 14: {
      const double a = accumulation_seconds(zd);
      each(values, n, [a](double x) { return x * a; });
      break;
    }
    case 15: {
      const double a = accumulation_seconds(zd);
      each(values, n, [a](double x) { return a != 0 ? x / a : MISSING; });
      break;
    }
    case 16:
      each(values, n, [](double x) { return -x; });
      break;
    case 17:
      each(values, n, [](double x) { return x * x; });
      break;
    case 18:
      angle_from_middle(values, n, zd);
      break;
    case 19:
      each(values, n, [](double x) { return std::fabs(x); });
      break;
    case 20:
      add_start_azimuth(values, n, zd);
      break;
    case 21:
      each(values, n, [](double x) { return std::trunc(x); });
      break;
    case 22:
      sign_from_bit(values, n, 7);
      break;
    case 23:
      sign_from_bit(values, n, 15);
      break;
    case 24:
      sign_from_bit(values, n, 11);
      break;
    case 25:
      sign_from_bit(values, n, 23);
      break;
    case 26:
      each(values, n, [](double x) { return std::trunc(x); });
      break;
    case 27:
      each(values, n, [](double x) { return x - std::trunc(x); });
      break;
    case 28:
      each(values, n, [](double x) { return std::ceil(x); });
      break;
    case 29:
      each(values, n, [](double x) { return std::floor(x); });
      break;
    case 30:
      each(values, n, [](double x) { return std::erf(x); });
      break;
    default:
      break;
  }
}
