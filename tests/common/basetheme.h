#ifndef BASETHEME_H
#define BASETHEME_H

#include <qpa/qplatformtheme.h>

// QPlatformTheme's own answers, to compare with where the theme defers to them.
class BaseTheme : public QPlatformTheme
{
};

#endif
