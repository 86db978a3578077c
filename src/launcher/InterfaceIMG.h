// The launcher's hold on the image library.
#pragma once

/// Takes over a loaded image library and keeps its factory. One that has no factory entry is unloaded: false.
bool IMG_bInit(void* hLibrary);
/// Releases the factory and unloads the library; false only when the loader refuses.
bool IMG_bRelease();
