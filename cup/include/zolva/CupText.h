#pragma once
// Texts cross between the tournament's files (the system's 8-bit code page, byte for
// byte) and the windows (QString) only here.

#include <QString>
#include <string>

namespace zolva {

inline constexpr const char* ApplicationTitle = "Zolvadrop Tournament";

inline QString FromBytes(const std::string& bytes) { return QString::fromLocal8Bit(bytes); }
inline std::string ToBytes(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace zolva
