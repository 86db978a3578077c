#pragma once

class IMainIMG;

namespace vm {

/// The machine's drawing service, "MainIMG", with one reference for the caller. It draws nothing, but it makes the
/// thumbnails of image memos.
IMainIMG* piImageService();

}  // namespace vm
