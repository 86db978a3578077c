#pragma once

class IKLangZip;

namespace vm {

/// A new zip object, "KLangZip", with one reference for the caller.
IKLangZip* piNewZip();

}  // namespace vm
