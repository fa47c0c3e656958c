/*
 * Converts between Euler angles and rotations, does angle arithmetic in degrees, and turns numbers
 * into text. The rotation functions share one convention: forward is +Z, and yaw * pitch * roll
 * applies the rightmost factor first. Degrees become radians only around the glm and <cmath>
 * calls.
 */
#include "platform/core/math.h"

#include <charconv>
#include <cmath>

namespace sk::platform {

Quat quatFromEuler(Vec3 d) {
  const Quat yaw = glm::angleAxis(d.y * kDegreesToRadians, Vec3(0, 1, 0));
  const Quat pitch = glm::angleAxis(d.x * kDegreesToRadians, Vec3(1, 0, 0));
  const Quat roll = glm::angleAxis(d.z * kDegreesToRadians, Vec3(0, 0, 1));
  return glm::normalize(yaw * pitch * roll);
}

Vec3 eulerFromQuat(Quat q) {
  q = glm::normalize(q);
  // Rotation matrix of yaw * pitch * roll; pitch comes from the forward axis' height.
  const glm::mat3 m = glm::mat3_cast(q);
  const float sinPitch = -m[2][1];
  float pitch, yaw, roll;
  // Near the poles yaw and roll turn about the same axis, so only their combination can be
  // recovered: pitch 90, yaw 30, roll 10 reads back as 90, 20, 0.
  if (std::fabs(sinPitch) > 0.99999f) {
    // Looking straight up or down: fold roll into yaw.
    pitch = std::copysign(90.0f, sinPitch);
    yaw = std::atan2(-m[0][2], m[0][0]) / kDegreesToRadians;
    roll = 0;
  } else {
    pitch = std::asin(sinPitch) / kDegreesToRadians;
    yaw = std::atan2(m[2][0], m[2][2]) / kDegreesToRadians;
    roll = std::atan2(m[0][1], m[1][1]) / kDegreesToRadians;
  }
  return {wrap360(pitch), wrap360(yaw), wrap360(roll)};
}

Quat lookRotation(Vec3 forward, Vec3 up) {
  const float len = glm::length(forward);
  // The negated comparison also catches NaN, which would pass a plain `len <= 1e-6f` test.
  if (!(len > 1e-6f)) return Quat(1, 0, 0, 0);
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  // An up vector parallel to forward leaves no sideways axis, so this gives identity too.
  if (!(glm::length(r) > 1e-6f)) return Quat(1, 0, 0, 0);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float wrap360(float d) {
  if (!std::isfinite(d)) return d;
  float r = std::fmod(d, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative angle such as −1e-6 rounds to exactly 360 after the addition; this brings it
  // to 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

float deltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  // From 350 to 10 the raw difference is −340, which becomes 20.
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float angleBetween(Vec3 a, Vec3 b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (!(la > 1e-15f) || !(lb > 1e-15f)) return 0;
  // Rounding can push the cosine just past ±1, where acos would return NaN.
  const float c = glm::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
  return std::acos(c) / kDegreesToRadians;
}

std::string formatFloat(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[128];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, res.ptr);
  if (s == "-0") s = "0";
  return s;
}

std::string formatInt(int v) { return std::to_string(v); }

std::string upperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace sk::platform
