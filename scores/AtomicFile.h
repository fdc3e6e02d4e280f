#pragma once

#include <string>
#include <string_view>

// Replaces the file at path with content, in text mode, so that at every moment
// the file is either the old one or the new one. The content goes to a fresh,
// exclusively created file in the same folder, which is then renamed over path; a
// planted file or link cannot redirect the write. False when anything failed; the
// old file is then untouched and no temporary file is left behind.
bool ReplaceFileContents(const std::string& path, std::string_view content);
