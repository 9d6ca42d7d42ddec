// The program's name and version, as both front ends and the game record
// give them ("Tessaline 0.90").
#pragma once

namespace tess {

constexpr const char* EngineName = "Tessaline";
constexpr const char* EngineVersion = "0.90";

}  // namespace tess
