#pragma once

// The Win32 peers of the component layer's controls (see Peers.h for what each must do).

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>

#include "Peers.h"

namespace vcl::win32 {

// The window of a peer this backend created.
HWND HandleOf(const ControlPeer& peer);

// The window procedure of the forms' window class.
LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A form owned by `owner`, the application window.
std::unique_ptr<FormPeer> MakeFormPeer(FormPeerListener& listener, HFONT font, HWND owner);
std::unique_ptr<GroupBoxPeer> MakeGroupBoxPeer(HWND parent, HFONT font);
std::unique_ptr<LabelPeer> MakeLabelPeer(HWND parent, HFONT font);
std::unique_ptr<ButtonPeer> MakeButtonPeer(HWND parent, HFONT font, ButtonPeerListener& listener);
std::unique_ptr<ProgressBarPeer> MakeProgressBarPeer(HWND parent, HFONT font);
std::unique_ptr<FolderListPeer> MakeFolderListPeer(HWND parent, HFONT font,
                                                   FolderListPeerListener& listener);
std::unique_ptr<VolumeListPeer> MakeVolumeListPeer(HWND parent, HFONT font,
                                                   VolumeListPeerListener& listener);

}  // namespace vcl::win32
