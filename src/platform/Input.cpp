/*
 * Owns the one process-wide input backend; setting another destroys the old one, so pointers
 * fetched earlier become invalid.
 */
#include "platform/Input.h"

namespace plat {

namespace {
std::unique_ptr<InputBackend>& Current() {
  static std::unique_ptr<InputBackend> backend;
  return backend;
}
}  // namespace

InputBackend::~InputBackend() = default;

InputBackend* GetInputBackend() { return Current().get(); }

void SetInputBackend(std::unique_ptr<InputBackend> backend) { Current() = std::move(backend); }

}  // namespace plat
