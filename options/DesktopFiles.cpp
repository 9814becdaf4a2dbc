// Writes the viewer's desktop entry "lumovira.desktop" and the shared-mime-info package
// "lumovira-mime.xml" from the formats FreeImage reads; the build runs it.
// usage: lumo_desktopfiles OUTPUT_FOLDER PROGRAM_PATH
// The entry lists the image type of every FreeImage extension; an extension the system's MIME
// data does not know gets a glob in the package, under its format's type.
#include "app/ImageFormats.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

bool write(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

// Exec quoting of the desktop entry format, for a program path with blanks or quotes.
QString quoted(const QString &program)
{
    QString escaped = program;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\\\\\"));
    for (const char c : {'"', '`', '$'})
        escaped.replace(QLatin1Char(c), QStringLiteral("\\\\") + QLatin1Char(c));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: lumo_desktopfiles OUTPUT_FOLDER PROGRAM_PATH\n");
        return 2;
    }
    const QMimeDatabase db;
    QStringList types;
    QMap<QString, QPair<QString, QStringList>> added; // type -> description, globs
    for (int fif = 0; fif < FreeImage_GetFIFCount(); ++fif) {
        const auto format = FREE_IMAGE_FORMAT(fif);
        QStringList known;
        QStringList lacking;
        for (const QString &extension : FI::formatExtensionList(fif)) {
            const QMimeType type =
                db.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
            if (type.isDefault())
                lacking << extension;
            else if (type.name().startsWith(QLatin1String("image/")) && !known.contains(type.name()))
                known << type.name(); // never another kind's type: ".cap" is also a capture file
        }
        if (!lacking.isEmpty()) {
            // The format's own type when the system has it or the format has one type, else a
            // new type named after the format.
            const QString own = QStringLiteral("image/x-") +
                                QString::fromLatin1(FreeImage_GetFormatFromFIF(format)).toLower();
            const QMimeType existing = db.mimeTypeForName(own);
            const QString name =
                existing.isValid() ? existing.name() : (known.size() == 1 ? known.first() : own);
            auto &type = added[name];
            type.first = db.mimeTypeForName(name).isValid()
                             ? QString()
                             : QString::fromLatin1(FreeImage_GetFIFDescription(format));
            for (const QString &extension : qAsConst(lacking))
                type.second << QStringLiteral("*.") + extension;
            if (!known.contains(name))
                known << name;
        }
        for (const QString &name : qAsConst(known)) {
            if (!types.contains(name))
                types << name;
        }
    }

    QByteArray entry;
    QTextStream out(&entry);
    out << "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Lumovira Image Viewer\n"
           "GenericName=Image Viewer\n"
           "Comment=View, browse and edit images\n"
           "Exec="
        << quoted(args.at(2))
        << " %F\n"
           "Icon=lumovira\n"
           "Terminal=false\n"
           "Categories=Graphics;Viewer;\n"
           "MimeType="
        << types.join(QLatin1Char(';')) << ";\n";
    out.flush();

    QByteArray package;
    QTextStream xml(&package);
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (auto it = added.constBegin(); it != added.constEnd(); ++it) {
        xml << "  <mime-type type=\"" << it.key() << "\">\n";
        if (!it->first.isEmpty())
            xml << "    <comment>" << it->first.toHtmlEscaped() << "</comment>\n";
        for (const QString &glob : it->second)
            xml << "    <glob pattern=\"" << glob.toHtmlEscaped() << "\"/>\n";
        xml << "  </mime-type>\n";
    }
    xml << "</mime-info>\n";
    xml.flush();

    const QString folder = args.at(1);
    if (!write(folder + QStringLiteral("/lumovira.desktop"), entry) ||
        !write(folder + QStringLiteral("/lumovira-mime.xml"), package)) {
        std::fprintf(stderr, "lumo_desktopfiles: cannot write into %s\n", qPrintable(folder));
        return 1;
    }
    return 0;
}
