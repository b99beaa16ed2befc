/*
 * Converts between byte strings and QString, trying UTF-8 first and falling back to Windows-1252.
 */
#include "platform/ui/UiText.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include "platform/Text.h"

namespace ui {

QString FromNative(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // Stateless decoding flags any invalid sequence; a lone Windows-1252 é byte (0xE9) fails and
  // takes the fallback.
  if (!utf8.hasError()) return decoded;
  return QString::fromStdString(text::Ansi1252ToUtf8(bytes));
}

std::string ToNative(const QString& text) { return text.toStdString(); }

std::string ToAnsi(const QString& text) { return text::Utf8ToAnsi1252(text.toStdString()); }

}  // namespace ui
