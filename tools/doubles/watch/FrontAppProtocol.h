#pragma once
#include <windows.h>

// The messages the foreground tests post to a front app's main window.
namespace frontapp {
constexpr const wchar_t* kClass = L"OrvaneFrontApp";
constexpr UINT kFront = WM_APP + 1;   // bring the main window to the front
constexpr UINT kPlace = WM_APP + 2;   // wParam (x, y), lParam (width, height); then to the front
constexpr UINT kDialog = WM_APP + 3;  // an owned popup at wParam (x, y), size lParam; to the front
}  // namespace frontapp
