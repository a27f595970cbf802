#ifndef VALUEDECODER_H
#define VALUEDECODER_H

#include <QVariant>

class TextDecoder;

// One value of an INI file, as QSettings reads it: double quotes, backslash
// escapes, comma-separated lists and the "@" forms (@ByteArray, @String,
// @Rect, @Size, @Point, @Invalid, "@@" for a leading "@"). A value holding
// "@Variant(...)" or "@DateTime(...)" anywhere is a serialised one: the
// decoder says so and gives nothing for it.
class ValueDecoder
{
public:
    static QVariant decode(const char *begin, const char *end, TextDecoder &text, bool *serialised);
};

#endif
