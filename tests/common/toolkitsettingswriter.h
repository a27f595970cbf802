#ifndef TOOLKITSETTINGSWRITER_H
#define TOOLKITSETTINGSWRITER_H

#include <QByteArray>
#include <QColor>
#include <QString>

// Rewrites the user's "Trolltech" settings as the desktop would, from outside
// the application. Every version differs in size from the one before, since
// QSettings re-reads a file only when its size or modification time changes.
class ToolkitSettingsWriter
{
public:
    struct Version
    {
        QString style;
        QString font; // none written when empty
        QColor color; // every colour role of every group; none written when invalid
    };

    static bool write(const Version &version);
    // Values no expectation uses, for changes that must not be picked up.
    static Version unused();

private:
    static int writes;
};

#endif
