// Calling a window's procedure: on its own thread directly, from another thread through
// its queue; texts of the standard text-carrying messages are converted between the
// caller's and the procedure's character set, as Windows does for ANSI and Unicode windows.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "win32/window.h"

namespace kelo::platform::window {

// Calls the window's procedure on the calling thread.
LRESULT WindowCall(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool callerUnicode);

// SendMessage: direct on the window's thread, else handed to it and awaited.
LRESULT WindowSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool callerUnicode);

// Runs a task on the window's thread, as a sent message would; false when the window is
// gone or its thread did not take the task within the bound.
bool WindowRunOnThread(HWND hwnd, const std::function<void()>& task, std::chrono::milliseconds bound);

// Texts as the window system keeps them (UTF-16) and as ANSI callers pass them.
std::u16string TextFromAnsi(const char* text);
std::u16string TextFromAnsi(std::string_view text);
std::string TextToAnsi(std::u16string_view text);

// Copies a text into a caller's buffer of `capacity` characters with a terminator, cutting it
// to fit; returns the characters copied.
size_t TextDeliver(std::u16string_view text, char16_t* buffer, size_t capacity);
size_t TextDeliver(std::u16string_view text, char* buffer, size_t capacity);

}  // namespace kelo::platform::window
