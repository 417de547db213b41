// The debugger output: a sink that tests install, and stderr when KELO_DEBUG is set.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "kelo_platform.h"
#include "text/utf.h"

namespace {

struct DebugSinkState {
  std::mutex lock;
  KeloDebugSink sink = nullptr;
  void* context = nullptr;
};

DebugSinkState& State() {
  static auto* state = new DebugSinkState;
  return *state;
}

bool ToStandardError() {
  static const bool enabled = [] {
    const char* value = std::getenv("KELO_DEBUG");
    return value && *value && *value != '0';
  }();
  return enabled;
}

}  // namespace

extern "C" {

KELO_IMPORT void KeloPlatformSetDebugSink(KeloDebugSink sink, void* context) {
  auto& state = State();
  std::lock_guard guard(state.lock);
  state.sink = sink;
  state.context = context;
}

KELO_IMPORT void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
  if (!lpOutputString) return;
  auto& state = State();
  std::lock_guard guard(state.lock);
  if (state.sink) state.sink(lpOutputString, state.context);
  if (ToStandardError()) std::fputs(lpOutputString, stderr);
}

KELO_IMPORT void WINAPI OutputDebugStringW(LPCWSTR lpOutputString) {
  if (!lpOutputString) return;
  const std::string text = kelo::platform::Utf8FromUtf16(lpOutputString);
  OutputDebugStringA(text.c_str());
}

}  // extern "C"
