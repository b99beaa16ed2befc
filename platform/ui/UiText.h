#pragma once
// Crossing between the program's byte strings and the screen's texts.
// Portuguese literals are UTF-8 in the source (QString::fromUtf8). Texts read
// from files, databases and servers are Windows-1252; names on this system's
// disks are UTF-8. FromNative accepts both: valid UTF-8 is read as UTF-8 and
// anything else as Windows-1252 (a Windows-1252 text with accented letters is
// practically never valid UTF-8).

#include <QString>
#include <string>

namespace ui {

QString FromNative(const std::string& bytes);
// A file name or path for the platform layer (UTF-8 bytes).
std::string ToNative(const QString& text);
// A text for a Windows-1252 file or database; characters outside it become '?'.
std::string ToAnsi(const QString& text);

}  // namespace ui
