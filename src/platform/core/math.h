// Vectors, rotations and number formatting shared by the engine and the game.
#pragma once

#include <limits>
#include <numbers>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace sk::platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Colour = glm::vec4;  // RGBA, 0 … 1

// Angles in this engine are degrees; multiply by this for the radians glm and <cmath> take.
inline constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;

// Euler angles are (x pitch, y yaw, z roll) in degrees, applied roll first, then pitch, then yaw.
Quat quatFromEuler(Vec3 degrees);
// Reads back the angles of a rotation, each in [0, 360).
Vec3 eulerFromQuat(Quat q);
// Rotation that looks along `forward` with `up` as near to up as possible; identity for a zero forward.
Quat lookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

// Wraps an angle in degrees into [0, 360).
float wrap360(float degrees);
// Signed shortest difference b − a in (−180, 180].
float deltaAngle(float a, float b);
// Moves along the shorter arc from a to b by t, with t clamped to 0 … 1.
float lerpAngle(float a, float b, float t);
float clamp01(float v);
// Angle in degrees between two vectors; 0 when either is zero.
float angleBetween(Vec3 a, Vec3 b);

// Locale-free text: the shortest form that reads back as the same 32-bit float, no exponent.
std::string formatFloat(float v);
std::string formatInt(int v);
// Upper-cases ASCII letters only.
std::string upperAscii(std::string s);

// 32-bit two's complement addition, as the game's int fields behave.
inline int wrapAdd(int a, int b) {
  return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}
// Addition that stops at the int limits, as stored counters and coins do: progress never wraps.
inline int saturatingAdd(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace sk::platform
