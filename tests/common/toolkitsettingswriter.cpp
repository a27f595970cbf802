/*
 * Composes the settings file as INI text and replaces the old one through TestEnvironment, so
 * isolate() must have run before.
 */
#include "toolkitsettingswriter.h"

#include "testenvironment.h"

#include <QPalette>
#include <QStringList>

int ToolkitSettingsWriter::writes = 0;

bool ToolkitSettingsWriter::write(const Version &version)
{
    ++writes;
    QByteArray text = "[Qt]\nstyle=" + version.style.toUtf8() + '\n';
    // Quoted because QSettings would split the font's commas into a list.
    if (!version.font.isEmpty())
        text += "font=\"" + version.font.toUtf8() + "\"\n";
    if (version.color.isValid()) {
        QStringList colors;
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            colors.append(version.color.name());
        const QByteArray list = colors.join(QLatin1String(", ")).toLatin1();
        text += "Palette\\active=" + list + "\nPalette\\inactive=" + list + "\nPalette\\disabled=" + list + '\n';
    }
    // Grows by 100 bytes a write, 100 and then 200, so even an unchanged version alters the file
    // size.
    text += "padding=" + QByteArray(writes * 100, 'x') + '\n';
    return TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), text);
}

ToolkitSettingsWriter::Version ToolkitSettingsWriter::unused()
{
    return {QStringLiteral("Windows"), QStringLiteral("DejaVu Serif,21,-1,5,50,0,0,0,0,0"), QColor(0x12, 0x34, 0x56)};
}
