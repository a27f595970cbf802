#ifndef TEXTDECODER_H
#define TEXTDECODER_H

#include <QString>

// How the bytes of one value become text. The value decoder hands over the
// runs of bytes between quotes, escapes, separators and skipped blanks in
// order; each Qt major version decodes them in its own way, so the reader
// gives what QSettings of the same Qt gives (settingsdialect_qt5.cpp,
// settingsdialect_qt6.cpp).
class TextDecoder
{
public:
    virtual ~TextDecoder() = default;
    virtual void append(QString &text, const char *begin, const char *end) = 0;
};

#endif
