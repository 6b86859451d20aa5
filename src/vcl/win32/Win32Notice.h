#pragma once

// The notice: a small modal window of our own with a word-wrapped text and one OK button; and the
// question, the same window with two buttons.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace vcl::win32 {

// Shows the notice and returns when the user has dismissed it. It is owned by the active window,
// or by `fallbackOwner` when no window of the thread is active.
void ShowNotice(const std::string& title, const std::string& text, HFONT font, HWND fallbackOwner);

// The question: the notice's window with the buttons "Ano" and "Ne"; true when "Ano" was pressed.
// Enter presses the focused button ("Ano" at first), Tab and the arrow keys move along the row,
// Escape and the close box answer no.
bool AskQuestion(const std::string& title, const std::string& text, HFONT font, HWND fallbackOwner);

// The window procedure of the notice's window class.
LRESULT CALLBACK NoticeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vcl::win32
